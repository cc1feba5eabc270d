// SORT, and the SO/SOR abbreviations it refuses.
#pragma once
#include <cstdint>

struct Cmd;
struct Record;

constexpr int kSortFields = 100;

// One sort field: columns field_begin .. field_begin + field_length - 1.
struct SortField {
    int32_t field_begin;       // first column (1 or more)
    int32_t field_length;      // number of columns (1 or more)
    int field_greater_result;  // result when the first record's field is the greater: +1 / -1
    int field_smaller_result;  // result when it is the smaller: -1 / +1
    int field_ignore_case;     // 1: letters compared without regard to case
    int field_numeric;         // 1: compared as a number
};

// The field table and the letters of the whole-record sort, as the operands of the last
// SORT left them; at start no fields, whole records ascending as typed.
struct SortSettings {
    SortField fields[kSortFields] = {};  // the fields given, in order
    int field_count = 0;                 // number of fields given
    int whole_ignore_case = 0;           // whole records: case-insensitive
    int whole_numeric = 0;               // whole records: numeric
    int whole_greater_result = 1;        // whole records: +1 ascending, -1 descending
    int whole_smaller_result = -1;       // whole records: -1 ascending, +1 descending
};
extern SortSettings sort_settings;

// The value of the decimal number at the start of the n bytes at p (leading blanks, an
// optional sign, digits with an optional point and exponent); 0 when there is none. At
// most the first 99 bytes are read.
double sort_number(const char* p, int32_t n);
// The number at the start of a whole record: its leading blanks are skipped whatever
// their number, then the number is read as by sort_number.
double record_number(const Record* r);

// The two comparisons: negative, 0 or positive as record a sorts before, with or after b.
// compare_whole_records compares whole records, compare_by_fields by the field table. Bytes compare
// as signed.
int compare_whole_records(const Record* a, const Record* b);
int compare_by_fields(const Record* a, const Record* b);

int cmd_sort(Cmd& c);
int cmd_sorx(Cmd& c);
