#include "edit/sort.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "command/cmd.h"
#include "command/scan.h"
#include "edit/operands.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/numbers.h"
#include "store/record_index.h"
#include "store/redraw.h"
#include "store/signalhold.h"
#include "store/workfile.h"

SortSettings sort_settings;

namespace {

int direction_letter = 1;  // the direction letter in force while the operands are read

// Compares n bytes as signed values (bytes 128 to 255 before the ASCII range); with
// nocase the letters A-Z as a-z.
int compare_bytes(const char* a, const char* b, int32_t n, bool nocase) {
    int32_t i = 0;
    if (!nocase) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) break;
        }
    }
    for (; i < n; ++i) {
        int x = static_cast<signed char>(nocase ? lower(a[i]) : a[i]);
        int y = static_cast<signed char>(nocase ? lower(b[i]) : b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The part of a field that a record has: the columns up to its filled end.
struct Part {
    const char* p;
    int32_t n;
};

Part field_part(const Record* r, const SortField& f) {
    int32_t begin = f.field_begin - 1;
    if (r->filled <= begin) return {r->data(), 0};
    int64_t last = static_cast<int64_t>(begin) + f.field_length;
    int32_t end = last < r->filled ? static_cast<int32_t>(last) : r->filled;
    return {r->data() + begin, end - begin};
}

int compare_numbers(double u, double v) { return u < v ? -1 : (u > v ? 1 : 0); }

}  // namespace

double record_number(const Record* r) {
    const char* p = r->data();
    int32_t n = r->filled;
    while (n > 0 && *p == ' ') ++p, --n;
    return sort_number(p, n);
}

double sort_number(const char* p, int32_t n) {
    if (n > 99) n = 99;
    char buf[100];
    int32_t i = 0, k = 0, digits = 0;
    while (i < n && p[i] == ' ') ++i;
    if (i < n && (p[i] == '+' || p[i] == '-')) buf[k++] = p[i++];
    for (; i < n && is_digit(p[i]); ++digits) buf[k++] = p[i++];
    if (i < n && p[i] == '.') {
        buf[k++] = p[i++];
        for (; i < n && is_digit(p[i]); ++digits) buf[k++] = p[i++];
    }
    if (digits == 0) return 0.0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        int32_t j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-')) ++j;
        if (j < n && is_digit(p[j])) {
            while (i < j) buf[k++] = p[i++];
            while (i < n && is_digit(p[i])) buf[k++] = p[i++];
        }
    }
    buf[k] = '\0';
    return std::strtod(buf, nullptr);
}

int compare_whole_records(const Record* a, const Record* b) {
    int cmp;
    if (sort_settings.whole_numeric) {
        cmp = compare_numbers(record_number(a), record_number(b));
    } else {
        int32_t n = std::min(a->filled, b->filled);
        cmp = compare_bytes(a->data(), b->data(), n, sort_settings.whole_ignore_case != 0);
        if (cmp == 0 && a->filled != b->filled) cmp = a->filled < b->filled ? -1 : 1;
    }
    return cmp > 0 ? sort_settings.whole_greater_result
                   : (cmp < 0 ? sort_settings.whole_smaller_result : 0);
}

int compare_by_fields(const Record* a, const Record* b) {
    for (int i = 0; i < sort_settings.field_count; ++i) {
        const SortField& f = sort_settings.fields[i];
        Part x = field_part(a, f);
        Part y = field_part(b, f);
        int cmp;
        if (f.field_numeric) {
            cmp = compare_numbers(sort_number(x.p, x.n), sort_number(y.p, y.n));
        } else {
            cmp = compare_bytes(x.p, y.p, std::min(x.n, y.n), f.field_ignore_case != 0);
            int64_t last = static_cast<int64_t>(f.field_begin) + f.field_length - 1;
            if (cmp == 0 && (a->filled < last || b->filled < last) && a->filled != b->filled)
                cmp = a->filled < b->filled ? -1 : 1;
        }
        if (cmp > 0) return f.field_greater_result;
        if (cmp < 0) return f.field_smaller_result;
    }
    return 0;
}

namespace {

// A sort vector entry: the record and a key that orders it by its first criterion, so
// that most comparisons never touch the records.
struct Entry {
    uint64_t key;
    Record* r;
};

bool by_key(const Entry& x, const Entry& y) { return x.key < y.key; }

// Eight bytes as an unsigned number whose order is the signed byte order; bytes beyond
// the n given count as the lowest value.
uint64_t text_key(const char* p, int64_t n, bool nocase) {
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i) {
        k <<= 8;
        if (i < n) {
            int ch = static_cast<signed char>(nocase ? lower(p[i]) : p[i]);
            k |= static_cast<uint8_t>(ch + 128);
        }
    }
    return k;
}

