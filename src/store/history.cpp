#include "store/history.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <new>

#include "store/record_index.h"
#include "store/redraw.h"
#include "store/signalhold.h"

HistoryState history_state;

namespace {

enum class Kind : uint8_t { insert, remove, replace, keys, order, clear };

// One entry of a step's journal (see history.h).
struct Op {
    Kind kind;       // what was done
    bool owns;       // insert/remove: the chain belongs to the history while out of the list
    int32_t n;       // records of the chain, run or range; replace: pairs of the run
    Record* anchor;  // insert/remove: the record before the chain; order: before the range
    Record* first;   // insert/remove: the chain's first record; keys: the run's first
    Record* last;    // insert/remove: the chain's last record
    uint64_t value;  // replace/order/keys/clear: offset in the step's pools
};

struct Step {
    std::vector<Op> ops;            // the journal, oldest first
    std::vector<Record*> pointers;  // replace: (out, in) pairs; order: a range's records
    std::vector<uint64_t> keys;     // keys: the kept keys
    std::vector<Workfile> cleared;  // clear: the other descriptor (before DELETE ALL, or after)
    Workfile before{};              // the workfile when the step opened
    Workfile after{};               // the workfile when the step closed
    size_t bytes = 0;               // bytes the step keeps
};

}  // namespace

struct WorkfileHistory {
    std::deque<Step> steps;  // oldest first
    size_t applied = 0;      // steps [0, applied) are in effect, the others undone
    long saved = -1;         // `applied` at the state last written or loaded; -1 = none kept
    // Operations of the open step when FILE or LOAD marked it saved (SIZE_MAX: not marked):
    // a step that goes on changing after that mark does not end at the saved state.
    size_t saved_ops = SIZE_MAX;
    long dropped = 0;   // steps dropped for room
    bool open = false;  // steps.back() is the open step
};

