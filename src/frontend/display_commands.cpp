// The display commands SKEY, LWWIDTH, HEXA and CODEPAGE.
#include <cstdio>
#include <cstring>

#include "command/cmd.h"
#include "command/operands.h"
#include "frontend/display.h"
#include "frontend/screen.h"
#include "frontend/screen_internal.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/workfile.h"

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

// Without an operand the width becomes 6; more than 8 is refused. The workfile changes only after
// the checks, so a refused operand leaves the old width.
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
    // Columns left beside the key and one more column: 80 columns and width 6 give 80 - 6 - 1 =
    // 73.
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
        // Without an operand the width becomes the present pwwidth, which SKEY computes from the
        // terminal width.
        w->lwwidth = w->pwwidth;
    } else {
        if (!is_digit(*c.pos)) return cmd_error(c);
        int32_t n = 0;
        if (read_count(c, n, kAnyCount) || cmd_endcheck(c)) return 1;
        // Unlike SKEY, zero is refused here: 1 to 99999 are accepted.
        if (n == 0 || n > 99999) return refuse(msg::wrong_parameter);
        w->lwwidth = n;
    }
    request_redraw(Redraw::data);
    return 0;
}

int cmd_hexa(Cmd& c) {
    if (cmd_endcheck(c)) return 1;
    // A switch without operands: a second HEXA undoes the first.
    screen.hex_current_line = !screen.hex_current_line;
    request_redraw(Redraw::data);
    return 0;
}

int cmd_codepage(Cmd& c) {
    show(msg::codepage_only_for_windows);
    // Skips the whole rest of the line, including anything after a command separator, and marks
    // the end.
    c.pos += std::strlen(c.pos);
    c.end = 1;
    return 0;
}
