// Input mode: lines typed after INPUT become records after the current line until an
// empty line (line mode) or an Enter without changes (screen mode) ends it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/record.h"

// Characters of a line that line mode takes in input mode: a record may be long, but a
// line without end (an endless stream) must not take every byte of memory.
constexpr size_t kInputLineMax = size_t{1} << 20;

extern int input_mode;            // input mode is active
extern int32_t input_line_count;  // lines added in this input mode
extern Record* input_follower;    // the record that followed the insertion point
extern Record*
    input_insertion_point;  // the insertion point: the current line when input mode began

// Back to the state at start: input mode off.
void inputmode_reset();

// Starts input mode after the active workfile's current line.
void input_begin();
// Adds one typed line after the current line. Returns false when memory is exhausted
// (the line is then not added and "No storage available" has been shown).
bool input_line(const char* text, size_t len);
// Ends input mode: numbers the new lines and closes the chain.
void input_end();
