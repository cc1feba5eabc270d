// Working copies: the copy that stands in for a record while its row is edited, taken in
// by Enter or undone by Home, and what follows a record that moves or is removed.
#include <cstring>
#include <new>
#include <vector>

#include "frontend/editing.h"
#include "frontend/editing_internal.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/record.h"
#include "store/workfile.h"

// The record that stands in the list for copy e: its own copy or a newer one of it.
Record* live(size_t e) {
    Record* r = editing.copies[e].copy;
    for (size_t f = e + 1; f < editing.copies.size(); ++f)
        if (editing.copies[f].saved == r) r = editing.copies[f].copy;
    return r;
}

int copy_of_row(int row) {
    if (!editing.row_has_copy[row]) return -1;
    for (size_t e = 0; e < editing.copies.size(); ++e)
        if (editing.copies[e].saved == editing.row_original_record[row]) return static_cast<int>(e);
    return -1;
}

namespace {

void repoint_rows(const Record* from, Record* to) {
    for (int r = 0; r < layout.data_row_count; ++r)
        if (image.row_segment[r] > 0 && image.row_record[r] == from) image.row_record[r] = to;
    for (Mark& m : editing.hidden)
        if (m.rec == from) m.rec = to;
}

}  // namespace

// A command grew a record and grow_record moved it: the rows, copies and marks that name it
// follow it, so that rows still waiting for this Enter keep their record. Only the rows that
// show a record are looked at: in line mode, none, and nothing else refers to a record
// unless an Enter that left screen mode is still running its rows.
void follow_moved(uintptr_t from, Record* to) {
    auto at = [from](const Record* p) { return reinterpret_cast<uintptr_t>(p) == from; };
    for (int r = 0; r < image.record_rows_end; ++r)
        if (at(image.row_record[r])) image.row_record[r] = to;
    for (Copy& c : editing.copies)
        if (at(c.copy)) c.copy = to;
    for (Mark& m : editing.marks)
        if (at(m.rec)) m.rec = to;
    for (Mark& m : editing.hidden)
        if (at(m.rec)) m.rec = to;
    if (at(editing.cursor_target.rec)) editing.cursor_target.rec = to;
}

namespace {

void release_rows_of(const Record* saved) {
    for (int r = 0; r < kMaxLines; ++r)
        if (editing.row_has_copy[r] && editing.row_original_record[r] == saved) {
            editing.row_has_copy[r] = 0;
            editing.row_original_record[r] = nullptr;
        }
}

}  // namespace

// Enter: the copy stays, the record it replaced goes to the undo history (or is freed).
void commit_copy(size_t e) {
    const Copy& c = editing.copies[e];
    release_rows_of(c.saved);
    if (!take_screen_edit(c.w, c.saved, c.copy)) free_record(c.saved);
    editing.copies.erase(editing.copies.begin() + static_cast<long>(e));
}

namespace {

// Undo: the record kept aside goes back into the list. A copy that a newer one replaced
// hands its kept record to the newer copy, which is then undone to the older state.
void undo_copy(size_t e) {
    Copy c = editing.copies[e];
    for (size_t f = e + 1; f < editing.copies.size(); ++f) {
        if (editing.copies[f].saved == c.copy) {
            release_rows_of(c.saved);
            for (int r = 0; r < kMaxLines; ++r)
                if (editing.row_has_copy[r] && editing.row_original_record[r] == c.copy)
                    editing.row_original_record[r] = c.saved;
            free_record(c.copy);
            editing.copies[f].saved = c.saved;
            editing.copies.erase(editing.copies.begin() + static_cast<long>(e));
            return;
        }
    }
    replace_record(c.w, c.copy, c.saved);
    repoint_rows(c.copy, c.saved);
    free_record(c.copy);
    for (int r = 0; r < kMaxLines; ++r)
        if (editing.row_has_copy[r] && editing.row_original_record[r] == c.saved) {
            editing.row_has_copy[r] = 0;
            editing.row_original_record[r] = nullptr;
            editing.row_text_differs[r] = 0;
        }
    editing.copies.erase(editing.copies.begin() + static_cast<long>(e));
}

}  // namespace

void undo_all_copies() {
    while (!editing.copies.empty()) undo_copy(editing.copies.size() - 1);
}

void commit_all_copies() {
    while (!editing.copies.empty()) {
        editing.copies[0].w->changed = 1;
        commit_copy(0);
    }
}

// Copy-back: the data columns of the row into the record from its segment start.
void copy_back(int row) {
    Workfile* w = wf();
    Record* r = image.row_record[row];
    int32_t seg = (image.row_segment[row] - 1) * w->lwwidth;
    int32_t n = r->length - seg;
    if (n > w->pwwidth) n = w->pwwidth;
    if (n > w->lwwidth) n = w->lwwidth;
    if (n > screen_cols - w->key_width - 1) n = screen_cols - w->key_width - 1;
    if (n <= 0) return;
    std::memcpy(r->data() + seg, image_row(row) + w->key_width + 1, static_cast<size_t>(n));
}

