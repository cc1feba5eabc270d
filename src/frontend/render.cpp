// Rendering: the ruler and the status line, the data area rebuilt from the active
// workfile, the message area's rows below the messages, and the image written to the
// terminal.
#include <string.h>

#include <cstdio>
#include <cstring>

#include "command/inputmode.h"
#include "frontend/display.h"
#include "frontend/screen.h"
#include "frontend/screen_internal.h"
#include "services/messages.h"
#include "services/utf8.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/workfile.h"

// The ruler: "." everywhere, ";" in the columns ending in 5, and in each column ending
// in 0 the number of its tens, written from that column on ("10" in columns 100 and
// 101). The rule goes on beyond the 256th column up to the widest screen.
void make_ruler() {
    std::memset(image.ruler_text, '.', kMaxCols);
    image.ruler_text[kMaxCols] = '\0';
    for (int col = 5; col <= kMaxCols; col += 10) image.ruler_text[col - 1] = ';';
    for (int col = 10; col <= kMaxCols; col += 10) {
        char digits[8];
        int n = std::snprintf(digits, sizeof digits, "%d", col / 10);
        for (int i = 0; i < n && col - 1 + i < kMaxCols; ++i)
            image.ruler_text[col - 1 + i] = digits[i];
    }
}

namespace {

// Puts s[0..n) into an image row from column col, clipped to the screen width.
void put_field(char* row, int col, const char* s, int n) {
    for (int i = 0; i < n && col + i < screen_cols; ++i)
        if (col + i >= 0) row[col + i] = s[i];
}

}  // namespace

void put_terminal(int row, int col, const char* s, int n) {
    if (col >= screen_cols) return;
    if (col + n > screen_cols) n = screen_cols - col;
    term->move(row, col);
    term->put(s, n);
}

// ---- The ruler and the status line (the Status step) ----

void build_ruler() {
    lift_row(layout.data_row_count);  // text typed over the ruler waits in the message area
    char* row = image_row(layout.data_row_count);
    std::memset(row, ' ', static_cast<size_t>(screen_cols));
    if (input_mode.active) {
        put_field(row, 0, image.ruler_text, screen_cols);
        return;
    }
    int from = active_workfile->key_width + 1;
    int n = active_workfile->pwwidth;
    if (n > screen_cols - from) n = screen_cols - from;
    if (n > 0) put_field(row, from, image.ruler_text, n);
}

namespace {

void build_status() {
    char* row = image_row(layout.status_row);
    std::memset(row, ' ', static_cast<size_t>(screen_cols));
    put_field(row, 4, active_workfile->name, 8);
    if (cursor.insert_mode) row[13] = '^';
    if (input_mode.active) row[14] = 'I';
    if (active_workfile->upper_input) row[15] = 'U';
    if (active_workfile->multiple > 0) row[16] = 'M';
    // On a narrow screen the name stops where the record count begins: behind the count
    // and the cursor field its further characters would read as part of the numbers.
    int n = static_cast<int>(strnlen(active_workfile->file_name, 41));
    int room = layout.cursor_field_column - 8 - 18;
    if (text_encoding.utf8) {
        // The name's characters, as many as fit.
        bool masked = false;
        if (room > 0 && 18 + room <= screen_cols)
            lay_out_text(layout.status_row, 18, active_workfile->file_name, n, room, &masked);
        return;
    }
    if (n > room) n = room;
    if (n > 0) put_field(row, 18, active_workfile->file_name, n);
}

}  // namespace

void status_step() {
    build_ruler();
    build_status();
    request_redraw(Redraw::count);
    clear_redraw(Redraw::status);
}

