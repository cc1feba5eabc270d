#include "frontend/editing.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "command/cmd.h"
#include "command/inputmode.h"
#include "command/interpreter.h"
#include "frontend/display.h"
#include "frontend/fkeys.h"
#include "frontend/prefix.h"
#include "services/ending.h"
#include "services/messages.h"
#include "store/redraw.h"
#include "store/workfile.h"

int key_field_typed[kMaxLines];
int row_text_differs[kMaxLines];
int row_has_copy[kMaxLines];
Record* row_original_record[kMaxLines];
int last_enter_empty = 0;

namespace {

// A working copy: `copy` stands in the list in the place of `saved` until a newer copy
// replaces it in turn (a second row of the same record), which then keeps `copy` aside.
struct Copy {
    Workfile* w;
    Record* copy;
    Record* saved;
    int seg;  // the segment shown by the row the copy was made for
};
std::vector<Copy> copies;

// The key field as typed on a row with key_field_typed: it is kept with the row, never in the
// record, and drawn again over the key field when the data area is rebuilt.
char row_typed_key[kMaxLines][8];

// Where the cursor must be after the redraw that follows an insertion or a deletion: on
// the row that shows this segment of the record (the redraw moves the record's rows).
struct CursorTarget {
    Record* rec = nullptr;  // null: the cursor stays where the edit left it
    int seg = 0;
};
CursorTarget cursor_target;

// The workfile whose records the data rows show.
Workfile* shown_wf = nullptr;

// The marks of the data rows while the data area is rebuilt.
struct Mark {
    Record* rec;  // null: a row that showed no record (typed free text)
    int seg;
    int row;
    int key_field_typed;
    char key[8];
    int cols;       // the width of the text: a new window size may change it
    int continued;  // the row's line goes on on the next row
    char text[kMaxCols];
};
std::vector<Mark> marks;
bool marks_taken = false;

// Prefix rows whose record a redraw took off the screen (a page key): they wait with their
// record and come back, as typed, when it is shown again. Enter runs only the rows it sees;
// Home drops these too.
std::vector<Mark> hidden;

// continued[r]: typing went on past the last column of row r, which has no record (or
// input mode is on), to the start of row r + 1: the two rows hold one line.
int continued[kMaxLines];

// A row that takes free text: one without a record, or any row but the status line in
// input mode.
bool free_text_row(int row) {
    return row >= 0 && row < status_row && (input_mode.active || row_segment[row] == 0);
}

// Row r's line goes on on row r + 1, which was typed on.
bool joins(int r) { return continued[r] && r + 1 < status_row && row_changed[r + 1]; }

// The last row of the line that begins on row r, at most `limit`.
int line_end(int r, int limit) {
    while (r < limit && joins(r)) ++r;
    return r;
}

// The characters of rows from to `to`, one row after the other.
std::string rows_text(int from, int to) {
    std::string s;
    for (int r = from; r <= to; ++r) s.append(image_row(r), static_cast<size_t>(screen_cols));
    return s;
}

// A line typed outside the records (on message-area rows, the ruler, free data rows) and
// not yet entered, taken off the screen because a message, a redraw or a new layout needs
// its rows: the Area step shows it again, marked, below the messages. A line typed on over
// several rows is kept whole and shown again over as many rows as it needs.
struct Waiting {
    int row;           // the row it was taken from (its first)
    std::string text;  // the characters of its rows, one row after the other
};
std::vector<Waiting> waiting;

// The rows a waiting line takes on this screen: its text without the trailing blanks.
int rows_needed(const Waiting& w) {
    size_t n = w.text.find_last_not_of(' ');
    size_t len = n == std::string::npos ? 0 : n + 1;
    size_t k = (len + static_cast<size_t>(screen_cols) - 1) / static_cast<size_t>(screen_cols);
    return k < 1 ? 1 : static_cast<int>(k);
}

// The last of the marks of free text from i on that hold one line: each one's row goes on
// on the next one's.
size_t free_line_end(size_t i) {
    size_t j = i;
    while (marks[j].continued && j + 1 < marks.size() && !marks[j + 1].rec &&
           marks[j + 1].row == marks[j].row + 1)
        ++j;
    return j;
}

// The free text of marks i to last can stay on its rows: they are free data rows still,
// and the text fits them as it was typed.
bool free_line_stays(size_t i, size_t last) {
    for (size_t k = i; k <= last; ++k) {
        const Mark& f = marks[k];
        if (f.row >= data_row_count || (row_segment[f.row] != 0 && !input_mode.active))
            return false;
        if (f.cols != screen_cols) {
            if (last > i) return false;  // a line over rows of another width
            int n = f.cols;
            while (n > 0 && f.text[n - 1] == ' ') --n;
            if (n > screen_cols) return false;
        }
    }
    return true;
}

// Rows that stopped Enter could not run wait again, before the rows taken off later.
void wait_again(const std::vector<Waiting>& rows, size_t from) {
    if (from >= rows.size()) return;
    try {
        waiting.insert(waiting.begin(), rows.begin() + static_cast<long>(from), rows.end());
    } catch (const std::bad_alloc&) {
    }
}

// Enter takes the marked message-area rows off the screen before any command runs: the
// commands' echoes and messages go over those rows, and the rows run from what was typed.
// Rows still waiting to be shown (a data row's free text that a shift of the rows took
// off while the area was kept) run first.
// A line typed on over several rows is taken as one. `from_screen` gets the index of the
// first line taken from the screen.
std::vector<Waiting> take_area_rows(size_t& from_screen) {
    std::vector<Waiting> rows;
    rows.swap(waiting);
    from_screen = rows.size();
    for (int row = message_first_row; row < status_row; ++row) {
        if (!row_changed[row]) continue;
        int end = line_end(row, status_row - 1);
        try {
            rows.push_back({row, rows_text(row, end)});
        } catch (const std::bad_alloc&) {
            row = end;
            continue;  // the rows keep their marks and run at the next Enter
        }
        for (int r = row; r <= end; ++r) row_changed[r] = continued[r] = 0;
        row = end;
    }
    return rows;
}

Workfile* wf() { return shown_wf ? shown_wf : active_workfile; }

bool record_row(int row) { return row < data_row_count && row_segment[row] > 0; }

// A row of the current line shown in hexadecimal: its columns are not the record's
// characters, so it takes neither typing nor Delete.
bool hex_row(int row) {
    return hex_current_line && record_row(row) && row_record[row] == wf()->current;
}

// The record that stands in the list for copy e: its own copy or a newer one of it.
Record* live(size_t e) {
    Record* r = copies[e].copy;
    for (size_t f = e + 1; f < copies.size(); ++f)
        if (copies[f].saved == r) r = copies[f].copy;
    return r;
}

int copy_of_row(int row) {
    if (!row_has_copy[row]) return -1;
    for (size_t e = 0; e < copies.size(); ++e)
        if (copies[e].saved == row_original_record[row]) return static_cast<int>(e);
    return -1;
}

void repoint_rows(const Record* from, Record* to) {
    for (int r = 0; r < data_row_count; ++r)
        if (row_segment[r] > 0 && row_record[r] == from) row_record[r] = to;
    for (Mark& m : hidden)
        if (m.rec == from) m.rec = to;
}

// A command grew a record and grow_record moved it: the rows, copies and marks that name it
// follow it, so that rows still waiting for this Enter keep their record.
void follow_moved(uintptr_t from, Record* to) {
    auto at = [from](const Record* p) { return reinterpret_cast<uintptr_t>(p) == from; };
    for (int r = 0; r < kMaxLines; ++r)
        if (at(row_record[r])) row_record[r] = to;
    for (Copy& c : copies)
        if (at(c.copy)) c.copy = to;
    for (Mark& m : marks)
        if (at(m.rec)) m.rec = to;
    for (Mark& m : hidden)
        if (at(m.rec)) m.rec = to;
    if (at(cursor_target.rec)) cursor_target.rec = to;
}

void release_rows_of(const Record* saved) {
    for (int r = 0; r < kMaxLines; ++r)
        if (row_has_copy[r] && row_original_record[r] == saved) {
            row_has_copy[r] = 0;
            row_original_record[r] = nullptr;
        }
}

// Enter: the copy stays, the record it replaced is freed.
void commit_copy(size_t e) {
    release_rows_of(copies[e].saved);
    free_record(copies[e].saved);
    copies.erase(copies.begin() + static_cast<long>(e));
}

// Undo: the record kept aside goes back into the list. A copy that a newer one replaced
// hands its kept record to the newer copy, which is then undone to the older state.
void undo_copy(size_t e) {
    Copy c = copies[e];
    for (size_t f = e + 1; f < copies.size(); ++f) {
        if (copies[f].saved == c.copy) {
            release_rows_of(c.saved);
            for (int r = 0; r < kMaxLines; ++r)
                if (row_has_copy[r] && row_original_record[r] == c.copy)
                    row_original_record[r] = c.saved;
            free_record(c.copy);
            copies[f].saved = c.saved;
            copies.erase(copies.begin() + static_cast<long>(e));
            return;
        }
    }
    replace_record(c.w, c.copy, c.saved);
    repoint_rows(c.copy, c.saved);
    free_record(c.copy);
    for (int r = 0; r < kMaxLines; ++r)
        if (row_has_copy[r] && row_original_record[r] == c.saved) {
            row_has_copy[r] = 0;
            row_original_record[r] = nullptr;
            row_text_differs[r] = 0;
        }
    copies.erase(copies.begin() + static_cast<long>(e));
}

void undo_all_copies() {
    while (!copies.empty()) undo_copy(copies.size() - 1);
}

void commit_all_copies() {
    while (!copies.empty()) {
        copies[0].w->changed = 1;
        commit_copy(0);
    }
}

// Copy-back: the data columns of the row into the record from its segment start.
void copy_back(int row) {
    Workfile* w = wf();
    Record* r = row_record[row];
    int32_t seg = (row_segment[row] - 1) * w->lwwidth;
    int32_t n = r->length - seg;
    if (n > w->pwwidth) n = w->pwwidth;
    if (n > w->lwwidth) n = w->lwwidth;
    if (n > screen_cols - w->key_width - 1) n = screen_cols - w->key_width - 1;
    if (n <= 0) return;
    std::memcpy(r->data() + seg, image_row(row) + w->key_width + 1, static_cast<size_t>(n));
}

// The typed text of the row goes into a working copy of its record (cursor_row moves to the row).
void save_pending_row(int row) {
    cursor_row = row;
    if (!make_working_copy(0)) {
        // Without memory for a copy the text goes straight into the record: Home cannot
        // take it back, but nothing typed is lost.
        row_text_differs[row] = 0;
        copy_back(row);
    }
}

// Rows a record of this length takes with the logical width lw.
int32_t rows_for(int32_t length, int32_t lw) {
    if (lw < 1) lw = 1;
    int32_t n = (length + lw - 1) / lw;
    return n < 1 ? 1 : n;
}

void show_cell(int row, int col, char ch) {
    image_row(row)[col] = ch;
    bool cur = row_segment[row] > 0 && row_record[row] == active_workfile->current;
    term->move(row, col);
    if (cur) term->standout(true);
    term->put_char(ch);
    if (cur) term->standout(false);
}

// Cursor on after typing into a record row: from the last column of the logical width to
// the first data column of the next row, else one column right.
void cursor_on(int kw) {
    if (cursor_col == wf()->lwwidth + kw) {
        cursor_row = cursor_row == status_row ? 0 : cursor_row + 1;
        cursor_col = kw + 1;
        if (cursor_col >= screen_cols) cursor_col = screen_cols - 1;
    } else {
        cursor_right();
    }
}

// The rows of record r typed over take their text into it before r changes: once its
// data moves, the text on those rows no longer lines up with it.
void save_pending_rows_of(const Record* r) {
    int keep = cursor_row;
    for (int row = 0; row < data_row_count; ++row)
        if (row_text_differs[row] && row_segment[row] > 0 && row_record[row] == r)
            save_pending_row(row);
    cursor_row = keep;
}

// Redraw of the data area that keeps the cursor where the edit left it.
void redraw_keeping_cursor() {
    save_pending_rows();
    keep_cursor_and_messages = 1;
    request_redraw(Redraw::data);
    redraw_level = 2;
}

// CASE U: the typed character, the record (in its working copy) and the row in capitals.
bool case_upper(int row, char& ch) {
    if (!wf()->upper_input) return true;
    ch = upper(ch);
    save_pending_rows_of(row_record[row]);
    if (!make_working_copy(0)) return false;
    Record* r = row_record[row];
    upcase(r->data(), static_cast<size_t>(r->filled));
    upcase(image_row(row), static_cast<size_t>(screen_cols));
    write_row(row);
    return true;
}

// Insert mode on free text: the rest of the row moves one column right. The character
// pushed off the end of the row starts the next row when the line goes on there or when
// it is not a blank, and so on down the rows of the line. False, with nothing changed,
// when no row can take it.
bool insert_free(char ch) {
    int last = screen_cols - 1;
    int end = cursor_row;
    while (joins(end) || image_row(end)[last] != ' ') {
        if (!free_text_row(end + 1)) return false;
        ++end;
    }
    char carry = ch;
    int col = cursor_col;
    for (int r = cursor_row; r <= end; ++r) {
        char* line = image_row(r);
        char out = line[last];
        std::memmove(line + col + 1, line + col, static_cast<size_t>(last - col));
        line[col] = carry;
        if (r < end) continued[r] = row_changed[r + 1] = 1;
        carry = out;
        col = 0;
    }
    term->move(cursor_row, cursor_col);
    term->insert_char(ch);
    for (int r = cursor_row + 1; r <= end; ++r) write_row(r);
    return true;
}

// Typing on a row without a record, or on any row in input mode: free text. Typing on
// past the last column goes on at the start of the next row, and the two rows are one
// line from then on.
void type_free(char ch) {
    if (insert_mode) {
        if (!insert_free(ch)) {
            term->beep();
            return;
        }
    } else {
        image_row(cursor_row)[cursor_col] = ch;
        term->move(cursor_row, cursor_col);
        term->put_char(ch);
    }
    row_changed[cursor_row] = 1;
    if (cursor_col == screen_cols - 1 && free_text_row(cursor_row + 1)) continued[cursor_row] = 1;
    cursor_right();
    redraw_level = 4;
}

void type_key_field(char ch) {
    if (insert_mode) {
        term->beep();
        return;
    }
    int row = cursor_row;
    if (!case_upper(row, ch)) return;
    row_changed[row] = 1;
    char* line = image_row(row);
    if (line[cursor_col] != ch) {
        if (!key_field_typed[row]) std::memcpy(row_typed_key[row], line, 8);
        key_field_typed[row] = 1;
        row_typed_key[row][cursor_col] = ch;
        show_cell(row, cursor_col, ch);
    }
    cursor_right();
    redraw_level = 4;
}

// The data column k under the cursor and its record position p, after CASE U, with the
// row marked changed; false when the column lies beyond the logical width (ignored).
bool typed_position(char& ch, int kw, int32_t& k, int32_t& p) {
    k = cursor_col - kw;
    if (k > wf()->lwwidth) return false;
    if (!case_upper(cursor_row, ch)) return false;
    row_changed[cursor_row] = 1;
    p = (row_segment[cursor_row] - 1) * wf()->lwwidth + k;
    return true;
}

void type_data_overwrite(char ch, int kw) {
    int row = cursor_row;
    int32_t k = 0, p = 0;
    if (!typed_position(ch, kw, k, p)) return;
    Record* r = row_record[row];
    int32_t j = r->length - (p - k);
    if (k > j) {
        work_record = r;
        if (r->capacity < p && !make_working_copy(k - j + 8)) return;
        r = row_record[row];
        // Blanks up to the typed position itself: the record never holds a byte that
        // was not shown, even when Home takes the typed character back.
        std::memset(r->data() + r->length, ' ', static_cast<size_t>(p - r->length));
        r->length = r->filled = p;
    }
    if (row_flag[row] == '.') {
        if (!make_working_copy(0)) return;
        row_record[row]->data()[p - 1] = ch;
        cursor_on(kw);
        redraw_keeping_cursor();
        return;
    }
    row_text_differs[row] = 1;
    show_cell(row, cursor_col, ch);
    cursor_on(kw);
    redraw_level = 4;
}

// The records above the current line are drawn bottom-up, so a record there that gains a
// row moves up by one. When that would take the cursor's row above the first data row,
// the current line steps back, record by record, until the row is shown again: the
// record's segments below the cursor move down with it, and the next character typed
// lands where the cursor shows it.
void shift_cursor(int row, int32_t rows_before, int32_t rows_after, Record* r, int seg) {
    if (row < current_line_row && rows_after != rows_before) cursor_row -= rows_after - rows_before;
    Workfile* w = wf();
    for (int need = -cursor_row; need > 0 && w->current != r && w->current->prev;) {
        w->current = w->current->prev;
        need -= rows_for(w->current->length, w->lwwidth);
        request_redraw(Redraw::data);
    }
    if (cursor_row < 0) cursor_row = 0;
    if (cursor_row > status_row) cursor_row = status_row;
    cursor_target = {r, seg};
}

// After the redraw: the cursor goes to the row that shows its segment, if one does.
void place_cursor_on_target() {
    CursorTarget t = cursor_target;
    cursor_target = {};
    if (!t.rec) return;
    for (int row = 0; row < data_row_count; ++row)
        if (row_segment[row] == t.seg && row_record[row] == t.rec) {
            cursor_row = row;
            return;
        }
}

void type_data_insert(char ch, int kw) {
    Workfile* w = wf();
    int row = cursor_row;
    int32_t k = 0, p = 0;
    if (!typed_position(ch, kw, k, p)) return;
    save_pending_rows_of(row_record[row]);
    Record* r = row_record[row];
    int32_t grow = 0;
    if (p > r->capacity)
        grow = p - r->capacity + 7;
    else if (r->capacity == r->filled)
        grow = 8;
    work_record = r;
    if (!make_working_copy(grow)) return;
    r = row_record[row];
    int32_t rows_before = rows_for(r->length, w->lwwidth);
    char* d = r->data();
    if (p > r->filled) {
        std::memset(d + r->filled, ' ', static_cast<size_t>(p - 1 - r->filled));
        r->filled = p;
    } else {
        std::memmove(d + p, d + p - 1, static_cast<size_t>(r->filled - p + 1));
        r->filled += 1;
    }
    r->length = r->filled;
    d[p - 1] = ch;
    cursor_on(kw);
    int seg =
        row_segment[row] + (cursor_row != row ? 1 : 0);  // the cursor went on to the next segment
    shift_cursor(row, rows_before, rows_for(r->length, w->lwwidth), r, seg);
    redraw_keeping_cursor();
}

// Rows that show one of the records in the set lose their marks and their copies: the
// records are about to be removed.
void forget_rows(const Record* const* recs, size_t n) {
    for (int r = 0; r < data_row_count; ++r) {
        if (row_segment[r] == 0) continue;
        for (size_t i = 0; i < n; ++i)
            if (row_record[r] == recs[i]) {
                row_changed[r] = key_field_typed[r] = row_text_differs[r] = 0;
                row_segment[r] = 0;
                row_record[r] = nullptr;
                break;
            }
    }
}

// Prefix rows waiting off the screen for one of the records from f on (n of them, or up
// to the end) go with them: a later record at the same address must not take them over.
void drop_hidden(const Record* f, int32_t n) {
    int32_t i = 0;
    for (const Record* r = f; r && i < n && !hidden.empty(); r = r->next, ++i)
        for (size_t m = hidden.size(); m-- > 0;)
            if (hidden[m].rec == r) hidden.erase(hidden.begin() + static_cast<long>(m));
}

// A block of marked records is about to be removed.
void before_block(Record* first, Record* last) {
    if (hidden.empty()) return;
    int32_t n = 1;
    for (const Record* r = first; r && r != last; r = r->next) ++n;
    drop_hidden(first, n);
}

// Before records from f on (n of them, or up to the end) are removed: copies among them
// are taken as they are (their kept records freed) and their rows forgotten.
void before_removal(Record* f, int32_t n) {
    drop_hidden(f, n);
    if (!copies.empty()) {
        std::vector<Record*> lives;
        for (size_t e = 0; e < copies.size(); ++e) lives.push_back(live(e));
        std::vector<bool> gone(copies.size(), false);
        int32_t i = 0;
        for (Record* r = f; r && i < n; r = r->next, ++i)
            for (size_t e = 0; e < lives.size(); ++e)
                if (lives[e] == r) gone[e] = true;
        for (size_t e = copies.size(); e-- > 0;)
            if (gone[e]) commit_copy(e);
    }
    // The screen shows consecutive records: the walk ends with the last one shown.
    const Record* last_shown = nullptr;
    for (int r = 0; r < data_row_count; ++r)
        if (row_segment[r] > 0) last_shown = row_record[r];
    std::vector<const Record*> rows;
    int32_t i = 0;
    for (Record* r = f; r && i < n; r = r->next, ++i) {
        rows.push_back(r);
        if (r == last_shown) break;
    }
    forget_rows(rows.data(), rows.size());
}

// A prefix command on the row's record; false when the row holds none.
bool run_prefix(int row) {
    Workfile* w = wf();
    Record* r = row_record[row];
    if (r == w->top) return false;
    // The key field as the row was drawn: SKEY earlier in this Enter does not move it.
    PrefixCommand p = read_prefix(image_row(row), w->drawn_key_width);
    switch (p.kind) {
        case PrefixKind::none:
            return false;
        case PrefixKind::delete_one:
            before_removal(r, 1);
            prefix_delete(w, r);
            break;
        case PrefixKind::delete_n:
            before_removal(r, p.n);
            prefix_delete_n(w, r, p.n);
            break;
        case PrefixKind::block_mark:
            prefix_mark(r);
            request_redraw(Redraw::data);
            break;
    }
    return true;
}

void commit_row(int row) {
    Workfile* w = wf();
    Record* r = row_record[row];
    if (row_text_differs[row]) {
        row_text_differs[row] = 0;
        copy_back(row);
    }
    w->changed = 1;
    w->current = r;
    request_redraw(Redraw::data);
    int e = copy_of_row(row);
    if (e >= 0) commit_copy(static_cast<size_t>(e));
}

bool workfile_exists(const Workfile* w) {
    for (Workfile* x = main_workfile; x; x = x->next)
        if (x == w) return true;
    return false;
}

// After a command: rows still waiting whose record the command removed lose their marks.
// Their text went into the records before the command ran, so only the marks are left.
void check_waiting_rows() {
    if (shown_wf && !workfile_exists(shown_wf)) shown_wf = nullptr;  // WF name DELETE
    // The records of the rows, then those of the hidden prefix rows.
    std::vector<int> rows;
    std::vector<const Record*> recs;
    for (int r = 0; r < data_row_count; ++r)
        if (row_segment[r] > 0 && (row_changed[r] || key_field_typed[r])) {
            rows.push_back(r);
            recs.push_back(row_record[r]);
        }
    for (const Mark& m : hidden) recs.push_back(m.rec);
    if (recs.empty()) return;
    Workfile* w = shown_wf;
    std::vector<bool> found(recs.size(), false);
    if (w) {
        size_t left = recs.size();
        for (Record* x = w->top; x && left > 0; x = x->next)
            for (size_t i = 0; i < recs.size(); ++i)
                if (!found[i] && recs[i] == x) {
                    found[i] = true;
                    --left;
                }
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (!found[i]) {
            int r = rows[i];
            row_changed[r] = key_field_typed[r] = row_text_differs[r] = 0;
            row_segment[r] = 0;
            row_record[r] = nullptr;
        }
    for (size_t i = hidden.size(); i-- > 0;)
        if (!found[rows.size() + i]) hidden.erase(hidden.begin() + static_cast<long>(i));
}

// A command may change any record: everything typed is taken into the records first, and
// the records kept aside for Home are given up.
void settle_before_command() {
    save_pending_rows();
    commit_all_copies();
}

// Runs a row's text as a command line; `row` is where it was typed. Returns true when the
// processing must stop.
bool run_command_row(int row, const std::string& typed) {
    std::vector<char> buffer(typed.begin(), typed.end());
    buffer.push_back('\0');
    char* text = buffer.data();
    if (!scope) {
        // A row above left screen mode: the row is echoed as a line, without the blanks
        // that filled it on the screen.
        size_t n = typed.find_last_not_of(' ');
        std::string line = n == std::string::npos ? std::string() : typed.substr(0, n + 1);
        show_message(line.c_str());
    } else if (quit_requested) {
        show_message(text);
    } else if (row != message_first_row) {
        message_rows_used = 0;
        show_message(text);
    }
    settle_before_command();
    int r = run_command_line(text);
    check_waiting_rows();
    if (r == kCmdExit) {
        pending_fkey = 0;
        exit_sequence();
    }
    if (r == kCmdDone || r == kCmdEmpty) return false;
    if (r != kCmdFailed) report_internal_error(30, r);
    return true;
}

void clear_marks(int from) {
    for (int r = from; r < kMaxLines; ++r)
        row_changed[r] = key_field_typed[r] = row_text_differs[r] = continued[r] = 0;
}

// The row's text defines the F-key of pending_fkey. A text too long is refused: the key keeps
// its text, and the processing stops with the row and the rows after it still changed.
// A key takes the first columns of a single row; a line typed on over several rows is
// taken whole, so that a text going on past them is refused rather than cut.
bool define_key(const std::string& text) {
    size_t len = text.size();
    if (len > static_cast<size_t>(screen_cols)) {
        while (len > 0 && text[len - 1] == ' ') --len;
        if (len >= static_cast<size_t>(kFkeyText)) {
            show(msg::string_too_long);
            pending_fkey = 0;
            return false;
        }
    }
    if (fkey_define(pending_fkey, text.data(), static_cast<int>(len))) return true;
    pending_fkey = 0;
    return false;
}

// No row holds a change or a copy any more.
void forget_rows_state() {
    clear_marks(0);
    for (int r = 0; r < kMaxLines; ++r) {
        row_has_copy[r] = 0;
        row_original_record[r] = nullptr;
    }
    marks.clear();
    marks_taken = false;
    waiting.clear();
    hidden.clear();
    cursor_target = {};
}

// Input mode: the first changed row becomes a new line after the current line.
void input_enter() {
    int row = 0;
    while (row <= status_row && !row_changed[row]) ++row;
    if (row > status_row) {
        input_end();
        redraw_level = 1;
        return;
    }
    // A line typed on over several rows is one line.
    int end = line_end(row, status_row - 1);
    std::string text = rows_text(row, end);
    size_t n = text.find_last_not_of(' ');
    text.resize(n == std::string::npos ? 0 : n + 1);
    if (!input_line(text.data(), text.size())) {
        redraw_level = 3;  // the rows stay changed: nothing typed is lost
        return;
    }
    for (int r = row; r <= end; ++r) row_changed[r] = continued[r] = 0;
    message_rows_used = 0;
    show_message(text.c_str());
    for (int r = row; r <= end; ++r)
        if (row_has_copy[r]) restore_row_record(r);
    clear_marks(row + 1);
    waiting.clear();  // rows the echo went over are later rows too
    redraw_level = 2;
}

}  // namespace

bool make_working_copy(int32_t n) {
    int row = cursor_row;
    Workfile* w = wf();
    Record* r = row_record[row];
    if (row_has_copy[row] && copy_of_row(row) >= 0) {
        if (n > 0) {
            work_record = r;
            if (!grow_record(w, n)) {
                show(msg::no_storage);
                return false;
            }
            Record* g = work_record;
            if (g != r) {
                for (Copy& c : copies)
                    if (c.copy == r) c.copy = g;
                repoint_rows(r, g);
            }
        }
    } else {
        try {
            copies.reserve(copies.size() + 1);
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
        copies.push_back({w, c, r, row_segment[row]});
        repoint_rows(r, c);
        row_has_copy[row] = 1;
        row_original_record[row] = r;
        work_record = c;
    }
    if (row_text_differs[row]) {
        row_text_differs[row] = 0;
        copy_back(row);
    }
    return true;
}

void restore_row_record(int row) {
    int e = copy_of_row(row);
    if (e >= 0) undo_copy(static_cast<size_t>(e));
    row_has_copy[row] = 0;
    row_original_record[row] = nullptr;
    row_text_differs[row] = 0;
}

void save_pending_rows() {
    int keep = cursor_row;
    for (int row = 0; row < data_row_count; ++row)
        if (row_text_differs[row] && row_segment[row] > 0) save_pending_row(row);
    cursor_row = keep;
}

void edit_type(int ch) {
    redraw_level = 5;  // a key that beeps or is ignored only puts the cursor back
    char c = static_cast<char>(ch);
    bool top = row_segment[cursor_row] > 0 && row_record[cursor_row] == wf()->top;
    if (cursor_row == status_row || (top && !input_mode.active)) {
        term->beep();
        return;
    }
    if (!record_row(cursor_row) || input_mode.active) {
        type_free(c);
        return;
    }
    if (hex_row(cursor_row)) {
        term->beep();
        return;
    }
    int kw = wf()->drawn_key_width;
    work_record = row_record[cursor_row];
    if (cursor_col < kw) {
        type_key_field(c);
    } else if (cursor_col == kw) {
        if (insert_mode) {
            term->beep();
            return;
        }
        row_changed[cursor_row] = 1;
        show_cell(cursor_row, cursor_col, c);
        cursor_on(kw);
        redraw_level = 4;
    } else if (insert_mode) {
        type_data_insert(c, kw);
    } else {
        type_data_overwrite(c, kw);
    }
}

void edit_delete() {
    redraw_level = 5;
    Workfile* w = wf();
    int row = cursor_row;
    Record* r = row_record[row];
    if (r == w->top || cursor_col <= w->key_width || hex_row(row)) {
        term->beep();
        return;
    }
    int32_t i = cursor_col - w->key_width - 1;
    int32_t at = (row_segment[row] - 1) * w->lwwidth + i;
    if (i >= w->lwwidth || at >= r->length) return;
    row_changed[row] = 1;
    save_pending_rows_of(r);
    work_record = row_record[row];
    if (!make_working_copy(0)) return;
    r = row_record[row];
    if (w->upper_input) upcase(r->data(), static_cast<size_t>(r->filled));
    int32_t rows_before = rows_for(r->length, w->lwwidth);
    std::memmove(r->data() + at, r->data() + at + 1, static_cast<size_t>(r->filled - at - 1));
    r->length -= 1;
    r->filled -= 1;
    w->changed = 1;
    shift_cursor(row, rows_before, rows_for(r->length, w->lwwidth), r, row_segment[row]);
    redraw_keeping_cursor();
}

void edit_delete_free() {
    int last = screen_cols - 1;
    char* line = image_row(cursor_row);
    std::memmove(line + cursor_col, line + cursor_col + 1, static_cast<size_t>(last - cursor_col));
    line[last] = ' ';
    term->move(cursor_row, cursor_col);
    term->delete_char();
    row_changed[cursor_row] = 1;
    // The rows that the line goes on over move up by one character each.
    for (int r = cursor_row; joins(r); ++r) {
        char* next = image_row(r + 1);
        image_row(r)[last] = next[0];
        std::memmove(next, next + 1, static_cast<size_t>(last));
        next[last] = ' ';
        write_row(r);
        write_row(r + 1);
    }
}

void edit_restore() {
    undo_all_copies();
    forget_rows_state();
    request_redraw(Redraw::data);
    redraw_level = 2;
}

namespace {

// Enter is walking the rows: leaving screen mode on the way (SCOPE OFF, a window too
// small) keeps the rows' marks until the walk is done, so the rows below still run.
bool entering = false;

void enter_rows() {
    last_enter_empty = 1;
    // Prefix rows never change their record: what was typed on them is a command.
    for (int row = 0; row < data_row_count; ++row) {
        if (!row_changed[row] || !key_field_typed[row]) continue;
        if (row_has_copy[row]) restore_row_record(row);
        row_text_differs[row] = 0;
    }
    fkey_defined_from_row = 0;
    bool ruler_goes_on = joins(data_row_count);  // into the first message-area row
    size_t from_screen = 0;
    std::vector<Waiting> area = take_area_rows(from_screen);
    // The data rows and the ruler, from the screen.
    for (int row = 0; row <= data_row_count; ++row) {
        if (!row_changed[row]) continue;
        // A line typed on over several rows is taken whole, from the ruler on with the
        // message-area rows it goes on to.
        int end = record_row(row) ? row : line_end(row, data_row_count);
        std::string line = rows_text(row, end);
        bool with_area = end == data_row_count && ruler_goes_on && from_screen < area.size() &&
                         area[from_screen].row == message_first_row;
        if (with_area) line += area[from_screen].text;
        for (int r = row; r <= end; ++r) row_changed[r] = 0;
        int first = row;
        row = end;  // the walk goes on after the line
        if (fkey_defined_from_row) continue;
        if (pending_fkey >= 1 && !fkey_locked[pending_fkey]) {
            if (!define_key(line)) {
                for (int r = first; r <= end; ++r) row_changed[r] = 1;
                wait_again(area, 0);
                return;
            }
            if (with_area) area.erase(area.begin() + static_cast<long>(from_screen));
            fkey_defined_from_row = 1;
            continue;
        }
        if (with_area) area.erase(area.begin() + static_cast<long>(from_screen));
        last_enter_empty = 0;
        if (record_row(first)) {
            if (key_field_typed[first]) {
                key_field_typed[first] = 0;
                if (run_prefix(first)) continue;
            } else {
                commit_row(first);
                continue;
            }
        }
        if (run_command_row(first, line)) {
            wait_again(area, 0);
            return;
        }
    }
    // The message-area rows, from what was typed on them.
    for (size_t i = 0; i < area.size() && !fkey_defined_from_row; ++i) {
        const Waiting& a = area[i];
        if (pending_fkey >= 1 && !fkey_locked[pending_fkey]) {
            if (!define_key(a.text)) {
                wait_again(area, i);
                return;
            }
            fkey_defined_from_row = 1;
            continue;
        }
        last_enter_empty = 0;
        if (run_command_row(a.row, a.text)) {
            wait_again(area, i + 1);
            return;
        }
    }
    if (fkey_defined_from_row) {
        // The first changed row defined the key; the others are dropped, and the screen
        // shows the records as they are.
        undo_all_copies();
        clear_marks(0);
        request_redraw(Redraw::data);
    } else {
        commit_all_copies();
        if (last_enter_empty) {
            std::memset(image_row(message_first_row), ' ', static_cast<size_t>(screen_cols));
            std::memcpy(image_row(message_first_row), "NORVA", 5);
            message_rows_used = 1;
        }
        if (block_mark_set) prefix_delete_blocks(wf(), before_block);
    }
    if (pending_fkey > 0) {
        int n = pending_fkey;
        pending_fkey = 0;
        fkey_execute(n);
    }
}

}  // namespace

void edit_enter() {
    insert_mode = 0;
    show_insert_marker();
    redraw_level = 1;
    if (input_mode.active) {
        input_enter();
        return;
    }
    entering = true;
    enter_rows();
    entering = false;
    // A command left screen mode: the rows below it ran in line mode, and nothing of the
    // screen's edit state is left now.
    if (!scope) edit_leave();
}

void edit_before_rebuild() {
    save_pending_rows();
    if (marks_taken) return;
    marks.clear();
    for (int row = 0; row < data_row_count; ++row) {
        if (!row_changed[row] && !key_field_typed[row]) continue;
        Mark m{};
        m.rec = row_segment[row] > 0 && !input_mode.active ? row_record[row]
                                                           : nullptr;  // input mode: all free text
        m.seg = row_segment[row];
        m.row = row;
        m.key_field_typed = key_field_typed[row];
        std::memcpy(m.key, row_typed_key[row], 8);
        m.cols = screen_cols;
        m.continued = continued[row];
        std::memcpy(m.text, image_row(row), static_cast<size_t>(screen_cols));
        try {
            marks.push_back(m);
        } catch (const std::bad_alloc&) {
        }
    }
    marks_taken = true;
}

void edit_after_rebuild() {
    shown_wf = active_workfile;
    for (int row = 0; row < data_row_count; ++row) {
        row_changed[row] = key_field_typed[row] = row_text_differs[row] = continued[row] = 0;
        row_has_copy[row] = 0;
        row_original_record[row] = nullptr;
    }
    for (size_t e = 0; e < copies.size(); ++e) {
        Record* l = live(e);
        for (int row = 0; row < data_row_count; ++row)
            if (row_segment[row] == copies[e].seg && row_record[row] == l) {
                row_has_copy[row] = 1;
                row_original_record[row] = copies[e].saved;
                break;
            }
    }
    int kw = active_workfile->key_width;
    // Hidden prefix rows are shown again when their record is; in input mode every row
    // is free text, so they stay hidden.
    if (!input_mode.active) {
        try {
            marks.insert(marks.end(), hidden.begin(), hidden.end());
            hidden.clear();
        } catch (const std::bad_alloc&) {
        }
    }
    size_t moved = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        if (!m.rec) {
            size_t last = free_line_end(i);
            // Free text typed on data rows stays where it was while those rows are free
            // and as wide; else the line waits in the message area, whole, before the
            // rows taken off there.
            if (free_line_stays(i, last)) {
                for (size_t k = i; k <= last; ++k) {
                    const Mark& f = marks[k];
                    int n = f.cols < screen_cols ? f.cols : screen_cols;
                    std::memcpy(image_row(f.row), f.text, static_cast<size_t>(n));
                    row_changed[f.row] = 1;
                    continued[f.row] = f.continued;
                }
            } else {
                try {
                    Waiting w{m.row, std::string()};
                    for (size_t k = i; k <= last; ++k)
                        w.text.append(marks[k].text, static_cast<size_t>(marks[k].cols));
                    waiting.insert(waiting.begin() + static_cast<long>(moved), w);
                    ++moved;
                } catch (const std::bad_alloc&) {
                }
            }
            i = last;
            continue;
        }
        bool shown = false;
        for (int row = 0; row < data_row_count && !shown; ++row) {
            if (row_segment[row] != m.seg || row_record[row] != m.rec) continue;
            shown = true;
            row_changed[row] = 1;
            if (m.key_field_typed) {
                key_field_typed[row] = 1;
                std::memcpy(row_typed_key[row], m.key, 8);
                std::memcpy(image_row(row), m.key, static_cast<size_t>(kw < 8 ? kw : 8));
            }
        }
        if (!shown && m.key_field_typed) {
            try {
                hidden.push_back(m);
            } catch (const std::bad_alloc&) {
            }
        }
    }
    marks.clear();
    marks_taken = false;
    place_cursor_on_target();
}

void edit_lift_row(int row) {
    if (row < data_row_count || row >= status_row) return;
    if (!row_changed[row]) {
        continued[row] = 0;
        return;
    }
    // The whole line the row belongs to goes, from the ruler on: its other rows are
    // blanked, and it is shown again whole.
    int start = row;
    while (start > data_row_count && joins(start - 1)) --start;
    int end = line_end(row, status_row - 1);
    try {
        waiting.push_back({start, rows_text(start, end)});
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int r = start; r <= end; ++r) {
        row_changed[r] = continued[r] = 0;
        if (r == row) continue;
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        write_row(r);
    }
}

void edit_place_waiting() {
    // The lines that fit into the area, each over the rows it needs; lines that do not fit
    // below the messages take the last rows of the area, and those beyond wait on.
    size_t n = 0;
    int total = 0;
    while (n < waiting.size() && total + rows_needed(waiting[n]) <= message_row_count)
        total += rows_needed(waiting[n++]);
    if (n == 0) return;
    if (message_rows_used + total > message_row_count)
        message_rows_used = message_row_count - total;
    for (size_t i = 0; i < n; ++i) {
        const Waiting& w = waiting[i];
        int k = rows_needed(w);
        for (int j = 0; j < k; ++j) {
            int row = message_first_row + message_rows_used++;
            char* line = image_row(row);
            std::memset(line, ' ', static_cast<size_t>(screen_cols));
            size_t from = static_cast<size_t>(j) * static_cast<size_t>(screen_cols);
            if (from < w.text.size()) {
                size_t len = w.text.size() - from;
                if (len > static_cast<size_t>(screen_cols)) len = static_cast<size_t>(screen_cols);
                std::memcpy(line, w.text.data() + from, len);
            }
            row_segment[row] = 0;
            row_changed[row] = 1;
            continued[row] = j + 1 < k;
        }
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<long>(n));
}

void edit_leave() {
    save_pending_rows();
    commit_all_copies();
    if (entering) return;  // edit_enter forgets the rows when it has run them
    forget_rows_state();
    shown_wf = nullptr;
}

void edit_reset() {
    edit_hooks = {edit_before_rebuild, edit_after_rebuild, edit_leave, edit_lift_row,
                  edit_place_waiting};
    record_moved = follow_moved;
    copies.clear();  // forgets them: the records they name may be gone already
    forget_rows_state();
    shown_wf = nullptr;
    last_enter_empty = 0;
}
