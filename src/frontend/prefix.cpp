#include "frontend/prefix.h"

#include <cstring>

#include "command/interpreter.h"
#include "frontend/screen.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/workfile.h"

PrefixState prefix_state;

namespace {

bool is_d(char ch) { return ch == 'd' || ch == 'D'; }

// Positions from..last hold only digits and blanks.
bool digits_and_blanks(const char* row, int from, int last) {
    for (int i = from; i <= last; ++i)
        if (!is_digit(row[i]) && row[i] != ' ') return false;
    return true;
}

// A letter that opens a prefix command: what it means alone and doubled (none: it has no
// doubled form).
struct PrefixLetter {
    char letter;  // in small letters; the capital means the same
    PrefixKind single;
    PrefixKind doubled;
};
constexpr PrefixLetter kLetters[] = {
    {'i', PrefixKind::insert, PrefixKind::none},
    {'a', PrefixKind::insert, PrefixKind::none},
    {'"', PrefixKind::duplicate, PrefixKind::duplicate_block},
    {'c', PrefixKind::copy, PrefixKind::copy_block},
    {'m', PrefixKind::move, PrefixKind::move_block},
    {'f', PrefixKind::after, PrefixKind::none},
    {'p', PrefixKind::before, PrefixKind::none},
    {'>', PrefixKind::shift_right, PrefixKind::none},
    {'<', PrefixKind::shift_left, PrefixKind::none},
};

char small(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

const PrefixLetter* letter_of(char ch) {
    for (const PrefixLetter& l : kLetters)
        if (l.letter == small(ch)) return &l;
    return nullptr;
}

// d, dN and dd from position i, the "d" (as they always were read: a d followed by
// anything but the forms below deletes this record).
PrefixCommand read_delete(const char* row, int i, int last) {
    const PrefixCommand none{PrefixKind::none, 0, false};
    const PrefixCommand one{PrefixKind::delete_one, 0, false};
    if (i == last) return one;
    int j = i + 1;
    if (is_d(row[j]))
        return digits_and_blanks(row, j + 1, last) ? PrefixCommand{PrefixKind::block_mark, 0, false}
                                                   : none;
    if (row[j] == ' ') return digits_and_blanks(row, j + 1, last) ? one : none;
    if (!is_digit(row[j])) return one;
    int k = j;
    int32_t n = 0;
    while (k <= last && is_digit(row[k])) n = n * 10 + (row[k++] - '0');
    if (k > last) return one;
    if (row[k] != ' ') return one;
    return digits_and_blanks(row, k + 1, last) ? PrefixCommand{PrefixKind::delete_n, n, true}
                                               : none;
}

// The other letters from position i. Their reading is stricter than d's: anything but
// the forms below after the letter makes the row a command line, as it was before these
// letters meant anything, so that a command typed over the key field ("copy", "po 5")
// still runs.
PrefixCommand read_letter(const PrefixLetter& l, const char* row, int i, int last) {
    const PrefixCommand none{PrefixKind::none, 0, false};
    const PrefixCommand single{l.single, 1, false};
    if (i == last) return single;
    int j = i + 1;
    if (l.doubled != PrefixKind::none && small(row[j]) == l.letter)
        return digits_and_blanks(row, j + 1, last) ? PrefixCommand{l.doubled, 1, false} : none;
    if (row[j] == ' ') return digits_and_blanks(row, j + 1, last) ? single : none;
    if (!is_digit(row[j])) return none;
    int k = j;
    int32_t n = 0;
    while (k <= last && is_digit(row[k])) n = n * 10 + (row[k++] - '0');
    if (k > last) return single;  // the digits are what is left of the record number
    if (row[k] != ' ') return none;
    return digits_and_blanks(row, k + 1, last) ? PrefixCommand{l.single, n, true} : none;
}

}  // namespace

PrefixCommand read_prefix(const char* row, int key_width) {
    const PrefixCommand none{PrefixKind::none, 0, false};
    const int last = key_width - 1;
    int i = 0;
    while (i < key_width && is_digit(row[i])) ++i;  // what is left of the record number
    if (i >= key_width) return none;
    for (; row[i] == ' '; ++i)
        if (i == last) return none;
    if (is_d(row[i])) return read_delete(row, i, last);
    const PrefixLetter* l = letter_of(row[i]);
    return l ? read_letter(*l, row, i, last) : none;
}

void prefix_delete(Workfile* w, Record* r) { remove_records(w, r, r, 1); }

int32_t prefix_delete_n(Workfile* w, Record* r, int32_t n) {
    Record* l = nullptr;
    int32_t removed = 0;
    for (Record* x = r; removed < n; x = x->next) {
        if (!x) {
            show_message("EOF");
            break;
        }
        l = x;
        ++removed;
    }
    if (removed == 0) {
        w->current = r->prev;
        w->changed = 1;
        request_redraw(Redraw::data | Redraw::count);
        return 0;
    }
    remove_records(w, r, l, removed);
    return removed;
}

void prefix_mark(Record* r) {
    r->mark = prefix_mark_letter::delete_block;
    prefix_state.block_mark_set = 1;
}

void prefix_delete_blocks(Workfile* w, void (*before)(Record* first, Record* last)) {
    prefix_state.block_mark_set = 0;
    Record* open = nullptr;
    int32_t n = 0;
    for (Record* r = w->top->next; r;) {
        Record* next = r->next;
        if (open) ++n;
        if (r->mark == prefix_mark_letter::delete_block) {
            if (!open) {
                open = r;
                n = 1;
            } else {
                if (before) before(open, r);
                open->mark = r->mark = ' ';  // UNDO brings the block back unmarked
                remove_records(w, open, r, n);
                open = nullptr;
            }
        }
        r = next;
    }
}

namespace {

// Links the chain first..last (n records) after a and numbers it as inserted lines.
void insert_chain(Workfile* w, Record* a, Record* first, Record* last, int32_t n) {
    Record* s = a->next;
    link_records_after(w, a, first, last, n);
    if (int m = number_inserted(w, a, s, n)) show(m);
}

// A count of 0 would make or move nothing: it is refused like a count that does not fit.
bool count_fits(int32_t n) {
    if (n >= 1) return true;
    show_formatted(msg::prefix_count_out_of_range, n);
    return false;
}

// The one place where the prefix area writes record data: the shift. r has room for its
// filled + n bytes when `right`. Both length and filled move by n (filled never below 0),
// so trailing blanks that only filled counts move with the text; with a fixed width the
// blanks pushed past it go.
void shift_data(Record* r, int32_t n, bool right, int32_t width) {
    char* d = r->data();
    if (right) {
        std::memmove(d + n, d, static_cast<size_t>(r->filled));
        std::memset(d, ' ', static_cast<size_t>(n));
        r->filled += n;
        r->length += n;
        if (width > 0 && r->length > width) r->length = width;
        if (width > 0 && r->filled > width) r->filled = width;
        return;
    }
    int32_t drop = n < r->filled ? n : r->filled;
    std::memmove(d, d + drop, static_cast<size_t>(r->filled - drop));
    r->filled -= drop;
    r->length = r->length > n ? r->length - n : 0;
}

}  // namespace

bool prefix_insert(Workfile* w, Record* r, int32_t n) {
    if (!count_fits(n)) return false;
    Record* first = nullptr;
    Record* last = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        Record* e = new_record("", 0);
        if (!e) {
            free_record_chain(first);
            show(msg::no_storage);
            return false;
        }
        append_record(first, last, e);
    }
    insert_chain(w, r, first, last, n);
    w->current = first;
    prefix_state.cursor_record = first;
    return true;
}

