/*
 * Turns key codes into actions on the screen image: dispatch_key picks the handler, and the
 * handlers move the cursor, edit text, page or start the Enter processing. A key can lead to
 * another one. Escape sequences and F-keys that name an editing function are translated into a key
 * code and go through dispatch_key again, while Backspace and unrecognised sequences leave keys in
 * the replay queue, which next_key empties before it reads the terminal. Handlers report how much
 * must be redrawn through screen.redraw_level. The KEYBOARD command sets whether keys without a
 * function are reported, and its TEST form describes a key instead of performing it.
 */
#include "frontend/keyboard.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "command/cmd.h"
#include "command/inputmode.h"
#include "command/interpreter.h"
#include "command/operands.h"
#include "frontend/display.h"
#include "frontend/editing.h"
#include "frontend/fkeys.h"
#include "frontend/retrieve.h"
#include "frontend/screen.h"
#include "services/ask.h"
#include "services/ending.h"
#include "services/messages.h"
#include "services/utf8.h"
#include "store/workfile.h"

KeyboardState keyboard;

// Appends at the end, so queued keys are replayed in the order they were queued. With kReplaySize
// keys already waiting, a further one is dropped silently.
void queue_key(int k) {
    if (keyboard.replay_count < kReplaySize) keyboard.replay_queue[keyboard.replay_count++] = k;
}

int next_key(bool& from_terminal) {
    if (keyboard.replay_count > 0) {
        int k = keyboard.replay_queue[0];
        // Closes the gap at the front, which keeps the oldest key at index 0; with one key queued,
        // nothing is moved.
        std::memmove(keyboard.replay_queue, keyboard.replay_queue + 1,
                     sizeof(int) * static_cast<size_t>(keyboard.replay_count - 1));
        --keyboard.replay_count;
        from_terminal = false;
        return k;
    }
    from_terminal = true;
    return term->get_key();
}

// ---- The escape-sequence decoder ----

namespace {

// In kMore and kNo the action is a mere filler: kUp means something only when state is 1.
constexpr EscResult kMore{0, EscAction::kUp, 0, false};
constexpr EscResult kNo{-1, EscAction::kUp, 0, false};

constexpr EscResult act(EscAction a, bool counted = false) { return {1, a, 0, counted}; }
constexpr EscResult fk(int n) { return {1, EscAction::kFkey, n, false}; }

// The F-key of a letter after "[" or "O": w x y t u v q r s p l M are F1 to F12.
int letter_fkey(int ch) {
    // The position in this string is the F-key number less one, so the order must not change: 'w'
    // at index 0 gives F1, 'M' at index 11 gives F12.
    static const char letters[] = "wxytuvqrsplM";
    for (int i = 0; i < 12; ++i)
        if (ch == letters[i]) return i + 1;
    return 0;
}

bool is_dig(int ch) { return ch >= '0' && ch <= '9'; }

// The forms "[1d~", "[2d~" and "[1dd" / "[2dd" followed by "z" or "q".
EscResult number_form(const int* c, int n) {
    // The caller comes here only with '1' or '2' in c[1], so anything but '1' means the twenties.
    int base = c[1] == '1' ? 10 : 20;
    if (n < 3) return kMore;
    // A one-digit form ends here: "[2~" and "[2z" are Insert, while "[1~" and "[1z" are not
    // recognised.
    if (c[2] == '~' || c[2] == 'z') return base == 20 ? act(EscAction::kInsert) : kNo;
    if (!is_dig(c[2])) return kNo;
    int v = base + (c[2] - '0');
    // Rejects a two-digit prefix that can start no known form, without waiting for more
    // characters. 16 is a gap in the "~" numbering and begins no three-digit code below either.
    if (!((v >= 11 && v <= 15) || (v >= 17 && v <= 24))) return kNo;
    if (n < 4) return kMore;
    if (c[3] == '~') {
        // The numbering has gaps, so the offset grows: 15 gives F5, 17 gives F6, 21 gives F10, 23
        // gives F11 and 24 gives F12.
        if (v <= 15) return fk(v - 10);
        if (v <= 19) return fk(v - 11);
        if (v <= 21) return fk(v - 11);
        if (v == 22) return kNo;
        return fk(v - 12);
    }
    if (!is_dig(c[3])) return kNo;
    // A third digit makes a three-digit code that needs its closing letter: "[224z" has v = 22,
    // then w = 224, which gives F1.
    int w = v * 10 + (c[3] - '0');
    if (n < 5) return kMore;
    int last = c[4];
    if (last != 'z' && last != 'q') return kNo;
    bool z = last == 'z';
    // The F-key codes accept either closing letter: 224 to 233 are F1 to F10, 192 and 193 are F11
    // and F12. The other codes depend on the letter, 'q' in the first switch and 'z' in the
    // second.
    if (w >= 224 && w <= 233) return fk(w - 223);
    if (w == 192 || w == 193) return fk(w - 181);
    if (!z) {
        switch (w) {
            case 139:
                return act(EscAction::kInsert);
            case 146:
                return act(EscAction::kEnd);
            case 150:
                return act(EscAction::kPageUp);
            case 154:
                return act(EscAction::kPageDown);
        }
        return kNo;
    }
    switch (w) {
        case 214:
            return act(EscAction::kRestore);
        case 216:
            return act(EscAction::kPageUp);
        case 220:
            return act(EscAction::kEnd);
        case 222:
            return act(EscAction::kPageDown);
    }
    return kNo;
}

}  // namespace