namespace {

uint64_t key_bytes(const Record* r) {
    uint64_t v;
    std::memcpy(&v, r->key, sizeof v);
    return v;
}
void put_key_bytes(Record* r, uint64_t v) { std::memcpy(r->key, &v, sizeof v); }
void swap_key(Record* r, uint64_t& v) {
    uint64_t k = key_bytes(r);
    put_key_bytes(r, v);
    v = k;
}

size_t record_size(const Record* r) { return sizeof(Record) + static_cast<size_t>(r->capacity); }

size_t chain_size(const Record* f, int32_t n) {
    size_t s = 0;
    for (int32_t i = 0; i < n && f; ++i, f = f->next) s += record_size(f);
    return s;
}

void free_chain(Record* f, int32_t n) {
    for (int32_t i = 0; i < n && f; ++i) {
        Record* next = f->next;
        free_record(f);
        f = next;
    }
}

size_t byte_limit() {
    if (history_state.byte_limit == 0) {
        long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        history_state.byte_limit = pages > 0 && page > 0
                                       ? static_cast<size_t>(pages) * static_cast<size_t>(page) / 4
                                       : size_t{1} << 30;
    }
    return history_state.byte_limit;
}

void add_bytes(Step& s, size_t n) {
    s.bytes += n;
    history_state.kept_bytes += n;
}

// Frees what the step owns: an applied step the records it took out of the list, an undone
// step those it put in.
void free_step(Step& s, bool applied) {
    for (const Op& op : s.ops) {
        switch (op.kind) {
            case Kind::insert:
                if (!applied && op.owns) free_chain(op.first, op.n);
                break;
            case Kind::remove:
                if (applied && op.owns) free_chain(op.first, op.n);
                break;
            case Kind::replace:
                for (int32_t i = 0; i < op.n; ++i)
                    free_record(
                        s.pointers[op.value + 2 * static_cast<size_t>(i) + (applied ? 0 : 1)]);
                break;
            case Kind::clear:
                free_record_chain(s.cleared[op.value].top);
                break;
            default:
                break;
        }
    }
    history_state.kept_bytes -= std::min(history_state.kept_bytes, s.bytes);
}

void drop_oldest(WorkfileHistory* h) {
    free_step(h->steps.front(), h->applied > 0);
    h->steps.pop_front();
    if (h->applied > 0) --h->applied;
    h->saved = h->saved > 0 ? h->saved - 1 : -1;
    ++h->dropped;
}

void drop_redo(WorkfileHistory* h) {
    while (h->steps.size() > h->applied) {
        free_step(h->steps.back(), false);
        h->steps.pop_back();
    }
    if (h->saved > static_cast<long>(h->applied)) h->saved = -1;
}

bool unrecorded(const Workfile* w) {
    return std::find(history_state.unrecorded.begin(), history_state.unrecorded.end(), w) !=
           history_state.unrecorded.end();
}

// No storage to record: the workfile's history goes, and the rest of the step runs as it
// would without one.
void give_up(Workfile* w) {
    forget_history(w);
    try {
        history_state.unrecorded.push_back(w);
    } catch (const std::bad_alloc&) {
    }
}

const Workfile* opening_of(const Workfile* w) {
    for (const auto& o : history_state.opening)
        if (o.first == w) return &o.second;
    return w;
}

// The open step of w, made when it gets its first entry; null when nothing is recorded.
Step* recording(Workfile* w) {
    if (history_state.depth <= 0) {
        // A change outside any step: the history no longer matches the list.
        forget_history(w);
        return nullptr;
    }
    if (unrecorded(w)) return nullptr;
    try {
        WorkfileHistory* h = w->history;
        if (!h) {
            h = new WorkfileHistory;
            h->saved = opening_of(w)->changed ? -1 : 0;
            w->history = h;
        }
        if (!h->open) {
            drop_redo(h);
            h->steps.emplace_back();
            h->steps.back().before = *opening_of(w);
            h->open = true;
            h->applied = h->steps.size();
        }
        return &h->steps.back();
    } catch (const std::bad_alloc&) {
        give_up(w);
        return nullptr;
    }
}

// The open step of w if it has one (no new step is made).
Step* open_step(Workfile* w) {
    if (history_state.depth <= 0 || !w->history || !w->history->open) return nullptr;
    return &w->history->steps.back();
}

bool set_moved(const Workfile* w, const Workfile& before) {
    return w->set_state != before.set_state ||
           (w->set_state != 0 && w->set_line != before.set_line);
}

void close_step(Workfile* w) {
    WorkfileHistory* h = w->history;
    h->open = false;
    Step& s = h->steps.back();
    if (s.ops.empty() && !set_moved(w, s.before)) {
        h->steps.pop_back();
        h->applied = h->steps.size();
        return;
    }
    if (h->saved_ops != SIZE_MAX && s.ops.size() > h->saved_ops &&
        h->saved == static_cast<long>(h->applied))
        h->saved = -1;
    h->saved_ops = SIZE_MAX;
    s.after = *w;
    while (h->steps.size() > 1 &&
           (h->steps.size() > static_cast<size_t>(history_state.step_limit) ||
            history_state.kept_bytes > byte_limit()))
        drop_oldest(h);
}

// The 16-bit serial wrapped: no tag may match a later step by chance.
void wrap_serial() {
    for (Workfile* w = main_workfile; w; w = w->next) {
        forget_history(w);
        for (Record* r = w->top; r; r = r->next) r->step = 0;
    }
    history_state.serial = 1;
}

// --- Taking back and making again -------------------------------------------------------

void link_chain(Workfile* w, Record* a, Record* f, Record* l, int32_t n) {
    Record* s = a->next;
    f->prev = a;
    l->next = s;
    a->next = f;
    if (s)
        s->prev = l;
    else
        w->last = l;
    w->count += n;
}

void unlink_chain(Workfile* w, Record* f, Record* l, int32_t n) {
    Record* p = f->prev;
    Record* s = l->next;
    p->next = s;
    if (s)
        s->prev = p;
    else
        w->last = p;
    f->prev = nullptr;
    l->next = nullptr;
    w->count -= n;
}

// Puts `in` where `out` is in w's list. A prefix command waiting on the row (the mark) is
// screen state, not part of the step: it stays with the place, so that the mark `in` had
// when it was kept (a block that has run since) does not come back.
void put_in_place(Workfile* w, Record* out, Record* in) {
    in->mark = out->mark;
    in->prev = out->prev;
    in->next = out->next;
    if (in->prev) in->prev->next = in;
    if (in->next) in->next->prev = in;
    repoint(w, out, in);
    if (record_moved) record_moved(reinterpret_cast<uintptr_t>(out), in);
}

// Room for swap_order, reserved by keep_order so that an undo never allocates.
std::vector<Record*> order_scratch;
std::vector<uint64_t> key_scratch;

// Relinks the n records after a in the order kept at `kept`, and keeps the order they had;
// the keys stay with the positions.
void swap_order(Workfile* w, Record* a, int32_t n, Record** kept) {
    size_t count = static_cast<size_t>(n);
    order_scratch.resize(count);  // within the reserved room: no allocation
    key_scratch.resize(count);
    Record* r = a->next;
    for (size_t i = 0; i < count; ++i, r = r->next) {
        order_scratch[i] = r;
        key_scratch[i] = key_bytes(r);
    }
    Record* after = r;
    Record* p = a;
    for (size_t i = 0; i < count; ++i) {
        Record* q = kept[i];
        put_key_bytes(q, key_scratch[i]);
        q->prev = p;
        p->next = q;
        p = q;
        kept[i] = order_scratch[i];
        if (i == count / 2) relink_midpoint();
    }
    p->next = after;
    if (after)
        after->prev = p;
    else
        w->last = p;
}

void swap_descriptor(Workfile* w, Workfile& kept) {
    Workfile now = *w;
    *w = kept;
    w->next = now.next;
    w->prev = now.prev;
    w->history = now.history;
    w->changed = now.changed;
    std::memcpy(w->name, now.name, sizeof w->name);
    // The file naming follows the step's rule (restore_moment), not the descriptor.
    std::memcpy(w->file_name, now.file_name, sizeof w->file_name);
    std::memcpy(w->separator, now.separator, sizeof w->separator);
    w->file_name_set = now.file_name_set;
    w->multiple = now.multiple;
    w->loaded = now.loaded;
    // The screen layout follows the window as it is now (it may have a new size since).
    w->key_width = now.key_width;
    w->drawn_key_width = now.drawn_key_width;
    w->pwwidth = now.pwwidth;
    w->lwwidth = now.lwwidth;
    kept = now;
}

void apply(Workfile* w, Step& s, Op& op, bool undo) {
    switch (op.kind) {
        case Kind::insert:
            if (undo)
                unlink_chain(w, op.first, op.last, op.n);
            else
                link_chain(w, op.anchor, op.first, op.last, op.n);
            break;
        case Kind::remove:
            if (undo)
                link_chain(w, op.anchor, op.first, op.last, op.n);
            else
                unlink_chain(w, op.first, op.last, op.n);
            break;
        case Kind::replace: {
            Record** pair = &s.pointers[op.value];
            if (undo) {
                for (int32_t i = op.n; i-- > 0;) put_in_place(w, pair[2 * i + 1], pair[2 * i]);
            } else {
                for (int32_t i = 0; i < op.n; ++i) put_in_place(w, pair[2 * i], pair[2 * i + 1]);
            }
            break;
        }
        case Kind::keys: {
            Record* r = op.first;
            for (int32_t i = 0; i < op.n && r; ++i, r = r->next) swap_key(r, s.keys[op.value + i]);
            break;
        }
        case Kind::order:
            swap_order(w, op.anchor, op.n, &s.pointers[op.value]);
            break;
        case Kind::clear:
            swap_descriptor(w, s.cleared[op.value]);
            break;
    }
}

bool same_naming(const Workfile& a, const Workfile& b) {
    return a.file_name_set == b.file_name_set && a.multiple == b.multiple &&
           std::strcmp(a.file_name, b.file_name) == 0 &&
           std::strcmp(a.separator, b.separator) == 0 &&
           std::memcmp(&a.loaded, &b.loaded, sizeof a.loaded) == 0;
}

// After the journal: the pointers of the moment `to`; the file naming too when it is still
// that of `from` (a FILE since then keeps its own).
void restore_moment(Workfile* w, const WorkfileHistory* h, const Workfile& from,
                    const Workfile& to) {
    w->current = to.current;
    w->set_line = to.set_line;
    w->set_state = to.set_state;
    w->screen_first = to.screen_first;
    w->screen_last = to.screen_last;
    if (same_naming(*w, from)) {
        std::memcpy(w->file_name, to.file_name, sizeof w->file_name);
        std::memcpy(w->separator, to.separator, sizeof w->separator);
        w->file_name_set = to.file_name_set;
        w->multiple = to.multiple;
        w->loaded = to.loaded;
    }
    if (h->saved == static_cast<long>(h->applied))
        w->changed = 0;
    else
        w->changed = (w->count == 0 && to.changed == 0) ? 0 : 1;
}

}  // namespace