bool prefix_duplicate(Workfile* w, Record* r, int32_t n) {
    if (!count_fits(n)) return false;
    Record* first = nullptr;
    Record* last = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        Record* c = new_record(r->data(), r->filled);
        if (!c) {
            free_record_chain(first);
            show(msg::no_storage);
            return false;
        }
        c->length = r->length;
        append_record(first, last, c);
    }
    insert_chain(w, r, first, last, n);
    w->current = last;
    return true;
}

bool prefix_shift(Workfile* w, Record* r, int32_t n, bool right) {
    if (!count_fits(n)) return false;
    const char* d = r->data();
    if (right && r->length == 0) return true;  // no text to shift
    if (right) {
        if (w->width > 0) {
            int32_t from = w->width > n ? w->width - n : 0;
            for (int32_t i = from; i < r->length; ++i)
                if (d[i] != ' ') {
                    show_formatted(msg::prefix_shift_past_width, n, w->width);
                    return false;
                }
        }
        if (r->filled > INT32_MAX - n) {
            show(msg::no_storage);
            return false;
        }
        Record* g = ensure_record_room(w, r, r->filled + n);
        if (!g) {
            show(msg::no_storage);
            return false;
        }
        r = g;
    } else {
        int32_t k = n < r->length ? n : r->length;
        for (int32_t i = 0; i < k; ++i)
            if (d[i] != ' ') {
                show_formatted(msg::prefix_shift_drops_text, n);
                return false;
            }
        // The undo step keeps the record as it was: the shift changes a copy in its place.
        Record* g = record_for_change(w, r);
        if (!g) {
            show(msg::no_storage);
            return false;
        }
        r = g;
    }
    shift_data(r, n, right, w->width);
    w->changed = 1;
    w->current = r;
    request_redraw(Redraw::data);
    return true;
}

void prefix_place_cursor() {
    Record* r = prefix_state.cursor_record;
    prefix_state.cursor_record = nullptr;
    if (!r) return;
    for (int row = 0; row < layout.data_row_count; ++row)
        if (image.row_segment[row] == 1 && image.row_record[row] == r) {
            int col = active_workfile->key_width + 1;
            cursor.row = row;
            cursor.col = col < screen_cols ? col : screen_cols - 1;
            return;
        }
}
