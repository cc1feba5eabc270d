#include "frontend/screen.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command/cmd.h"
#include "command/inputmode.h"
#include "command/operands.h"
#include "frontend/display.h"
#include "services/ask.h"
#include "services/debug.h"
#include "services/ending.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/workfile.h"

Terminal* term = nullptr;
bool screen_skip_tty_check = false;
int screen_lines = 0;
int data_row_count = 0, current_line_row = 0, message_first_row = 0, message_row_count = 0,
    status_row = 0, cursor_field_column = 0;
char screen_image[kMaxLines * kMaxCols + 1];
int row_segment[kMaxLines];
Record* row_record[kMaxLines];
char row_flag[kMaxLines];
int row_changed[kMaxLines];
int cursor_row = 0;
int cursor_col = 0;
int redraw_level = 1;
int insert_mode = 0;
int escape_key_count = 0;
int page_step = 0;
int half_page_step = 0;
int message_rows_used = 2;
int keep_cursor_and_messages = 0;
int hex_current_line = 0;
char ruler_text[kMaxCols + 1];
volatile sig_atomic_t window_resized = 0;
EditHooks edit_hooks{};

namespace {

void call(void (*hook)()) {
    if (hook) hook();
}

void lift_row(int row) {
    if (edit_hooks.lift_row) edit_hooks.lift_row(row);
}

int last_cols = 0;  // the width of the last screen; 0 before the first

// Line mode because the window did not fit the screen's limits (not a choice of the
// user's): a new window size is watched for, and the screen comes back at the next line
// read once the window fits again.
bool line_mode_for_size = false;

// For the signal handlers: the terminal's modes before screen mode and the bytes that
// reset it, both taken while it is safe to.
struct termios saved_modes;
bool have_saved_modes = false;
char reset_bytes[512];
size_t reset_length = 0;

// The ruler: "." everywhere, ";" in the columns ending in 5, and in each column ending
// in 0 the number of its tens, written from that column on ("10" in columns 100 and
// 101). The rule goes on beyond the 256th column up to the widest screen.
void make_ruler() {
    std::memset(ruler_text, '.', kMaxCols);
    ruler_text[kMaxCols] = '\0';
    for (int col = 5; col <= kMaxCols; col += 10) ruler_text[col - 1] = ';';
    for (int col = 10; col <= kMaxCols; col += 10) {
        char digits[8];
        int n = std::snprintf(digits, sizeof digits, "%d", col / 10);
        for (int i = 0; i < n && col - 1 + i < kMaxCols; ++i) ruler_text[col - 1 + i] = digits[i];
    }
}

void put_field(char* row, int col, const char* s, int n) {
    for (int i = 0; i < n && col + i < screen_cols; ++i)
        if (col + i >= 0) row[col + i] = s[i];
}

void put_terminal(int row, int col, const char* s, int n) {
    if (col >= screen_cols) return;
    if (col + n > screen_cols) n = screen_cols - col;
    term->move(row, col);
    term->put(s, n);
}

// ---- The ruler and the status line (the Status step) ----

void build_ruler() {
    lift_row(data_row_count);  // text typed over the ruler waits in the message area
    char* row = image_row(data_row_count);
    std::memset(row, ' ', static_cast<size_t>(screen_cols));
    if (input_mode.active) {
        put_field(row, 0, ruler_text, screen_cols);
        return;
    }
    int from = active_workfile->key_width + 1;
    int n = active_workfile->pwwidth;
    if (n > screen_cols - from) n = screen_cols - from;
    if (n > 0) put_field(row, from, ruler_text, n);
}

void build_status() {
    char* row = image_row(status_row);
    std::memset(row, ' ', static_cast<size_t>(screen_cols));
    put_field(row, 4, active_workfile->name, 8);
    if (insert_mode) row[13] = '^';
    if (input_mode.active) row[14] = 'I';
    if (active_workfile->upper_input) row[15] = 'U';
    if (active_workfile->multiple > 0) row[16] = 'M';
    // On a narrow screen the name stops where the record count begins: behind the count
    // and the cursor field its further characters would read as part of the numbers.
    int n = static_cast<int>(strnlen(active_workfile->file_name, 41));
    if (n > cursor_field_column - 8 - 18) n = cursor_field_column - 8 - 18;
    if (n > 0) put_field(row, 18, active_workfile->file_name, n);
}

}  // namespace

