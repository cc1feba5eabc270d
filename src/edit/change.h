// CHANGE: replaces a string by another in the current line and the following lines.
#pragma once
#include <cstdint>

struct Cmd;
struct Record;
struct Workfile;

// The operands of one CHANGE; they live only for the command.
struct ChangeOps {
    char search_text[256];       // string1, the string searched for
    char replacement_text[256];  // string2, its replacement
    int32_t search_length;       // length of string1 in bytes (zero bytes allowed after H)
    int32_t replacement_length;  // length of string2
    int32_t range_first;         // first column of the search range
    int32_t range_last;          // last column; 0 = to the end of each record
    int32_t line_count;          // number of lines to work on
    int all_occurrences;         // A: every occurrence in a line
    int display_changed;         // D: show each changed line
    int ignore_case;             // compare letters without regard to case
    int hex_strings;             // 3 when H was given (both strings hexadecimal), else 0
    int64_t replacement_count;   // replacements made
};

// Applies the change to record r of workfile w: the first occurrence, or with all_occurrences every
// one. Returns the number of replacements; `r` is updated when the record had to grow.
// Returns -1, with the record untouched, when there is no storage for the longer text.
int32_t change_record(const ChangeOps& ops, Workfile* w, Record*& r);

// The shown length of a record after `old` bytes at offset c gave way to `new_length` bytes, the
// record then holding `filled` bytes. Text within the shown length moves with it; a change
// that reaches into the trailing blanks beyond it never hides the bytes before offset c and
// shows the new bytes (CHANGE and REPLACE).
int32_t length_after(int32_t length, int32_t c, int32_t old, int32_t new_length, int32_t filled);

int cmd_change(Cmd& c);
