#include "edit/sort.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "command/interpreter.h"
#include "command/scan.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/workfile.h"

SortField sofeld[kSortFields];
int soanz = 0;
int sorcas = 0;
int sornum = 0;
int vglgr = 1;
int vglkl = -1;

namespace {

int richtung = 1;  // the direction letter in force while the operands are read

inline int fold(int ch) { return (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch; }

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
        int x = static_cast<signed char>(a[i]);
        int y = static_cast<signed char>(b[i]);
        if (nocase) {
            x = fold(x);
            y = fold(y);
        }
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
    int32_t begin = f.soanf - 1;
    if (r->filled <= begin) return {r->data(), 0};
    int64_t last = static_cast<int64_t>(begin) + f.solen;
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

int vergle(const Record* a, const Record* b) {
    int cmp;
    if (sornum) {
        cmp = compare_numbers(record_number(a), record_number(b));
    } else {
        int32_t n = std::min(a->filled, b->filled);
        cmp = compare_bytes(a->data(), b->data(), n, sorcas != 0);
        if (cmp == 0 && a->filled != b->filled) cmp = a->filled < b->filled ? -1 : 1;
    }
    return cmp > 0 ? vglgr : (cmp < 0 ? vglkl : 0);
}

int verglf(const Record* a, const Record* b) {
    for (int i = 0; i < soanz; ++i) {
        const SortField& f = sofeld[i];
        Part x = field_part(a, f);
        Part y = field_part(b, f);
        int cmp;
        if (f.sonum) {
            cmp = compare_numbers(sort_number(x.p, x.n), sort_number(y.p, y.n));
        } else {
            cmp = compare_bytes(x.p, y.p, std::min(x.n, y.n), f.socas != 0);
            int64_t last = static_cast<int64_t>(f.soanf) + f.solen - 1;
            if (cmp == 0 && (a->filled < last || b->filled < last) && a->filled != b->filled)
                cmp = a->filled < b->filled ? -1 : 1;
        }
        if (cmp > 0) return f.sogro;
        if (cmp < 0) return f.sokle;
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

// The first 8 bytes as an unsigned number whose order is the signed byte order; a
// shorter text is padded with the lowest value.
uint64_t text_key(const char* p, int32_t n, bool nocase) {
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i) {
        k <<= 8;
        if (i < n) {
            int ch = static_cast<signed char>(p[i]);
            if (nocase) ch = fold(ch);
            k |= static_cast<uint8_t>(ch + 128);
        }
    }
    return k;
}

// A double as an unsigned number of the same order.
uint64_t number_key(double d) {
    if (d == 0) d = 0;  // -0 equals 0
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

uint64_t entry_key(const Record* r) {
    uint64_t k;
    bool ascending;
    if (soanz == 0) {
        k = sornum ? number_key(record_number(r)) : text_key(r->data(), r->filled, sorcas != 0);
        ascending = vglgr > 0;
    } else {
        const SortField& f = sofeld[0];
        Part x = field_part(r, f);
        k = f.sonum ? number_key(sort_number(x.p, x.n)) : text_key(x.p, x.n, f.socas != 0);
        ascending = f.sogro > 0;
    }
    return ascending ? k : ~k;
}

bool at_command_end(const Cmd& c) { return c.end || *c.pos == cmdsep; }

void reset_letters(int case_insensitive) {
    richtung = 1;
    sorcas = case_insensitive;
    sornum = 0;
}

// Reads the digits of a field number; 1 after a message.
int read_field_number(Cmd& c, int32_t& v) {
    if (!is_digit(*c.pos)) return cmd_error(c);
    int code = getzhl(c.pos, c.end);
    if (code != kScanOk) return scan_error(code, c.start);
    v = zahl;
    return 0;
}

// Reads begin, then ":end" or a length, into the next entry of the field table.
int read_field(Cmd& c) {
    int32_t begin, len;
    if (read_field_number(c, begin)) return 1;
    if (begin == 0) {
        show(99);
        return 1;
    }
    if (!c.end && *c.pos == ':') {
        c.pos = skip_blanks(c.pos + 1, c.end);
        int32_t end;
        if (read_field_number(c, end)) return 1;
        if (end < begin) {
            show(97);
            return 1;
        }
        len = end - begin + 1;
    } else {
        if (c.end || !is_digit(*c.pos)) return cmd_error(c);
        if (read_field_number(c, len)) return 1;
        if (len == 0) {
            show(141);
            return 1;
        }
    }
    if (soanz == kSortFields) {
        show(140);
        return 1;
    }
    sofeld[soanz++] = {begin, len, richtung ? 1 : -1, richtung ? -1 : 1, sorcas, sornum};
    return 0;
}

// Reads the letters and fields after the line range; 1 after a message.
int read_keys(Cmd& c) {
    soanz = 0;
    reset_letters(wakt->case_insensitive);
    bool group = false;
    bool letter_pending = false;  // a letter since the last field
    while (!at_command_end(c)) {
        char ch = upper(*c.pos);
        if (ch == 'A' || ch == 'D' || ch == 'I' || ch == 'N') {
            if (ch == 'A' || ch == 'D') richtung = ch == 'A';
            if (ch == 'I') sorcas = 1;
            if (ch == 'N') sornum = 1;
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
        if (!c.end && *c.pos != cmdsep && std::strchr(",;/", *c.pos))
            c.pos = skip_blanks(c.pos + 1, c.end);
    }
    if (letter_pending && soanz > 0) return cmd_error(c);
    vglgr = richtung ? 1 : -1;
    vglkl = -vglgr;
    return 0;
}

// Fields taken in order of their begin columns must not overlap.
bool fields_overlap() {
    if (soanz < 2) return false;
    SortField f[kSortFields];
    std::copy(sofeld, sofeld + soanz, f);
    std::sort(f, f + soanz,
              [](const SortField& x, const SortField& y) { return x.soanf < y.soanf; });
    for (int i = 1; i < soanz; ++i)
        if (f[i].soanf <= static_cast<int64_t>(f[i - 1].soanf) + f[i - 1].solen - 1) return true;
    return false;
}

// Orders records first..last (n of them) of w and links them back in that order between
// their old neighbours; no record is copied.
int sort_range(Workfile* w, Record* first, Record* last, int32_t n) {
    Entry* v = static_cast<Entry*>(std::malloc(sizeof(Entry) * static_cast<size_t>(n)));
    if (!v) {
        show(184);
        return 1;
    }
    Record* r = first;
    for (int32_t i = 0; i < n; ++i, r = r->next) v[i] = {entry_key(r), r};
    auto full = soanz ? verglf : vergle;
    std::sort(v, v + n, [full](const Entry& x, const Entry& y) {
        if (x.key != y.key) return x.key < y.key;
        return full(x.r, y.r) < 0;
    });
    Record* before = first->prev;
    Record* after = last->next;
    Record* p = before;
    for (int32_t i = 0; i < n; ++i) {
        v[i].r->prev = p;
        p->next = v[i].r;
        p = v[i].r;
    }
    std::free(v);
    p->next = after;
    if (after)
        after->prev = p;
    else
        w->last = p;
    w->current = p;
    if (int m = numein(w, before, after, n)) show(m);
    return 0;
}

}  // namespace

// SORT [(line1 line2)] [letters] [where] [letters] [where] ...
int cmd_sort(Cmd& c) {
    Workfile* w = wakt;
    bool range = false;
    if (!at_command_end(c) && *c.pos == '(') {
        c.pos = skip_blanks(c.pos + 1, c.end);
        if (int code = getniv(1, c.pos, c.end)) return getniv_error(code, c.start);
        if (!at_command_end(c)) {
            if (*c.pos != ')') {
                show(149);
                return 1;
            }
            c.pos = skip_blanks(c.pos + 1, c.end);
        }
        range = true;
    }
    Record* line1 = range ? nump1 : nullptr;
    Record* line2 = range ? nump2 : nullptr;
    int32_t key1 = numi1, key2 = numi2;
    if (read_keys(c)) return 1;
    if (fields_overlap()) {
        show(87);
        return 1;
    }
    if (!range) {
        if (w->count == 0 || !w->top->next) {
            show(138);
            return 1;
        }
        line1 = w->top->next;
        line2 = w->last;
    } else if (line1 == w->top) {
        show_top_not(139);
        return 1;
    } else if (key2 < key1) {
        show(102);
        return 1;
    }
    int32_t n = 0;
    bool set_inside = false;
    for (Record* r = line1; r != line2; r = r->next) {
        if (!r) {  // line2 does not follow line1: the keys are out of order
            profeh(87, 0);
            return 1;
        }
        ++n;
        if (range && w->set_state != 0 && r == w->set_line) set_inside = true;
    }
    ++n;
    if (range && w->set_state != 0 && line2 == w->set_line) set_inside = true;
    if (sort_range(w, line1, line2, n)) return 1;
    show(86);
    if (set_inside) {
        w->set_state = 0;
        show(167);
    }
    w->changed = 1;
    dataend = 1;
    return 0;
}

int cmd_sorx(Cmd& c) {
    show(88);
    c.pos += std::strlen(c.pos);  // the rest of the line is not executed, without an error
    c.end = 1;
    return 0;
}
