// What the files of screen editing share and nothing else uses: the row helpers and the
// working copies' operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Record;
struct Workfile;

// Row helpers (editing.cpp).
bool joins(int r);
int line_end(int r, int limit);
std::string rows_text(int from, int to);
Workfile* wf();
bool record_row(int row);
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
void save_pending_rows_of(const Record* r);
void before_block(Record* first, Record* last);
void before_removal(Record* f, int32_t n);
