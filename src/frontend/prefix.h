// The prefix area: line commands typed over the key field of a record row, read at Enter,
// and their actions on the records: d, dN and dd blocks delete; i and a insert empty
// records; " duplicates, "" a block; c, m, cc and mm copy or move to a destination f
// (after) or p (before); > and < shift the data. Commands that need a second row (a block
// end, a destination) wait as marks on their records (prefix_blocks.cpp).
#pragma once
#include <cstdint>

struct Record;
struct Workfile;

enum class PrefixKind {
    none,             // the row holds no prefix command: it runs as a command line
    delete_one,       // delete this record
    delete_n,         // delete n records from this one
    block_mark,       // mark this record as the first or the last of a block to delete
    insert,           // i[n], a[n]: n new empty records after this one
    duplicate,        // "[n]: n copies of this record after it
    duplicate_block,  // "": the first or the last record of a block to duplicate
    copy,             // c[n]: copy this record (n records from it) to the destination
    move,             // m[n]: move this record (n records from it) to the destination
    copy_block,       // cc: the first or the last record of a block to copy
    move_block,       // mm: the first or the last record of a block to move
    after,            // f: the destination is after this record
    before,           // p: the destination is before this record
    shift_right,      // >[n]: the data moves n columns right
    shift_left,       // <[n]: the data moves n columns left
};
struct PrefixCommand {
    PrefixKind kind;
    int32_t n;     // the count: for delete_n the value typed; for the others 1 unless counted
    bool counted;  // a count was typed (digits and a blank after the letter)
};

// Reads the key field, columns 0 to key_width - 1 of a row as typed. Digits left over from
// the record number are skipped before the letter and ignored after it; a count counts
// only when a blank follows it.
PrefixCommand read_prefix(const char* row, int key_width);

// The record marks of commands that wait: a block end is a capital (or the quotation mark),
// shown doubled in small letters ("cc"); a single command is its small letter ("c").
namespace prefix_mark_letter {
constexpr char none = ' ';
constexpr char delete_block = 'D';
constexpr char duplicate_block = '"';
constexpr char copy_block = 'C';
constexpr char move_block = 'M';
constexpr char copy = 'c';
constexpr char move = 'm';
constexpr char after = 'f';
constexpr char before = 'p';
}  // namespace prefix_mark_letter

// What the prefix area keeps from one Enter processing to the next.
struct PrefixState {
    int block_mark_set = 0;  // a block mark was set in the current Enter processing
    // A mark of a waiting copy, move or duplication was set: the end of each Enter looks for
    // the commands that are complete, until no such mark is left in the shown workfile.
    bool marks_waiting = false;
    // The first record i or a inserted: the cursor goes to its row after the next redraw.
    Record* cursor_record = nullptr;
};
extern PrefixState prefix_state;

// Deletes record r of w; its predecessor becomes the current line.
void prefix_delete(Workfile* w, Record* r);
// Deletes n records from r, fewer with "EOF" when the workfile ends first; the record
// before r becomes the current line (also for n = 0). Returns the number removed.
int32_t prefix_delete_n(Workfile* w, Record* r, int32_t n);
// Marks r as a block end ("dd" in its key field until its block is deleted).
void prefix_mark(Record* r);
// Deletes every block between two marked records of w, both included, scanning from the
// first record; a mark without a partner stays. Clears prefix_state.block_mark_set. `before`, when
// given, is told of each block (its first and last record) before the block is removed.
void prefix_delete_blocks(Workfile* w, void (*before)(Record* first, Record* last) = nullptr);

// n new empty records after r, numbered as inserted lines; the first becomes the current
// line and the cursor's record. Returns false after a message (nothing changed).
bool prefix_insert(Workfile* w, Record* r, int32_t n);
// n copies of r after it; the last becomes the current line. False after a message.
bool prefix_duplicate(Workfile* w, Record* r, int32_t n);
// Shifts r's data n columns right or left. Left refuses to drop characters that are not
// blank; right refuses, with a fixed width (WIDTH n), to push such characters past it.
// False after a message (nothing changed).
bool prefix_shift(Workfile* w, Record* r, int32_t n, bool right);

// A command that waits for a partner (a block end, a source or a destination): the mark
// goes on r, replacing r's own, when it fits the marks already waiting in w; otherwise a
// message and nothing changed. Returns false after a message.
bool prefix_wait(Workfile* w, Record* r, const PrefixCommand& p);
// The key field of r was typed blank: a waiting mark on r is given up. False when r has none.
bool prefix_cancel(Record* r);
// The end of an Enter processing: every complete copy, move and block duplication of w
// runs (before the text of a pending F-key).
void prefix_run_waiting(Workfile* w);
// The very end of an Enter processing, after a pending F-key's text: the message area
// shows what still waits.
void prefix_report_waiting(Workfile* w);
// After a redraw: the cursor goes to the first data column of the row of
// prefix_state.cursor_record, if a row shows it.
void prefix_place_cursor();
