/*
 * Splits, joins, overwrites and case-translates lines of the active workfile. Each command reads
 * its operands completely before it touches a record, so a refused operand leaves the text alone.
 * SSPLIT and CONCAT work on the current line, while REPLACE and TRANSLAT pass a visitor to
 * walk_lines, which carries it over several lines. Room for a change comes from ensure_record_room
 * or record_for_change, and work must go on with the record they return, not the pointer passed
 * in. In each record, filled counts the bytes held and length the part that is shown.
 */
#include "edit/reshape.h"

#include <cstdint>
#include <cstring>

#include "command/cmd.h"
#include "command/scan.h"
#include "edit/change.h"
#include "edit/locate.h"
#include "edit/match.h"
#include "edit/operands.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/workfile.h"

// Keeps the direction of TRANSLAT from one command to the next, so that a TRANSLAT without U or L
// repeats the last one given.
ReshapeSettings reshape;

namespace {

// The number of bytes of the first n at data without the trailing blanks.
int32_t trimmed(const char* data, int32_t n) {
    while (n > 0 && data[n - 1] == ' ') --n;
    return n;
}

}  // namespace

// SSPLIT [col1 [col2]] [d string d [E | H | I]]
int cmd_ssplit(Cmd& c) {
    Workfile* w = active_workfile;
    int32_t range_first = 1, range_last = 0;
    if (read_columns(c, range_first, range_last)) return 1;
    char split_target[256];
    int32_t len = 0;
    int split_ignore_case = w->case_insensitive;
    bool behind = false;
    if (!at_command_end(c)) {
        std::optional<ScannedString> target = scan_string(c.pos, c.end);
        if (!target) return 1;
        std::memcpy(split_target, target->text, static_cast<size_t>(target->length) + 1);
        len = target->length;
        if (!at_command_end(c)) {
            char ch = upper(*c.pos);
            if (ch == 'E') {
                behind = true;
            } else if (ch == 'I') {
                split_ignore_case = 1;
            } else if (ch == 'H') {
                if (hex_to_bytes(split_target, len)) return cmd_error(c);
                // Two hexadecimal digits make one byte: four typed digits leave a len of 2.
                len /= 2;
            } else {
                return cmd_error(c);
            }
            c.pos = skip_blanks(c.pos + 1, c.end);
            if (cmd_endcheck(c)) return 1;
        }
    }
    Record* cur = w->current;
    if (cur == w->top) return refuse(msg::cannot_change_top_line);
    // Without a string the line is split before col1. With a string, the columns only bound the
    // search and the match sets the split.
    int32_t split = range_first - 1;
    if (len > 0) {
        int32_t off =
            match_record(cur, range_first, range_last, split_target, len, split_ignore_case != 0);
        if (off < 0) {
            show_not_found(split_target, len);
            return 1;
        }
        // In ABCDEF the string CD is found at offset 2: the lines become AB and CDEF, or with E,
        // where split is 4, ABCD and EF.
        split = behind ? off + len : off;
    }
    // A split at or beyond the end of the data moves nothing, and the new line is empty.
    int32_t moved = split < cur->filled ? cur->filled - split : 0;
    cur = record_for_change(w, cur);  // it loses its end
    if (!cur) return refuse(msg::no_storage);
    Record* n = new_record(moved > 0 ? cur->data() + split : "", moved);
    if (!n) return refuse(msg::no_storage);
    link_records_after(w, cur, n, n, 1);
    if (int m = number_inserted(w, cur, n->next, 1)) show(m);
    // The current line is cut only now, because new_record takes the moved bytes from it, and a
    // failure up to there must leave its text whole.
    cur->filled -= moved;
    cur->length = cur->filled;
    w->current = n;
    return 0;
}

