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

#include "frontend/screen.h"

struct Record;

// Per-row edit state, beside image.row_changed (screen.h):
extern int key_field_typed[kMaxLines];   // the key field was typed into: a prefix command
extern int row_text_differs[kMaxLines];  // the row's data text differs from the record's
extern int row_has_copy[kMaxLines];      // the row's record is a working copy made for this row
extern Record* row_original_record[kMaxLines];  // the record as it was, while row_has_copy is set
extern int last_enter_empty;                    // the last Enter found no changed row

// Makes sure the record on the cursor row is a working copy with n more bytes of room;
// false, after "No storage available", when memory is exhausted.
bool make_working_copy(int32_t n);
// Puts the record that the row's working copy replaced back in its place.
void restore_row_record(int row);
// Takes the typed text of every row with row_text_differs into a working copy.
void save_pending_rows();

// Keys on the screen image at the cursor (cursor.row, cursor.col).
void edit_type(int ch);  // a character (Tab or 32..255 but 127)
void edit_delete();      // Delete on a row that shows a record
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

// Screen mode ends: the copies are kept as the records, the marks go.
void edit_leave();
// The state of a fresh start: no edits pending, no copies (forgotten, not undone), and the
// screen's screen.edit_hooks installed.
void edit_reset();