// Keeps no state between calls: the caller passes the whole sequence so far each time it grows by
// one character, and stops at the first result whose state is not 0. The shorter prefixes must
// therefore yield kMore, or a longer form would never be reached.
EscResult decode_escape(const int* c, int n) {
    if (n < 1) return kMore;
    if (c[0] != '[' && c[0] != 'O') return kNo;
    if (n < 2) return kMore;
    switch (c[1]) {
        case 'A':
            return act(EscAction::kUp, true);
        case 'B':
            return act(EscAction::kDown, true);
        case 'C':
            return act(EscAction::kRight, true);
        case 'D':
            return act(EscAction::kLeft, true);
        case 'H':
            return act(EscAction::kRestore, true);
        case 'P':
            return act(EscAction::kDelete, true);
        case 'E':
            return act(EscAction::kEnd, true);
        case '5':
        case '6':
            if (n < 3) return kMore;
            if (c[2] != '~' && c[2] != 'z') return kNo;
            return act(c[1] == '5' ? EscAction::kPageUp : EscAction::kPageDown);
        case '1':
        case '2':
            return number_form(c, n);
    }
    // Reached only by characters without a case above, so a letter added to the switch would take
    // precedence over the F-key table.
    if (int f = letter_fkey(c[1])) return fk(f);
    return kNo;
}

// ---- Editing the screen image ----