namespace {

// The record count, in the image and on the terminal.
void write_count() {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%7d", static_cast<int>(active_workfile->count));
    // A count of more than seven digits keeps all of them: it reaches further left.
    int col = layout.cursor_field_column - 1 - n;
    put_field(image_row(layout.status_row), col, buf, n);
    if (col >= 0) put_terminal(layout.status_row, col, buf, n);
}

// ---- The data area (the Data step) ----

struct Widths {
    int kw, pw, lw;
};

Widths widths_for(const Record* r) {
    const Workfile* w = active_workfile;
    if (r == w->top) return {7, w->pwwidth + w->key_width - 7, w->lwwidth + w->key_width - 7};
    return {w->key_width, w->pwwidth, w->lwwidth};
}

bool hex_shown(const Record* r) { return screen.hex_current_line && r == active_workfile->current; }

// The segments of a row: characters for a text row, bytes for a hexadecimal one.
Segments segments_of(const Record* r, const Widths& wd) {
    int lw = wd.lw < 1 ? 1 : wd.lw;
    if (!hex_shown(r)) return text_segments(r->data(), r->length, lw);
    Segments sg;
    sg.width = lw / 2 < 1 ? 1 : lw / 2;
    sg.count = (r->length + sg.width - 1) / sg.width;
    if (sg.count < 1) sg.count = 1;
    return sg;
}

bool key_too_large(const Record* r, int kw) {
    for (int i = 0; i < 8; ++i)
        if (r->key[i] < '0' || r->key[i] > '9') return false;
    return std::memcmp(r->key, max_key_for_digits[kw], 8) > 0;
}

// Lays a record row's text out as lay_out_text does, taking the cells of the last layout
// of the row again when it was of the same bytes; true when a byte showed as ".".
bool lay_out_row(int row, int col, const char* text, int len, int room) {
    if (image.row_layout.empty()) image.row_layout.resize(kMaxLines);
    RowLayout& l = image.row_layout[static_cast<size_t>(row)];
    size_t n = static_cast<size_t>(len);
    if (l.valid && l.col == col && l.room == room && l.width == screen_cols &&
        l.source.size() == n && std::memcmp(l.source.data(), text, n) == 0) {
        std::memcpy(image_row(row) + col, l.cells.data(), l.cells.size());
        return l.masked;
    }
    bool masked = false;
    int used = lay_out_text(row, col, text, len, room, &masked);
    l.source.assign(text, n);
    l.col = col;
    l.room = room;
    l.width = screen_cols;
    l.cells.assign(image_row(row) + col, static_cast<size_t>(used));
    l.masked = masked;
    l.valid = true;
    return masked;
}

// Fills screen row `row` with segment s (from 1) of record r, whose segments are sg.
void draw_segment(int row, const Record* r, const Segments& sg, int s) {
    Widths wd = widths_for(r);
    char* line = image_row(row);
    image.row_segment[row] = s;
    image.row_record[row] = const_cast<Record*>(r);
    if (row >= image.record_rows_end) image.record_rows_end = row + 1;
    char flag = ' ';
    if (s == 1) {
        if (r->mark != ' ') {
            // A prefix command waiting on the record: a block end (a capital or the
            // quotation mark) doubled in small letters ("dd", "cc"), a single one as it is.
            bool block = (r->mark >= 'A' && r->mark <= 'Z') || r->mark == '"';
            char shown =
                r->mark >= 'A' && r->mark <= 'Z' ? static_cast<char>(r->mark + 32) : r->mark;
            for (int i = 0; i < wd.kw; ++i) line[i] = i < (block ? 2 : 1) ? shown : ' ';
        } else {
            put_field(line, 0, r->key + 8 - wd.kw, wd.kw);
        }
        if (r != active_workfile->top && key_too_large(r, wd.kw)) flag = '*';
    }
    int from = sg.start(s);
    int avail = (s < sg.count ? sg.start(s + 1) : r->length) - from;
    if (!sg.by_cells && avail > sg.width) avail = sg.width;
    if (avail < 0) avail = 0;
    int col = wd.kw + 1;
    int room = screen_cols - col;
    if (room > wd.pw) room = wd.pw;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(r->data()) + from;
    if (hex_shown(r)) {
        static const char hex[] = "0123456789ABCDEF";
        int bytes = avail < room / 2 ? avail : room / 2;
        for (int i = 0; i < bytes; ++i) {
            line[col + 2 * i] = hex[d[i] >> 4];
            line[col + 2 * i + 1] = hex[d[i] & 15];
        }
        flag = ' ';
    } else if (text_encoding.utf8) {
        if (room > 0 && lay_out_row(row, col, reinterpret_cast<const char*>(d), avail, room))
            flag = '.';
    } else {
        int n = avail < room ? avail : room;
        if (n > 0) {
            std::memcpy(line + col, d, static_cast<size_t>(n));
            if (mask_unprintable(line + col, n)) flag = '.';
        }
    }
    if (wd.kw < screen_cols) line[wd.kw] = flag;
    image.row_flag[row] = flag;
}

void data_step_rows() {
    Workfile* w = active_workfile;
    for (int r = 0; r < layout.data_row_count; ++r) {
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        image.row_segment[r] = 0;
        image.row_record[r] = nullptr;
        image.row_flag[r] = ' ';
    }
    if (image.record_rows_end <= layout.data_row_count) image.record_rows_end = 0;
    // The current line: its first row at layout.current_line_row, further segments down to row
    // layout.data_row_count - 2.
    Record* cur = w->current;
    int limit = layout.data_row_count - 2 > layout.current_line_row ? layout.data_row_count - 2
                                                                    : layout.current_line_row;
    Segments sg = segments_of(cur, widths_for(cur));
    int n = sg.count;
    int row = layout.current_line_row;
    for (int s = 1; s <= n && row <= limit; ++s) draw_segment(row++, cur, sg, s);
    // The records below it.
    Record* shown_last = cur;
    if (row - layout.current_line_row == n) {
        Record* r = cur->next;
        while (r && row < layout.data_row_count) {
            Segments rs = segments_of(r, widths_for(r));
            for (int s = 1; s <= rs.count && row < layout.data_row_count; ++s)
                draw_segment(row++, r, rs, s);
            shown_last = r;
            r = r->next;
        }
        if (!r) shown_last = w->last;
    }
    w->screen_last = shown_last;
    // The records above it, bottom-up; the first one may keep only its last segments.
    Record* first = cur;
    row = layout.current_line_row - 1;
    for (Record* r = cur->prev; r && row >= 0; r = r->prev) {
        Segments rs = segments_of(r, widths_for(r));
        for (int s = rs.count; s >= 1 && row >= 0; --s) draw_segment(row--, r, rs, s);
        first = r;
    }
    w->screen_first = first;
    if (first == w->top && image.row_segment[0] >= 0) {
        for (int r = 0; r < layout.current_line_row + 1; ++r)
            if (image.row_record[r] == w->top && image.row_segment[r] == 1)
                put_field(image_row(r), 0, w->name, 8);
    }
    if (cur == w->top) put_field(image_row(layout.current_line_row), 0, w->name, 8);
}

void area_step() {
    if (screen.message_rows_used < 0) screen.message_rows_used = 0;
    if (screen.message_rows_used > layout.message_row_count)
        screen.message_rows_used = layout.message_row_count;
    // Rows typed on and not yet entered are shown again below the messages.
    for (int r = layout.message_first_row + screen.message_rows_used; r < layout.status_row; ++r) {
        lift_row(r);
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        image.row_segment[r] = 0;
        image.row_changed[r] = 0;
    }
    call_hook(screen.edit_hooks.place_waiting);
    cursor.row = layout.message_first_row + screen.message_rows_used;
    if (cursor.row >= layout.status_row) cursor.row = layout.status_row - 1;
    cursor.col = 0;
    call_hook(screen.edit_hooks.after_area);
}

void data_step() {
    call_hook(screen.edit_hooks.before_rebuild);
    data_step_rows();
    call_hook(screen.edit_hooks.after_rebuild);
    if (screen.keep_cursor_and_messages) {
        screen.keep_cursor_and_messages = 0;
        return;
    }
    if (redraw_requested(Redraw::count)) {
        clear_redraw(Redraw::count);
        write_count();
    }
    active_workfile->drawn_key_width = active_workfile->key_width;
    clear_redraw(Redraw::data);
    area_step();
}

void write_step() {
    if (text_encoding.utf8) {
        for (int r = 0; r < layout.screen_lines; ++r) {
            term->move(r, 0);
            put_cells(r, 0, screen_cols);
        }
    } else {
        term->move(0, 0);
        term->put(image.cells, layout.screen_lines * screen_cols);
    }
    write_row(layout.current_line_row);
}

}  // namespace