// CONCAT [d string d | n]
int cmd_concat(Cmd& c) {
    Workfile* w = active_workfile;
    char concat_text[256];
    int32_t sl = 0;
    int32_t column = 0;
    if (!at_command_end(c)) {
        // A leading digit always means a column, so a digit cannot serve as the string's delimiter
        // here.
        if (is_digit(*c.pos)) {
            if (read_count(c, column)) return 1;
        } else {
            std::optional<ScannedString> text = scan_string(c.pos, c.end);
            if (!text) return 1;
            std::memcpy(concat_text, text->text, static_cast<size_t>(text->length));
            sl = text->length;
        }
        if (cmd_endcheck(c)) return 1;
    }
    Record* cur = w->current;
    if (cur == w->top) return refuse(msg::cannot_concatenate_top_line);
    Record* next = cur->next;
    if (!next) return refuse(msg::end_of_data);
    // k is the offset where the added text begins. With column 10 it is 9, whatever the line
    // holds; without a column the text follows the last nonblank shown byte.
    int32_t k = column > 0 ? column - 1 : trimmed(cur->data(), cur->length);
    int32_t contribution = trimmed(next->data(), next->length);
    int64_t total = static_cast<int64_t>(k) + sl + contribution;
    if (total > INT32_MAX) {  // no record can hold the joined line
        return refuse(msg::no_storage);
    }
    int32_t need = static_cast<int32_t>(total);
    Record* g = ensure_record_room(w, cur, need);
    if (!g) return refuse(msg::no_storage);
    char* d = g->data();
    // A line shorter than k is padded: with 5 bytes filled and k 9, offsets 5 to 8 become blanks.
    // A line longer than k is overwritten from there, and what reaches past need is dropped.
    if (g->filled < k) std::memset(d + g->filled, ' ', static_cast<size_t>(k - g->filled));
    std::memcpy(d + k, concat_text, static_cast<size_t>(sl));
    // The next line must be copied before remove_records takes it out of the workfile.
    std::memcpy(d + k + sl, next->data(), static_cast<size_t>(contribution));
    g->filled = g->length = need;
    remove_records(w, next, next, 1);  // a SET line on it moves to the joined line
    w->current = g;
    return 0;
}

namespace {

// The string is counted by replace_length and copied without a terminator.
struct ReplaceOps {
    char replace_text[256];  // the string
    int32_t replace_length;  // its length
    int32_t replace_begin;   // begin column
    int32_t replace_end;     // end column; 0 = none
    int32_t replace_lines;   // number of lines
};

// Columns replace_begin..replace_end of a record longer than replace_end give way to the string.
bool replace_range(Workfile* w, Record*& r, const ReplaceOps& o) {
    int32_t off = o.replace_begin - 1;
    int32_t replaced_length = o.replace_end - o.replace_begin + 1;
    // For columns 3 to 5, a two-byte string and 10 filled bytes, off is 2, replaced_length 3 and
    // grown 9. The sum is 64-bit so that it can be checked before it is narrowed.
    int64_t grown = static_cast<int64_t>(r->filled) + o.replace_length - replaced_length;
    if (grown > INT32_MAX) return false;
    int32_t nf = static_cast<int32_t>(grown);
    Record* g = ensure_record_room(w, r, nf);
    if (!g) return false;
    r = g;
    char* d = r->data();
    // The tail moves first, since a string longer than the range would overwrite its beginning.
    // Source and target may overlap, hence memmove, and filled must still be the old count here.
    std::memmove(d + off + o.replace_length, d + o.replace_end,
                 static_cast<size_t>(r->filled - o.replace_end));
    std::memcpy(d + off, o.replace_text, static_cast<size_t>(o.replace_length));
    r->length = length_after(r->length, off, replaced_length, o.replace_length, nf);
    r->filled = nf;
    return true;
}

// The string overwrites columns replace_begin onwards.
bool replace_over(Workfile* w, Record*& r, const ReplaceOps& o) {
    int32_t off = o.replace_begin - 1;
    if (static_cast<int64_t>(off) + o.replace_length > INT32_MAX) return false;
    int32_t e = off + o.replace_length;
    Record* g = ensure_record_room(w, r, e);
    if (!g) return false;
    r = g;
    char* d = r->data();
    if (r->filled < off) std::memset(d + r->filled, ' ', static_cast<size_t>(off - r->filled));
    std::memcpy(d + off, o.replace_text, static_cast<size_t>(o.replace_length));
    bool set = false;
    // An end column that the record does not pass means the record ends with the string: 5 bytes,
    // columns 3 to 8 and the string XY leave 4 bytes. Without an end column, bytes behind the
    // string stay.
    if (o.replace_end != 0 || r->filled < e) {
        r->filled = e;
        set = true;
    }
    // A string that lies within the shown length of a record whose filled count stays the same
    // leaves that length alone, so trailing blanks already shown remain.
    if (set || e > r->length) r->length = trimmed(d, r->filled);
    return true;
}

}  // namespace