// The record's bytes from offset off as a key.
uint64_t text_key_at(const Record* r, int64_t off, bool nocase) {
    return r->filled > off ? text_key(r->data() + off, r->filled - off, nocase) : 0;
}

// A double as an unsigned number of the same order.
uint64_t number_key(double d) {
    if (d == 0) d = 0;  // -0 equals 0
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// The records of a sort vector lie anywhere in memory: a loop over the vector asks for
// the record kAhead places on while it works on this one.
constexpr size_t kAhead = 16;
inline void prefetch(const Record* r, int64_t off = 0) {
    __builtin_prefetch(r);
    if (off >= 32) __builtin_prefetch(r->data() + off);
}

// The number of bytes from offset off on in which a equals b (letters folded with nocase),
// counted up to `limit` at most.
int64_t common(const Record* a, const Record* b, int64_t off, bool nocase, int64_t limit) {
    int64_t n = std::min<int64_t>(std::min(a->filled, b->filled) - off, limit);
    if (n <= 0) return 0;
    const char* x = a->data() + off;
    const char* y = b->data() + off;
    int64_t i = 0;
    if (!nocase) {
        for (uint64_t p, q; i + 8 <= n; i += 8) {
            std::memcpy(&p, x + i, 8);
            std::memcpy(&q, y + i, 8);
            if (p != q) break;
        }
        while (i < n && x[i] == y[i]) ++i;
    } else {
        while (i < n && lower(x[i]) == lower(y[i])) ++i;
    }
    return i;
}

// A run this small is sorted by comparing its records: they are read into the cache once
// and then compared there, cheaper than one pass per eight bytes.
constexpr size_t kSmallRun = 32;
void sort_small(Entry* b, size_t n, int64_t off, bool nocase) {
    for (size_t k = 0; k < n; ++k) prefetch(b[k].r, off);
    std::sort(b, b + n, [off, nocase](const Entry& x, const Entry& y) {
        int64_t common_len = std::min(x.r->filled, y.r->filled) - off;
        int cmp = common_len > 0 ? compare_bytes(x.r->data() + off, y.r->data() + off,
                                                 static_cast<int32_t>(common_len), nocase)
                                 : 0;
        return cmp != 0 ? cmp < 0 : x.r->filled < y.r->filled;
    });
}

// Whole records in ascending byte order with few record comparisons. A run of
// records that agree before offset `off` is sorted by the eight bytes at off; each run of
// equal keys then waits to be sorted by its next eight bytes, until no record of a run has
// bytes left, and then by length. Keys are equal only where the bytes are, or where one
// record lacks a byte that the other has as -128, so the length decides exactly where the
// whole-record comparison would. The pass that takes a run's keys also measures how far
// all its records agree with the first one, so that a run of equal or nearly equal lines
// jumps over what they share instead of reading every record once per eight bytes. The
// runs wait on a list rather than the call stack, so that long records cannot exhaust it.
void sort_text(Entry* v, size_t n, bool nocase) {
    struct Run {
        size_t from, count;
        int64_t off;
    };
    std::vector<Run> todo{{0, n, 0}};
    while (!todo.empty()) {
        Run run = todo.back();
        todo.pop_back();
        Entry* b = v + run.from;
        if (run.count <= kSmallRun) {
            sort_small(b, run.count, run.off, nocase);
            continue;
        }
        const Record* first = b[0].r;
        bool more = false;  // a record has bytes at off or beyond
        bool same_length = true;
        int64_t shared = INT64_MAX;  // bytes from off on in which all agree with `first`
        for (size_t k = 0; k < run.count; ++k) {
            if (k + kAhead < run.count) prefetch(b[k + kAhead].r, run.off);
            const Record* r = b[k].r;
            more = more || r->filled > run.off;
            same_length = same_length && r->filled == first->filled;
            b[k].key = text_key_at(r, run.off, nocase);
            if (shared > 0) shared = common(r, first, run.off, nocase, shared);
        }
        if (!more || (same_length && shared >= first->filled - run.off)) {
            if (!same_length)
                std::sort(b, b + run.count,
                          [](const Entry& x, const Entry& y) { return x.r->filled < y.r->filled; });
            continue;  // nothing left to compare but the lengths
        }
        if (shared >= 8) {
            todo.push_back({run.from, run.count, run.off + shared});
            continue;
        }
        std::sort(b, b + run.count, by_key);
        for (size_t i = 0, j; i < run.count; i = j) {
            for (j = i + 1; j < run.count && b[j].key == b[i].key;) ++j;
            if (j - i > 1) todo.push_back({run.from + i, j - i, run.off + 8});
        }
    }
}

// Fills the keys and orders the vector by the comparison of the operands.
void order(Entry* v, size_t n) {
    if (sort_settings.field_count == 0) {
        if (sort_settings.whole_numeric) {
            for (size_t i = 0; i < n; ++i) v[i].key = number_key(record_number(v[i].r));
            std::sort(v, v + n, by_key);  // equal numbers are equal records
        } else {
            sort_text(v, n, sort_settings.whole_ignore_case != 0);
        }
        if (sort_settings.whole_greater_result < 0)
            std::reverse(v, v + n);  // D reverses every result
        return;
    }
    // Fields: the first field's key decides most comparisons; compare_by_fields the rest.
    const SortField& f = sort_settings.fields[0];
    for (size_t i = 0; i < n; ++i) {
        Part x = field_part(v[i].r, f);
        uint64_t k = f.field_numeric ? number_key(sort_number(x.p, x.n))
                                     : text_key(x.p, x.n, f.field_ignore_case != 0);
        v[i].key = f.field_greater_result > 0 ? k : ~k;
    }
    std::sort(v, v + n, [](const Entry& x, const Entry& y) {
        if (x.key != y.key) return x.key < y.key;
        return compare_by_fields(x.r, y.r) < 0;
    });
}

void reset_letters(int case_insensitive) {
    direction_letter = 1;
    sort_settings.whole_ignore_case = case_insensitive;
    sort_settings.whole_numeric = 0;
}

// Reads the digits of a field number; 1 after a message.
int read_field_number(Cmd& c, int32_t& v) {
    if (!is_digit(*c.pos)) return cmd_error(c);
    return read_count(c, v, kAnyCount);
}

// Reads begin, then ":end" or a length, into the next entry of the field table.
int read_field(Cmd& c) {
    int32_t begin, len;
    if (read_field_number(c, begin)) return 1;
    if (begin == 0) return refuse(msg::no_column_0);
    if (!c.end && *c.pos == ':') {
        c.pos = skip_blanks(c.pos + 1, c.end);
        int32_t end;
        if (read_field_number(c, end)) return 1;
        if (end < begin) return refuse(msg::begin_column_after_end);
        len = end - begin + 1;
    } else {
        if (c.end || !is_digit(*c.pos)) return cmd_error(c);
        if (read_field_number(c, len)) return 1;
        if (len == 0) return refuse(msg::length_0_not_possible);
    }
    if (sort_settings.field_count == kSortFields) return refuse(msg::too_many_sort_fields);
    sort_settings.fields[sort_settings.field_count++] = {begin,
                                                         len,
                                                         direction_letter ? 1 : -1,
                                                         direction_letter ? -1 : 1,
                                                         sort_settings.whole_ignore_case,
                                                         sort_settings.whole_numeric};
    return 0;
}

// Reads the letters and fields after the line range; 1 after a message.
int read_keys(Cmd& c) {
    sort_settings.field_count = 0;
    reset_letters(active_workfile->case_insensitive);
    bool group = false;
    bool letter_pending = false;  // a letter since the last field
    while (!at_command_end(c)) {
        char ch = upper(*c.pos);
        if (ch == 'A' || ch == 'D' || ch == 'I' || ch == 'N') {
            if (ch == 'A' || ch == 'D') direction_letter = ch == 'A';
            if (ch == 'I') sort_settings.whole_ignore_case = 1;
            if (ch == 'N') sort_settings.whole_numeric = 1;
            letter_pending = true;
            c.pos = skip_blanks(c.pos + 1, c.end);
            continue;
        }
        if (ch == '(') {
            if (group) return cmd_error(c);
            group = true;
            c.pos = skip_blanks(c.pos + 1, c.end);
        }
        if (c.end) return cmd_error(c);
        if (read_field(c)) return 1;
        letter_pending = false;
        if (at_command_end(c)) break;
        if (*c.pos == ')') {
            if (!group) return cmd_error(c);
            group = false;
            reset_letters(0);
            c.pos = skip_blanks(c.pos + 1, c.end);
        }
        if (!at_command_end(c) && std::strchr(",;/", *c.pos)) c.pos = skip_blanks(c.pos + 1, c.end);
    }
    if (letter_pending && sort_settings.field_count > 0) return cmd_error(c);
    sort_settings.whole_greater_result = direction_letter ? 1 : -1;
    sort_settings.whole_smaller_result = -sort_settings.whole_greater_result;
    return 0;
}

// Fields taken in order of their begin columns must not overlap.
bool fields_overlap() {
    if (sort_settings.field_count < 2) return false;
    SortField f[kSortFields];
    std::copy(sort_settings.fields, sort_settings.fields + sort_settings.field_count, f);
    std::sort(f, f + sort_settings.field_count,
              [](const SortField& x, const SortField& y) { return x.field_begin < y.field_begin; });
    for (int i = 1; i < sort_settings.field_count; ++i)
        if (f[i].field_begin <=
            static_cast<int64_t>(f[i - 1].field_begin) + f[i - 1].field_length - 1)
            return true;
    return false;
}

// Orders records first..last (n of them) of w and links them back in that order between
// their old neighbours; no record is copied. The new numbers are those that n records
// inserted after the record before the range would get: number_inserted gives them to the records
// in their old order, which lies in memory order and is walked fast, and each number then
// goes to the record that takes that place, while it is relinked anyway.
int sort_range(Workfile* w, Record* first, Record* last, int32_t n) {
    Entry* v = static_cast<Entry*>(std::malloc(sizeof(Entry) * static_cast<size_t>(n)));
    if (!v) return refuse(msg::no_storage);
    Record* r = first;
    for (int32_t i = 0; i < n; ++i, r = r->next) v[i] = {0, r};
    try {
        order(v, static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        std::free(v);  // nothing has moved yet
        return refuse(msg::no_storage);
    }
    Record* before = first->prev;
    Record* after = last->next;
    int m = number_inserted(w, before, after, n);
    r = first;
    for (int32_t i = 0; i < n; ++i, r = r->next)
        v[i].key = static_cast<uint64_t>(key_to_number(r->key));
    Record* p = before;
    keep_order(w, before, n);  // the history keeps the order; the keys stay with the places
    {
        SignalHold hold;  // the list is cut until the last record is linked
        record_index_forget_run(w, first, last, n);
        for (int32_t i = 0; i < n; ++i) {
            if (i + kAhead < static_cast<size_t>(n)) prefetch(v[i + kAhead].r);
            Record* q = v[i].r;
            set_key(q, static_cast<int32_t>(v[i].key));
            q->prev = p;
            p->next = q;
            p = q;
            if (i == n / 2) relink_midpoint();
        }
        p->next = after;
        if (after)
            after->prev = p;
        else
            w->last = p;
    }
    std::free(v);
    w->current = p;
    if (m) show(m);
    return 0;
}

}  // namespace

// SORT [(line1 line2)] [letters] [where] [letters] [where] ...
int cmd_sort(Cmd& c) {
    Workfile* w = active_workfile;
    bool range = false;
    ScannedRange lines;
    if (!at_command_end(c) && *c.pos == '(') {
        c.pos = skip_blanks(c.pos + 1, c.end);
        lines = scan_record_range(1, c.pos, c.end);
        if (lines.outcome != 0) return scan_record_range_error(lines, c.start);
        if (!at_command_end(c)) {
            if (*c.pos != ')') return refuse(msg::ending_parenthesis_missing);
            c.pos = skip_blanks(c.pos + 1, c.end);
        }
        range = true;
    }
    Record* line1 = lines.first;
    Record* line2 = lines.second;
    int32_t key1 = lines.first_value, key2 = lines.second_value;
    if (read_keys(c)) return 1;
    if (fields_overlap()) return refuse(msg::sort_fields_overlap);
    if (!range) {
        if (w->count == 0 || !w->top->next) return refuse(msg::nothing_to_sort);
        line1 = w->top->next;
        line2 = w->last;
    } else if (line1 == w->top) {
        show_top_not(msg::sortable);
        return 1;
    } else if (key2 < key1) {
        return refuse(msg::first_number_larger);
    }
    int32_t n = 0;
    bool set_inside = false;
    for (Record* r = line1; r != line2; r = r->next) {
        if (!r) {  // line2 does not follow line1: the keys are out of order
            report_internal_error(87, 0);
            return 1;
        }
        ++n;
        if (range && w->set_state != 0 && r == w->set_line) set_inside = true;
    }
    ++n;
    if (range && w->set_state != 0 && line2 == w->set_line) set_inside = true;
    if (sort_range(w, line1, line2, n)) return 1;
    show(msg::sorted);
    if (set_inside) {
        w->set_state = 0;
        show(msg::set_storage_emptied);
    }
    w->changed = 1;
    request_redraw(Redraw::data);
    return 0;
}

int cmd_sorx(Cmd& c) {
    show(msg::sort_not_abbreviated);
    c.pos += std::strlen(c.pos);  // the rest of the line is not executed, without an error
    c.end = 1;
    return 0;
}