void status_step() {
    build_ruler();
    build_status();
    request_redraw(Redraw::count);
    clear_redraw(Redraw::status);
}

namespace {

// The record count, in the image and on the terminal.
void write_count() {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%7d", static_cast<int>(active_workfile->count));
    // A count of more than seven digits keeps all of them: it reaches further left.
    int col = cursor_field_column - 1 - n;
    put_field(image_row(status_row), col, buf, n);
    if (col >= 0) put_terminal(status_row, col, buf, n);
}

// ---- The data area (the Data step) ----

struct Widths {
    int kw, pw, lw;
};

Widths widths_for(const Record* r) {
    const Workfile* w = active_workfile;
    if (r == w->top) return {7, w->pwwidth + w->key_width - 7, w->lwwidth + w->key_width - 7};
    return {w->key_width, w->pwwidth, w->lwwidth};
}

bool hex_shown(const Record* r) { return hex_current_line && r == active_workfile->current; }

// Bytes of one segment: characters for a text row, bytes for a hexadecimal one.
int segment_size(const Record* r, const Widths& wd) {
    int lw = wd.lw < 1 ? 1 : wd.lw;
    if (!hex_shown(r)) return lw;
    return lw / 2 < 1 ? 1 : lw / 2;
}

int rows_of(const Record* r, const Widths& wd) {
    int seg = segment_size(r, wd);
    int n = (r->length + seg - 1) / seg;
    return n < 1 ? 1 : n;
}

bool key_too_large(const Record* r, int kw) {
    for (int i = 0; i < 8; ++i)
        if (r->key[i] < '0' || r->key[i] > '9') return false;
    return std::memcmp(r->key, max_key_for_digits[kw], 8) > 0;
}

// Fills screen row `row` with segment s (from 1) of record r.
void draw_segment(int row, const Record* r, int s) {
    Widths wd = widths_for(r);
    char* line = image_row(row);
    row_segment[row] = s;
    row_record[row] = const_cast<Record*>(r);
    char flag = ' ';
    if (s == 1) {
        if (r->mark == 'D') {
            for (int i = 0; i < wd.kw; ++i) line[i] = i < 2 ? 'd' : ' ';
        } else {
            put_field(line, 0, r->key + 8 - wd.kw, wd.kw);
        }
        if (r != active_workfile->top && key_too_large(r, wd.kw)) flag = '*';
    }
    int seg = segment_size(r, wd);
    int from = (s - 1) * seg;
    int avail = r->length - from;
    if (avail > seg) avail = seg;
    if (avail < 0) avail = 0;
    int col = wd.kw + 1;
    int room = screen_cols - col;
    if (room > wd.pw) room = wd.pw;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(r->data()) + from;
    if (hex_shown(r)) {
        static const char hex[] = "0123456789ABCDEF";
        int bytes = avail < room / 2 ? avail : room / 2;
        for (int i = 0; i < bytes; ++i) {
            line[col + 2 * i] = hex[d[i] >> 4];
            line[col + 2 * i + 1] = hex[d[i] & 15];
        }
        flag = ' ';
    } else {
        int n = avail < room ? avail : room;
        if (n > 0) {
            std::memcpy(line + col, d, static_cast<size_t>(n));
            if (mask_unprintable(line + col, n)) flag = '.';
        }
    }
    if (wd.kw < screen_cols) line[wd.kw] = flag;
    row_flag[row] = flag;
}

void data_step_rows() {
    Workfile* w = active_workfile;
    for (int r = 0; r < data_row_count; ++r) {
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        row_segment[r] = 0;
        row_record[r] = nullptr;
        row_flag[r] = ' ';
    }
    // The current line: its first row at current_line_row, further segments down to row
    // data_row_count - 2.
    Record* cur = w->current;
    int limit = data_row_count - 2 > current_line_row ? data_row_count - 2 : current_line_row;
    int n = rows_of(cur, widths_for(cur));
    int row = current_line_row;
    for (int s = 1; s <= n && row <= limit; ++s) draw_segment(row++, cur, s);
    // The records below it.
    Record* shown_last = cur;
    if (row - current_line_row == n) {
        Record* r = cur->next;
        while (r && row < data_row_count) {
            int k = rows_of(r, widths_for(r));
            for (int s = 1; s <= k && row < data_row_count; ++s) draw_segment(row++, r, s);
            shown_last = r;
            r = r->next;
        }
        if (!r) shown_last = w->last;
    }
    w->screen_last = shown_last;
    // The records above it, bottom-up; the first one may keep only its last segments.
    Record* first = cur;
    row = current_line_row - 1;
    for (Record* r = cur->prev; r && row >= 0; r = r->prev) {
        int k = rows_of(r, widths_for(r));
        for (int s = k; s >= 1 && row >= 0; --s) draw_segment(row--, r, s);
        first = r;
    }
    w->screen_first = first;
    if (first == w->top && row_segment[0] >= 0) {
        for (int r = 0; r < current_line_row + 1; ++r)
            if (row_record[r] == w->top && row_segment[r] == 1)
                put_field(image_row(r), 0, w->name, 8);
    }
    if (cur == w->top) put_field(image_row(current_line_row), 0, w->name, 8);
}

void area_step() {
    if (message_rows_used < 0) message_rows_used = 0;
    if (message_rows_used > message_row_count) message_rows_used = message_row_count;
    // Rows typed on and not yet entered are shown again below the messages.
    for (int r = message_first_row + message_rows_used; r < status_row; ++r) {
        lift_row(r);
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        row_segment[r] = 0;
        row_changed[r] = 0;
    }
    call(edit_hooks.place_waiting);
    cursor_row = message_first_row + message_rows_used;
    if (cursor_row >= status_row) cursor_row = status_row - 1;
    cursor_col = 0;
}

void data_step() {
    call(edit_hooks.before_rebuild);
    data_step_rows();
    call(edit_hooks.after_rebuild);
    if (keep_cursor_and_messages) {
        keep_cursor_and_messages = 0;
        return;
    }
    if (redraw_requested(Redraw::count)) {
        clear_redraw(Redraw::count);
        write_count();
    }
    active_workfile->drawn_key_width = active_workfile->key_width;
    clear_redraw(Redraw::data);
    area_step();
}

void write_step() {
    term->move(0, 0);
    term->put(screen_image, screen_lines * screen_cols);
    write_row(current_line_row);
}

// ---- Screen-mode hooks of the messages, the questions and the ending ----

// Waits with "***" until the newline key; false when an interrupt or a new window size
// ended the wait instead.
bool wait_full_area() {
    put_terminal(status_row, 0, "***", 3);
    term->move(status_row, 3);
    term->refresh();
    for (;;) {
        int k = term->get_key();
        if (quit_requested) {
            put_terminal(status_row, 0, "   ", 3);
            return false;
        }
        if (window_resized || k == key::kResize) {
            window_resized = 1;
            return false;
        }
        if (k == 10 || k == key::kEnter) break;
        if (k == key::kErr && errno != EINTR) return false;  // the terminal is gone
    }
    message_rows_used = 0;
    put_terminal(status_row, 0, "   ", 3);
    return true;
}

int screen_ask(int prompt) {
    show(prompt);
    if (!scope) return ask_key(prompt, prompt);
    blank_message_area(message_rows_used);
    cursor_row = message_first_row + message_rows_used < status_row
                     ? message_first_row + message_rows_used
                     : status_row - 1;
    term->move(cursor_row, 0);
    term->refresh();
    int k = term->get_key();
    if (quit_requested) return kAskInterrupted;
    if (window_resized || k == key::kResize) {
        window_resized = 1;
        return kAskResized;
    }
    if (k == key::kErr) return kAskEnded;
    return k;
}

void ending_refresh() { term->refresh(); }

void ending_fresh_message_area() {
    for (int r = message_first_row; r < message_first_row + 2 && r < status_row; ++r) {
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        write_row(r);
    }
    if (message_first_row + 1 < status_row) {
        std::memcpy(image_row(message_first_row + 1), "NORVA", 5);
        write_row(message_first_row + 1);
    }
    message_rows_used = 2;
}

void ending_stop() { screen_emergency_restore(); }

void install_hooks(bool on);

// The terminal is given to a command (CALL): it has the shell's modes and the command's
// output, which an emergency stop must leave as they are.
volatile sig_atomic_t suspended = 0;

void screen_suspend() {
    term->move(0, 0);
    term->clear_to_bottom();
    term->refresh();
    term->stop();
    suspended = 1;
}

void screen_resume() {
    suspended = 0;
    // The hooks of line mode first, as on leaving screen mode: in a window that no longer
    // suits the screen, curses reports that in line mode, not in a message area it lacks.
    scope = 0;
    install_hooks(false);
    if (enter_screen_mode()) compute_layout();
}

// The hooks that were in place before screen mode, put back when it ends.
ScreenHooks before_screen{};

void install_hooks(bool on) {
    if (!on) {
        screen_hooks = before_screen;
        return;
    }
    if (screen_hooks.message != screen_message) before_screen = screen_hooks;
    screen_hooks.message = screen_message;
    screen_hooks.ask = screen_ask;
    screen_hooks.refresh = ending_refresh;
    screen_hooks.fresh_message_area = ending_fresh_message_area;
    screen_hooks.stop = ending_stop;
    screen_hooks.suspend = screen_suspend;
    screen_hooks.resume = screen_resume;
}

extern "C" void sigwinch(int) { window_resized = 1; }

// A new window size is caught only while screen mode is on (or being entered: before the
// terminal library starts, so that it puts no handler of its own there), and in the line
// mode that a window outside the limits forced. In other line mode the signal keeps its
// default, which is to ignore it.
void catch_sigwinch(bool on) {
    struct sigaction sa {};
    sa.sa_handler = on ? sigwinch : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the key wait returns, and the loop acts at once
    sigaction(SIGWINCH, &sa, nullptr);
}

// The width-change rule: a logical width that followed the window keeps following it.
void apply_width(int cols) {
    int old = last_cols ? last_cols : screen_cols;
    if (old != cols) {
        for (Workfile* w = main_workfile; w; w = w->next) {
            int oldpw = w->pwwidth;
            w->pwwidth = cols - w->key_width - 1;
            if (w->lwwidth == oldpw) w->lwwidth = w->pwwidth;
        }
    }
    last_cols = cols;
    screen_cols = cols;
}

}  // namespace

