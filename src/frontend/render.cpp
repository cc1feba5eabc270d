// Rendering: the ruler and the status line, the data area rebuilt from the active
// workfile, the message area's rows below the messages, and the image written to the
// terminal.
#include <cstdio>
#include <cstring>

#include "command/inputmode.h"
#include "frontend/display.h"
#include "frontend/screen.h"
#include "frontend/screen_internal.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/workfile.h"

// The ruler: "." everywhere, ";" in the columns ending in 5, and in each column ending
// in 0 the number of its tens, written from that column on ("10" in columns 100 and
// 101). The rule goes on beyond the 256th column up to the widest screen.
void make_ruler() {
    std::memset(ruler_text, '.', kMaxCols);
    ruler_text[kMaxCols] = '\0';
    for (int col = 5; col <= kMaxCols; col += 10) ruler_text[col - 1] = ';';
    for (int col = 10; col <= kMaxCols; col += 10) {
        char digits[8];
        int n = std::snprintf(digits, sizeof digits, "%d", col / 10);
        for (int i = 0; i < n && col - 1 + i < kMaxCols; ++i) ruler_text[col - 1 + i] = digits[i];
    }
}

void put_field(char* row, int col, const char* s, int n) {
    for (int i = 0; i < n && col + i < screen_cols; ++i)
        if (col + i >= 0) row[col + i] = s[i];
}

void put_terminal(int row, int col, const char* s, int n) {
    if (col >= screen_cols) return;
    if (col + n > screen_cols) n = screen_cols - col;
    term->move(row, col);
    term->put(s, n);
}

// ---- The ruler and the status line (the Status step) ----

void build_ruler() {
    lift_row(data_row_count);  // text typed over the ruler waits in the message area
    char* row = image_row(data_row_count);
    std::memset(row, ' ', static_cast<size_t>(screen_cols));
    if (input_mode) {
        put_field(row, 0, ruler_text, screen_cols);
        return;
    }
    int from = active_workfile->key_width + 1;
    int n = active_workfile->pwwidth;
    if (n > screen_cols - from) n = screen_cols - from;
    if (n > 0) put_field(row, from, ruler_text, n);
}

