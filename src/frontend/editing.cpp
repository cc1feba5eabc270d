// The state of screen editing, the row helpers its files share, and leaving and resetting it.
#include "frontend/editing.h"

#include <cstring>
#include <string>
#include <vector>

#include "command/inputmode.h"
#include "frontend/display.h"
#include "frontend/editing_internal.h"
#include "store/record.h"
#include "store/workfile.h"

int key_field_typed[kMaxLines];
int row_text_differs[kMaxLines];
int row_has_copy[kMaxLines];
Record* row_original_record[kMaxLines];
int last_enter_empty = 0;

// A working copy: `copy` stands in the list in the place of `saved` until a newer copy
// replaces it in turn (a second row of the same record), which then keeps `copy` aside.
std::vector<Copy> copies;

// The key field as typed on a row with key_field_typed: it is kept with the row, never in the
// record, and drawn again over the key field when the data area is rebuilt.
char row_typed_key[kMaxLines][8];

// Where the cursor must be after the redraw that follows an insertion or a deletion: on
// the row that shows this segment of the record (the redraw moves the record's rows).
CursorTarget cursor_target;

// The workfile whose records the data rows show.
Workfile* shown_wf = nullptr;

// The marks of the data rows while the data area is rebuilt.
std::vector<Mark> marks;
bool marks_taken = false;

// Prefix rows whose record a redraw took off the screen (a page key): they wait with their
// record and come back, as typed, when it is shown again. Enter runs only the rows it sees;
// Home drops these too.
std::vector<Mark> hidden;

// continued[r]: typing went on past the last column of row r, which has no record (or
// input mode is on), to the start of row r + 1: the two rows hold one line.
int continued[kMaxLines];

// A line typed outside the records (on message-area rows, the ruler, free data rows) and
// not yet entered, taken off the screen because a message, a redraw or a new layout needs
// its rows: the Area step shows it again, marked, below the messages. A line typed on over
// several rows is kept whole and shown again over as many rows as it needs.
std::vector<Waiting> waiting;

// Enter is walking the rows: leaving screen mode on the way (SCOPE OFF, a window too
// small) keeps the rows' marks until the walk is done, so the rows below still run.
bool entering = false;

// A row that takes free text: one without a record, or any row but the status line in
// input mode.
bool free_text_row(int row) {
    return row >= 0 && row < layout.status_row && (input_mode || image.row_segment[row] == 0);
}

// Row r's line goes on on row r + 1, which was typed on.
bool joins(int r) { return continued[r] && r + 1 < layout.status_row && image.row_changed[r + 1]; }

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

Workfile* wf() { return shown_wf ? shown_wf : active_workfile; }

bool record_row(int row) { return row < layout.data_row_count && image.row_segment[row] > 0; }

// A row of the current line shown in hexadecimal: its columns are not the record's
// characters, so it takes neither typing nor Delete.
bool hex_row(int row) {
    return screen.hex_current_line && record_row(row) && image.row_record[row] == wf()->current;
}

void clear_marks(int from) {
    for (int r = from; r < kMaxLines; ++r)
        image.row_changed[r] = key_field_typed[r] = row_text_differs[r] = continued[r] = 0;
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

void edit_leave() {
    save_pending_rows();
    commit_all_copies();
    if (entering) return;  // edit_enter forgets the rows when it has run them
    forget_rows_state();
    shown_wf = nullptr;
}

void edit_reset() {
    screen.edit_hooks = {edit_before_rebuild, edit_after_rebuild, edit_leave, edit_lift_row,
                         edit_place_waiting};
    record_moved = follow_moved;
    copies.clear();  // forgets them: the records they name may be gone already
    forget_rows_state();
    shown_wf = nullptr;
    last_enter_empty = 0;
}
