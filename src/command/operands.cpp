#include "command/operands.h"

#include "command/scan.h"
#include "store/workfile.h"

int read_columns(Cmd& c, int32_t& a, int32_t& e, bool required) {
    int code = scan_columns(c.pos, c.end);
    if (code == kScanOk) {
        a = scanned_begin_column;
        e = scanned_end_column;
        return 0;
    }
    if (code != kNoColumns) return scan_error(code, c.start);
    if (required) return cmd_error(c);
    a = active_workfile->zone_begin;
    e = active_workfile->zone_end;
    return 0;
}

int read_count(Cmd& c, int32_t& n, const CountRule& rule) {
    int code = scan_number(c.pos, c.end);
    if (code != kScanOk) return scan_error(code, c.start);
    if (scanned_number < rule.lo || scanned_number > rule.hi) return refuse(rule.refusal);
    n = scanned_number;
    return 0;
}

int read_optional_count(Cmd& c, int32_t& n, const CountRule& rule) {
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
    all = true;
    return 0;
}
