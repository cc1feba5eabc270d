#include "services/external.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/cmd.h"
#include "command/operands.h"
#include "frontend/display.h"
#include "services/ask.h"
#include "services/debug.h"
#include "services/messages.h"
#include "store/redraw.h"

ManualTable manual;

bool screen_handed_over() { return scope && screen_hooks.suspend; }

bool run_external(const char* text) {
    trace("SYSTEM |%s|", text);
    // In screen mode the command gets the whole terminal: the screen is cleared and curses
    // ended before it starts, and taken back only after the user has read its output.
    bool screen = screen_handed_over();
    if (screen) screen_hooks.suspend();
    flush_messages();  // what was shown before comes before the command's own output
    std::fflush(nullptr);
    // The command's own exit status is its business; -1 means that no command processor
    // could be started at all, which is no "External command ended".
    bool started = std::system(text) != -1;
    if (!started)
        std::snprintf(messages.error_buffer, sizeof messages.error_buffer, "system errno = %d",
                      errno);
    if (!screen) {
        if (!started) show_message(messages.error_buffer);
        return started;
    }
    if (!started) std::printf("%s\n", messages.error_buffer);
    std::printf("%s\n", message_text(msg::press_enter_when_seen));
    read_answer_char();  // up to the line feed; a Ctrl-C is acted on by the screen loop
    if (screen_hooks.resume) screen_hooks.resume();
    request_redraw(Redraw::status | Redraw::data | Redraw::count);
    return started;
}

int cmd_call(Cmd& c) {
    if (c.end) return refuse(msg::parameter_missing);
    // The whole rest of the line is the external command, separators included.
    char* text = c.pos;
    c.pos += std::strlen(c.pos);
    c.end = 1;
    bool line_mode = !screen_handed_over();
    if (!run_external(text)) return kCmdFailed;
    if (line_mode) show(msg::external_command_ended);
    return kCmdDone;
}

static bool is_name_char(char ch) { return is_letter(ch) || is_digit(ch); }

// The first entry whose name begins with the given name (case-sensitive).
static std::list<ManualEntry>::iterator find_entry(const std::string& name) {
    for (auto it = manual.entries.begin(); it != manual.entries.end(); ++it)
        if (it->name.compare(0, name.size(), name) == 0) return it;
    return manual.entries.end();
}

// The default entry, or null. Names in the table are unique, so the name finds it.
static const ManualEntry* default_entry() {
    if (manual.default_name.empty()) return nullptr;
    for (const ManualEntry& e : manual.entries)
        if (e.name == manual.default_name) return &e;
    return nullptr;
}

static void list_entry(const ManualEntry& e) {
    std::snprintf(messages.report_buffer, sizeof messages.report_buffer, "MAN %4s%c   %s",
                  e.name.c_str(), &e == default_entry() ? '!' : ' ', e.text.c_str());
    show_message(messages.report_buffer);
}

// What the first operand selects.
enum class Target { kDefault, kName, kAll };

static int manual_run(Target t, const std::string& name) {
    if (manual.entries.empty()) return refuse(msg::no_manual_calls_defined);
    const ManualEntry* e = default_entry();
    if (t == Target::kDefault) {
        if (!e) return refuse(msg::no_default_manual_name);
    } else {
        auto it = find_entry(name);
        if (it == manual.entries.end()) return refuse(msg::manual_name_not_defined);
        e = &*it;
    }
    return run_external(e->text.c_str()) ? kCmdDone : kCmdFailed;
}

static int manual_list(Target t, const std::string& name) {
    if (manual.entries.empty()) return refuse(msg::no_manual_calls_defined);
    if (t == Target::kAll) {
        for (const ManualEntry& e : manual.entries) list_entry(e);
    } else if (t == Target::kDefault) {
        const ManualEntry* e = default_entry();
        if (!e) return refuse(msg::no_default_manual_name);
        list_entry(*e);
    } else {
        auto it = find_entry(name);
        if (it == manual.entries.end()) return refuse(msg::manual_name_not_defined);
        list_entry(*it);
    }
    return 0;
}

// MANUAL name SET /text/: reads the text from the delimiter at c.pos.
static int manual_set(Cmd& c, const std::string& name) {
    if (at_command_end(c)) return cmd_error(c);
    char delim = *c.pos;
    char* from = c.pos + 1;
    char* close = std::strchr(from, delim);
    char* to = close ? close : from + std::strlen(from);
    while (to > from && to[-1] == ' ') --to;
    std::string text(from, to);
    if (close) {
        c.pos = skip_blanks(close + 1, c.end);
        if (cmd_endcheck(c)) return 1;
    } else {
        c.pos = from + std::strlen(from);  // without a closing delimiter the line ends here
        c.end = 1;
    }
    if (text.size() > kManualText) return refuse(msg::string_too_long);
    auto it = find_entry(name);
    if (it != manual.entries.end()) {
        it->text = text;
    } else {
        manual.entries.push_back({name, text});
    }
    return 0;
}

static int manual_default(const std::string& name) {
    if (manual.entries.empty()) return refuse(msg::no_manual_calls_defined);
    auto it = find_entry(name);
    if (it == manual.entries.end()) return refuse(msg::manual_name_not_defined);
    manual.default_name = it->name;
    return 0;
}

static int manual_delete(const std::string& name) {
    if (manual.entries.empty()) return refuse(msg::no_manual_calls_defined);
    auto it = find_entry(name);
    if (it == manual.entries.end()) return refuse(msg::manual_name_not_defined);
    if (it->name == manual.default_name) manual.default_name.clear();
    manual.entries.erase(it);
    return 0;
}

int cmd_manual(Cmd& c) {
    if (at_command_end(c)) return manual_run(Target::kDefault, "");
    // First operand: a name, "*" (all entries) or "?" (the default entry).
    char* p = c.pos;
    std::string name;
    Target t;
    bool query = false;
    if (is_name_char(*p)) {
        while (is_name_char(*p)) ++p;
        if (static_cast<size_t>(p - c.pos) > kManualName) return refuse(msg::manual_name_too_long);
        name.assign(c.pos, p);
        t = Target::kName;
    } else if (*p == '*') {
        ++p;
        t = Target::kAll;
    } else if (*p == '?') {
        ++p;
        t = Target::kDefault;
        query = true;
    } else {
        return refuse(msg::wrong_parameter);
    }
    c.pos = skip_blanks(p, c.end);
    if (at_command_end(c)) {
        if (t == Target::kName) return manual_run(t, name);
        return manual_list(t, name);
    }
    if (query) return cmd_error(c);  // "?" takes no second operand
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        return manual_list(t, name);
    }
    // SET, DEFAULT and DELETE change one entry: they need a name, not "*".
    static const char* const actions[3] = {"SET", "DEFAULT", "DELETE"};
    int a = match_option(c, actions, 3);
    if (a < 0 || t != Target::kName) return cmd_error(c);
    if (a == 0) return manual_set(c, name);
    if (cmd_endcheck(c)) return 1;
    return a == 1 ? manual_default(name) : manual_delete(name);
}
