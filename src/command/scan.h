// Operand scanners shared by every command. Each takes the position in the command text
// and the end flag by reference; on success it moves the position behind the operand and
// the blanks after it and sets the end flag when only blanks follow. Each returns what it
// read; nothing read is kept from one call to the next.
#pragma once
#include <cstdint>
#include <optional>

#include "store/record.h"

// Result codes of scan_number/scan_columns.
enum ScanCode {
    kScanOk = 0,
    kNoColumns = 4,       // scan_columns: no column given (use the ZONE setting)
    kTooLarge = 10,       // "Number too large"
    kColumnZero = 11,     // "There is no column 0"
    kBeginAfterEnd = 12,  // "Begin column larger than end column"
    kSyntax = 13,         // "Command in error: %.59s"
    kVarUndefined = 14,   // "Parameter variable not defined"
    kVarNotNumeric = 15,  // "Parameter variable not numerical"
    kNoNumber = 16,       // scan_number: no number here
};

// What scan_number read.
struct ScannedNumber {
    int outcome = kNoNumber;  // kScanOk, or the ScanCode of what was wrong
    int32_t value = 0;        // with kScanOk: the number (digits or a numeric variable)
};
ScannedNumber scan_number(char*& pos, int& end);

// What scan_columns read.
struct ScannedColumns {
    int outcome = kNoColumns;  // kScanOk, or the ScanCode of what was wrong
    int32_t begin_column = 0;  // with kScanOk: the begin column (1 or more)
    int32_t end_column = 0;    // with kScanOk: the end column, 0 = the end of each record
};
ScannedColumns scan_columns(char*& pos, int& end);

// A record number as written, in the form lookup_record takes.
struct RecordNumber {
    char text[9] = {};  // eight digits, or a symbolic number (T B F L P N S *) in text[0]
    int kind = 0;       // 1 digits, 3 symbolic
};
// What scan_record_number read.
struct ScannedRecordNumber {
    int outcome = 1;      // 0 the separator, 1 no number (or more than eight digits),
                          // 2 a word that is no symbolic number, 3 read
    RecordNumber number;  // with outcome 3: the number
};
// A symbolic letter is capitalised in the command text.
ScannedRecordNumber scan_record_number(char*& pos, int& end);

// What scan_record_range read and resolved in the active workfile.
struct ScannedRange {
    int outcome = 1;            // 0 ok, 1 no number, 2 syntax, 4 not found, 5 no SET line,
                                // 6 no previous/next neighbour
    Record* first = nullptr;    // with 0: the record of the first number
    Record* second = nullptr;   // with 0: the record of the second number
    int32_t first_value = 0;    // with 0: the first record's number
    int32_t second_value = 0;   // with 0: the second record's number
    char missing_key[9] = {};   // with 4: the number that no record has
    int missing_neighbour = 0;  // with 6: kNoPrevious or kNoNext
};
// mode 1: a second number is optional and absent stays absent; otherwise it defaults to *.
ScannedRange scan_record_range(int mode, char*& pos, int& end);
// Shows the message for a scan_record_range outcome other than 0 (1 "Operand missing in",
// 2 syntax, 4 "Number %s not found", 5 "SET storage still unused", 6 "There is no %s record");
// start is the command start. Returns 1.
int scan_record_range_error(const ScannedRange& range, const char* start);

// What scan_string read.
struct ScannedString {
    char text[256] = {};    // the string, followed by a zero byte
    int length = 0;         // its length (0 to 255)
    char delimiter = '\0';  // the delimiter used; '\0' when the text had ended (empty string)
};
// Reads d string d (the closing delimiter may be missing: trailing blanks are then dropped);
// at the end of the text an empty string with the end flag set. Capitals with the active
// workfile's upper_input. Empty when the string is longer than 255 bytes ("Character string
// too long" has then been shown and nothing moved).
std::optional<ScannedString> scan_string(char*& pos, int& end);
// Converts the hexadecimal string s (of len characters) in place; 0 ok, 1 after showing
// "Odd number of hex characters" or "Wrong hex character".
int hex_to_bytes(char* s, int len);

// What scan_workfile_name read.
struct ScannedWorkfileName {
    int outcome = 1;    // 0 the separator, 1 no name here, 2 read, 3 longer than eight
                        // characters ("Workfile name longer than 8 characters" shown)
    char name[9] = {};  // with 2: the name in capitals, blank padded to eight
};
// A name read is capitalised in the command text.
ScannedWorkfileName scan_workfile_name(char*& pos, int& end);

// One item of a comma-separated list: moves pos onto the next comma or the end of the text
// and returns the item's length.
int scan_env_item(char*& pos);

// Shows the message for a scan_number/scan_columns code (start = the command start for t104).
// Returns 1 so that callers can `return scan_error(code, c.start);`.
int scan_error(int code, const char* start);
// Shows the message for a lookup_record outcome (key: the number looked for); returns 1.
int lookup_record_error(int outcome, const char* key);