// ---- Entering and leaving screen mode ----

int enter_screen_mode() {
    if (scope) return 1;
    line_mode_for_size = false;
    if (!term) return 0;
    if (!screen_skip_tty_check && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) return 0;
    if (ruler_text[0] == '\0') make_ruler();
    catch_sigwinch(true);
    if (!screen_skip_tty_check) have_saved_modes = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
    window_resized = 0;
    if (!term->start()) {
        catch_sigwinch(false);
        show(msg::line_mode_wrong_terminal);
        return 0;
    }
    int lines = term->lines();
    int cols = term->cols();
    char why[160];
    why[0] = '\0';
    if (lines > kMaxLines)
        std::snprintf(why, sizeof why, message_text(msg::line_mode_too_many_lines), kMaxLines);
    else if (cols > kMaxCols)
        std::snprintf(why, sizeof why, message_text(msg::line_mode_too_many_columns), kMaxCols);
    else if (lines < kMinLines)
        std::snprintf(why, sizeof why, "%s", message_text(msg::line_mode_too_few_lines));
    else if (cols < kMinCols)
        std::snprintf(why, sizeof why, "%s", message_text(msg::line_mode_too_few_columns));
    if (why[0]) {
        leave_screen_with_message(why);
        line_mode_for_size = true;
        catch_sigwinch(true);
        return 0;
    }
    term->modes();
    std::string reset = term->reset_sequence();
    reset_length = reset.size() < sizeof reset_bytes ? reset.size() : 0;
    std::memcpy(reset_bytes, reset.data(), reset_length);
    screen_lines = lines;
    apply_width(cols);
    scope = 1;
    install_hooks(true);
    return 1;
}

