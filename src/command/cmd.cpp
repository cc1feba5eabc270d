/*
 * Gives command handlers their common refusals, which show a message and return kCmdFailed, and
 * their operand scanning, which changes the command text in place.
 */
#include "command/cmd.h"

#include <cstring>

#include "services/messages.h"

char cmdsep = kDefaultSeparator;

int cmd_error(Cmd& c) {
    show_formatted(msg::command_in_error, c.start);
    return kCmdFailed;
}

int cmd_notyet(Cmd&) {
    show(msg::command_not_yet);
    return kCmdFailed;
}

int cmd_endcheck(Cmd& c) {
    // The separator stays unread at c.pos.
    if (at_command_end(c)) return kCmdDone;
    return cmd_error(c);
}

int refuse(int n) {
    show(n);
    return kCmdFailed;
}

int refuse(const Cmd& c, int n) {
    show_formatted(n, c.start);
    return kCmdFailed;
}

void upcase(char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) s[i] = upper(s[i]);
}

char* skip_blanks(char* p, int& end) {
    while (*p == ' ') ++p;
    end = (*p == '\0') ? 1 : 0;
    return p;
}

// With options ON and OFF in that order, "o" gives 0, "of" gives 1 and "offs" gives -1; without a
// match c.pos stays put, though the word is already capitalised.
int match_option(Cmd& c, const char* const* options, int count) {
    char* w = c.pos;
    char* p = w;
    while (is_letter(*p)) ++p;
    size_t n = static_cast<size_t>(p - w);
    if (n == 0) return -2;
    upcase(w, n);
    for (int i = 0; i < count; ++i) {
        if (n <= std::strlen(options[i]) && std::strncmp(w, options[i], n) == 0) {
            c.pos = skip_blanks(p, c.end);
            return i;
        }
    }
    return -1;
}
