// Typing and Delete on the screen image, Home, and the rebuild of the data area that moves
// the rows' edit state to the rows that show their records afterwards.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "command/cmd.h"
#include "command/inputmode.h"
#include "frontend/display.h"
#include "frontend/editing.h"
#include "frontend/editing_internal.h"
#include "store/redraw.h"
#include "store/workfile.h"

namespace {

// A row that takes free text: one without a record, or any row but the status line in
// input mode.
bool free_text_row(int row) {
    return row >= 0 && row < layout.status_row &&
           (input_mode.active || image.row_segment[row] == 0);
}

// A row of the current line shown in hexadecimal: its columns are not the record's
// characters, so it takes neither typing nor Delete.
bool hex_row(int row) {
    return screen.hex_current_line && record_row(row) && image.row_record[row] == wf()->current;
}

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
    while (editing.marks[j].continued && j + 1 < editing.marks.size() &&
           !editing.marks[j + 1].rec && editing.marks[j + 1].row == editing.marks[j].row + 1)
        ++j;
    return j;
}

// The free text of marks i to last can stay on its rows: they are free data rows still,
// and the text fits them as it was typed.
bool free_line_stays(size_t i, size_t last) {
    for (size_t k = i; k <= last; ++k) {
        const Mark& f = editing.marks[k];
        if (f.row >= layout.data_row_count || (image.row_segment[f.row] != 0 && !input_mode.active))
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

// Rows a record of this length takes with the logical width lw.
int32_t rows_for(int32_t length, int32_t lw) {
    if (lw < 1) lw = 1;
    int32_t n = (length + lw - 1) / lw;
    return n < 1 ? 1 : n;
}

void show_cell(int row, int col, char ch) {
    image_row(row)[col] = ch;
    bool cur = image.row_segment[row] > 0 && image.row_record[row] == active_workfile->current;
    term->move(row, col);
    if (cur) term->standout(true);
    term->put_char(ch);
    if (cur) term->standout(false);
}

// Cursor on after typing into a record row: from the last column of the logical width to
// the first data column of the next row, else one column right.
void cursor_on(int kw) {
    if (cursor.col == wf()->lwwidth + kw) {
        cursor.row = cursor.row == layout.status_row ? 0 : cursor.row + 1;
        cursor.col = kw + 1;
        if (cursor.col >= screen_cols) cursor.col = screen_cols - 1;
    } else {
        cursor_right();
    }
}

// Redraw of the data area that keeps the cursor where the edit left it.
void redraw_keeping_cursor() {
    save_pending_rows();
    screen.keep_cursor_and_messages = 1;
    request_redraw(Redraw::data);
    screen.redraw_level = DrawLevel::data_area;
}

// CASE U: the typed character, the record (in its working copy) and the row in capitals.
bool case_upper(int row, char& ch) {
    if (!wf()->upper_input) return true;
    ch = upper(ch);
    save_pending_rows_of(image.row_record[row]);
    if (!make_working_copy(0)) return false;
    Record* r = image.row_record[row];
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
    int end = cursor.row;
    while (joins(end) || image_row(end)[last] != ' ') {
        if (!free_text_row(end + 1)) return false;
        ++end;
    }
    char carry = ch;
    int col = cursor.col;
    for (int r = cursor.row; r <= end; ++r) {
        char* line = image_row(r);
        char out = line[last];
        std::memmove(line + col + 1, line + col, static_cast<size_t>(last - col));
        line[col] = carry;
        if (r < end) editing.continued[r] = image.row_changed[r + 1] = 1;
        carry = out;
        col = 0;
    }
    term->move(cursor.row, cursor.col);
    term->insert_char(ch);
    for (int r = cursor.row + 1; r <= end; ++r) write_row(r);
    return true;
}

// Typing on a row without a record, or on any row in input mode: free text. Typing on
// past the last column goes on at the start of the next row, and the two rows are one
// line from then on.
void type_free(char ch) {
    if (cursor.insert_mode) {
        if (!insert_free(ch)) {
            term->beep();
            return;
        }
    } else {
        image_row(cursor.row)[cursor.col] = ch;
        term->move(cursor.row, cursor.col);
        term->put_char(ch);
    }
    image.row_changed[cursor.row] = 1;
    if (cursor.col == screen_cols - 1 && free_text_row(cursor.row + 1))
        editing.continued[cursor.row] = 1;
    cursor_right();
    screen.redraw_level = DrawLevel::cursor_fields;
}

void type_key_field(char ch) {
    if (cursor.insert_mode) {
        term->beep();
        return;
    }
    int row = cursor.row;
    if (!case_upper(row, ch)) return;
    image.row_changed[row] = 1;
    char* line = image_row(row);
    if (line[cursor.col] != ch) {
        if (!editing.key_field_typed[row]) std::memcpy(editing.row_typed_key[row], line, 8);
        editing.key_field_typed[row] = 1;
        editing.row_typed_key[row][cursor.col] = ch;
        show_cell(row, cursor.col, ch);
    }
    cursor_right();
    screen.redraw_level = DrawLevel::cursor_fields;
}

// The data column k under the cursor and its record position p, after CASE U, with the
// row marked changed; false when the column lies beyond the logical width (ignored).
bool typed_position(char& ch, int kw, int32_t& k, int32_t& p) {
    k = cursor.col - kw;
    if (k > wf()->lwwidth) return false;
    if (!case_upper(cursor.row, ch)) return false;
    image.row_changed[cursor.row] = 1;
    p = (image.row_segment[cursor.row] - 1) * wf()->lwwidth + k;
    return true;
}

void type_data_overwrite(char ch, int kw) {
    int row = cursor.row;
    int32_t k = 0, p = 0;
    if (!typed_position(ch, kw, k, p)) return;
    Record* r = image.row_record[row];
    int32_t j = r->length - (p - k);
    if (k > j) {
        // In a working copy, also when the record has room: the record itself stays as
        // it was until Enter, for Home and for UNDO.
        work_record = r;
        if (!make_working_copy(r->capacity < p ? k - j + 8 : 0)) return;
        r = image.row_record[row];
        // Blanks up to the typed position itself: the record never holds a byte that
        // was not shown, even when Home takes the typed character back.
        std::memset(r->data() + r->length, ' ', static_cast<size_t>(p - r->length));
        r->length = r->filled = p;
    }
    if (image.row_flag[row] == '.') {
        if (!make_working_copy(0)) return;
        image.row_record[row]->data()[p - 1] = ch;
        cursor_on(kw);
        redraw_keeping_cursor();
        return;
    }
    editing.row_text_differs[row] = 1;
    show_cell(row, cursor.col, ch);
    cursor_on(kw);
    screen.redraw_level = DrawLevel::cursor_fields;
}

// The records above the current line are drawn bottom-up, so a record there that gains a
// row moves up by one. When that would take the cursor's row above the first data row,
// the current line steps back, record by record, until the row is shown again: the
// record's segments below the cursor move down with it, and the next character typed
// lands where the cursor shows it.
void shift_cursor(int row, int32_t rows_before, int32_t rows_after, Record* r, int seg) {
    if (row < layout.current_line_row && rows_after != rows_before)
        cursor.row -= rows_after - rows_before;
    Workfile* w = wf();
    for (int need = -cursor.row; need > 0 && w->current != r && w->current->prev;) {
        w->current = w->current->prev;
        need -= rows_for(w->current->length, w->lwwidth);
        request_redraw(Redraw::data);
    }
    if (cursor.row < 0) cursor.row = 0;
    if (cursor.row > layout.status_row) cursor.row = layout.status_row;
    editing.cursor_target = {r, seg};
}

// After the redraw: the cursor goes to the row that shows its segment, if one does.
void place_cursor_on_target() {
    CursorTarget t = editing.cursor_target;
    editing.cursor_target = {};
    if (!t.rec) return;
    for (int row = 0; row < layout.data_row_count; ++row)
        if (image.row_segment[row] == t.seg && image.row_record[row] == t.rec) {
            cursor.row = row;
            return;
        }
}

void type_data_insert(char ch, int kw) {
    Workfile* w = wf();
    int row = cursor.row;
    int32_t k = 0, p = 0;
    if (!typed_position(ch, kw, k, p)) return;
    save_pending_rows_of(image.row_record[row]);
    Record* r = image.row_record[row];
    int32_t grow = 0;
    if (p > r->capacity)
        grow = p - r->capacity + 7;
    else if (r->capacity == r->filled)
        grow = 8;
    work_record = r;
    if (!make_working_copy(grow)) return;
    r = image.row_record[row];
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
    int seg = image.row_segment[row] +
              (cursor.row != row ? 1 : 0);  // the cursor went on to the next segment
    shift_cursor(row, rows_before, rows_for(r->length, w->lwwidth), r, seg);
    redraw_keeping_cursor();
}

}  // namespace

void edit_type(int ch) {
    screen.redraw_level =
        DrawLevel::cursor;  // a key that beeps or is ignored only puts the cursor back
    char c = static_cast<char>(ch);
    bool top = image.row_segment[cursor.row] > 0 && image.row_record[cursor.row] == wf()->top;
    if (cursor.row == layout.status_row || (top && !input_mode.active)) {
        term->beep();
        return;
    }
    if (!record_row(cursor.row) || input_mode.active) {
        type_free(c);
        return;
    }
    if (hex_row(cursor.row)) {
        term->beep();
        return;
    }
    int kw = wf()->drawn_key_width;
    work_record = image.row_record[cursor.row];
    if (cursor.col < kw) {
        type_key_field(c);
    } else if (cursor.col == kw) {
        if (cursor.insert_mode) {
            term->beep();
            return;
        }
        image.row_changed[cursor.row] = 1;
        show_cell(cursor.row, cursor.col, c);
        cursor_on(kw);
        screen.redraw_level = DrawLevel::cursor_fields;
    } else if (cursor.insert_mode) {
        type_data_insert(c, kw);
    } else {
        type_data_overwrite(c, kw);
    }
}

void edit_delete() {
    screen.redraw_level = DrawLevel::cursor;
    Workfile* w = wf();
    int row = cursor.row;
    Record* r = image.row_record[row];
    if (r == w->top || cursor.col <= w->key_width || hex_row(row)) {
        term->beep();
        return;
    }
    int32_t i = cursor.col - w->key_width - 1;
    int32_t at = (image.row_segment[row] - 1) * w->lwwidth + i;
    if (i >= w->lwwidth || at >= r->length) return;
    image.row_changed[row] = 1;
    save_pending_rows_of(r);
    work_record = image.row_record[row];
    if (!make_working_copy(0)) return;
    r = image.row_record[row];
    if (w->upper_input) upcase(r->data(), static_cast<size_t>(r->filled));
    int32_t rows_before = rows_for(r->length, w->lwwidth);
    std::memmove(r->data() + at, r->data() + at + 1, static_cast<size_t>(r->filled - at - 1));
    r->length -= 1;
    r->filled -= 1;
    w->changed = 1;
    shift_cursor(row, rows_before, rows_for(r->length, w->lwwidth), r, image.row_segment[row]);
    redraw_keeping_cursor();
}

void edit_delete_free() {
    int last = screen_cols - 1;
    char* line = image_row(cursor.row);
    std::memmove(line + cursor.col, line + cursor.col + 1, static_cast<size_t>(last - cursor.col));
    line[last] = ' ';
    term->move(cursor.row, cursor.col);
    term->delete_char();
    image.row_changed[cursor.row] = 1;
    // The rows that the line goes on over move up by one character each.
    for (int r = cursor.row; joins(r); ++r) {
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
    screen.redraw_level = DrawLevel::data_area;
}

void edit_before_rebuild() {
    save_pending_rows();
    if (editing.marks_taken) return;
    editing.marks.clear();
    for (int row = 0; row < layout.data_row_count; ++row) {
        if (!image.row_changed[row] && !editing.key_field_typed[row]) continue;
        Mark m{};
        m.rec = image.row_segment[row] > 0 && !input_mode.active
                    ? image.row_record[row]
                    : nullptr;  // input mode: all free text
        m.seg = image.row_segment[row];
        m.row = row;
        m.key_field_typed = editing.key_field_typed[row];
        std::memcpy(m.key, editing.row_typed_key[row], 8);
        m.cols = screen_cols;
        m.continued = editing.continued[row];
        std::memcpy(m.text, image_row(row), static_cast<size_t>(screen_cols));
        try {
            editing.marks.push_back(m);
        } catch (const std::bad_alloc&) {
        }
    }
    editing.marks_taken = true;
}

void edit_after_rebuild() {
    editing.shown_wf = active_workfile;
    for (int row = 0; row < layout.data_row_count; ++row) {
        image.row_changed[row] = editing.key_field_typed[row] = editing.row_text_differs[row] =
            editing.continued[row] = 0;
        editing.row_has_copy[row] = 0;
        editing.row_original_record[row] = nullptr;
    }
    for (size_t e = 0; e < editing.copies.size(); ++e) {
        Record* l = live(e);
        for (int row = 0; row < layout.data_row_count; ++row)
            if (image.row_segment[row] == editing.copies[e].seg && image.row_record[row] == l) {
                editing.row_has_copy[row] = 1;
                editing.row_original_record[row] = editing.copies[e].saved;
                break;
            }
    }
    int kw = active_workfile->key_width;
    // Hidden prefix rows are shown again when their record is; in input mode every row
    // is free text, so they stay hidden.
    if (!input_mode.active) {
        try {
            editing.marks.insert(editing.marks.end(), editing.hidden.begin(), editing.hidden.end());
            editing.hidden.clear();
        } catch (const std::bad_alloc&) {
        }
    }
    size_t moved = 0;
    for (size_t i = 0; i < editing.marks.size(); ++i) {
        const Mark& m = editing.marks[i];
        if (!m.rec) {
            size_t last = free_line_end(i);
            // Free text typed on data rows stays where it was while those rows are free
            // and as wide; else the line waits in the message area, whole, before the
            // rows taken off there.
            if (free_line_stays(i, last)) {
                for (size_t k = i; k <= last; ++k) {
                    const Mark& f = editing.marks[k];
                    int n = f.cols < screen_cols ? f.cols : screen_cols;
                    std::memcpy(image_row(f.row), f.text, static_cast<size_t>(n));
                    image.row_changed[f.row] = 1;
                    editing.continued[f.row] = f.continued;
                }
            } else {
                try {
                    Waiting w{m.row, std::string()};
                    for (size_t k = i; k <= last; ++k)
                        w.text.append(editing.marks[k].text,
                                      static_cast<size_t>(editing.marks[k].cols));
                    editing.waiting.insert(editing.waiting.begin() + static_cast<long>(moved), w);
                    ++moved;
                } catch (const std::bad_alloc&) {
                }
            }
            i = last;
            continue;
        }
        bool shown = false;
        for (int row = 0; row < layout.data_row_count && !shown; ++row) {
            if (image.row_segment[row] != m.seg || image.row_record[row] != m.rec) continue;
            shown = true;
            image.row_changed[row] = 1;
            if (m.key_field_typed) {
                editing.key_field_typed[row] = 1;
                std::memcpy(editing.row_typed_key[row], m.key, 8);
                std::memcpy(image_row(row), m.key, static_cast<size_t>(kw < 8 ? kw : 8));
            }
        }
        if (!shown && m.key_field_typed) {
            try {
                editing.hidden.push_back(m);
            } catch (const std::bad_alloc&) {
            }
        }
    }
    editing.marks.clear();
    editing.marks_taken = false;
    place_cursor_on_target();
}

void edit_lift_row(int row) {
    if (row < layout.data_row_count || row >= layout.status_row) return;
    if (!image.row_changed[row]) {
        editing.continued[row] = 0;
        return;
    }
    // The whole line the row belongs to goes, from the ruler on: its other rows are
    // blanked, and it is shown again whole.
    int start = row;
    while (start > layout.data_row_count && joins(start - 1)) --start;
    int end = line_end(row, layout.status_row - 1);
    try {
        editing.waiting.push_back({start, rows_text(start, end)});
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int r = start; r <= end; ++r) {
        image.row_changed[r] = editing.continued[r] = 0;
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
    while (n < editing.waiting.size() &&
           total + rows_needed(editing.waiting[n]) <= layout.message_row_count)
        total += rows_needed(editing.waiting[n++]);
    if (n == 0) return;
    if (screen.message_rows_used + total > layout.message_row_count)
        screen.message_rows_used = layout.message_row_count - total;
    for (size_t i = 0; i < n; ++i) {
        const Waiting& w = editing.waiting[i];
        int k = rows_needed(w);
        for (int j = 0; j < k; ++j) {
            int row = layout.message_first_row + screen.message_rows_used++;
            char* line = image_row(row);
            std::memset(line, ' ', static_cast<size_t>(screen_cols));
            size_t from = static_cast<size_t>(j) * static_cast<size_t>(screen_cols);
            if (from < w.text.size()) {
                size_t len = w.text.size() - from;
                if (len > static_cast<size_t>(screen_cols)) len = static_cast<size_t>(screen_cols);
                std::memcpy(line, w.text.data() + from, len);
            }
            image.row_segment[row] = 0;
            image.row_changed[row] = 1;
            editing.continued[row] = j + 1 < k;
        }
    }
    editing.waiting.erase(editing.waiting.begin(), editing.waiting.begin() + static_cast<long>(n));
}