int mask_unprintable(char* buf, int n) {
    int replaced = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char ch = static_cast<unsigned char>(buf[i]);
        if (ch < 0x20 || ch > 0x7E) {
            buf[i] = '.';
            replaced = 1;
        }
    }
    return replaced;
}

// ---- Rendering ----

void write_row(int r) {
    bool current = r == layout.current_line_row && image.row_segment[r] > 0;
    if (current) term->standout(true);
    term->move(r, 0);
    put_cells(r, 0, screen_cols);
    if (current) term->standout(false);
}

void show_insert_marker() {
    char ch = cursor.insert_mode ? '^' : ' ';
    if (screen_cols > 13) {
        image_row(layout.status_row)[13] = ch;
        put_terminal(layout.status_row, 13, &ch, 1);
    }
}

void blank_message_area(int from) {
    for (int r = layout.message_first_row + from; r < layout.status_row; ++r) {
        lift_row(r);
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        term->move(r, 0);
        put_cells(r, 0, screen_cols);
    }
}

void write_cursor_fields() {
    char buf[16];
    int wr = layout.screen_lines > 99 ? 3 : 2;
    int wc = screen_cols > 99 ? 3 : 2;
    int n = std::snprintf(buf, sizeof buf, "%*d/%*d", wr, cursor.row + 1, wc, cursor.col + 1);
    put_terminal(layout.status_row, layout.cursor_field_column, buf, n);
    put_terminal(layout.status_row, 1, cursor.row == layout.status_row ? "X" : " ", 1);
}