void leave_screen_with_message(const char* msg) {
    term->stop();
    catch_sigwinch(false);
    if (scope) install_hooks(false);  // the hooks of before screen mode
    scope = 0;
    // The screen is lost (a new window size that does not suit it): the edits typed on it
    // are kept as changes of their records, as when screen mode is left by SCOPE OFF.
    call(edit_hooks.leave);
    show_message(msg);
}

void screen_leave() {
    if (!scope) return;
    call(edit_hooks.leave);
    term->move(0, 0);
    term->clear_to_bottom();
    term->refresh();
    term->stop();
    catch_sigwinch(false);
    scope = 0;
    install_hooks(false);
}

int screen_reenter() {
    window_resized = 0;
    // The typed text goes into the records, or waits for the message area, before compute_layout
    // blanks the image.
    call(edit_hooks.before_rebuild);
    for (int r = data_row_count; r < status_row; ++r) lift_row(r);
    if (scope) {
        term->stop();
        scope = 0;
        install_hooks(false);
    }
    if (!enter_screen_mode()) return 0;
    compute_layout();
    return 1;
}

int screen_after_resize() {
    if (scope || !line_mode_for_size || !window_resized) return scope;
    if (enter_screen_mode()) {
        compute_layout();
        request_redraw(Redraw::status);
    }
    return scope;
}

