#include "frontend/prefix.h"

#include "command/interpreter.h"
#include "services/messages.h"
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

}  // namespace

PrefixCommand read_prefix(const char* row, int key_width) {
    const PrefixCommand none{PrefixKind::none, 0};
    const PrefixCommand one{PrefixKind::delete_one, 0};
    const int last = key_width - 1;
    int i = 0;
    while (i < key_width && is_digit(row[i])) ++i;  // what is left of the record number
    if (i >= key_width) return none;
    for (; row[i] == ' '; ++i)
        if (i == last) return none;
    if (!is_d(row[i])) return none;
    if (i == last) return one;
    int j = i + 1;
    if (is_d(row[j]))
        return digits_and_blanks(row, j + 1, last) ? PrefixCommand{PrefixKind::block_mark, 0}
                                                   : none;
    if (row[j] == ' ') return digits_and_blanks(row, j + 1, last) ? one : none;
    if (!is_digit(row[j])) return one;
    int k = j;
    int32_t n = 0;
    while (k <= last && is_digit(row[k])) n = n * 10 + (row[k++] - '0');
    if (k > last) return one;
    if (row[k] != ' ') return one;
    return digits_and_blanks(row, k + 1, last) ? PrefixCommand{PrefixKind::delete_n, n} : none;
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
    r->mark = 'D';
    prefix_state.block_mark_set = 1;
}

void prefix_delete_blocks(Workfile* w, void (*before)(Record* first, Record* last)) {
    prefix_state.block_mark_set = 0;
    Record* open = nullptr;
    int32_t n = 0;
    for (Record* r = w->top->next; r;) {
        Record* next = r->next;
        if (open) ++n;
        if (r->mark == 'D') {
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
