#include "command/interpreter.h"

#include <cstring>

#include "command/inputmode.h"
#include "frontend/display.h"
#include "services/ask.h"
#include "services/debug.h"
#include "services/messages.h"
#include "store/record_index.h"
#include "store/redraw.h"
#include "store/workfile.h"

namespace {
// No command start found yet in the text being run; set anew by every run, which a run
// nested in it (X, Y, EXEC) may leave set.
int no_command_yet = 0;
}  // namespace

int lookup_command(const char* word, size_t n) {
    // The documented entries are grouped by first letter: a word before the group of
    // another letter names none of them. The entries added after them are tried last.
    int i = 0;
    for (; i < kDocumentedCommands; ++i) {
        int cmp = std::strncmp(word, command_table[i].name, n);
        if (cmp == 0) return i;
        if (cmp < 0 && word[0] != command_table[i].name[0]) break;
    }
    for (i = kDocumentedCommands; i < kCommands; ++i)
        if (std::strncmp(word, command_table[i].name, n) == 0) return i;
    return -1;
}

// A record number at the start of a text: a POINT when nothing follows, otherwise the
// rest of the text becomes (or replaces) the line with that number.
static int numbered_line(Cmd& c) {
    char* p = c.pos;
    char* digits = p;
    while (is_digit(*p)) ++p;
    size_t nd = static_cast<size_t>(p - digits);
    if (nd > 8) return cmd_error(c);
    int end = 0;
    skip_blanks(p, end);
    if (end) return direct_handlers.point(c);
    char key[9];
    std::memset(key, '0', 8);
    key[8] = '\0';
    std::memcpy(key + 8 - nd, digits, nd);
    char* textp = (*p == ' ') ? p + 1 : p;
    size_t len = std::strlen(textp);
    while (len > 0 && textp[len - 1] == ' ') --len;
    Workfile* w = active_workfile;
    Record* r = record_index_find(w, key);
    if (r && std::strcmp(r->key, key) == 0) {
        Record* g = ensure_record_room(w, r, static_cast<int32_t>(len));
        if (!g) return refuse(msg::no_storage);
        std::memcpy(g->data(), textp, len);
        if (w->upper_input) upcase(g->data(), len);
        g->filled = g->length = static_cast<int32_t>(len);
        w->current = g;
    } else {
        Record* n = new_record(textp, static_cast<int32_t>(len));
        if (!n) return refuse(msg::no_storage);
        if (w->upper_input) upcase(n->data(), len);
        std::memcpy(n->key, key, 9);
        Record* a = r ? r->prev : w->last;
        link_records_after(w, a, n, n, 1);
        w->current = n;
    }
    w->changed = 1;
    request_redraw(Redraw::data);
    return kCmdDone;
}

int run_command_line(char* text) {
    // The two resume codes count only while their question is pending: a typed control
    // character must never write a file without asking.
    if (text[0] == '\1' && resume_requests.file) {
        resume_requests.file = 0;
        return direct_handlers.resume_file();
    }
    if (text[0] == '\2' && resume_requests.end) {
        resume_requests.end = 0;
        Cmd c{text, text, text + 1, 1};
        return direct_handlers.end(c);
    }
    trace("AUSFUE |%s|", text);
    // Input mode holds an insertion point between two records; a command may insert,
    // move or free records there, or switch the workfile. So input mode ends, and its
    // lines are numbered, before any command runs.
    if (input_mode.active) input_end();
    no_command_yet = 1;
    char* p = text;
    for (;;) {
        Cmd c{text, p, p, 0};
        if (resume_requests.end) {
            resume_requests.end = 0;
            int r = direct_handlers.end(c);
            if (r != kCmdDone) return r;
            return kCmdDone;
        }
        // Only the characters up to the end of a screen row are looked at: when they
        // are all blanks, the text holds no further command. A command line may be
        // longer than a row: all of its characters are looked at.
        long width = screen_cols > kCommandLineMax ? screen_cols : kCommandLineMax;
        long limit = width - static_cast<long>(p - text);
        long seen = 0;
        while (seen < limit && *p == ' ') {
            ++p;
            ++seen;
        }
        if (seen >= limit || *p == '\0') {
            if (no_command_yet) {
                show_message("NORVA");
                return kCmdEmpty;
            }
            return kCmdDone;
        }
        no_command_yet = 0;
        c.pos = p;
        int r;
        if (is_letter(*p)) {
            char* w = p;
            while (is_letter(*p)) ++p;
            size_t n = static_cast<size_t>(p - w);
            if (n > 8) return refuse(msg::no_such_command);
            upcase(w, n);
            int idx = lookup_command(w, n);
            if (idx < 0) return refuse(msg::no_such_command);
            c.pos = skip_blanks(p, c.end);
            r = command_table[idx].handler(c);
        } else if (is_digit(*p)) {
            return numbered_line(c);
        } else if (*p == '&') {
            r = direct_handlers.variable(c);
        } else {
            char ch = *p++;
            c.pos = skip_blanks(p, c.end);
            if (ch == cmdsep) {
                p = c.pos;
                continue;
            } else if (ch == '-') {
                r = direct_handlers.up(c);
            } else if (ch == '+') {
                r = direct_handlers.next(c);
            } else if (ch == '_') {
                r = direct_handlers.call(c);
            } else {
                return cmd_error(c);
            }
        }
        if (r != kCmdDone) return r;
        if (c.end || *c.pos == '\0') return kCmdDone;
        if (c.pos <= c.start) {
            report_internal_error(1, 0);  // a handler succeeded without moving: never loop on it
            return kCmdFailed;
        }
        p = c.pos;
    }
}
