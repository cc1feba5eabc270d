// The prefix commands that wait for a partner: c, m, cc and mm for a destination f or p
// (and the destination for them), "" for the other end of its block. Each waits as a mark
// on its record, so that it follows the record through scrolling, commands and moves, and
// goes with it when the record is deleted; the end of each Enter runs what is complete.
#include <cstdint>
#include <vector>

#include "frontend/prefix.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/signalhold.h"
#include "store/workfile.h"

namespace {

namespace mark = prefix_mark_letter;

bool is_source(char m) {
    return m == mark::copy || m == mark::move || m == mark::copy_block || m == mark::move_block;
}
bool is_destination(char m) { return m == mark::after || m == mark::before; }
bool is_waiting(char m) { return is_source(m) || is_destination(m) || m == mark::duplicate_block; }

// A marked record and its place in the list (counted from the first record).
struct Marked {
    Record* rec;
    int64_t index;
};

// The waiting marks of a workfile, in list order.
struct WaitingMarks {
    std::vector<Marked> sources;
    std::vector<Marked> destinations;
    std::vector<Marked> duplicates;  // "" block ends
};

WaitingMarks scan(Workfile* w) {
    WaitingMarks s;
    int64_t i = 0;
    for (Record* r = w->top->next; r; r = r->next, ++i) {
        if (r->mark == mark::none || r->mark == mark::delete_block) continue;
        Marked m{r, i};
        if (is_source(r->mark))
            s.sources.push_back(m);
        else if (is_destination(r->mark))
            s.destinations.push_back(m);
        else if (r->mark == mark::duplicate_block)
            s.duplicates.push_back(m);
    }
    return s;
}

// The command as the user types it, for the messages.
const char* typed(char m) {
    switch (m) {
        case mark::copy:
            return "c";
        case mark::move:
            return "m";
        case mark::copy_block:
            return "cc";
        case mark::move_block:
            return "mm";
        case mark::after:
            return "f";
        case mark::before:
            return "p";
        default:
            return "\"\"";
    }
}

// The sources are one c or m, or one or two ends of one cc or mm block.
bool sources_fit(const std::vector<Marked>& s) {
    if (s.size() <= 1) return true;
    char m = s[0].rec->mark;
    return s.size() == 2 && s[1].rec->mark == m && (m == mark::copy_block || m == mark::move_block);
}

bool sources_complete(const std::vector<Marked>& s) {
    if (s.size() == 1) return s[0].rec->mark == mark::copy || s[0].rec->mark == mark::move;
    return s.size() == 2;
}

// A destination among the records it would copy or move: after one of them but the last,
// or before one of them but the first.
bool destination_inside(const WaitingMarks& s) {
    const Marked& d = s.destinations[0];
    int64_t first = s.sources.front().index, last = s.sources.back().index;
    if (d.rec->mark == mark::after) return d.index >= first && d.index < last;
    return d.index > first && d.index <= last;
}

// What is wrong with the waiting marks, as a message, or 0.
int check(const WaitingMarks& s) {
    if (!sources_fit(s.sources)) return msg::prefix_second_source;
    if (s.destinations.size() > 1) return msg::prefix_second_destination;
    if (sources_complete(s.sources) && !s.destinations.empty() && destination_inside(s))
        return msg::prefix_destination_in_block;
    return 0;
}

char letter_of(PrefixKind k) {
    switch (k) {
        case PrefixKind::copy:
            return mark::copy;
        case PrefixKind::move:
            return mark::move;
        case PrefixKind::copy_block:
            return mark::copy_block;
        case PrefixKind::move_block:
            return mark::move_block;
        case PrefixKind::after:
            return mark::after;
        case PrefixKind::before:
            return mark::before;
        default:
            return mark::duplicate_block;
    }
}

// Copies of first..last (k records) after a, numbered as inserted lines; the last copy
// becomes the current line. False after "No storage available".
bool copy_after(Workfile* w, Record* a, Record* first, int64_t k) {
    Record* last = nullptr;
    Record* c = copy_records(first, static_cast<int32_t>(k), last);
    if (!c) {
        show(msg::no_storage);
        return false;
    }
    Record* s = a->next;
    link_records_after(w, a, c, last, static_cast<int32_t>(k));
    w->current = last;
    if (int m = number_inserted(w, a, s, static_cast<int32_t>(k))) show(m);
    return true;
}

// Moves first..last (k records) before or after the destination d, as MOVE moves them: a
// single record's SET line passes to its predecessor, a block keeps it; the records get
// new numbers and the last becomes the current line.
void move_records(Workfile* w, Record* first, Record* last, int64_t k, Record* d, bool after) {
    int32_t n = static_cast<int32_t>(k);
    w->changed = 1;
    request_redraw(Redraw::data);
    if ((after && d == last) || (!after && d == first)) {  // they are there already
        w->current = last;
        return;
    }
    Record* keep_set = w->set_line;
    int keep_state = w->set_state;
    Record* a;
    Record* s;
    {
        SignalHold hold;  // the moved records belong to no list until linked again
        unlink_records(w, first, last, n);
        if (k > 1) {
            w->set_line = keep_set;
            w->set_state = keep_state;
        }
        a = after ? d : d->prev;
        s = a->next;
        link_records_after(w, a, first, last, n);
        w->current = last;
    }
    if (int m = number_inserted(w, a, s, n)) show(m);
}

// The copy or move of the sources to the destination, which check() found sound. False
// after a message (the marks then stay).
bool run_copy_or_move(Workfile* w, const WaitingMarks& s) {
    Record* first = s.sources.front().rec;
    Record* last = s.sources.back().rec;
    int64_t k = s.sources.back().index - s.sources.front().index + 1;
    Record* d = s.destinations[0].rec;
    bool after = d->mark == mark::after;
    bool move = first->mark == mark::move || first->mark == mark::move_block;
    char marks[3] = {first->mark, last->mark, d->mark};
    first->mark = last->mark = d->mark = mark::none;
    if (move) {
        move_records(w, first, last, k, d, after);
        return true;
    }
    if (copy_after(w, after ? d : d->prev, first, k)) return true;
    first->mark = marks[0];
    last->mark = marks[1];
    d->mark = marks[2];
    return false;
}

// Each pair of "" marks, in list order, duplicates its block after the block's end. A
// mark left over waits. Returns false when one is left.
bool run_duplicates(Workfile* w, const std::vector<Marked>& ends) {
    size_t i = 0;
    for (; i + 1 < ends.size(); i += 2) {
        Record* first = ends[i].rec;
        Record* last = ends[i + 1].rec;
        first->mark = last->mark = mark::none;
        if (!copy_after(w, last, first, ends[i + 1].index - ends[i].index + 1)) {
            first->mark = last->mark = mark::duplicate_block;
            return false;
        }
    }
    return i == ends.size();
}

}  // namespace

