// The prefix area: line commands typed over the key field of a record row (d, dN and a
// blank, dd block marks), read at Enter, and their actions on the records.
#pragma once
#include <cstdint>

struct Record;
struct Workfile;

enum class PrefixKind {
    none,        // the row holds no prefix command: it runs as a command line
    delete_one,  // delete this record
    delete_n,    // delete n records from this one
    block_mark,  // mark this record as the first or the last of a block to delete
};
struct PrefixCommand {
    PrefixKind kind;
    int32_t n;  // for delete_n
};

// Reads the key field, columns 0 to key_width - 1 of a row as typed.
PrefixCommand read_prefix(const char* row, int key_width);

// What the prefix area keeps during an Enter processing.
struct PrefixState {
    int block_mark_set = 0;  // a block mark was set in the current Enter processing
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
