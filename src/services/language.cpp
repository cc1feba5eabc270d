/*
 * Shows the current language when the operand is missing or "?", otherwise sets messages.language,
 * which later message and help lookups read.
 */
#include "services/language.h"

#include "command/cmd.h"
#include "command/operands.h"
#include "services/messages.h"

int cmd_language(Cmd& c) {
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
    }
    if (at_command_end(c)) {
        show_message(lang[messages.language]);
        return 0;
    }
    char* p = c.pos;
    while (is_letter(*p)) ++p;
    if (p - c.pos > 8) {  // longer than any name: refused before it is capitalised
        return refuse(msg::wrong_parameter);
    }
    // The order is that of the language index: ENGLISH is found at 2 and stored as 2.
    static const char* const names[3] = {"DEUTSCH", "UDEUTSCH", "ENGLISH"};
    int found = match_option(c, names, 3);
    if (found < 0) return cmd_error(c);
    if (cmd_endcheck(c)) return 1;
    messages.language = found;
    return 0;
}