// REPLACE col1 [col2] d string d [n]
int cmd_replace(Cmd& c) {
    Workfile* w = active_workfile;
    if (at_command_end(c)) return refuse(c, msg::operand_missing);
    ReplaceOps o{};
    if (read_columns(c, o.replace_begin, o.replace_end, true)) return 1;
    if (at_command_end(c)) return refuse(msg::parameter_missing);
    std::optional<ScannedString> text = scan_string(c.pos, c.end);
    if (!text) return 1;
    std::memcpy(o.replace_text, text->text, static_cast<size_t>(text->length));
    o.replace_length = text->length;
    o.replace_lines = 1;
    if (read_optional_count(c, o.replace_lines, kNonZeroCount) || cmd_endcheck(c)) return 1;
    LineWalk walk;
    if (walk_lines(w, o.replace_lines, false, walk, [&](Record*& r) {
            // Chosen for each record: only one that reaches past the end column has a tail to
            // move.
            bool long_enough = o.replace_end != 0 && r->filled > o.replace_end;
            if (!(long_enough ? replace_range(w, r, o) : replace_over(w, r, o))) return false;
            // Set per line, so that lines replaced before a storage failure still count as
            // changed.
            w->changed = 1;
            request_redraw(Redraw::data);
            return true;
        }))
        return 1;
    // walk.last is null when the very first line failed; the current line then stays.
    if (walk.last) w->current = walk.last;
    if (walk.stopped) return refuse(msg::no_storage);
    if (walk.eof) show_message("EOF");
    return 0;
}

namespace {

// Translates columns a..e (e 0 = to the end) of the shown length of r; 1 when a byte
// changed, 0 when none did, -1 without storage (r untouched).
int translate_record(Workfile* w, Record*& r, int32_t a, int32_t e, int direction) {
    int32_t end = (e == 0 || r->length < e) ? r->length : e;
    int changed = 0;
    char* d = r->data();
    // A first column beyond the shown length gives no pass, and the result is 0.
    for (int32_t i = a - 1; i < end; ++i) {
        char ch = direction == 1 ? upper(d[i]) : lower(d[i]);
        if (ch != d[i]) {
            // The record is requested for change only at the first byte that differs, so a line
            // already in the wanted case is left alone. No byte has been written when this fails,
            // and d must follow the record returned.
            if (!changed) {
                Record* c = record_for_change(w, r);
                if (!c) return -1;
                r = c;
                d = r->data();
            }
            d[i] = ch;
            changed = 1;
        }
    }
    return changed;
}

// Reads [(col1 [col2])]; 1 after a message.
int read_translat_columns(Cmd& c, int32_t& a, int32_t& e) {
    // Without an opening parenthesis the columns set by ZONE apply.
    if (at_command_end(c) || *c.pos != '(') {
        a = active_workfile->zone_begin;
        e = active_workfile->zone_end;
    } else {
        c.pos = skip_blanks(c.pos + 1, c.end);
        if (read_columns(c, a, e, true)) return 1;
    }
    // The closing parenthesis may be left out.
    if (!at_command_end(c) && *c.pos == ')') c.pos = skip_blanks(c.pos + 1, c.end);
    return 0;
}

}  // namespace

// TRANSLAT [(col1 [col2])] [U | L | ?] [n | ALL]
int cmd_translat(Cmd& c) {
    Workfile* w = active_workfile;
    int32_t a = 1, e = 0;
    if (read_translat_columns(c, a, e)) return 1;
    int direction = 0;
    bool ask = false;
    if (!at_command_end(c)) {
        char ch = upper(*c.pos);
        if (ch == 'U' || ch == 'L' || ch == '?') {
            direction = ch == 'U' ? 1 : ch == 'L' ? 2 : 0;
            ask = ch == '?';
            c.pos = skip_blanks(c.pos + 1, c.end);
        }
    }
    int32_t n = 1;
    bool all = false;
    if (read_lines(c, all, n) || cmd_endcheck(c)) return 1;
    // The question is answered after the remaining operands are checked, and before the stored
    // direction or a line could change.
    if (ask) {
        show_formatted(msg::translation_to_case,
                       message_text(reshape.translate_direction == 1 ? msg::upper : msg::lower));
        return 0;
    }
    if (direction) reshape.translate_direction = direction;
    bool changed = false;
    LineWalk walk;
    if (walk_lines(w, n, all, walk, [&](Record*& r) {
            int k = translate_record(w, r, a, e, reshape.translate_direction);
            if (k > 0) changed = true;
            return k >= 0;
        }))
        return 1;
    // Lines translated before the failure stay translated, so the workfile is still marked as
    // changed; the current line is not moved.
    if (walk.stopped) {
        if (changed) w->changed = 1;
        request_redraw(Redraw::data);
        return refuse(msg::no_storage);
    }
    if (walk.eof) show_message("EOF");
    // ALL leaves the current line where it was, while a count moves it to the last line taken.
    if (!all) w->current = walk.last;
    if (changed) w->changed = 1;
    request_redraw(Redraw::data);
    return 0;
}