namespace {

// Input mode makes the whole screen count as free text, even rows that belong to a segment.
bool free_row(int row) { return image.row_segment[row] == 0 || input_mode.active; }

void delete_key() {
    if (cursor.row == layout.status_row) {
        term->beep();
        return;
    }
    // Set before the edit call, so that a redraw level chosen by the edit function is not
    // overwritten afterwards.
    screen.redraw_level = DrawLevel::cursor;
    if (!free_row(cursor.row)) {
        edit_delete();
        return;
    }
    edit_delete_free();
}

void toggle_insert() {
    cursor.insert_mode = !cursor.insert_mode;
    show_insert_marker();
    screen.redraw_level = DrawLevel::cursor;
}

// End has no function of its own; unless KEYBOARD ALL is in force it is ignored without a message.
void end_key() {
    if (keyboard.report_all) {
        show(msg::end_key_not_supported);
        screen.redraw_level = DrawLevel::message_area;
    }
}

// The page keys: the page functions without an Enter processing.
void page(bool forward) {
    if (input_mode.active) {
        screen.redraw_level = DrawLevel::cursor;  // ignored: the cursor stays where the typing is
        return;
    }
    page_function(forward, layout.page_step);
}

// 'retrieve': the next older command line run from the screen goes onto the first
// message-area row, ready to be edited and entered.
void retrieve_key() {
    // Stays 0 while all goes well; otherwise it holds the number of the message to show, either
    // from retrieve_older or because the line did not fit.
    int why = 0;
    const std::string* line = retrieve_older(why);
    if (line && !edit_put_line(*line)) why = msg::string_too_long;
    if (why) {
        show(why);
        screen.redraw_level = DrawLevel::message_area;
        return;
    }
    screen.redraw_level = DrawLevel::cursor_fields;
}

// Fn (1..24) pressed: an editor function at once, else the Enter processing with
// fkeys.pending = n, which ends with fkey_execute.
void fkey_press(int n) {
    // An undefined key counts as naming no function, so it takes the Enter path and is reported
    // there by fkey_execute.
    KeyFunction f = fkeys.defined[n] ? key_function(fkeys.text[n]) : KeyFunction::none;
    static const struct {
        KeyFunction f;
        int key;
    } kAtOnce[] = {{KeyFunction::del, key::kDc},     {KeyFunction::ins, key::kIc},
                   {KeyFunction::cleft, key::kLeft}, {KeyFunction::cright, key::kRight},
                   {KeyFunction::cup, key::kUp},     {KeyFunction::cdown, key::kDown}};
    for (const auto& a : kAtOnce)
        if (a.f == f) {
            // Going through dispatch_key makes the F-key behave exactly like the real key,
            // including its redraw level.
            dispatch_key(a.key);
            return;
        }
    // Stands after the table on purpose: deleting, insert mode and cursor movement still work in
    // input mode, while pos1, retrieve and everything that needs an Enter processing are ignored
    // there.
    if (input_mode.active) {
        screen.redraw_level = DrawLevel::cursor;  // ignored: the cursor stays where the typing is
        return;
    }
    if (f == KeyFunction::pos1) {
        edit_restore();
        return;
    }
    if (f == KeyFunction::retrieve) {
        retrieve_key();
        return;
    }
    // Must be set before edit_enter, since the Enter processing learns from it which F-key started
    // it.
    fkeys.pending = n;
    edit_enter();
}

void press_fkey(int n) {
    // The default for keys that lead to an Enter processing; the branches of fkey_press that need
    // less replace it.
    screen.redraw_level = DrawLevel::requested;
    fkey_press(n);
}

// The key that does what an escape sequence asks for.
int key_of(const EscResult& e) {
    switch (e.action) {
        case EscAction::kUp:
            return key::kUp;
        case EscAction::kDown:
            return key::kDown;
        case EscAction::kRight:
            return key::kRight;
        case EscAction::kLeft:
            return key::kLeft;
        case EscAction::kRestore:
            return key::kHome;
        case EscAction::kDelete:
            return key::kDc;
        case EscAction::kEnd:
            return key::kEnd;
        case EscAction::kFkey:
            return key::f(e.fkey);  // F1 to F12
        case EscAction::kPageUp:
            return key::kPpage;
        case EscAction::kPageDown:
            return key::kNpage;
        case EscAction::kInsert:
            return key::kIc;
    }
    return key::kErr;
}

// Counts the sequence first, then performs it as an ordinary key, so an F-key from a sequence
// takes the same route through press_fkey as a decoded one.
void run_escape_action(const EscResult& e) {
    if (e.counted) ++screen.escape_key_count;
    dispatch_key(key_of(e));
}

// After an Escape: reads the sequence; one that is not recognised is typed as keys.
void escape_key() {
    // At most seven characters are collected, which covers the longest form the decoder knows,
    // five characters such as "[224z".
    int chars[kReplaySize];
    int n = 0;
    while (n < kReplaySize - 1) {
        // Reads the terminal directly and not through next_key, so keys already waiting in the
        // replay queue are not mistaken for part of the sequence.
        int k = term->get_key();
        if (k == key::kErr) break;
        chars[n++] = k;
        EscResult e = decode_escape(chars, n);
        if (e.state == 0) continue;
        if (e.state == 1) {
            run_escape_action(e);
            return;
        }
        break;
    }
    // The Escape itself is dropped. After "[Z", for example, '[' and 'Z' are queued and then typed
    // as text; an Escape followed by nothing queues nothing.
    for (int i = 0; i < n; ++i) queue_key(chars[i]);
}

// On a UTF-8 terminal a byte from 0x80 on begins a character: its further bytes are read
// and the whole character is typed. A byte that begins none, a sequence that a key other
// than its next byte breaks off (that key then counts as typed) and a control character
// only beep.
void type_utf8_key(int lead) {
    char bytes[4] = {static_cast<char>(lead)};
    // A size of 0 marks a byte that cannot begin a character. The loop below is then skipped, and
    // the check after decoding beeps.
    int size = utf8_sequence_size(static_cast<unsigned char>(lead));
    int n = 1;
    while (n < size) {
        bool from_terminal = false;
        // Takes queued keys first, so a character whose bytes were put back by escape_key is still
        // assembled.
        int k = next_key(from_terminal);
        if (k < 0x80 || k > 0xBF) {
            term->beep();
            screen.redraw_level = DrawLevel::cursor;
            // The breaking key is kept for the next round, so a function key or plain letter
            // pressed in mid-character is not lost.
            if (k != key::kErr) queue_key(k);
            return;
        }
        bytes[n++] = static_cast<char>(k);
    }
    Utf8Char c = decode_utf8(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(n));
    // A combining mark typed alone would join the character before it and take no cell
    // of its own: it only beeps.
    if (size == 0 || !c.shown || c.size != n || c.cells == 0) {
        term->beep();
        screen.redraw_level = DrawLevel::cursor;
        return;
    }
    edit_type_text(bytes, n);
}

}  // namespace

