/*
 * Keeps the F-key texts, runs a pressed key and carries out the command that lists, sets, locks
 * and unlocks keys. Enter processing hands a changed row to fkey_define when the pending key is
 * unlocked, and calls fkey_execute after the rows. There a text either names a paging function or
 * runs as a command line. cmd_pfk parses everything into fkeys.selection and slot 0 of fkeys.text
 * before it touches a key, so a refused command leaves the keys as they were.
 */
#include "frontend/fkeys.h"

#include <cstdio>
#include <cstring>

#include "command/interpreter.h"
#include "command/operands.h"
#include "frontend/screen.h"
#include "services/messages.h"
#include "store/redraw.h"
#include "store/workfile.h"

// Slot 0 is no key: selection[0] stands for all keys, and text[0] holds the text of SET until it
// is copied to each chosen key.
FkeyTable fkeys;

namespace {

struct Named {
    const char* text;
    KeyFunction f;
};
// The quotes belong to the names and the match is exact: a key holding del without them runs it as
// a command.
const Named kFunctions[] = {
    {"'del'", KeyFunction::del},         {"'ins'", KeyFunction::ins},
    {"'cleft'", KeyFunction::cleft},     {"'cright'", KeyFunction::cright},
    {"'cup'", KeyFunction::cup},         {"'cdown'", KeyFunction::cdown},
    {"'pos1'", KeyFunction::pos1},       {"'-page'", KeyFunction::minus_page},
    {"'+page'", KeyFunction::plus_page}, {"'-half'", KeyFunction::minus_half},
    {"'+half'", KeyFunction::plus_half}, {"'retrieve'", KeyFunction::retrieve},
    {"'undo'", KeyFunction::undo},       {"'redo'", KeyFunction::redo},
};

// len must be below kFkeyText to leave room for the closing zero. An empty text makes the key
// undefined; the lock is left to the caller.
void set_text(int n, const char* text, size_t len) {
    std::memcpy(fkeys.text[n], text, len);
    fkeys.text[n][len] = '\0';
    fkeys.defined[n] = len > 0 ? 1 : 0;
}

bool begins(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// One line of the listing: number, protection letter, text and what a function does.
void list_key(int n) {
    const char* t = fkeys.text[n];
    // The message holds two letters: the first for an unlocked key, the second for a locked one.
    char letter = message_text(msg::flag_letters)[fkeys.locked[n] ? 1 : 0];
    char extra[32] = "";
    if (begins(t, "'-page'"))
        std::snprintf(extra, sizeof extra, " -%d", layout.page_step);
    else if (begins(t, "'+page'"))
        std::snprintf(extra, sizeof extra, " +%d", layout.page_step);
    else if (begins(t, "'-half'"))
        std::snprintf(extra, sizeof extra, " -%d", layout.half_page_step);
    else if (std::strcmp(t, "'+half'") == 0)
        std::snprintf(extra, sizeof extra, " +%d", layout.half_page_step);
    const char* what = nullptr;
    static const struct {
        const char* prefix;
        int msg;
    } kDescribed[] = {{"'del'", 76},    {"'ins'", 77}, {"'pos1'", 78}, {"'cleft'", 79},
                      {"'cright'", 80}, {"'cup'", 81}, {"'cdown'", 82}};
    if (!extra[0])
        for (const auto& d : kDescribed)
            if (begins(t, d.prefix)) what = message_text(d.msg);
    if (extra[0]) what = extra;
    if (what)
        std::snprintf(messages.report_buffer, kMsgSize, "%2d %c %s %s", n, letter, t, what);
    else
        std::snprintf(messages.report_buffer, kMsgSize, "%2d %c %s", n, letter, t);
    show_message(messages.report_buffer);
}

void list_selected() {
    show(msg::fkey_list_heading);
    // An undefined key is left out even when its number was asked for.
    for (int n = 1; n <= kFkeys; ++n)
        if ((fkeys.selection[0] || fkeys.selection[n]) && fkeys.defined[n]) list_key(n);
}

// A key number of one or two digits at p, which moves behind it. Returns 0, or 1 after
// showing "Number too large" or "This F-key is unknown to norva".
int key_number(char*& p, int& n) {
    char* d = p;
    while (is_digit(*p)) ++p;
    // Counting the digits first keeps a long number from overflowing; 07 has two digits and gives
    // 7.
    if (p - d > 2) return refuse(msg::number_too_large);
    n = (p - d == 1) ? d[0] - '0' : (d[0] - '0') * 10 + (d[1] - '0');
    if (n < 1 || n > kFkeys) return refuse(msg::fkey_unknown);
    return 0;
}

// Reads the key selection into fkeys.selection; c.pos ends behind it and its blanks.
int read_selection(Cmd& c) {
    std::memset(fkeys.selection, 0, sizeof fkeys.selection);
    // A range sign is valid only after a single number. In 3-5 the 3 is marked and kept in first,
    // then 3 to 5 are marked; a further -7 is an error because last is then range.
    enum { nothing, single, range, all } last = nothing;
    int first = 0;
    char* p = c.pos;
    for (;;) {
        while (*p == ' ') ++p;
        if (is_digit(*p)) {
            if (key_number(p, first)) return 1;
            fkeys.selection[first] = 1;
            last = single;
        } else if (*p == '-' || *p == ':') {
            if (last != single) return cmd_error(c);
            ++p;
            while (*p == ' ') ++p;
            if (!is_digit(*p)) return cmd_error(c);
            int second = 0;
            if (key_number(p, second)) return 1;
            if (second < first) return refuse(msg::first_number_larger);
            for (int n = first; n <= second; ++n) fkeys.selection[n] = 1;
            last = range;
        } else if (*p == 'A' || *p == 'a') {
            char* w = p;
            while (is_letter(*p)) ++p;
            size_t len = static_cast<size_t>(p - w);
            upcase(w, len);
            // A and AL pass as short forms of ALL.
            if (len > 3 || std::strncmp(w, "ALL", len) != 0) return cmd_error(c);
            fkeys.selection[0] = 1;
            last = all;
        } else {
            // Anything else ends the selection without an error, even an empty one: cmd_pfk looks
            // for the action from here.
            break;
        }
    }
    c.pos = skip_blanks(p, c.end);
    return 0;
}

// The text of SET: from behind the delimiter to its next occurrence or the end of the
// line, trailing blanks removed, into fkeys.text[0].
int read_set_text(Cmd& c) {
    if (at_command_end(c)) return cmd_error(c);
    char string_delimiter = *c.pos;
    char* from = c.pos + 1;
    char* close = std::strchr(from, string_delimiter);
    char* to = close ? close : from + std::strlen(from);
    // /abc/ gives abc, and what follows the second slash must pass cmd_endcheck; without a second
    // slash the text runs to the end of the line.
    c.pos = close ? skip_blanks(close + 1, c.end) : skip_blanks(to, c.end);
    if (cmd_endcheck(c)) return 1;
    while (to > from && to[-1] == ' ') --to;
    size_t len = static_cast<size_t>(to - from);
    if (len >= static_cast<size_t>(kFkeyText)) return refuse(msg::string_too_long);
    std::memcpy(fkeys.text[0], from, len);
    fkeys.text[0][len] = '\0';
    return 0;
}

}  // namespace

KeyFunction key_function(const char* text) {
    for (const Named& f : kFunctions)
        if (std::strcmp(text, f.text) == 0) return f.f;
    return KeyFunction::none;
}

void fkeys_init() {
    static const struct {
        int n;
        const char* text;
    } kPage[] = {{7, "'-page'"}, {8, "'+page'"}, {10, "'-half'"}, {11, "'+half'"}};
    for (const auto& k : kPage) {
        set_text(k.n, k.text, std::strlen(k.text));
        // Locked, so that Enter with one of these keys runs the typed rows instead of storing one
        // as the key's text.
        fkeys.locked[k.n] = 1;
    }
}

bool fkey_define(int n, const char* row, int cols) {
    // At most kFkeyText columns are looked at, one more than a key can hold beside its closing
    // zero: a nonblank in that last column gets the row refused.
    size_t len = static_cast<size_t>(cols < kFkeyText ? cols : kFkeyText);
    while (len > 0 && row[len - 1] == ' ') --len;
    if (len >= static_cast<size_t>(kFkeyText)) {
        show(msg::string_too_long);
        return false;
    }
    set_text(n, row, len);
    return true;
}

// Moves the current record of the active workfile; a forward step of 20 is echoed as +20. There
// must be an active workfile with a current record, as neither pointer is tested.
void page_function(bool forward, int step) {
    screen.message_rows_used = 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%d", forward ? '+' : '-', step);
    show_message(buf);
    Workfile* w = active_workfile;
    Record* r = w->current;
    for (int i = 0; i < step; ++i) {
        Record* to = forward ? r->next : r->prev;
        // Paging past an end stays on the last record reached; only the forward direction reports
        // it.
        if (!to) {
            if (forward) show_message("EOF");
            break;
        }
        r = to;
    }
    w->current = r;
    request_redraw(Redraw::data);
    screen.redraw_level = DrawLevel::requested;
}

void fkey_execute(int n) {
    screen.redraw_level = DrawLevel::requested;
    // This key press has just stored a row as the key's text, so it is reported and not run.
    if (fkeys.defined_from_row) {
        show(msg::fkey_now_defined);
        return;
    }
    if (!fkeys.defined[n]) {
        show(msg::fkey_not_defined);
        return;
    }
    switch (key_function(fkeys.text[n])) {
        case KeyFunction::minus_page:
            page_function(false, layout.page_step);
            return;
        case KeyFunction::plus_page:
            page_function(true, layout.page_step);
            return;
        case KeyFunction::minus_half:
            page_function(false, layout.half_page_step);
            return;
        case KeyFunction::plus_half:
            page_function(true, layout.half_page_step);
            return;
        default:
            break;
    }
    char text[kFkeyText];
    // A copy is run because commands may change their line in place, as read_selection does with
    // upcase, and may set this very key.
    std::memcpy(text, fkeys.text[n], sizeof text);
    KeyFunction f = key_function(text);
    // These two names are echoed and run as commands; other quoted names reach run_command_line
    // unchanged.
    if (f == KeyFunction::undo || f == KeyFunction::redo)
        std::snprintf(text, sizeof text, "%s", f == KeyFunction::undo ? "UNDO" : "REDO");
    show_message(text);
    int r = run_command_line(text);
    if (r == kCmdEmpty) {
        screen.redraw_level = DrawLevel::message_area;
    } else if (r == kCmdExit) {
        exit_sequence();
    } else if (r != kCmdDone && r != kCmdFailed) {
        report_internal_error(40, r);
    }
}

int cmd_pfk(Cmd& c) {
    if (at_command_end(c)) {
        std::memset(fkeys.selection, 0, sizeof fkeys.selection);
        fkeys.selection[0] = 1;
        list_selected();
        return 0;
    }
    if (read_selection(c)) return 1;
    bool chosen = false;
    for (int n : fkeys.selection) chosen = chosen || n;
    enum { list, set, lock, unlock } action = list;
    if (at_command_end(c)) {
        action = list;
    } else if (read_question(c)) {
        action = list;
    } else {
        static const char* const kActions[] = {"SET", "LOCK", "UNLOCK"};
        int found = match_option(c, kActions, 3);
        if (found < 0) return cmd_error(c);
        action = found == 0 ? set : found == 1 ? lock : unlock;
        if (action == set && read_set_text(c)) return 1;
    }
    // Leftover text must be refused here, before the loop below changes any key.
    if (cmd_endcheck(c)) return 1;
    if (action == list) {
        if (!chosen) fkeys.selection[0] = 1;  // no number given: every key
        list_selected();
        return 0;
    }
    for (int n = 1; n <= kFkeys; ++n) {
        // With neither a number nor ALL given, this skips every key.
        if (!fkeys.selection[0] && !fkeys.selection[n]) continue;
        if (action == lock) {
            fkeys.locked[n] = 1;
        } else if (action == unlock) {
            fkeys.locked[n] = 0;
        } else {
            set_text(n, fkeys.text[0], std::strlen(fkeys.text[0]));
            // SET overrides an existing lock. A nonempty text locks the key against redefinition
            // from a row; an empty one leaves it undefined and unlocked.
            fkeys.locked[n] = fkeys.defined[n];
        }
    }
    return 0;
}
