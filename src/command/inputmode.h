// Input mode: lines typed after INPUT become records after the current line until an
// empty line (line mode) or an Enter without changes (screen mode) ends it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/record.h"

// Characters of a line that line mode takes in input mode: a record may be long, but a
// line without end (an endless stream) must not take every byte of memory.
constexpr size_t kInputLineMax = size_t{1} << 20;

// Input mode: off at start.
struct InputMode {
    int active = 0;                     // input mode is active
    int32_t line_count = 0;             // lines added in this input mode
    Record* follower = nullptr;         // the record that followed the insertion point
    Record* insertion_point = nullptr;  // the current line when input mode began
};
extern InputMode input_mode;

// Starts input mode after the active workfile's current line.
void input_begin();
// Adds one typed line after the current line. Returns false when memory is exhausted
// (the line is then not added and "No storage available" has been shown).
bool input_line(const char* text, size_t len);
// Ends input mode: numbers the new lines and closes the chain.
void input_end();
