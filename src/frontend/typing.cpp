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
#include "services/utf8.h"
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

// Lays free text out into row from text[from] on, a character a cell (a wide one in two),
// up to the row's end; returns where the next row begins in text.
size_t lay_out_free(int row, const std::string& text, size_t from) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(text.data());
    int col = 0;
    size_t at = from;
    while (at < text.size() && col < screen_cols) {
        Utf8Char c = decode_utf8(d + at, text.size() - at);
        if (c.shown && c.size > 1) {
            if (col + c.cells > screen_cols) {
                // The wide character goes to the next row; the cell it leaves is shown
                // blank but stands for no byte, so the line gains no blank.
                while (col < screen_cols) image_row(row)[col++] = kCellRightHalf;
                break;
            }
            set_cell_text(row, col, text.data() + at, c.size, c.cells);
            col += c.cells;
            at += static_cast<size_t>(c.size);
        } else {
            image_row(row)[col++] = text[at++];
        }
    }
    return at;
}

// The rows a waiting line takes on this screen: its text without the trailing blanks.
int rows_needed(const Waiting& w) {
    if (text_encoding.utf8) {
        size_t n = w.text.find_last_not_of(' ');
        std::string text = n == std::string::npos ? std::string() : w.text.substr(0, n + 1);
        const unsigned char* d = reinterpret_cast<const unsigned char*>(text.data());
        int rows = 1, col = 0;
        for (size_t at = 0; at < text.size();) {
            Utf8Char c = decode_utf8(d + at, text.size() - at);
            int cells = c.shown && c.size > 1 ? c.cells : 1;
            if (col + cells > screen_cols) {
                ++rows;
                col = 0;
            }
            col += cells;
            at += static_cast<size_t>(c.shown ? c.size : 1);
        }
        return rows;
    }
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

// Rows record r takes with the logical width lw.
int32_t rows_for(const Record* r, int32_t lw) {
    return text_segments(r->data(), r->length, lw).count;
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

// ---- Free text on a UTF-8 terminal ----

// The cells of rows first to last as the bytes they stand for ("" for a right half).
std::vector<std::string> line_cells(int first, int last) {
    std::vector<std::string> cells;
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < screen_cols; ++c) cells.push_back(cell_bytes(r, c));
    return cells;
}

// A wide character would be cut by the end of a row (its right half on the next one).
bool splits_wide(const std::vector<std::string>& cells) {
    size_t cols = static_cast<size_t>(screen_cols);
    for (size_t i = cols - 1; i + 1 < cells.size(); i += cols)
        if (cells[i + 1].empty() && !cells[i].empty()) return true;
    return false;
}

// Puts the cells back into rows first on and writes those rows.
void put_line_cells(int first, const std::vector<std::string>& cells) {
    size_t cols = static_cast<size_t>(screen_cols);
    for (size_t i = 0; i < cells.size(); ++i) {
        int row = first + static_cast<int>(i / cols);
        int col = static_cast<int>(i % cols);
        const std::string& u = cells[i];
        bool wide = i + 1 < cells.size() && cells[i + 1].empty() && (i + 1) % cols != 0;
        if (u.empty())
            image_row(row)[col] =
                (i > 0 && cells[i - 1].size() > 1 && i % cols != 0) ? kCellRightHalf : ' ';
        else if (u.size() == 1)
            image_row(row)[col] = u[0];
        else
            set_cell_text(row, col, u.data(), static_cast<int>(u.size()), wide ? 2 : 1);
    }
    int rows = static_cast<int>((cells.size() + cols - 1) / cols);
    for (int r = first; r < first + rows; ++r) write_row(r);
}

// The cells a character takes: its bytes, then "" for the right half of a wide one.
std::vector<std::string> char_cells(const char* s, int n) {
    Utf8Char c = decode_utf8(reinterpret_cast<const unsigned char*>(s), static_cast<size_t>(n));
    std::vector<std::string> cells{std::string(s, static_cast<size_t>(n))};
    if (c.shown && c.cells == 2) cells.emplace_back();
    return cells;
}

// Cell i of the row's cells, whole: a right half means the character left of it; the
// character taken out leaves blanks in all its cells.
void blank_char(std::vector<std::string>& cells, size_t i) {
    if (i >= cells.size()) return;
    if (cells[i].empty() && i > 0) --i;
    cells[i] = " ";
    for (size_t j = i + 1; j < cells.size() && cells[j].empty(); ++j) cells[j] = " ";
}

// Free text typed on a UTF-8 terminal, over the character under the cursor or (insert
// mode) before it; false, with nothing changed, when it does not fit.
bool type_free_cells(const char* s, int n) {
    std::vector<std::string> typed = char_cells(s, n);
    size_t width = typed.size();
    int col = cursor.col;
    if (col + static_cast<int>(width) > screen_cols) return false;  // a wide one in the last column
    int end = cursor.row;
    if (cursor.insert_mode) {
        // The rows of the line down to one whose last cells are free.
        auto free_end = [&](int r) {
            for (int c = screen_cols - static_cast<int>(width); c < screen_cols; ++c)
                if (image_row(r)[c] != ' ') return false;
            return true;
        };
        while (joins(end) || !free_end(end)) {
            if (!free_text_row(end + 1)) return false;
            ++end;
        }
    }
    std::vector<std::string> cells = line_cells(cursor.row, end);
    size_t at = static_cast<size_t>(col);
    if (cursor.insert_mode) {
        if (at > 0 && cells[at].empty()) --at;  // before the whole character
        cells.insert(cells.begin() + static_cast<long>(at), typed.begin(), typed.end());
        cells.resize(cells.size() - width);
    } else {
        for (size_t i = 0; i < width; ++i) blank_char(cells, at + i);
        if (at + width < cells.size() && cells[at + width].empty()) blank_char(cells, at + width);
        for (size_t i = 0; i < width; ++i) cells[at + i] = typed[i];
    }
    if (splits_wide(cells)) return false;
    for (int r = cursor.row; r < end; ++r) editing.continued[r] = image.row_changed[r + 1] = 1;
    put_line_cells(cursor.row, cells);
    cursor.col = static_cast<int>(at);
    for (size_t i = 1; i < width; ++i) ++cursor.col;
    return true;
}

// Delete on free text of a UTF-8 terminal: the character under the cursor goes, the rest
// of the line moves left by its cells.
bool delete_free_cells() {
    int end = line_end(cursor.row, layout.status_row - 1);
    std::vector<std::string> cells = line_cells(cursor.row, end);
    size_t at = static_cast<size_t>(cell_start(cursor.row, cursor.col));
    size_t width = 1;
    while (at + width < cells.size() && cells[at + width].empty()) ++width;
    cells.erase(cells.begin() + static_cast<long>(at),
                cells.begin() + static_cast<long>(at + width));
    cells.insert(cells.end(), width, " ");
    if (splits_wide(cells)) return false;
    put_line_cells(cursor.row, cells);
    cursor.col = static_cast<int>(at);
    image.row_changed[cursor.row] = 1;
    return true;
}

void type_free_text(const char* s, int n);

// Typing on a row without a record, or on any row in input mode: free text. Typing on
// past the last column goes on at the start of the next row, and the two rows are one
// line from then on.
void type_free(char ch) {
    if (text_encoding.utf8) {
        type_free_text(&ch, 1);
        return;
    }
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

// Free text of a character of n bytes on a UTF-8 terminal: the cursor goes on after it.
void type_free_text(const char* s, int n) {
    if (!type_free_cells(s, n)) {
        term->beep();
        return;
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
        need -= rows_for(w->current, w->lwwidth);
        request_redraw(Redraw::data);
    }
    if (cursor.row < 0) cursor.row = 0;
    if (cursor.row > layout.status_row) cursor.row = layout.status_row;
    editing.cursor_target = {r, seg};
}

// The cursor onto the cell that shows byte `byte` of record r, on a row that shows r; a
// byte after a full last segment puts it on the first data column of the next row, as
// typing on past the logical width does. False when no row shows it.
bool place_cursor_on_byte(const Record* r, int32_t byte) {
    Workfile* w = wf();
    Segments sg = text_segments(r->data(), r->length, w->lwwidth);
    int32_t s = 1;
    while (s < sg.count && sg.start(s + 1) <= byte) ++s;
    for (int row = 0; row < layout.data_row_count; ++row) {
        if (image.row_segment[row] != s || image.row_record[row] != r) continue;
        int32_t cells = 0;
        for (int32_t pos = sg.start(s); pos < byte && pos < r->length;) {
            TextUnit u = text_unit(r->data(), r->length, pos);
            cells += u.cells;
            pos += u.size;
        }
        int kw = w->drawn_key_width;
        if (cells >= w->lwwidth) {
            cursor.row = row == layout.status_row ? 0 : row + 1;
            cursor.col = kw + 1;
        } else {
            cursor.row = row;
            cursor.col = kw + 1 + cells;
        }
        if (cursor.col >= screen_cols) cursor.col = screen_cols - 1;
        return true;
    }
    return false;
}

// After the redraw: the cursor goes to the row that shows its segment, if one does.
void place_cursor_on_target() {
    CursorTarget t = editing.cursor_target;
    editing.cursor_target = {};
    if (!t.rec) return;
    if (t.byte >= 0 && place_cursor_on_byte(t.rec, t.byte)) return;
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
    int32_t rows_before = rows_for(r, w->lwwidth);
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
    shift_cursor(row, rows_before, rows_for(r, w->lwwidth), r, seg);
    redraw_keeping_cursor();
}

// ---- Characters on a UTF-8 terminal ----

// The character under data column k (from 1) of the row's segment: its first byte and its
// size; size 0 beyond the text, where `pad` blanks come before the column.
struct CellChar {
    int32_t at = 0;
    int32_t size = 0;
    int32_t pad = 0;
};

CellChar char_under(const Record* r, int seg, int32_t k) {
    Segments sg = text_segments(r->data(), r->length, wf()->lwwidth);
    if (seg > sg.count) return {r->length, 0, 0};  // a row the record no longer reaches
    int32_t from = sg.start(seg);
    int32_t end = seg < sg.count ? sg.start(seg + 1) : r->length;
    int32_t cell = 1;
    for (int32_t pos = from; pos < end;) {
        TextUnit u = text_unit(r->data(), r->length, pos);
        if (k < cell + u.cells) return {pos, u.size, 0};
        cell += u.cells;
        pos += u.size;
    }
    // The blank a wide character left at the end of a segment: the character itself.
    if (seg < sg.count) return {end, text_unit(r->data(), r->length, end).size, 0};
    return {r->length, 0, k - cell};
}

enum class CharEdit { overtype, insert, erase };

// A character typed over, inserted at or deleted from the record of the cursor's row, in
// its working copy; the data area is drawn again with the cursor after the character
// typed (on the character after the one deleted).
void edit_char(CharEdit how, const char* bytes, int n) {
    Workfile* w = wf();
    int row = cursor.row;
    int kw = w->drawn_key_width;
    int32_t k = cursor.col - kw;
    if (k < 1 || k > w->lwwidth) return;
    save_pending_rows_of(image.row_record[row]);
    Record* r = image.row_record[row];
    CellChar c = char_under(r, image.row_segment[row], k);
    if (how == CharEdit::erase && c.size == 0) return;
    image.row_changed[row] = 1;
    std::string text;
    int32_t length = 0;
    if (c.size == 0) {
        // Beyond the text: blanks up to the column, then the character.
        text.assign(r->data(), static_cast<size_t>(r->length));
        text.append(static_cast<size_t>(c.pad), ' ');
        text.append(bytes, static_cast<size_t>(n));
        length = static_cast<int32_t>(text.size());
        if (r->filled > length) text.append(static_cast<size_t>(r->filled - length), ' ');
    } else {
        text.assign(r->data(), static_cast<size_t>(r->filled));
        size_t replaced = how == CharEdit::insert ? 0 : static_cast<size_t>(c.size);
        text.replace(static_cast<size_t>(c.at), replaced, bytes, static_cast<size_t>(n));
        length = r->length + n - static_cast<int32_t>(replaced);
    }
    int32_t size = static_cast<int32_t>(text.size());
    int32_t rows_before = rows_for(r, w->lwwidth);
    work_record = r;
    if (!make_working_copy(size > r->capacity ? size - r->capacity : 0)) return;
    r = image.row_record[row];
    std::memcpy(r->data(), text.data(), text.size());
    r->filled = size;
    r->length = length;
    if (w->upper_input) upcase(r->data(), static_cast<size_t>(r->filled));
    if (how == CharEdit::erase) w->changed = 1;
    int32_t after = (c.size == 0 ? length - n : c.at) + (how == CharEdit::erase ? 0 : n);
    shift_cursor(row, rows_before, rows_for(r, w->lwwidth), r, image.row_segment[row]);
    editing.cursor_target.byte = after;
    redraw_keeping_cursor();
}

// A record row's data column on a UTF-8 terminal: every character typed there goes into
// the record at once, so that the row always shows the record's characters.
bool utf8_data_cell(int kw) { return text_encoding.utf8 && cursor.col > kw; }

}  // namespace

void edit_type_text(const char* s, int n) {
    screen.redraw_level = DrawLevel::cursor;
    bool top = image.row_segment[cursor.row] > 0 && image.row_record[cursor.row] == wf()->top;
    if (n == 1) {
        edit_type(static_cast<unsigned char>(s[0]));
        return;
    }
    if (cursor.row == layout.status_row || (top && !input_mode.active) || hex_row(cursor.row)) {
        term->beep();
        return;
    }
    if (!record_row(cursor.row) || input_mode.active) {
        type_free_text(s, n);
        return;
    }
    int kw = wf()->drawn_key_width;
    if (cursor.col <= kw) {
        term->beep();  // the key field and the flag take no such character
        return;
    }
    work_record = image.row_record[cursor.row];
    edit_char(cursor.insert_mode ? CharEdit::insert : CharEdit::overtype, s, n);
}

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
    } else if (utf8_data_cell(kw)) {
        if (wf()->upper_input) c = upper(c);
        edit_char(cursor.insert_mode ? CharEdit::insert : CharEdit::overtype, &c, 1);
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
    if (text_encoding.utf8) {
        work_record = r;
        edit_char(CharEdit::erase, "", 0);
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
    int32_t rows_before = rows_for(r, w->lwwidth);
    std::memmove(r->data() + at, r->data() + at + 1, static_cast<size_t>(r->filled - at - 1));
    r->length -= 1;
    r->filled -= 1;
    w->changed = 1;
    shift_cursor(row, rows_before, rows_for(r, w->lwwidth), r, image.row_segment[row]);
    redraw_keeping_cursor();
}

void edit_delete_free() {
    if (text_encoding.utf8) {
        if (!delete_free_cells()) term->beep();
        return;
    }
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
        if (text_encoding.utf8) m.bytes = cells_text(row, 0, screen_cols);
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
                    if (text_encoding.utf8) lay_out_free(f.row, f.bytes, 0);
                    image.row_changed[f.row] = 1;
                    editing.continued[f.row] = f.continued;
                }
            } else {
                try {
                    Waiting w{m.row, std::string()};
                    for (size_t k = i; k <= last; ++k)
                        if (text_encoding.utf8)
                            w.text += editing.marks[k].bytes;
                        else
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
        size_t next = 0;  // on a UTF-8 terminal: where the next row's characters begin
        for (int j = 0; j < k; ++j) {
            int row = layout.message_first_row + screen.message_rows_used++;
            char* line = image_row(row);
            std::memset(line, ' ', static_cast<size_t>(screen_cols));
            size_t from = static_cast<size_t>(j) * static_cast<size_t>(screen_cols);
            if (text_encoding.utf8) {
                next = lay_out_free(row, w.text, next);
            } else if (from < w.text.size()) {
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