// --- Steps ----------------------------------------------------------------------------------

void step_begin() {
    if (history_state.depth++ > 0) return;
    if (history_state.serial_used) {
        history_state.serial_used = false;
        if (++history_state.serial == 0) wrap_serial();
    }
    history_state.opening.clear();
    history_state.unrecorded.clear();
    try {
        for (Workfile* w = main_workfile; w; w = w->next) history_state.opening.emplace_back(w, *w);
    } catch (const std::bad_alloc&) {
        // A workfile without its opening state starts its step from the first change.
    }
}

void step_end() {
    if (history_state.depth <= 0) return;
    if (history_state.depth == 1) {
        // SET alone is a step too: UNDO brings the SET line back.
        for (Workfile* w = main_workfile; w; w = w->next) {
            const Workfile* before = opening_of(w);
            if (before != w && set_moved(w, *before)) recording(w);
        }
    }
    if (--history_state.depth > 0) return;
    for (Workfile* w = main_workfile; w; w = w->next)
        if (w->history && w->history->open) close_step(w);
    history_state.opening.clear();
    history_state.unrecorded.clear();
}

void step_restart() {
    if (history_state.depth <= 0) return;
    history_state.opening.clear();
    try {
        for (Workfile* w = main_workfile; w; w = w->next) history_state.opening.emplace_back(w, *w);
    } catch (const std::bad_alloc&) {
    }
}

