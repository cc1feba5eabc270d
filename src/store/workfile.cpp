/*
 * Keeps workfiles in a doubly linked list headed by main_workfile, and the records of each in a
 * second doubly linked chain that starts at a top line. The top line is not counted and gives the
 * first data record a predecessor, so only the end of the chain needs a special case. Splices run
 * under a SignalHold, so links, last and count change together. Removed records are offered to the
 * history first and freed only when it declines them. main_workfile must be set before
 * create_workfile walks the list.
 */
#include "store/workfile.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "frontend/display.h"
#include "store/history.h"
#include "store/record_index.h"
#include "store/redraw.h"
#include "store/signalhold.h"

Workfile* main_workfile = nullptr;
Workfile* active_workfile = nullptr;

const char top_line_text[] = " NORVA 15I TOP LINE ";

bool workfile_init(Workfile* w, const char* name) {
    Record* top = new_record(top_line_text, 20, 40);
    if (!top) return false;
    record_index_forget(w);
    char name8[9];
    std::memset(name8, ' ', 8);
    name8[8] = '\0';
    size_t n = std::strlen(name);
    // Longer names are cut to 8 characters and shorter ones keep the blanks: "MAIN" copies 4 bytes
    // and leaves 4 blanks.
    std::memcpy(name8, name, n > 8 ? 8 : n);
    std::memcpy(w->name, name8, 9);
    std::memcpy(top->key, name8, 9);
    // next, prev, history and the window widths are not set here, so clear_workfile can run this
    // on a linked workfile without losing its place in the list.
    w->top = w->last = w->current = w->screen_first = w->screen_last = top;
    w->set_line = nullptr;
    w->file_name[0] = '\0';
    w->case_insensitive = 0;
    w->upper_input = 0;
    w->file_name_set = 0;
    w->multiple = 0;
    w->changed = 0;
    w->set_state = 0;
    w->key_width = 6;
    w->drawn_key_width = 6;
    w->width = 0;
    w->wrap = 1;
    w->count = 0;
    w->zone_begin = 1;
    w->zone_end = 0;
    w->loaded = LoadedFile{};
    return true;
}

bool init_active_workfile(const char* name) { return workfile_init(active_workfile, name); }

void workfile_init_widths(Workfile* w) {
    w->pwwidth = screen_cols - 7;
    w->lwwidth = w->pwwidth;
}

void follow_key_width(Workfile* w) {
    // The 64-bit sum cannot overflow before the clamp. With lwwidth 73, a key field growing from 6
    // to 8 gives 73 + 6 - 8 = 71.
    int64_t lw = static_cast<int64_t>(w->lwwidth) + w->drawn_key_width - w->key_width;
    w->lwwidth = lw < 1 ? 1 : static_cast<int32_t>(lw);
}

void init_active_widths() { workfile_init_widths(active_workfile); }

Workfile* create_workfile(const char* name8) {
    void* p = std::calloc(1, sizeof(Workfile));
    if (!p) return nullptr;
    Workfile* w = new (p) Workfile;
    if (!workfile_init(w, name8)) {
        std::free(p);
        return nullptr;
    }
    workfile_init_widths(w);
    active_workfile = w;
    Workfile* tail = main_workfile;
    while (tail->next) tail = tail->next;
    tail->next = w;
    w->prev = tail;
    w->next = nullptr;
    request_redraw(Redraw::status);
    return w;
}

Workfile* find_workfile(const char* name8) {
    // Compares all 8 bytes, so name8 must be blank padded but needs no terminator.
    for (Workfile* w = main_workfile; w; w = w->next)
        if (std::memcmp(w->name, name8, 8) == 0) return w;
    return nullptr;
}

void free_record_chain(Record* first) {
    while (first) {
        Record* n = first->next;
        free_record(first);
        first = n;
    }
}

void delete_workfile(Workfile* w) {
    {
        SignalHold hold;  // out of the list first: an emergency save must not walk it
        if (w->prev) w->prev->next = w->next;
        if (w->next) w->next->prev = w->prev;
    }
    forget_history(w);
    record_index_forget(w);
    // Read now, because w is gone by the time the result is used.
    bool bulk = w->count >= kBulkRecords;
    free_record_chain(w->top);
    std::free(w);
    if (bulk) release_free_memory();
    active_workfile = main_workfile;
    request_redraw(Redraw::status);
}

void link_records_after(Workfile* w, Record* a, Record* first, Record* lastnew, int32_t n) {
    SignalHold hold;
    // a->next is overwritten below, so the old successor is saved first; null means that a was the
    // last record.
    Record* s = a->next;
    first->prev = a;
    a->next = first;
    relink_midpoint();
    lastnew->next = s;
    if (s)
        s->prev = lastnew;
    else
        w->last = lastnew;
    w->count += n;
    w->changed = 1;
    keep_inserted(w, a, first, lastnew, n);
    request_redraw(Redraw::count | Redraw::data);
}

void unlink_records(Workfile* w, Record* f, Record* l, int32_t n) {
    SignalHold hold;
    record_index_forget_run(w, f, l, n);
    keep_unlinked(w, f, l, n);
    Record* p = f->prev;
    Record* nx = l->next;
    // Must run before repoint, which would move set_line off the removed record and leave
    // set_state unchanged. If the SET line is 300 and 200 to 400 go, set_line becomes 100 with
    // state 2; removing 100 later moves it back again.
    if (w->set_state == 1 || w->set_state == 2) {
        for (Record* r = f;; r = r->next) {
            if (r == w->set_line) {
                w->set_line = p;
                w->set_state = 2;
                break;
            }
            if (r == l) break;
        }
    }
    // No pointer may dangle on a removed record.
    for (Record* r = f;; r = r->next) {
        repoint(w, r, p);
        if (r == l) break;
    }
    p->next = nx;
    relink_midpoint();
    if (nx)
        nx->prev = p;
    else
        w->last = p;
    // free_record_chain stops at this null instead of running on into the records still in the
    // list.
    l->next = nullptr;
    f->prev = nullptr;
    w->count -= n;
    w->changed = 1;
    request_redraw(Redraw::count | Redraw::data);
    w->current = p;
}

void replace_record(Workfile* w, Record* out, Record* in) {
    SignalHold hold;
    in->prev = out->prev;
    in->next = out->next;
    if (in->prev) in->prev->next = in;
    if (in->next) in->next->prev = in;
    repoint(w, out, in);
    record_index_moved(reinterpret_cast<uintptr_t>(out), in);
}

void remove_records(Workfile* w, Record* f, Record* l, int32_t n) {
    unlink_records(w, f, l, n);
    // When the history takes the chain it owns the records, so they are freed only on a false
    // result.
    if (!take_removed(w, f)) free_record_chain(f);
    if (n >= kBulkRecords) release_free_memory();
}

bool clear_workfile(Workfile* w) {
    Record* oldtop = w->top;
    // Copied before workfile_init overwrites the fields, so the history can still be given the old
    // descriptor.
    Workfile before = *w;
    int32_t freed = w->count;
    char name8[9];
    std::memcpy(name8, w->name, 9);
    {
        SignalHold hold;  // the new top line and count take over together
        // Initialise first so that a failed allocation leaves the old records in place.
        if (!workfile_init(w, name8)) return false;
        relink_midpoint();
    }
    workfile_init_widths(w);
    if (!take_cleared(w, before)) free_record_chain(oldtop);
    if (freed >= kBulkRecords) release_free_memory();
    request_redraw(Redraw::status | Redraw::count | Redraw::data);
    return true;
}