void exit_sequence() {
    trace("ENDE");
    screen_leave();
    if (escape_key_count > 0)
        print_message(msg::escape_sequences_instead_of_keys, escape_key_count);
    std::fflush(stdout);
    std::exit(0);
}

void end_of_input() {
    if (input_mode.active) input_end();
    if (any_changed()) emergency_save("End of input");
    exit_sequence();
}

void screen_emergency_restore() {
    if (!scope || suspended) return;
    if (have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    size_t done = 0;
    while (done < reset_length) {
        ssize_t k = write(STDOUT_FILENO, reset_bytes + done, reset_length - done);
        if (k <= 0) {
            if (k < 0 && errno == EINTR) continue;
            break;
        }
        done += static_cast<size_t>(k);
    }
}

void screen_reset() {
    last_cols = 0;
    screen_cols = 80;
    screen_lines = 0;
    message_rows_used = 2;
    cursor_row = cursor_col = 0;
    keep_cursor_and_messages = hex_current_line = 0;
    window_resized = 0;
    catch_sigwinch(false);
    line_mode_for_size = false;
    scope = 0;
    have_saved_modes = false;
    reset_length = 0;
    suspended = 0;
}

// ---- Layout ----

void compute_layout() {
    int lines = screen_lines;
    bool even = lines % 2 == 0;
    data_row_count = even ? lines - 9 : lines - 10;
    current_line_row = (data_row_count - 1) / 2;
    message_first_row = data_row_count + 1;
    message_row_count = even ? 7 : 8;
    status_row = lines - 1;
    half_page_step = current_line_row;
    page_step = 2 * current_line_row;
    int c1 = lines <= 99 ? 2 : 3;
    int c2 = screen_cols <= 99 ? 2 : 3;
    cursor_field_column = screen_cols - c1 - c2 - 2;
    size_t size = static_cast<size_t>(lines) * static_cast<size_t>(screen_cols);
    std::memset(screen_image, ' ', size);
    screen_image[size] = '\0';
    for (int r = 0; r < kMaxLines; ++r) {
        row_segment[r] = 0;
        row_record[r] = nullptr;
        row_flag[r] = ' ';
        row_changed[r] = 0;
    }
    std::memcpy(image_row(message_first_row + 1), "NORVA", 5);
    message_rows_used = 2;
    request_redraw(Redraw::status | Redraw::data |
                   Redraw::count);  // the image is blank: everything is drawn anew
}

int mask_unprintable(char* buf, int n) {
    int replaced = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char ch = static_cast<unsigned char>(buf[i]);
        if (ch < 0x20 || ch > 0x7E) {
            buf[i] = '.';
            replaced = 1;
        }
    }
    return replaced;
}

// ---- Cursor movement: over the whole screen, wrapping at its edges ----

void cursor_left() {
    if (cursor_col > 0) {
        --cursor_col;
        return;
    }
    cursor_col = screen_cols - 1;
    cursor_row = cursor_row == 0 ? status_row : cursor_row - 1;
}

void cursor_right() {
    if (cursor_col < screen_cols - 1) {
        ++cursor_col;
        return;
    }
    cursor_col = 0;
    cursor_row = cursor_row == status_row ? 0 : cursor_row + 1;
}

void cursor_up() { cursor_row = cursor_row == 0 ? status_row : cursor_row - 1; }
void cursor_down() { cursor_row = cursor_row == status_row ? 0 : cursor_row + 1; }

// ---- Rendering ----

void write_row(int r) {
    bool current = r == current_line_row && row_segment[r] > 0;
    if (current) term->standout(true);
    term->move(r, 0);
    term->put(image_row(r), screen_cols);
    if (current) term->standout(false);
}

void show_insert_marker() {
    char ch = insert_mode ? '^' : ' ';
    if (screen_cols > 13) {
        image_row(status_row)[13] = ch;
        put_terminal(status_row, 13, &ch, 1);
    }
}

void blank_message_area(int from) {
    for (int r = message_first_row + from; r < status_row; ++r) {
        lift_row(r);
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        term->move(r, 0);
        term->put(image_row(r), screen_cols);
    }
}