void step_split() {
    if (history_state.depth <= 0) return;
    int depth = history_state.depth;
    history_state.depth = 1;
    step_end();
    step_begin();
    history_state.depth = depth;
}

// --- Recording ------------------------------------------------------------------------------

void keep_inserted(Workfile* w, Record* a, Record* f, Record* l, int32_t n) {
    Step* s = recording(w);
    if (!s) return;
    if (!s->ops.empty()) {
        Op& last = s->ops.back();
        if (last.kind == Kind::insert && last.owns && last.last == a) {
            last.last = l;  // the chain grows at its end (input mode, numbered lines)
            last.n += n;
            return;
        }
    }
    bool moved = !s->ops.empty() && s->ops.back().kind == Kind::remove && !s->ops.back().owns &&
                 s->ops.back().first == f && s->ops.back().last == l;
    try {
        s->ops.push_back({Kind::insert, !moved, n, a, f, l, 0});
    } catch (const std::bad_alloc&) {
        give_up(w);
    }
}

void keep_unlinked(Workfile* w, Record* f, Record* l, int32_t n) {
    Step* s = recording(w);
    if (!s) return;
    try {
        s->ops.push_back({Kind::remove, false, n, f->prev, f, l, 0});
    } catch (const std::bad_alloc&) {
        give_up(w);
    }
}

