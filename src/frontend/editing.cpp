// The state of screen editing, the row helpers its files share, and leaving and resetting it.
#include "frontend/editing.h"

#include <cstring>
#include <string>
#include <vector>

#include "command/inputmode.h"
#include "frontend/display.h"
#include "frontend/editing_internal.h"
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
    for (int r = from; r <= to; ++r) s.append(image_row(r), static_cast<size_t>(screen_cols));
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

void edit_reset() {
    screen.edit_hooks = {edit_before_rebuild, edit_after_rebuild, edit_leave, edit_lift_row,
                         edit_place_waiting};
    record_moved = follow_moved;
}
