/*
 * Gives the records of the active workfile evenly spaced new keys, or shows or switches the
 * numbering settings instead. cmd_rekey picks the query, the ON/OFF switch or the renumbering by
 * the first operand character. Without operands the renumbering takes the stored base and
 * increment.
 */
#include "command/rekey.h"

#include <cstdio>

#include "command/cmd.h"
#include "command/operands.h"
#include "command/scan.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/workfile.h"

// REKEY ? : base, increment and the ON/OFF state.
static int rekey_show(Cmd& c) {
    c.pos = skip_blanks(c.pos + 1, c.end);
    if (cmd_endcheck(c)) return 1;
    std::snprintf(messages.report_buffer, sizeof messages.report_buffer, "%d %d %s",
                  numbering.rekey_first, numbering.rekey_step, numbering.rekey_off ? "OFF" : "ON");
    show_message(messages.report_buffer);
    return 0;
}

// REKEY ON | OFF: only the flag changes.
static int rekey_onoff(Cmd& c) {
    // A lone O begins both ON and OFF, so it is refused before match_option sees it.
    if ((*c.pos == 'o' || *c.pos == 'O') && !is_letter(c.pos[1])) {
        *c.pos = 'O';
        return refuse(msg::parameter_ambiguous);
    }
    static const char* const words[] = {"ON", "OFF"};
    int which = match_option(c, words, 2);
    if (which < 0) return cmd_error(c);
    if (cmd_endcheck(c)) return 1;
    // The index in words serves as the flag itself: 0 for ON, 1 for OFF.
    set_rekey_off(which);
    return 0;
}

// Reads "base [incr]"; returns 1 after showing the message of a bad operand.
static int rekey_numbers(Cmd& c, int32_t& base, int32_t& step) {
    if (read_count(c, base, kAnyCount)) return 1;
    if (read_optional_count(c, step, kNonZeroCount)) return 1;
    return cmd_endcheck(c);
}

int cmd_rekey(Cmd& c) {
    if (*c.pos == '?') return rekey_show(c);
    if (is_letter(*c.pos)) return rekey_onoff(c);
    int32_t base = numbering.rekey_first;
    int32_t step = numbering.rekey_step;
    bool given = false;
    if (!at_command_end(c)) {
        if (!is_digit(*c.pos)) return cmd_error(c);
        if (rekey_numbers(c, base, step)) return 1;
        given = true;
    }
    Workfile* w = active_workfile;
    // The last key is worked out in 64 bits before anything changes, so a refusal leaves settings
    // and keys as they were. Five records with base 100 and increment 10 end at 4 * 10 + 100 =
    // 140; for an empty workfile the base alone is tested.
    int64_t last = static_cast<int64_t>(w->count > 0 ? w->count - 1 : 0) * step + base;
    if (last > kMaxKey) return refuse(msg::rekey_number_too_large);
    if (given) {
        set_rekey(base, step);
    }
    int64_t v = base;
    uint64_t* kept = nullptr;  // the undo history keeps the old keys in the same walk
    bool asked = false;
    int32_t left = w->count;
    for (Record* r = w->top->next; r; r = r->next, v += step, --left) {
        // This must come before set_key, which replaces the old key; left counts the records still
        // to be done, this one included.
        keep_key_in_run(w, r, left, kept, asked);
        set_key(r, static_cast<int32_t>(v));
    }
    show(msg::renumbered);
    request_redraw(Redraw::data);
    return 0;
}
