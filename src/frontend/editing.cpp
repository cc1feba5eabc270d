// The state of screen editing, the row helpers its files share, and leaving and resetting it.
#include "frontend/editing.h"

#include <cstring>
#include <string>
#include <vector>

#include "command/inputmode.h"
#include "frontend/display.h"
#include "frontend/editing_internal.h"
#include "frontend/prefix.h"
#include "store/history.h"
#include "store/record.h"
#include "store/workfile.h"

EditState editing;

// Row r's line goes on on row r + 1, which was typed on.
bool joins(int r) {
    return editing.continued[r] && r + 1 < layout.status_row && image.row_changed[r + 1];
}

// The last row of the line that begins on row r, at most `limit`.
int line_end(int r, int limit) {
    while (r < limit && joins(r)) ++r;
    return r;
}

// The characters of rows from to `to`, one row after the other.
std::string rows_text(int from, int to) {
    std::string s;
    for (int r = from; r <= to; ++r) s += cells_text(r, 0, screen_cols);
    return s;
}

Workfile* wf() { return editing.shown_wf ? editing.shown_wf : active_workfile; }

bool record_row(int row) { return row < layout.data_row_count && image.row_segment[row] > 0; }

void clear_marks(int from) {
    for (int r = from; r < kMaxLines; ++r)
        image.row_changed[r] = editing.key_field_typed[r] = editing.row_text_differs[r] =
            editing.continued[r] = 0;
}

// No row holds a change or a copy any more.
void forget_rows_state() {
    clear_marks(0);
    for (int r = 0; r < kMaxLines; ++r) {
        editing.row_has_copy[r] = 0;
        editing.row_original_record[r] = nullptr;
    }
    editing.marks.clear();
    editing.marks_taken = false;
    editing.waiting.clear();
    editing.hidden.clear();
    editing.cursor_target = {};
}

void edit_leave() {
    save_pending_rows();
    bool own_step = history_state.depth == 0;  // the edits taken in are a step of their own
    if (own_step) step_begin();
    commit_all_copies();
    if (own_step) step_end();
    if (editing.entering) return;  // edit_enter forgets the rows when it has run them
    forget_rows_state();
    // Off the screen no row shows a record: a record that moves or goes later has no row
    // to be followed in, and a new layout draws the rows again before they are used.
    for (int r = 0; r < image.record_rows_end; ++r) {
        image.row_segment[r] = 0;
        image.row_record[r] = nullptr;
    }
    image.record_rows_end = 0;
    editing.shown_wf = nullptr;
}

bool edit_put_line(const std::string& text) {
    size_t cols = static_cast<size_t>(screen_cols);
    int k = text.empty() ? 1 : static_cast<int>((text.size() + cols - 1) / cols);
    if (k > layout.message_row_count) return false;
    // The line on the first row (a line retrieved before) gives way; other lines typed in
    // the area and not yet entered wait below the new one.
    int first = layout.message_first_row;
    int replaced = image.row_changed[first] ? line_end(first, layout.status_row - 1) : first - 1;
    for (int r = first; r < layout.status_row; ++r) {
        if (r > replaced) edit_lift_row(r);
        std::memset(image_row(r), ' ', cols);
        image.row_segment[r] = 0;
        image.row_changed[r] = editing.continued[r] = 0;
    }
    for (int j = 0; j < k; ++j) {
        int row = layout.message_first_row + j;
        size_t from = static_cast<size_t>(j) * cols;
        size_t len = text.size() - from < cols ? text.size() - from : cols;
        std::memcpy(image_row(row), text.data() + from, len);
        image.row_changed[row] = 1;
        editing.continued[row] = j + 1 < k;
    }
    screen.message_rows_used = k;
    edit_place_waiting();
    for (int r = layout.message_first_row; r < layout.status_row; ++r) write_row(r);
    size_t end = text.size() < static_cast<size_t>(k) * cols ? text.size() : text.size() - 1;
    cursor.row = layout.message_first_row + static_cast<int>(end / cols);
    cursor.col = static_cast<int>(end % cols);
    return true;
}

void edit_reset() {
    screen.edit_hooks = {edit_before_rebuild, edit_after_rebuild, edit_leave,
                         edit_lift_row,       edit_place_waiting, prefix_place_cursor};
    record_moved = follow_moved;
}