// The one place where a key code is bound to its action. It is re-entered for escape sequences and
// for F-keys that name an editing function, so a change to a case here applies to those as well.
void dispatch_key(int k) {
    switch (k) {
        case 8:
        case key::kBackspace:
            // Backspace is a cursor-left followed by a Delete. The Delete is queued as key 127 and
            // runs as the next key, after this one has been finished.
            cursor_left();
            queue_key(127);
            screen.redraw_level = DrawLevel::cursor_fields;
            return;
        case 10:
        case key::kEnter:
            edit_enter();
            return;
        case 27:
            escape_key();
            return;
        case 127:
        case key::kDc:
            delete_key();
            return;
        case key::kDown:
            cursor_down();
            screen.redraw_level = DrawLevel::cursor_fields;
            return;
        case key::kUp:
            cursor_up();
            screen.redraw_level = DrawLevel::cursor_fields;
            return;
        case key::kLeft:
            cursor_left();
            screen.redraw_level = DrawLevel::cursor_fields;
            return;
        case key::kRight:
            cursor_right();
            screen.redraw_level = DrawLevel::cursor_fields;
            return;
        case key::kHome:
            edit_restore();
            return;
        case key::kIc:
            toggle_insert();
            return;
        case key::kNpage:
            page(true);
            return;
        case key::kPpage:
            page(false);
            return;
        case key::kEnd:
            end_key();
            return;
    }
    if (k >= key::f(1) && k <= key::f(24)) {
        // Relies on the F-key codes being consecutive from kF0, so the difference is the F-key
        // number.
        press_fkey(k - key::kF0);
        return;
    }
    // Must precede the general typing test, whose range up to 255 would otherwise take the bytes
    // of a UTF-8 character one by one.
    if (k >= 0x80 && k <= 255 && text_encoding.utf8) {
        type_utf8_key(k);
        return;
    }
    if (k == 9 || (k >= 32 && k <= 255)) {
        edit_type(k);
        return;
    }
    if (keyboard.report_all) {
        std::snprintf(messages.error_buffer, sizeof messages.error_buffer, "%s %d %s",
                      message_text(msg::key_value), k, message_text(msg::not_yet_programmed));
        show_message(messages.error_buffer);
        screen.redraw_level = DrawLevel::message_area;
    }
}