namespace {

void build_status() {
    char* row = image_row(status_row);
    std::memset(row, ' ', static_cast<size_t>(screen_cols));
    put_field(row, 4, active_workfile->name, 8);
    if (insert_mode) row[13] = '^';
    if (input_mode) row[14] = 'I';
    if (active_workfile->upper_input) row[15] = 'U';
    if (active_workfile->multiple > 0) row[16] = 'M';
    // On a narrow screen the name stops where the record count begins: behind the count
    // and the cursor field its further characters would read as part of the numbers.
    int n = static_cast<int>(strnlen(active_workfile->file_name, 41));
    if (n > cursor_field_column - 8 - 18) n = cursor_field_column - 8 - 18;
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
    int col = cursor_field_column - 1 - n;
    put_field(image_row(status_row), col, buf, n);
    if (col >= 0) put_terminal(status_row, col, buf, n);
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

bool hex_shown(const Record* r) { return hex_current_line && r == active_workfile->current; }

// Bytes of one segment: characters for a text row, bytes for a hexadecimal one.
int segment_size(const Record* r, const Widths& wd) {
    int lw = wd.lw < 1 ? 1 : wd.lw;
    if (!hex_shown(r)) return lw;
    return lw / 2 < 1 ? 1 : lw / 2;
}

int rows_of(const Record* r, const Widths& wd) {
    int seg = segment_size(r, wd);
    int n = (r->length + seg - 1) / seg;
    return n < 1 ? 1 : n;
}

bool key_too_large(const Record* r, int kw) {
    for (int i = 0; i < 8; ++i)
        if (r->key[i] < '0' || r->key[i] > '9') return false;
    return std::memcmp(r->key, max_key_for_digits[kw], 8) > 0;
}

// Fills screen row `row` with segment s (from 1) of record r.
void draw_segment(int row, const Record* r, int s) {
    Widths wd = widths_for(r);
    char* line = image_row(row);
    row_segment[row] = s;
    row_record[row] = const_cast<Record*>(r);
    char flag = ' ';
    if (s == 1) {
        if (r->mark == 'D') {
            for (int i = 0; i < wd.kw; ++i) line[i] = i < 2 ? 'd' : ' ';
        } else {
            put_field(line, 0, r->key + 8 - wd.kw, wd.kw);
        }
        if (r != active_workfile->top && key_too_large(r, wd.kw)) flag = '*';
    }
    int seg = segment_size(r, wd);
    int from = (s - 1) * seg;
    int avail = r->length - from;
    if (avail > seg) avail = seg;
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
    } else {
        int n = avail < room ? avail : room;
        if (n > 0) {
            std::memcpy(line + col, d, static_cast<size_t>(n));
            if (mask_unprintable(line + col, n)) flag = '.';
        }
    }
    if (wd.kw < screen_cols) line[wd.kw] = flag;
    row_flag[row] = flag;
}

void data_step_rows() {
    Workfile* w = active_workfile;
    for (int r = 0; r < data_row_count; ++r) {
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        row_segment[r] = 0;
        row_record[r] = nullptr;
        row_flag[r] = ' ';
    }
    // The current line: its first row at current_line_row, further segments down to row
    // data_row_count - 2.
    Record* cur = w->current;
    int limit = data_row_count - 2 > current_line_row ? data_row_count - 2 : current_line_row;
    int n = rows_of(cur, widths_for(cur));
    int row = current_line_row;
    for (int s = 1; s <= n && row <= limit; ++s) draw_segment(row++, cur, s);
    // The records below it.
    Record* shown_last = cur;
    if (row - current_line_row == n) {
        Record* r = cur->next;
        while (r && row < data_row_count) {
            int k = rows_of(r, widths_for(r));
            for (int s = 1; s <= k && row < data_row_count; ++s) draw_segment(row++, r, s);
            shown_last = r;
            r = r->next;
        }
        if (!r) shown_last = w->last;
    }
    w->screen_last = shown_last;
    // The records above it, bottom-up; the first one may keep only its last segments.
    Record* first = cur;
    row = current_line_row - 1;
    for (Record* r = cur->prev; r && row >= 0; r = r->prev) {
        int k = rows_of(r, widths_for(r));
        for (int s = k; s >= 1 && row >= 0; --s) draw_segment(row--, r, s);
        first = r;
    }
    w->screen_first = first;
    if (first == w->top && row_segment[0] >= 0) {
        for (int r = 0; r < current_line_row + 1; ++r)
            if (row_record[r] == w->top && row_segment[r] == 1)
                put_field(image_row(r), 0, w->name, 8);
    }
    if (cur == w->top) put_field(image_row(current_line_row), 0, w->name, 8);
}

void area_step() {
    if (message_rows_used < 0) message_rows_used = 0;
    if (message_rows_used > message_row_count) message_rows_used = message_row_count;
    // Rows typed on and not yet entered are shown again below the messages.
    for (int r = message_first_row + message_rows_used; r < status_row; ++r) {
        lift_row(r);
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        row_segment[r] = 0;
        row_changed[r] = 0;
    }
    call_hook(edit_hooks.place_waiting);
    cursor_row = message_first_row + message_rows_used;
    if (cursor_row >= status_row) cursor_row = status_row - 1;
    cursor_col = 0;
}

void data_step() {
    call_hook(edit_hooks.before_rebuild);
    data_step_rows();
    call_hook(edit_hooks.after_rebuild);
    if (keep_cursor_and_messages) {
        keep_cursor_and_messages = 0;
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
    term->move(0, 0);
    term->put(screen_image, screen_lines * screen_cols);
    write_row(current_line_row);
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
    bool current = r == current_line_row && row_segment[r] > 0;
    if (current) term->standout(true);
    term->move(r, 0);
    term->put(image_row(r), screen_cols);
    if (current) term->standout(false);
}

void show_insert_marker() {
    char ch = insert_mode ? '^' : ' ';
    if (screen_cols > 13) {
        image_row(status_row)[13] = ch;
        put_terminal(status_row, 13, &ch, 1);
    }
}

void blank_message_area(int from) {
    for (int r = message_first_row + from; r < status_row; ++r) {
        lift_row(r);
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        term->move(r, 0);
        term->put(image_row(r), screen_cols);
    }
}

void write_cursor_fields() {
    char buf[16];
    int wr = screen_lines > 99 ? 3 : 2;
    int wc = screen_cols > 99 ? 3 : 2;
    int n = std::snprintf(buf, sizeof buf, "%*d/%*d", wr, cursor_row + 1, wc, cursor_col + 1);
    put_terminal(status_row, cursor_field_column, buf, n);
    put_terminal(status_row, 1, cursor_row == status_row ? "X" : " ", 1);
}

void draw_screen(int kind) {
    if (kind < 1 || kind > 5) {
        report_internal_error(34, kind);
        kind = 1;
    }
    switch (kind) {
        case 1:
            if (redraw_requested(Redraw::status)) {
                status_step();
                data_step();
            } else if (redraw_requested(Redraw::data)) {
                data_step();
            } else {
                area_step();
            }
            break;
        case 2:
            data_step();
            break;
        case 3:
            area_step();
            break;
        default:
            break;
    }
    if (kind <= 3) write_step();
    if (kind <= 4) write_cursor_fields();
    term->move(cursor_row, cursor_col);
}