void draw_screen(DrawLevel level) {
    switch (level) {
        case DrawLevel::requested:
            if (redraw_requested(Redraw::status)) {
                status_step();
                data_step();
            } else if (redraw_requested(Redraw::data)) {
                data_step();
            } else {
                area_step();
            }
            break;
        case DrawLevel::data_area:
            data_step();
            break;
        case DrawLevel::message_area:
            area_step();
            break;
        case DrawLevel::cursor_fields:
        case DrawLevel::cursor:
            break;
    }
    if (level <= DrawLevel::message_area) write_step();
    if (level <= DrawLevel::cursor_fields) write_cursor_fields();
    term->move(cursor.row, cursor.col);
}

// ---- Cells under a UTF-8 locale ----

namespace {

CellText& cell_at(int row, int col) {
    if (image.cell_text.empty()) image.cell_text.resize(static_cast<size_t>(kMaxLines * kMaxCols));
    return image.cell_text[static_cast<size_t>(row * screen_cols + col)];
}

TextUnit unit_at(const unsigned char* d, int32_t len, int32_t pos) {
    // The common case first: a letter of two bytes below U+0300 that no mark follows.
    if (d[pos] >= 0xC2 && d[pos] < 0xCC && pos + 1 < len && (d[pos + 1] & 0xC0) == 0x80 &&
        (pos + 2 >= len || !may_be_mark(d[pos + 2]))) {
        bool control = d[pos] == 0xC2 && d[pos + 1] < 0xA0;
        return control ? TextUnit{1, 1, false} : TextUnit{2, 1, true};
    }
    Utf8Char c = decode_utf8(d + pos, static_cast<size_t>(len - pos));
    // A unit that begins with a combining mark has no character for it to join: the marks
    // that follow a character are part of its unit.
    if (!c.shown || c.cells == 0) return {1, 1, false};
    int32_t size = c.size;
    while (pos + size < len && may_be_mark(d[pos + size])) {
        Utf8Char m = decode_utf8(d + pos + size, static_cast<size_t>(len - pos - size));
        if (!m.shown || m.cells != 0) break;
        size += m.size;
    }
    return {size, c.cells, true};
}

bool all_ascii(const char* data, int32_t len) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(data);
    unsigned char any = 0;
    for (int32_t i = 0; i < len; ++i) any |= d[i];
    return any < 0x80;
}

}  // namespace

TextUnit text_unit(const char* data, int32_t len, int32_t pos) {
    return unit_at(reinterpret_cast<const unsigned char*>(data), len, pos);
}

Segments text_segments(const char* data, int32_t len, int32_t lw) {
    Segments sg;
    if (lw < 1) lw = 1;
    sg.width = lw;
    // A character takes no more cells than it has bytes: a text of no more bytes than a
    // segment has cells is one segment.
    if (!text_encoding.utf8 || len <= lw || all_ascii(data, len)) {
        sg.count = (len + lw - 1) / lw;
        if (sg.count < 1) sg.count = 1;
        return sg;
    }
    sg.by_cells = true;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(data);
    int32_t used = 0;
    for (int32_t pos = 0; pos < len;) {
        TextUnit u = d[pos] < 0x80 && (pos + 1 == len || d[pos + 1] < 0x80) ? TextUnit{1, 1, true}
                                                                            : unit_at(d, len, pos);
        if (used > 0 && used + u.cells > lw) {
            if (sg.starts.empty()) sg.starts.push_back(0);
            sg.starts.push_back(pos);
            used = 0;
            continue;  // the unit is read again as the first of its row
        }
        used += u.cells;
        pos += u.size;
    }
    sg.count = sg.starts.empty() ? 1 : static_cast<int32_t>(sg.starts.size());
    return sg;
}