namespace {

// The typed text of the row goes into a working copy of its record (cursor.row moves to the row).
void save_pending_row(int row) {
    cursor.row = row;
    if (!make_working_copy(0)) {
        // Without memory for a copy the text goes straight into the record: Home cannot
        // take it back, but nothing typed is lost.
        editing.row_text_differs[row] = 0;
        copy_back(row);
    }
}

}  // namespace

// The rows of record r typed over take their text into it before r changes: once its
// data moves, the text on those rows no longer lines up with it.
void save_pending_rows_of(const Record* r) {
    int keep = cursor.row;
    for (int row = 0; row < layout.data_row_count; ++row)
        if (editing.row_text_differs[row] && image.row_segment[row] > 0 &&
            image.row_record[row] == r)
            save_pending_row(row);
    cursor.row = keep;
}

namespace {

// Rows that show one of the records in the set lose their marks and their copies: the
// records are about to be removed.
void forget_rows(const Record* const* recs, size_t n) {
    for (int r = 0; r < layout.data_row_count; ++r) {
        if (image.row_segment[r] == 0) continue;
        for (size_t i = 0; i < n; ++i)
            if (image.row_record[r] == recs[i]) {
                image.row_changed[r] = editing.key_field_typed[r] = editing.row_text_differs[r] = 0;
                image.row_segment[r] = 0;
                image.row_record[r] = nullptr;
                break;
            }
    }
}

// Prefix rows waiting off the screen for one of the records from f on (n of them, or up
// to the end) go with them: a later record at the same address must not take them over.
void drop_hidden(const Record* f, int32_t n) {
    int32_t i = 0;
    for (const Record* r = f; r && i < n && !editing.hidden.empty(); r = r->next, ++i)
        for (size_t m = editing.hidden.size(); m-- > 0;)
            if (editing.hidden[m].rec == r)
                editing.hidden.erase(editing.hidden.begin() + static_cast<long>(m));
}

}  // namespace

// A block of marked records is about to be removed.
void before_block(Record* first, Record* last) {
    if (editing.hidden.empty()) return;
    int32_t n = 1;
    for (const Record* r = first; r && r != last; r = r->next) ++n;
    drop_hidden(first, n);
}

// Before records from f on (n of them, or up to the end) are removed: copies among them
// are taken as they are (their kept records freed) and their rows forgotten.
void before_removal(Record* f, int32_t n) {
    drop_hidden(f, n);
    if (!editing.copies.empty()) {
        std::vector<Record*> lives;
        for (size_t e = 0; e < editing.copies.size(); ++e) lives.push_back(live(e));
        std::vector<bool> gone(editing.copies.size(), false);
        int32_t i = 0;
        for (Record* r = f; r && i < n; r = r->next, ++i)
            for (size_t e = 0; e < lives.size(); ++e)
                if (lives[e] == r) gone[e] = true;
        for (size_t e = editing.copies.size(); e-- > 0;)
            if (gone[e]) commit_copy(e);
    }
    // The screen shows consecutive records: the walk ends with the last one shown.
    const Record* last_shown = nullptr;
    for (int r = 0; r < layout.data_row_count; ++r)
        if (image.row_segment[r] > 0) last_shown = image.row_record[r];
    std::vector<const Record*> rows;
    int32_t i = 0;
    for (Record* r = f; r && i < n; r = r->next, ++i) {
        rows.push_back(r);
        if (r == last_shown) break;
    }
    forget_rows(rows.data(), rows.size());
}

bool make_working_copy(int32_t n) {
    int row = cursor.row;
    Workfile* w = wf();
    Record* r = image.row_record[row];
    if (editing.row_has_copy[row] && copy_of_row(row) >= 0) {
        if (n > 0) {
            work_record = r;
            if (!grow_record(w, n)) {
                show(msg::no_storage);
                return false;
            }
            Record* g = work_record;
            if (g != r) {
                for (Copy& c : editing.copies)
                    if (c.copy == r) c.copy = g;
                repoint_rows(r, g);
            }
        }
    } else {
        try {
            editing.copies.reserve(editing.copies.size() + 1);
        } catch (const std::bad_alloc&) {
            show(msg::no_storage);
            return false;
        }
        Record* c = new_record(r->data(), r->filled, r->capacity + n);
        if (!c) {
            show(msg::no_storage);
            return false;
        }
        c->length = r->length;
        std::memcpy(c->key, r->key, sizeof c->key);
        c->mark = r->mark;
        replace_record(w, r, c);
        editing.copies.push_back({w, c, r, image.row_segment[row]});
        repoint_rows(r, c);
        editing.row_has_copy[row] = 1;
        editing.row_original_record[row] = r;
        work_record = c;
    }
    if (editing.row_text_differs[row]) {
        editing.row_text_differs[row] = 0;
        copy_back(row);
    }
    return true;
}

void restore_row_record(int row) {
    int e = copy_of_row(row);
    if (e >= 0) undo_copy(static_cast<size_t>(e));
    editing.row_has_copy[row] = 0;
    editing.row_original_record[row] = nullptr;
    editing.row_text_differs[row] = 0;
}

void save_pending_rows() {
    int keep = cursor.row;
    for (int row = 0; row < layout.data_row_count; ++row)
        if (editing.row_text_differs[row] && image.row_segment[row] > 0) save_pending_row(row);
    cursor.row = keep;
}