void write_cursor_fields() {
    char buf[16];
    int wr = screen_lines > 99 ? 3 : 2;
    int wc = screen_cols > 99 ? 3 : 2;
    int n = std::snprintf(buf, sizeof buf, "%*d/%*d", wr, cursor_row + 1, wc, cursor_col + 1);
    put_terminal(status_row, cursor_field_column, buf, n);
    put_terminal(status_row, 1, cursor_row == status_row ? "X" : " ", 1);
}

void draw_screen(int kind) {
    if (kind < 1 || kind > 5) {
        report_internal_error(34, kind);
        kind = 1;
    }
    switch (kind) {
        case 1:
            if (redraw_requested(Redraw::status)) {
                status_step();
                data_step();
            } else if (redraw_requested(Redraw::data)) {
                data_step();
            } else {
                area_step();
            }
            break;
        case 2:
            data_step();
            break;
        case 3:
            area_step();
            break;
        default:
            break;
    }
    if (kind <= 3) write_step();
    if (kind <= 4) write_cursor_fields();
    term->move(cursor_row, cursor_col);
}

// ---- The message area ----

void screen_message(const char* text) {
    size_t len = std::strlen(text);
    size_t at = 0;
    do {
        if (!scope) {  // a new window size that did not suit screen mode
            show_message(text + at);
            return;
        }
        if (message_rows_used >= message_row_count) message_rows_used = 0;
        int row = message_first_row + message_rows_used;
        lift_row(row);  // a row typed on waits below the messages
        char* line = image_row(row);
        std::memset(line, ' ', static_cast<size_t>(screen_cols));
        size_t n = len - at < static_cast<size_t>(screen_cols) ? len - at : screen_cols;
        std::memcpy(line, text + at, n);
        row_segment[row] = 0;
        write_row(row);
        at += n;
        ++message_rows_used;
        if (message_first_row + message_rows_used >= status_row && !wait_full_area()) {
            if (quit_requested) {
                message_rows_used = 0;
                screen_message("q");
                resume_requests.end = 1;
                return;
            }
            if (window_resized) {
                // The new screen is drawn before the messages go on in its message area.
                screen_reenter();
                if (scope) {
                    draw_screen(1);
                    term->refresh();
                }
                continue;
            }
            return;
        }
    } while (at < len);
}

// ---- SKEY, LWWIDTH, HEXA, CODEPAGE ----

namespace {

// The answer to "?": the value as a message.
int show_value(Cmd& c, int value) {
    if (cmd_endcheck(c)) return kCmdFailed;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    show_message(buf);
    return kCmdDone;
}

}  // namespace

int cmd_skey(Cmd& c) {
    Workfile* w = active_workfile;
    int32_t n = 6;
    if (read_question(c)) return show_value(c, w->key_width);
    if (!at_command_end(c)) {
        if (!is_digit(*c.pos)) return cmd_error(c);
        if (read_count(c, n, kAnyCount) || cmd_endcheck(c)) return 1;
        if (n > 8) return refuse(msg::wrong_parameter);
    }
    w->key_width = n;
    w->pwwidth = screen_cols - n - 1;
    follow_key_width(w);
    // Nothing is drawn in line mode: the width set is the width in force.
    if (!scope) w->drawn_key_width = n;
    if (scope) build_ruler();
    request_redraw(Redraw::data);
    return 0;
}

int cmd_lwwidth(Cmd& c) {
    Workfile* w = active_workfile;
    if (read_question(c)) return show_value(c, w->lwwidth);
    if (at_command_end(c)) {
        w->lwwidth = w->pwwidth;
    } else {
        if (!is_digit(*c.pos)) return cmd_error(c);
        int32_t n = 0;
        if (read_count(c, n, kAnyCount) || cmd_endcheck(c)) return 1;
        if (n == 0 || n > 99999) return refuse(msg::wrong_parameter);
        w->lwwidth = n;
    }
    request_redraw(Redraw::data);
    return 0;
}

int cmd_hexa(Cmd& c) {
    if (cmd_endcheck(c)) return 1;
    hex_current_line = !hex_current_line;
    request_redraw(Redraw::data);
    return 0;
}

int cmd_codepage(Cmd& c) {
    show(msg::codepage_only_for_windows);
    c.pos += std::strlen(c.pos);
    c.end = 1;
    return 0;
}