// ---- KEYBOARD ----

namespace {

// Reads one key for KEYBOARD TEST: a key through curses in screen mode, one character
// of standard input in line mode; key::kErr when the input ended or a Ctrl-C came (a
// new window size is neither: the line-mode read goes on).
int test_read() {
    if (scope) return term->get_key();
    int ch = read_input_char();
    return ch < 0 ? key::kErr : ch;
}

const char* escape_function(const int* c, int n) {
    // The result may point into this static buffer, so it holds until the next call.
    static char name[8];
    if (n == 0) return message_text(msg::none);
    if (c[0] == 'O' && n == 2) {
        if (int f = letter_fkey(c[1])) {
            std::snprintf(name, sizeof name, "F%d", f);
            return name;
        }
        return "?";
    }
    if (c[0] == '[' && n == 4 && c[3] == '~' && is_dig(c[2])) {
        int d = c[2] - '0';
        int f = 0;
        // Repeats the gaps of the decoder's numbering: "[15~" is F5, "[17~" has d = 7 and gives
        // F6, and "[16~" leaves f at 0 and yields "?".
        if (c[1] == '1') f = d >= 1 && d <= 5 ? d : d >= 7 ? d - 1 : 0;
        if (c[1] == '2') f = d == 0 ? 9 : d == 1 ? 10 : d == 3 ? 11 : d == 4 ? 12 : 0;
        if (f) {
            std::snprintf(name, sizeof name, "F%d", f);
            return name;
        }
        return "?";
    }
    if (c[0] == '[' && n == 2) {
        switch (c[1]) {
            case 'A':
                return message_text(msg::cursor_up);
            case 'B':
                return message_text(msg::cursor_down);
            case 'C':
                return message_text(msg::cursor_right);
            case 'D':
                return message_text(msg::cursor_left);
        }
    }
    return "?";
}

// The characters after an Escape up to the newline, described.
void escape_analysis() {
    int c[8];
    int n = 0;
    for (;;) {
        int k = test_read();
        if (k == key::kErr || k == '\n' || k == key::kEnter) break;
        c[n++] = k;
        if (n == 8) {      // eight characters and still no newline
            // In line mode the command reader would take the leftover characters as its next
            // input, so they are read up to the newline.
            if (!scope) {  // the rest of the line is not a command
                while (k != '\n' && k != key::kErr) k = test_read();
            }
            show(msg::escape_sequence_too_long);
            keyboard.replay_count = 0;
            return;
        }
    }
    // At most seven characters get this far. Codes from 127 up are written in octal, so 255 takes
    // the four bytes of \377.
    char text[8 * 5 + 1];
    size_t len = 0;
    for (int i = 0; i < n; ++i) {
        int ch = c[i];
        if (ch >= 0 && ch < 127)
            text[len++] = static_cast<char>(ch);
        else
            len += static_cast<size_t>(
                std::snprintf(text + len, sizeof text - len, "\\%o", static_cast<unsigned>(ch)));
        // Stops while five more bytes and the NUL still fit.
        if (len >= sizeof text - 5) break;
    }
    text[len] = '\0';
    show_formatted(msg::key_escape_function, text, escape_function(c, n));
    keyboard.replay_count = 0;
}

// Named keys are looked up first, then the code ranges are tried. Tab, Enter and Escape must be
// tested before the range below 32, which includes them.
void describe_key(int k) {
    struct Named {
        int code;
        const char* name;
        int function;  // the catalogue entry of the function, or 0 for "Pos 1"
    };
    static const Named named[] = {
        {key::kRight, "RIGHT", msg::cursor_right},
        {key::kUp, "UP", msg::cursor_up},
        {key::kDown, "DOWN", msg::cursor_down},
        {key::kLeft, "LEFT", msg::cursor_left},
        {key::kHome, "HOME", 0},
        {key::kBackspace, "BACKSPACE", msg::cursor_left},
        {key::kDc, "DC", msg::del},
        {key::kIc, "IC", msg::ins},
        {key::kNpage, "NPAGE", msg::page_down},
        {key::kPpage, "PPAGE", msg::page_up},
        {key::kEnd, "END", msg::end},
    };
    for (const Named& e : named) {
        if (e.code == k) {
            show_formatted(msg::key_named_function, e.name,
                           e.function ? message_text(e.function) : "Pos 1");
            return;
        }
    }
    if (k == 127) {
        show_formatted(msg::key_curses_function, 127, message_text(msg::del));
    } else if (k == 9 || k == 10) {
        show_formatted(msg::key_curses_function, k, k == 9 ? "Tab" : "Enter");
    } else if (k == 27) {
        escape_analysis();
    } else if (k >= 0 && k < 32) {
        show_formatted(msg::key_curses_only, k);
    } else if (k >= 32 && k <= 255) {
        show_formatted(msg::key_character, k, k);
    } else if (k >= key::f(1) && k <= key::f(62)) {
        show_formatted(msg::key_function_key, k - key::kF0, k - key::kF0);
    } else {
        show_formatted(msg::key_unknown, k);
    }
}

int keyboard_test() {
    if (scope) {
        show(msg::press_key);
        blank_message_area(screen.message_rows_used);
        // Puts the cursor on the row below the messages, but never on the status row: with first
        // row 20 and status row 24, two used rows give 22 and four give 23.
        cursor.row = layout.message_first_row + screen.message_rows_used < layout.status_row
                         ? layout.message_first_row + screen.message_rows_used
                         : layout.status_row - 1;
        cursor.col = 0;
        term->move(cursor.row, 0);
        term->refresh();
    } else {
        show(msg::press_key_and_enter);
        flush_messages();
    }
    int k = test_read();
    if (k == key::kErr) return 0;
    // Discards the rest of the typed line, so that it is not run as a command. A newline has
    // already ended the line, and after an Escape the remaining characters are needed by
    // escape_analysis, which reads up to the newline itself.
    if (!scope && k != '\n' && k != 27) {
        int rest = k;
        while (rest != '\n' && rest != key::kErr) rest = test_read();
    }
    describe_key(k);
    return 0;
}

}  // namespace

int cmd_keyboard(Cmd& c) {
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        show_message(keyboard.report_all ? "ALL" : "NORVA");
        return 0;
    }
    if (at_command_end(c)) {
        // Without an operand the command acts like NORVA: unassigned keys are ignored silently.
        keyboard.report_all = 0;
        return 0;
    }
    // Measures the word without moving c.pos, which match_option still needs. The longest option
    // has five letters, so a six-letter word such as "NORVAX" is refused at once.
    char* p = c.pos;
    while (is_letter(*p)) ++p;
    if (p - c.pos > 5) return cmd_error(c);
    static const char* const words[3] = {"NORVA", "ALL", "TEST"};
    int found = match_option(c, words, 3);
    if (found < 0) return cmd_error(c);
    if (found == 2) {
        if (!c.end) return cmd_error(c);  // TEST ends its line
        return keyboard_test();
    }
    // The setting changes only after the rest of the command has passed this check, so a faulty
    // command leaves it as it was.
    if (cmd_endcheck(c)) return 1;
    keyboard.report_all = found == 1;
    return 0;
}
