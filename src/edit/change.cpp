#include "edit/change.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "command/cmd.h"
#include "command/linecmds.h"
#include "command/scan.h"
#include "edit/locate.h"
#include "edit/match.h"
#include "edit/operands.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/redraw.h"
#include "store/workfile.h"

int32_t length_after(int32_t length, int32_t c, int32_t old, int32_t new_length, int32_t filled) {
    int64_t l;
    if (c + static_cast<int64_t>(old) <= length)
        l = static_cast<int64_t>(length) + new_length -
            old;  // wholly shown: the text moves with it
    else if (c < length)
        l = static_cast<int64_t>(c) + new_length;  // reaches into the trailing blanks
    else
        l = new_length > 0 ? static_cast<int64_t>(c) + new_length
                           : length;  // wholly in the trailing blanks
    if (l > filled) l = filled;
    return static_cast<int32_t>(l < 0 ? 0 : l);
}

namespace {

// The text a changed record holds from its first replacement on; kept between records so
// that the walk does not allocate per record.
std::vector<char> scratch;

void append(const char* p, size_t n) { scratch.insert(scratch.end(), p, p + n); }

// Writes the scratch text over record r from offset `from`; it then holds `filled` bytes.
int32_t store(Workfile* w, Record*& r, int32_t from, int64_t filled, int32_t length, int32_t made) {
    if (filled > INT32_MAX) return -1;
    Record* g = ensure_record_room(w, r, static_cast<int32_t>(filled));
    if (!g) return -1;
    r = g;
    if (!scratch.empty()) std::memcpy(r->data() + from, scratch.data(), scratch.size());
    r->filled = static_cast<int32_t>(filled);
    r->length = length;
    return made;
}

// The search range ends at range_last while the record is longer than that, else at its end;
// each search starts right after the text the previous replacement put in. The changed
// text is built beside the record (`out` bytes before the unsearched rest), so a record is
// written once, whatever the number of replacements.
int32_t change_text(const ChangeOps& ops, Workfile* w, Record*& r) {
    const char* data = r->data();
    int32_t filled = r->filled;
    int32_t length = r->length;
    int32_t begin = ops.range_first - 1;
    scratch.clear();
    if (ops.search_length == 0) {
        append(ops.replacement_text, static_cast<size_t>(ops.replacement_length));
        append(data + begin, static_cast<size_t>(filled - begin));
        int64_t nf = static_cast<int64_t>(filled) + ops.replacement_length;
        if (nf > INT32_MAX) return -1;
        return store(
            w, r, begin, nf,
            length_after(length, begin, 0, ops.replacement_length, static_cast<int32_t>(nf)), 1);
    }
    int32_t first = -1;    // offset of the first replacement
    int64_t out = begin;   // bytes of the changed text before the unsearched rest
    int32_t rest = begin;  // offset in the old data of the unsearched rest
    int32_t made = 0;
    int64_t now = filled;  // the record's filled bytes as changed so far
    for (;;) {
        int64_t range_end = (ops.range_last != 0 && now > ops.range_last) ? ops.range_last : now;
        int64_t avail = range_end - out;
        if (avail < ops.search_length) break;
        int32_t j = match_at(data + rest, static_cast<int32_t>(avail), 1, 0, ops.search_text,
                             ops.search_length, ops.ignore_case != 0);
        if (j < 0) break;
        int64_t c = out + j;
        if (first < 0)
            first = static_cast<int32_t>(c);
        else
            append(data + rest, static_cast<size_t>(j));
        append(ops.replacement_text, static_cast<size_t>(ops.replacement_length));
        now += ops.replacement_length - ops.search_length;
        if (now > INT32_MAX) return -1;
        length = length_after(length, static_cast<int32_t>(c), ops.search_length,
                              ops.replacement_length, static_cast<int32_t>(now));
        out = c + ops.replacement_length;
        rest += j + ops.search_length;
        ++made;
        if (!ops.all_occurrences) break;
    }
    if (made == 0) return 0;
    append(data + rest, static_cast<size_t>(filled - rest));
    return store(w, r, first, now, length, made);
}

}  // namespace

