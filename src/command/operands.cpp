/*
 * Turns scanner outcomes into the 0-or-1 results that command handlers pass on, filling the
 * caller's variables with the operand or its default.
 */
#include "command/operands.h"

#include "command/scan.h"
#include "store/workfile.h"

int read_columns(Cmd& c, int32_t& a, int32_t& e, bool required) {
    ScannedColumns columns = scan_columns(c.pos, c.end);
    if (columns.outcome == kScanOk) {
        a = columns.begin_column;
        e = columns.end_column;
        return 0;
    }
    // Columns given but malformed must not fall through to the zone, or the command would work on
    // a range nobody asked for.
    if (columns.outcome != kNoColumns) return scan_error(columns.outcome, c.start);
    if (required) return cmd_error(c);
    a = active_workfile->zone_begin;
    e = active_workfile->zone_end;
    return 0;
}

int read_count(Cmd& c, int32_t& n, const CountRule& rule) {
    ScannedNumber count = scan_number(c.pos, c.end);
    if (count.outcome != kScanOk) return scan_error(count.outcome, c.start);
    // Tested before n is written, so a refused count leaves the caller's value alone.
    if (count.value < rule.lo || count.value > rule.hi) return refuse(rule.refusal);
    n = count.value;
    return 0;
}

int read_optional_count(Cmd& c, int32_t& n, const CountRule& rule) {
    // Other text is no error here; it stays at c.pos for the caller to judge.
    if (at_command_end(c) || !is_digit(*c.pos)) return 0;
    return read_count(c, n, rule);
}

bool read_question(Cmd& c) {
    if (c.end || *c.pos != '?') return false;
    c.pos = skip_blanks(c.pos + 1, c.end);
    return true;
}

int read_lines(Cmd& c, bool& all, int32_t& n, const CountRule& rule) {
    all = false;
    n = 1;
    if (at_command_end(c)) return 0;
    if (is_digit(*c.pos)) return read_count(c, n, rule);
    static const char* const words[] = {"ALL"};
    if (match_option(c, words, 1) != 0) return cmd_error(c);
    // n is still 1 here, so callers must test all first.
    all = true;
    return 0;
}