bool prefix_wait(Workfile* w, Record* r, const PrefixCommand& p) {
    char want = letter_of(p.kind);
    if (p.counted) {  // only c, m, f and p can carry one: the doubled forms have none
        show_formatted(msg::prefix_takes_no_count, typed(want));
        return false;
    }
    char old = r->mark;
    r->mark = want;
    if (want != mark::duplicate_block) {
        if (int m = check(scan(w))) {
            r->mark = old;
            show(m);
            return false;
        }
    }
    prefix_state.marks_waiting = true;
    request_redraw(Redraw::data);
    return true;
}

bool prefix_cancel(Record* r) {
    if (!is_waiting(r->mark)) return false;
    r->mark = mark::none;
    request_redraw(Redraw::data);
    return true;
}

void prefix_run_waiting(Workfile* w) {
    if (!prefix_state.marks_waiting) return;
    WaitingMarks s = scan(w);
    bool left = !run_duplicates(w, s.duplicates);
    // Duplicated records may lie between the ends of a block: the places are counted again.
    if (s.duplicates.size() >= 2) s = scan(w);
    if (!s.sources.empty() || !s.destinations.empty()) {
        left = true;
        if (sources_complete(s.sources) && !s.destinations.empty()) {
            if (int m = check(s))
                show(m);
            else
                left = !run_copy_or_move(w, s);
        }
    }
    prefix_state.marks_waiting = left;
}

void prefix_report_waiting(Workfile* w) {
    if (!prefix_state.marks_waiting) return;
    WaitingMarks s = scan(w);
    if (s.duplicates.size() % 2)
        show_formatted(msg::prefix_waits_for_block_end, typed(mark::duplicate_block));
    if (s.sources.empty() && s.destinations.empty()) return;
    if (s.sources.empty())
        show_formatted(msg::prefix_waits_for_source, typed(s.destinations[0].rec->mark));
    else if (!sources_complete(s.sources))
        show_formatted(msg::prefix_waits_for_block_end, typed(s.sources[0].rec->mark));
    else if (s.destinations.empty())
        show_formatted(msg::prefix_waits_for_destination, typed(s.sources[0].rec->mark));
}
