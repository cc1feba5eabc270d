// Record numbers: eight-digit keys with gaps, numbering of inserted records (number_inserted,
// renumber_locally), lookup of record-number operands (lookup_record) and the REKEY state.
// The store shows no messages: functions that have something to report return the
// catalogue number of the message for the caller to show (0 = nothing to show).
#pragma once
#include <cstdint>
#include <optional>

#include "store/workfile.h"

constexpr int32_t kMaxKey = 99999999;

// How new records are numbered, and REKEY's settings; at start REKEY 100 100 ON.
struct Numbering {
    int preferred_step = 20;  // preferred step between two records
    int step_index = 5;       // index of preferred_step in the step table 0, 1, 2, 5, ... 500
    int append_step_table[11] = {0, 1, 2, 5, 10, 20, 50, 100};  // steps for appending at the end
    int append_step_index = 7;  // index of the largest appending step
    int rekey_first = 100;      // REKEY's first number
    int rekey_step = 100;       // REKEY's increment
    int rekey_off = 0;          // REKEY ON (0) / OFF (1)
};
extern Numbering numbering;
extern const char max_key_for_digits[9][9];  // largest key that fits a key field of k digits

// REKEY base incr: the first number and the increment; the steps of new records follow the
// increment.
void set_rekey(int32_t first, int32_t step);
// REKEY ON (off 0) or OFF (off 1).
void set_rekey_off(int off);

// The number a key stands for: its leading digits; the top line, blanks or "" give 0.
int32_t key_to_number(const char* key);
// Writes n as eight digits with leading zeros into r->key. Touches nothing but r->key.
void set_key(Record* r, int32_t n);

// Numbers first, first + step, ... for a run of new records.
struct KeyRun {
    int64_t first;
    int64_t step;
};
// The numbers number_inserted gives n records inserted after a (s follows them, null at the
// end) when they fit without renumbering other records and without a message; nullopt
// otherwise.
std::optional<KeyRun> numbers_for_inserted(const Record* a, const Record* s, int32_t n);
// Gives up to n records from r (linked through next) the numbers first + step * i, i
// counting from 0; a number that would pass kMaxKey stays at kMaxKey. Returns the record
// after them. Touches nothing but those records (LOAD numbers its pieces on several threads
// before it links them).
Record* number_run(Record* r, int32_t n, int64_t first, int64_t step);

// Numbers the n records after a (s follows them, null at the end of the workfile).
// Returns 0, msg::renumbered or msg::more_than_100_million_records, for the caller to show.
int number_inserted(Workfile* w, Record* a, Record* s, int32_t n);
// Local renumbering from f, the first of n new records; returns msg::renumbered. When the
// numbers would pass 99999999 the whole workfile is renumbered instead
// (msg::more_than_100_million_records only beyond 99999999 records).
int renumber_locally(Workfile* w, Record* f, int32_t n);

// Outcome of lookup_record.
enum LookupRecordResult { kFound = 0, kNotFound = 1, kNoSet = 2, kNoPrevious = 3, kNoNext = 4 };
// Finds the record that an operand names in workfile w: kind 1 = eight digits in `num`,
// kind 3 = a symbolic number in num[0] (T B L F * N P S). On success *found is the record
// and `keyout` (9 bytes) receives its key.
int lookup_record(Workfile* w, int kind, const char* num, Record** found, char* keyout);
