// SORT, and the SO/SOR abbreviations it refuses.
#pragma once
#include <cstdint>

struct Cmd;
struct Record;

constexpr int kSortFields = 100;

// One sort field: columns soanf .. soanf + solen - 1.
struct SortField {
    int32_t soanf;  // first column (1 or more)
    int32_t solen;  // number of columns (1 or more)
    int sogro;      // result when the first record's field is the greater: +1 / -1
    int sokle;      // result when it is the smaller: -1 / +1
    int socas;      // 1: letters compared without regard to case
    int sonum;      // 1: compared as a number
};

// The field table and the letters of the whole-record sort, as the operands left them.
extern SortField sofeld[kSortFields];
extern int soanz;         // number of fields given
extern int sorcas;        // whole records: case-insensitive
extern int sornum;        // whole records: numeric
extern int vglgr, vglkl;  // whole records: +1/-1 ascending, -1/+1 descending

// Back to the state at start: no fields, whole records ascending as typed.
void sort_reset();

// The value of the decimal number at the start of the n bytes at p (leading blanks, an
// optional sign, digits with an optional point and exponent); 0 when there is none. At
// most the first 99 bytes are read.
double sort_number(const char* p, int32_t n);
// The number at the start of a whole record: its leading blanks are skipped whatever
// their number, then the number is read as by sort_number.
double record_number(const Record* r);

// The two comparisons: negative, 0 or positive as record a sorts before, with or after b.
// vergle compares whole records, verglf by the field table. Bytes compare as signed.
int vergle(const Record* a, const Record* b);
int verglf(const Record* a, const Record* b);

int cmd_sort(Cmd& c);
int cmd_sorx(Cmd& c);
