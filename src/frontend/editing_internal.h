// What the files of screen editing share and nothing else uses: the working copies, the
// marks a rebuild carries, the lines waiting for the message area, and the row helpers.
#pragma once

#include <string>
#include <vector>

#include "frontend/screen.h"

struct Record;
struct Workfile;

// A working copy: `copy` stands in the list in the place of `saved` until a newer copy
// replaces it in turn (a second row of the same record), which then keeps `copy` aside.
struct Copy {
    Workfile* w;
    Record* copy;
    Record* saved;
    int seg;  // the segment shown by the row the copy was made for
};
extern std::vector<Copy> copies;

// The key field as typed on a row with key_field_typed: it is kept with the row, never in
// the record, and drawn again over the key field when the data area is rebuilt.
extern char row_typed_key[kMaxLines][8];

// Where the cursor must be after the redraw that follows an insertion or a deletion: on
// the row that shows this segment of the record (the redraw moves the record's rows).
struct CursorTarget {
    Record* rec = nullptr;  // null: the cursor stays where the edit left it
    int seg = 0;
};
extern CursorTarget cursor_target;

// The workfile whose records the data rows show.
extern Workfile* shown_wf;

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
extern std::vector<Mark> marks;
extern bool marks_taken;

// Prefix rows whose record a redraw took off the screen (a page key): they wait with
// their record and come back, as typed, when it is shown again.
extern std::vector<Mark> hidden;

// continued[r]: typing went on past the last column of row r, which has no record (or
// input mode is on), to the start of row r + 1: the two rows hold one line.
extern int continued[kMaxLines];

// A line typed outside the records and not yet entered, taken off the screen because a
// message, a redraw or a new layout needs its rows.
struct Waiting {
    int row;           // the row it was taken from (its first)
    std::string text;  // the characters of its rows, one row after the other
};
extern std::vector<Waiting> waiting;

// Enter is walking the rows (see edit_leave).
extern bool entering;

// Row helpers (editing.cpp).
bool free_text_row(int row);
bool joins(int r);
int line_end(int r, int limit);
std::string rows_text(int from, int to);
Workfile* wf();
bool record_row(int row);
bool hex_row(int row);
void clear_marks(int from);
void forget_rows_state();

// Working copies (working_copy.cpp).
Record* live(size_t e);
int copy_of_row(int row);
void follow_moved(uintptr_t from, Record* to);
void commit_copy(size_t e);
void undo_all_copies();
void commit_all_copies();
void copy_back(int row);
void save_pending_row(int row);
void save_pending_rows_of(const Record* r);
void before_block(Record* first, Record* last);
void before_removal(Record* f, int32_t n);