bool take_removed(Workfile* w, Record* f) {
    Step* s = open_step(w);
    if (!s || s->ops.empty()) return false;
    Op& op = s->ops.back();
    if (op.kind != Kind::remove || op.first != f || op.owns) return false;
    op.owns = true;
    add_bytes(*s, chain_size(f, op.n));
    return true;
}

bool take_replaced(Workfile* w, Record* out, Record* in) {
    Step* s = recording(w);
    if (!s) return false;
    try {
        Op* last = s->ops.empty() ? nullptr : &s->ops.back();
        if (last && last->kind == Kind::replace &&
            last->value + 2 * static_cast<size_t>(last->n) == s->pointers.size()) {
            s->pointers.push_back(out);
            s->pointers.push_back(in);
            ++last->n;
        } else {
            s->ops.push_back(
                {Kind::replace, true, 1, nullptr, nullptr, nullptr, s->pointers.size()});
            s->pointers.push_back(out);
            s->pointers.push_back(in);
        }
    } catch (const std::bad_alloc&) {
        give_up(w);
        return false;
    }
    add_bytes(*s, record_size(out) + 2 * sizeof(Record*));
    return true;
}

bool take_screen_edit(Workfile* w, Record* out, Record* in) {
    if (!take_replaced(w, out, in)) return false;
    Step& s = w->history->steps.back();
    Workfile& before = s.before;
    Record** named[] = {&before.current, &before.set_line, &before.screen_first,
                        &before.screen_last};
    if (std::none_of(std::begin(named), std::end(named), [in](Record** p) { return *p == in; }))
        return true;
    // A copy of a working copy (two rows of one record edited): `out` itself replaced a
    // record earlier in this step, and the opening state names the first of the chain.
    // The pair just taken is the last of the pool; the others are looked at newest first.
    Record* first = out;
    size_t newest = s.pointers.size() - 2;
    for (size_t i = s.ops.size(); i-- > 0;) {
        const Op& op = s.ops[i];
        if (op.kind != Kind::replace) continue;
        for (int32_t k = op.n; k-- > 0;) {
            size_t at = op.value + 2 * static_cast<size_t>(k);
            if (at != newest && s.pointers[at + 1] == first) first = s.pointers[at];
        }
    }
    for (Record** p : named)
        if (*p == in) *p = first;
    return true;
}

bool wants_copy(Workfile* w, const Record* r) {
    return w && history_state.depth > 0 && !made_in_step(r) && !unrecorded(w);
}

bool follow_growth(Workfile* w, const Record* from, Record* to) {
    Step* s = open_step(w);
    if (!s || s->ops.empty()) return false;
    Op& op = s->ops.back();
    if (op.kind == Kind::replace) {
        Record*& in = s->pointers[op.value + 2 * static_cast<size_t>(op.n) - 1];
        if (in != from) return false;
        in = to;
        return true;
    }
    if (op.kind == Kind::insert && op.owns && op.n == 1 && op.first == from) {
        op.first = op.last = to;
        return true;
    }
    return false;
}

uint64_t* begin_key_run(Workfile* w, Record* first, int32_t n) {
    if (n <= 0 || (history_state.depth <= 0 && !w->history)) return nullptr;
    Step* s = recording(w);
    if (!s) return nullptr;
    try {
        size_t at = s->keys.size();
        s->keys.resize(at + static_cast<size_t>(n));
        s->ops.push_back({Kind::keys, false, n, nullptr, first, nullptr, at});
        add_bytes(*s, static_cast<size_t>(n) * sizeof(uint64_t));
        return &s->keys[at];
    } catch (const std::bad_alloc&) {
        give_up(w);
        return nullptr;
    }
}

