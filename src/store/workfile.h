// Workfiles: named lists of records that begin with a fixed top line, and the global
// pointers into them. The store knows nothing of commands or screens.
#pragma once
#include <cstdint>

#include "store/record.h"

struct WorkfileHistory;

// The file a workfile's file_name names, as LOAD read it or FILE last wrote it: FILE
// writes it back in its record format and asks before it replaces a file that changed.
struct LoadedFile {
    int32_t varms;       // it came in the VARMS record format
    int32_t known;       // the fields below describe it
    int32_t absent;      // LOAD found no file by that name
    uint64_t device;     // its device
    uint64_t inode;      // its inode
    int64_t size;        // its size in bytes
    int64_t mtime_sec;   // its modification time: seconds
    int64_t mtime_nsec;  // and nanoseconds
};

struct Workfile {
    Workfile* next;            // next workfile in the list
    Workfile* prev;            // previous workfile; null for MAIN
    Record* top;               // the top line
    Record* last;              // last record; the top line when empty
    Record* current;           // the current line
    Record* screen_last;       // last record shown on the screen
    Record* set_line;          // the line stored by SET
    Record* screen_first;      // first record shown on the screen
    char file_name[256];       // file name of the first LOAD into the empty workfile
    char separator[256];       // separator record of the LOAD MULTIPLE that filled it
    char name[9];              // name in capitals, blank padded to 8
    int32_t case_insensitive;  // CASE I (1) or S (0)
    int32_t upper_input;       // CASE U (1) or M/L (0)
    int32_t file_name_set;     // file_name holds a name
    int32_t lwwidth;           // logical window width
    int32_t multiple;          // LOAD MULTIPLE filled the workfile
    int32_t changed;           // data changed since the last FILE
    int32_t pwwidth;           // data columns on the screen
    int32_t set_state;         // 0 no SET line, 1 valid, 2 removed (set_line holds its predecessor)
    int32_t key_width;         // key field width on the screen (0..8)
    int32_t drawn_key_width;   // key width with which the screen was last drawn
    int32_t width;             // WIDTH: 0 = variable, n = fixed record length
    int32_t wrap;              // WRAP ON (1) or OFF (0)
    int32_t count;             // records, the top line not counted
    int32_t zone_begin;        // first column of ZONE
    int32_t zone_end;          // last column of ZONE; 0 = end of record
    LoadedFile loaded;         // the file named file_name on disk
    WorkfileHistory* history;  // its undo history (store/history.h); null until a step is kept
};

extern Workfile* main_workfile;    // MAIN, head of the workfile list, never deleted
extern Workfile* active_workfile;  // the active workfile

// The text of every top line: blank, " NORVA 15I TOP LINE ", blank.
extern const char top_line_text[];

// Initialises descriptor w as an empty workfile called `name` (blank padded to 8).
// Returns false, with w untouched, when the top line cannot be allocated.
bool workfile_init(Workfile* w, const char* name);
// Sets w's window widths from the screen width.
void workfile_init_widths(Workfile* w);
// The key field changed from drawn_key_width to key_width columns: the logical width
// shrinks by as much as the key field grew (or grows by as much as it shrank), but stays
// at least 1 column.
void follow_key_width(Workfile* w);
// The same for the descriptor active_workfile points to.
bool init_active_workfile(const char* name);
void init_active_widths();

// Allocates and appends a new workfile named `name` (already 8 characters, capitals),
// makes it active. Returns null when memory is exhausted (nothing changed).
Workfile* create_workfile(const char* name8);
// Finds a workfile by its 8-character name.
Workfile* find_workfile(const char* name8);
// Frees a workfile (not MAIN) and unlinks it; MAIN becomes active.
void delete_workfile(Workfile* w);

// List operations; they keep the invariants of the store and raise the redraw flags.
// Links the chain first..lastnew (already linked forward, n records) after record a of w.
// Does not number the records and does not move the current line.
void link_records_after(Workfile* w, Record* a, Record* first, Record* lastnew, int32_t n);
// Removes and frees the records f..l (n records, never the top line); current becomes
// the predecessor of f. While an undo step is open the history keeps them instead.
void remove_records(Workfile* w, Record* f, Record* l, int32_t n);
// Unlinks f..l without freeing them (for MOVE); same pointer rules as remove_records.
void unlink_records(Workfile* w, Record* f, Record* l, int32_t n);
// Puts the unlinked record `in` in the place of `out` in w's list and moves every pointer
// that names `out` to it (repoint); `out` leaves the list with its own links as they
// were. Used for the screen's working copies.
void replace_record(Workfile* w, Record* out, Record* in);
// Frees every record and re-initialises the workfile with its own name (DELETE ALL); while
// an undo step is open the history keeps the old records and descriptor instead.
bool clear_workfile(Workfile* w);
// Frees a chain of records linked through next, ending at null.
void free_record_chain(Record* first);
