// The record matching rule: where a string occurs in a record within a column range.
// LOCATE, CHANGE and SSPLIT all find their occurrences through it.
#pragma once
#include <cstdint>

struct Record;

// The offset (0-based) of the first occurrence of the len bytes at pat (len > 0) that lies
// wholly within columns a..e of the first `filled` bytes of data; e 0, or e not below
// `filled`, means to the end of the data. With nocase the letters A-Z and a-z equal their
// other case; every other byte must be identical. -1 when there is no occurrence.
int32_t match_at(const char* data, int32_t filled, int32_t a, int32_t e, const char* pat,
                 int32_t len, bool nocase);

// The same over a record's filled bytes.
int32_t match_record(const Record* r, int32_t a, int32_t e, const char* pat, int32_t len,
                     bool nocase);
