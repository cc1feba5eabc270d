#include "command/procedures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/inputmode.h"
#include "command/interpreter.h"
#include "command/operands.h"
#include "command/scan.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/workfile.h"

Procedures procedures;

namespace {

struct Procedure {
    char* text;
    int32_t* count;
    int* running;
    char letter;
    msg::Id recursive;  // "Cancelled at recursive X"
    msg::Id undefined;  // "X is not defined"
};

Procedure procedure_x() {
    return {procedures.x_text,          &procedures.x_repeat, &procedures.x_running, 'X',
            msg::cancelled_recursive_x, msg::x_not_defined};
}
Procedure procedure_y() {
    return {procedures.y_text,          &procedures.y_repeat, &procedures.y_running, 'Y',
            msg::cancelled_recursive_y, msg::y_not_defined};
}

// A run capitalises command words in its copy of the text; the stored text takes those
// capitals over, so that "X ?" shows what ran. Nothing else of the copy is taken back.
void keep_capitals(char* stored, const char* before, const char* ran) {
    for (size_t i = 0; before[i] != '\0'; ++i)
        if (stored[i] == before[i] && ran[i] != before[i] && ran[i] == upper(before[i]))
            stored[i] = ran[i];
}

// Runs the stored text n times, each time on a fresh copy: the interpreter changes the
// text it runs, and the stored text must stay a valid procedure whatever happens.
int run(Procedure& p, int32_t n) {
    if (p.text[0] == ' ') return refuse(p.undefined);
    *p.count = n;
    for (int32_t i = 0; i < n; ++i) {
        char before[kProcSize + 1];
        char ran[kProcSize + 1];
        std::memcpy(before, p.text, sizeof before);
        std::memcpy(ran, p.text, sizeof ran);
        *p.running = 1;
        int r = run_command_line(ran);
        *p.running = 0;
        keep_capitals(p.text, before, ran);
        if (r == kCmdExit) return kCmdExit;
        if (r != 0) return 1;
    }
    return 0;
}

// The rest of the command text becomes the procedure; nothing of it runs now.
int define(Cmd& c, Procedure& p) {
    size_t total = std::strlen(c.pos);
    size_t n = total;
    while (n > 0 && c.pos[n - 1] == ' ') --n;
    size_t limit = screen_cols < kProcSize ? static_cast<size_t>(screen_cols) : kProcSize;
    if (n > limit) return refuse(msg::string_too_long);  // never store a shortened procedure
    std::memcpy(p.text, c.pos, n);
    p.text[n] = '\0';
    c.pos += total;
    c.end = 1;
    return 0;
}

int show_text(Cmd& c, const Procedure& p) {
    c.pos = skip_blanks(c.pos + 1, c.end);
    if (cmd_endcheck(c) != 0) return 1;
    std::snprintf(messages.report_buffer, kMsgSize, "%c %s", p.letter, p.text);
    show_message(messages.report_buffer);
    return 0;
}

// X, X n, X ?, X text (Y alike).
int procedure(Cmd& c, Procedure& p) {
    if (*p.running) return refuse(p.recursive);
    if (at_command_end(c)) return run(p, 1);
    if (is_digit(*c.pos)) {
        int32_t n;
        if (read_count(c, n, kAnyCount) || cmd_endcheck(c)) return 1;
        return run(p, n);
    }
    if (*c.pos == '?') return show_text(c, p);
    return define(c, p);
}

// Copies every line of w, each ended by NUL, into one block: the lines may change or
// delete the workfile EXEC while they run. Null when memory is exhausted.
char* snapshot(const Workfile* w, size_t& lines) {
    size_t bytes = 1;
    lines = 0;
    for (const Record* r = w->top->next; r; r = r->next) {
        bytes += static_cast<size_t>(r->length) + 1;
        ++lines;
    }
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block) return nullptr;
    char* q = block;
    for (const Record* r = w->top->next; r; r = r->next) {
        size_t n = strnlen(r->data(), static_cast<size_t>(r->length));  // the text ends at NUL
        std::memcpy(q, r->data(), n);
        q[n] = '\0';
        q += n + 1;
    }
    return block;
}

// The number (from 1) of the first line longer than the screen width, or 0.
int overlong_line(const Workfile* w) {
    int no = 0;
    for (const Record* r = w->top->next; r; r = r->next) {
        ++no;
        if (r->length > screen_cols) return no;
    }
    return 0;
}

}  // namespace

int cmd_x(Cmd& c) {
    Procedure p = procedure_x();
    return procedure(c, p);
}
int cmd_y(Cmd& c) {
    Procedure p = procedure_y();
    return procedure(c, p);
}

// EXEC: runs every line of the workfile EXEC; a failing line does not stop it, a line
// that starts input mode does.
int cmd_exec(Cmd& c) {
    if (!c.end) return cmd_error(c);
    if (procedures.exec_running) return refuse(msg::exec_already_running);
    const Workfile* w = find_workfile("EXEC    ");
    if (!w) return refuse(msg::workfile_not_found);
    if (int no = overlong_line(w)) {
        show_formatted(msg::exec_line_too_long, no, screen_cols);
        return 1;
    }
    size_t lines = 0;
    char* block = snapshot(w, lines);
    if (!block) return refuse(msg::no_storage);
    procedures.exec_running = 1;
    int result = 0;
    char* line = block;
    for (size_t i = 0; i < lines; ++i) {
        size_t n = std::strlen(line);
        if (run_command_line(line) == kCmdExit) {
            result = kCmdExit;
            break;
        }
        // Input mode holds the insertion point until the user ends it: no later line, and
        // nothing behind EXEC, may move the current line or free records under it. EXEC
        // then ends like INPUT itself, with result 1 ("Input" has been shown).
        if (input_mode.active) {
            result = 1;
            break;
        }
        line += n + 1;
    }
    procedures.exec_running = 0;
    std::free(block);
    return result;
}

// The separator operand: none (";"), "?", ON/OFF or any other character.
int cmd_cmdsep(Cmd& c) {
    char sep = kDefaultSeparator;
    int on = 1;
    char* p = c.pos;
    int end = c.end;
    if (end || *p == cmdsep) {
        // no operand: ";" and ON
    } else if (*p == '?') {
        p = skip_blanks(p + 1, end);
        if (!end && *p != cmdsep) return cmd_error(c);
        std::snprintf(messages.report_buffer, kMsgSize, "%c %s", cmdsep,
                      procedures.separator_on ? "ON " : "OFF");
        show_message(messages.report_buffer);
        c.pos = p;
        c.end = end;
        return 0;
    } else if (is_letter(*p)) {
        char* w = p;
        while (is_letter(*p)) ++p;
        size_t n = static_cast<size_t>(p - w);
        if (n > 3) return cmd_error(c);
        upcase(w, n);
        if (n == 1 && w[0] == 'O') return refuse(msg::parameter_ambiguous);
        if (n <= 2 && std::strncmp(w, "ON", n) == 0)
            on = 1;
        else if (std::strncmp(w, "OFF", n) == 0)
            on = 0;
        else
            return cmd_error(c);
        sep = cmdsep;
        p = skip_blanks(p, end);
    } else {
        sep = *p;
        p = skip_blanks(p + 1, end);
    }
    // After the operand: the end, or the separator in force before this command.
    if (!end && *p != cmdsep) return cmd_error(c);
    cmdsep = sep;
    procedures.separator_on = on;
    c.pos = p;
    c.end = end;
    return 0;
}
