// Screen editing: typing and Delete on the screen image and the rebuild (typing.cpp), the
// working copies that carry a record's edits until Enter takes them in (make_working_copy,
// restore_row_record) or Home restores the screen (working_copy.cpp), the Enter processing
// with its command rows, commits and prefix rows, and input mode on the screen (enter.cpp);
// the edit state, the row helpers and the hooks are in editing.cpp.
//
// A working copy replaces its record in the workfile's list while the record as it was is
// kept aside. The copies are held in creation order, apart from the rows: a redraw, a
// page key or a new window size moves the rows of a record, and every copy and every
// change mark follows its record and segment to the row that shows it now. Restoring
// undoes the copies newest first; Enter frees the records kept aside.
#pragma once
#include <cstdint>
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

// Where the cursor must be after the redraw that follows an insertion or a deletion: on
// the row that shows this segment of the record (the redraw moves the record's rows).
struct CursorTarget {
    Record* rec = nullptr;  // null: the cursor stays where the edit left it
    int seg = 0;
    // On a UTF-8 terminal: the cursor goes to the cell that shows this byte of the record
    // (the character after the one typed); -1: to the row of segment seg.
    int32_t byte = -1;
};

// The mark of a data row while the data area is rebuilt.
struct Mark {
    Record* rec;  // null: a row that showed no record (typed free text)
    int seg;
    int row;
    int key_field_typed;
    char key[8];
    int cols;       // the width of the text: a new window size may change it
    int continued;  // the row's line goes on on the next row
    char text[kMaxCols];
    std::string bytes;  // on a UTF-8 terminal: the characters of the row's cells
};

// A line typed outside the records (on message-area rows, the ruler, free data rows) and
// not yet entered, taken off the screen because a message, a redraw or a new layout needs
// its rows: the Area step shows it again, marked, below the messages. A line typed on over
// several rows is kept whole and shown again over as many rows as it needs.
struct Waiting {
    int row;           // the row it was taken from (its first)
    std::string text;  // the characters of its rows, one row after the other
};

// The state of screen editing: the per-row edit state beside image.row_changed, the
// working copies, and what a rebuild of the data area carries over.
struct EditState {
    int key_field_typed[kMaxLines] = {};   // the key field was typed into: a prefix command
    int row_text_differs[kMaxLines] = {};  // the row's data text differs from the record's
    int row_has_copy[kMaxLines] = {};      // the row's record is a working copy made for this row
    Record* row_original_record[kMaxLines] = {};  // the record as it was, while row_has_copy
                                                  // is set
    int last_enter_empty = 0;                     // the last Enter found no changed row
    std::vector<Copy> copies;                     // the working copies, in creation order
    // The key field as typed on a row with key_field_typed: it is kept with the row, never
    // in the record, and drawn again over the key field when the data area is rebuilt.
    char row_typed_key[kMaxLines][8] = {};
    CursorTarget cursor_target;    // where the cursor goes after the next redraw
    Workfile* shown_wf = nullptr;  // the workfile whose records the data rows show
    std::vector<Mark> marks;       // the marks of the data rows while the area is rebuilt
    bool marks_taken = false;      // marks holds the rows' marks for the rebuild under way
    // Prefix rows whose record a redraw took off the screen (a page key): they wait with
    // their record and come back, as typed, when it is shown again. Enter runs only the
    // rows it sees; Home drops these too.
    std::vector<Mark> hidden;
    // continued[r]: typing went on past the last column of row r, which has no record (or
    // input mode is on), to the start of row r + 1: the two rows hold one line.
    int continued[kMaxLines] = {};
    std::vector<Waiting> waiting;  // lines waiting to be shown again in the message area
    // Enter is walking the rows: leaving screen mode on the way (SCOPE OFF, a window too
    // small) keeps the rows' marks until the walk is done, so the rows below still run.
    bool entering = false;
};
extern EditState editing;

// Makes sure the record on the cursor row is a working copy with n more bytes of room;
// false, after "No storage available", when memory is exhausted.
bool make_working_copy(int32_t n);
// Puts the record that the row's working copy replaced back in its place.
void restore_row_record(int row);
// Takes the typed text of every row with editing.row_text_differs into a working copy.
void save_pending_rows();

// Keys on the screen image at the cursor (cursor.row, cursor.col).
void edit_type(int ch);  // a character (Tab or 32..255 but 127)
// On a UTF-8 terminal: a character of n bytes (a valid printable sequence).
void edit_type_text(const char* s, int n);
void edit_delete();  // Delete on a row that shows a record
// Delete on a row without a record (any row in input mode): the rest of the row moves one
// column left, and so does the text of the rows the row's line goes on over.
void edit_delete_free();
void edit_restore();  // Home and 'pos1': every edit since the last Enter is undone
void edit_enter();    // Enter, and an F-key press with fkeys.pending set

// The data area is about to be rebuilt from the records, or has been rebuilt: typed text
// goes into working copies first, and the marks follow their records afterwards.
void edit_before_rebuild();
void edit_after_rebuild();

// Rows typed outside the records that the screen must overwrite wait off the screen
// (screen.edit_hooks.lift_row); the Area step shows them again below the messages, marked
// changed, and screen.message_rows_used goes past them; they take the last rows when they do not
// fit.
void edit_lift_row(int row);
void edit_place_waiting();

// Puts a line on the message area from its first row, over as many rows as it needs, marked
// changed for the next Enter, the cursor behind its end; lines typed in the area wait below
// it. False, with nothing changed, when the area has too few rows for it.
bool edit_put_line(const std::string& text);

// Screen mode ends: the copies are kept as the records, the marks go.
void edit_leave();
// Installs the editing code's part of the screen (screen.edit_hooks) and of a record that
// moves; reset_all gives `editing` a fresh value first (no edits pending, no copies:
// forgotten, not undone).
void edit_reset();