int32_t change_record(const ChangeOps& ops, Workfile* w, Record*& r) {
    if (r->filled < ops.range_first) return 0;
    try {
        return change_text(ops, w, r);
    } catch (const std::bad_alloc&) {
        return -1;  // the record is written only after the text is complete: it is untouched
    }
}

namespace {

// Reads d string1 d string2 d; 1 after a message. The delimiter that closes string1 opens
// string2, so scan_string reads string2 from there. When string1 is not closed, what follows it
// is blanks or the end, never the delimiter, and string2 stays empty.
int read_strings(Cmd& c, ChangeOps& ops) {
    char* open = c.pos;
    std::optional<ScannedString> search = scan_string(c.pos, c.end);
    if (!search) return 1;
    std::memcpy(ops.search_text, search->text, static_cast<size_t>(search->length) + 1);
    ops.search_length = search->length;
    char* middle = open + 1 + search->length;
    if (*middle != search->delimiter) return 0;
    c.pos = middle;
    std::optional<ScannedString> replacement = scan_string(c.pos, c.end);
    if (!replacement) return 1;
    std::memcpy(ops.replacement_text, replacement->text,
                static_cast<size_t>(replacement->length) + 1);
    ops.replacement_length = replacement->length;
    return 0;
}

// Reads [n] [A] [D] [H] [I] [R] [V]; 1 after a message.
int read_options(Cmd& c, ChangeOps& ops) {
    if (read_optional_count(c, ops.line_count, kNonZeroCount)) return 1;
    while (!at_command_end(c)) {
        switch (upper(*c.pos)) {
            case 'A':
                ops.all_occurrences = 1;
                break;
            case 'D':
                ops.display_changed = 1;
                break;
            case 'H':
                ops.hex_strings = 3;
                if (ops.ignore_case) {
                    ops.ignore_case = 0;
                    show(msg::i_ignored_with_h);
                }
                break;
            case 'I':
                if (ops.hex_strings)
                    show(msg::i_ignored_with_h);
                else
                    ops.ignore_case = 1;
                break;
            case 'R':
            case 'V':
                break;
            default:
                return cmd_error(c);
        }
        c.pos = skip_blanks(c.pos + 1, c.end);
    }
    return 0;
}

// Reads every operand of CHANGE into ops; 1 after a message.
int read_change(Cmd& c, ChangeOps& ops) {
    if (at_command_end(c)) return refuse(c, msg::operand_missing);
    if (read_columns(c, ops.range_first, ops.range_last)) return 1;
    if (at_command_end(c)) return refuse(c, msg::operand_missing);
    ops.search_length = ops.replacement_length = 0;
    if (read_strings(c, ops) || read_options(c, ops)) return 1;
    if (ops.hex_strings) {
        if (hex_to_bytes(ops.search_text, ops.search_length) ||
            hex_to_bytes(ops.replacement_text, ops.replacement_length))
            return 1;
        ops.search_length /= 2;
        ops.replacement_length /= 2;
    }
    return 0;
}

}  // namespace

int cmd_change(Cmd& c) {
    Workfile* w = active_workfile;
    ChangeOps ops{};
    ops.line_count = 1;
    ops.ignore_case = w->case_insensitive;
    if (read_change(c, ops)) return 1;
    if (scope == 0)
        ops.display_changed = 1;  // line mode has no screen: every changed line is shown
    LineWalk walk;
    if (walk_lines(w, ops.line_count, false, walk, [&](Record*& r) {
            int32_t made = change_record(ops, w, r);
            if (made < 0) return false;
            ops.replacement_count += made;
            if (made > 0 && ops.display_changed) show_record(w, r);
            return true;
        }))
        return 1;
    if (walk.eof) show_message("EOF");
    if (ops.replacement_count == 0 && !walk.stopped) {
        show_not_found(ops.search_text, ops.search_length);
        return 1;
    }
    if (ops.replacement_count > 0) {
        w->current = walk.last;
        w->changed = 1;
        request_redraw(Redraw::data);
        show_formatted(msg::times_changed,
                       static_cast<int>(std::min<int64_t>(ops.replacement_count, INT32_MAX)));
    }
    if (walk.stopped) return refuse(msg::no_storage);
    return 0;
}