int lay_out_text(int row, int col, const char* text, int len, int room, bool* masked, int* taken) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(text);
    char* line = image_row(row);
    int used = 0;
    int32_t pos = 0;
    while (pos < len && used < room) {
        // A byte of ASCII that no combining mark follows is a cell of its own.
        if (d[pos] < 0x80 && (pos + 1 == len || d[pos + 1] < 0x80)) {
            bool printable = d[pos] >= 0x20 && d[pos] < 0x7F;
            if (!printable) *masked = true;
            line[col + used++] = printable ? static_cast<char>(d[pos]) : '.';
            ++pos;
            continue;
        }
        TextUnit u = unit_at(d, len, pos);
        if (!u.shown) {
            *masked = true;
            line[col + used++] = '.';
            ++pos;
            continue;
        }
        if (used + u.cells > room) break;
        int32_t size = u.size;
        if (size > kCellBytes) {
            // Marks beyond what a cell holds are not shown: the record holds more than
            // the row shows.
            *masked = true;
            size = 0;
            for (int32_t at = pos; at < pos + u.size;) {
                Utf8Char c = decode_utf8(d + at, static_cast<size_t>(len - at));
                if (size + c.size > kCellBytes) break;
                size += c.size;
                at += c.size;
            }
        }
        set_cell_text(row, col + used, text + pos, size, u.cells);
        used += u.cells;
        pos += u.size;
    }
    if (taken) *taken = pos;
    return used;
}

void set_cell_text(int row, int col, const char* s, int n, int cells) {
    // The row's last layout no longer stands in its cells' characters.
    if (!image.row_layout.empty()) image.row_layout[static_cast<size_t>(row)].valid = false;
    CellText& c = cell_at(row, col);
    c.size = static_cast<unsigned char>(n < kCellBytes ? n : kCellBytes);
    c.cells = static_cast<unsigned char>(cells);
    std::memcpy(c.text, s, c.size);
    image_row(row)[col] = kCellText;
    if (cells == 2 && col + 1 < screen_cols) image_row(row)[col + 1] = kCellRightHalf;
}

std::string cell_bytes(int row, int col) {
    char ch = image_row(row)[col];
    if (!text_encoding.utf8) return std::string(1, ch);
    if (ch == kCellRightHalf) return std::string();
    if (ch != kCellText) return std::string(1, ch);
    const CellText& c = cell_at(row, col);
    return std::string(c.text, c.size);
}

std::string cells_text(int row, int from, int n) {
    if (!text_encoding.utf8) return std::string(image_row(row) + from, static_cast<size_t>(n));
    std::string s;
    for (int c = from; c < from + n; ++c) s += cell_bytes(row, c);
    return s;
}

int cell_start(int row, int col) {
    if (text_encoding.utf8 && col > 0 && image_row(row)[col] == kCellRightHalf) return col - 1;
    return col;
}

void put_cells(int row, int col, int n) {
    const char* line = image_row(row);
    if (!text_encoding.utf8) {
        term->put(line + col, n);
        return;
    }
    // Only the cells from the first mark of a character to the last one are looked at one
    // by one; the plain cells before and after go out in one piece each.
    size_t size = static_cast<size_t>(n);
    const void* text = ::memrchr(line + col, kCellText, size);
    const void* half = ::memrchr(line + col, kCellRightHalf, size);
    if (!text && !half) {
        term->put(line + col, n);
        return;
    }
    int marks_end = 0;
    for (const void* mark : {text, half})
        if (mark) {
            int after = static_cast<int>(static_cast<const char*>(mark) - line) + 1;
            if (after > marks_end) marks_end = after;
        }
    int end = col + n;
    const CellText* row_texts =
        image.cell_text.empty() ? nullptr : image.cell_text.data() + row * screen_cols;
    while (col < end) {
        int run = col;
        if (col >= marks_end)
            run = end;
        else
            while (run<end&& static_cast<unsigned char>(line[run] - kCellText)> 1u) ++run;
        if (run > col) term->put(line + col, run - col);
        col = run;
        if (col == end) break;
        if (line[col] == kCellText && !image.cell_text.empty()) {
            const CellText& c = row_texts[col];
            // A wide character whose right half is off the screen (or was overwritten)
            // would push the row: a blank stands in for it.
            bool whole = c.cells == 1 || (col + 1 < screen_cols && line[col + 1] == kCellRightHalf);
            if (whole)
                term->put_text(c.text, c.size, c.cells);
            else
                term->put_char(' ');
            col += whole ? c.cells : 1;
        } else {
            term->put_char(' ');  // a right half without its character
            ++col;
        }
    }
}