bool keep_order(Workfile* w, Record* a, int32_t n) {
    Step* s = recording(w);
    if (!s) return false;
    try {
        size_t at = s->pointers.size();
        s->pointers.reserve(at + static_cast<size_t>(n));
        order_scratch.reserve(static_cast<size_t>(n));
        key_scratch.reserve(static_cast<size_t>(n));
        Record* r = a->next;
        for (int32_t i = 0; i < n; ++i, r = r->next) s->pointers.push_back(r);
        s->ops.push_back({Kind::order, false, n, a, nullptr, nullptr, at});
        add_bytes(*s, static_cast<size_t>(n) * sizeof(Record*));
    } catch (const std::bad_alloc&) {
        give_up(w);
        return false;
    }
    return true;
}

bool take_cleared(Workfile* w, const Workfile& before) {
    Step* s = recording(w);
    if (!s) return false;
    try {
        s->cleared.push_back(before);
        s->ops.push_back(
            {Kind::clear, true, before.count, nullptr, nullptr, nullptr, s->cleared.size() - 1});
    } catch (const std::bad_alloc&) {
        give_up(w);
        return false;
    }
    size_t bytes = 0;
    for (const Record* r = before.top; r; r = r->next) bytes += record_size(r);
    add_bytes(*s, bytes);
    return true;
}

void mark_saved(Workfile* w) {
    WorkfileHistory* h = w->history;
    if (!h) return;
    h->saved = static_cast<long>(h->applied);
    h->saved_ops = h->open ? h->steps.back().ops.size() : SIZE_MAX;
}

Record* record_for_change(Workfile* w, Record* r) { return ensure_record_room(w, r, 0); }

// --- UNDO and REDO --------------------------------------------------------------------------

int undo_steps(Workfile* w, int n) {
    WorkfileHistory* h = w->history;
    int done = 0;
    if (!h || h->open) return 0;
    SignalHold hold;  // the list is whole again only at the end of each step
    // UNDO and REDO relink records themselves: the samples of the record index may name
    // records that leave the list, so the index starts again from the list as it is.
    record_index_forget(w);
    while (done < n && h->applied > 0) {
        Step& s = h->steps[h->applied - 1];
        for (size_t i = s.ops.size(); i-- > 0;) {
            apply(w, s, s.ops[i], true);
            relink_midpoint();
        }
        --h->applied;
        restore_moment(w, h, s.after, s.before);
        ++done;
    }
    if (done) request_redraw(Redraw::count | Redraw::data | Redraw::status);
    return done;
}

int redo_steps(Workfile* w, int n) {
    WorkfileHistory* h = w->history;
    int done = 0;
    if (!h || h->open) return 0;
    SignalHold hold;
    // UNDO and REDO relink records themselves: the samples of the record index may name
    // records that leave the list, so the index starts again from the list as it is.
    record_index_forget(w);
    while (done < n && h->applied < h->steps.size()) {
        Step& s = h->steps[h->applied];
        for (Op& op : s.ops) {
            apply(w, s, op, false);
            relink_midpoint();
        }
        ++h->applied;
        restore_moment(w, h, s.before, s.after);
        ++done;
    }
    if (done) request_redraw(Redraw::count | Redraw::data | Redraw::status);
    return done;
}

int undoable_steps(const Workfile* w) {
    return w->history ? static_cast<int>(w->history->applied) : 0;
}
int redoable_steps(const Workfile* w) {
    return w->history ? static_cast<int>(w->history->steps.size() - w->history->applied) : 0;
}
long dropped_steps(const Workfile* w) { return w->history ? w->history->dropped : 0; }

void forget_history(Workfile* w) {
    auto& o = history_state.opening;
    o.erase(std::remove_if(o.begin(), o.end(), [w](const auto& e) { return e.first == w; }),
            o.end());
    WorkfileHistory* h = w->history;
    if (!h) return;
    for (size_t i = 0; i < h->steps.size(); ++i) free_step(h->steps[i], i < h->applied);
    delete h;
    w->history = nullptr;
}
