// Operand scanners shared by every command. Each takes the position in the command text
// and the end flag by reference; on success it moves the position behind the operand and
// the blanks after it and sets the end flag when only blanks follow. Results are left in
// the globals below.
#pragma once
#include <cstdint>

#include "store/record.h"

extern int32_t scanned_number;                            // scan_number: the number read
extern int32_t scanned_begin_column, scanned_end_column;  // scan_columns: begin and end column
                                                          // (scanned_end_column 0 = end of record)
extern char
    number_text[9];      // scan_record_number: eight digits, or a symbolic number in number_text[0]
extern int number_kind;  // scan_record_number: 1 digits, 3 symbolic
extern int number_scan_result;    // scan_record_number, scan_workfile_name: the outcome
extern char scanned_string[256];  // scan_string: the string read
extern int
    scanned_string_length;  // scan_string: its length (hex_to_bytes halves it; may hold zero bytes)
extern char string_delimiter;  // scan_string: the delimiter used
extern char
    scanned_workfile_name[9];  // scan_workfile_name: the workfile name, capitals, blank padded
// scan_record_range: the two operands and what they resolved to.
extern char first_number_text[9], second_number_text[9];
extern int first_number_kind, second_number_kind;
extern Record* first_record;
extern Record* second_record;
extern int32_t first_number_value, second_number_value;
extern char missing_key[9];  // scan_record_range: the number that no record has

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

int scan_number(char*& pos, int& end);

// Back to the state at start: no scanner result kept.
void scan_reset();
int scan_columns(char*& pos, int& end);
void scan_record_number(char*& pos, int& end);
// mode 1: a second number is optional and absent stays absent; otherwise it defaults to *.
// Returns 0 ok, 1 no number, 2 syntax, 4 not found (missing_key), 5 no SET line,
// 6 no previous/next neighbour (the word in messages.report_buffer).
int scan_record_range(int mode, char*& pos, int& end);
// Shows the message for a scan_record_range code other than 0 (1 "Operand missing in", 2 syntax,
// 4 "Number %s not found", 5 "SET storage still unused", 6 "There is no %s record");
// start is the command start. Returns 1.
int scan_record_range_error(int code, const char* start);
// Returns 0, or 1 when the string is longer than 255 bytes ("Character string too long"
// has then been shown and nothing moved).
int scan_string(char*& pos, int& end);
// Converts the hexadecimal string s (of len characters) in place; 0 ok, 1 after showing
// "Odd number of hex characters" or "Wrong hex character".
int hex_to_bytes(char* s, int len);
void scan_workfile_name(char*& pos, int& end);
int scan_env_item(char*& pos);

// Shows the message for a scan_number/scan_columns code (start = the command start for t104).
// Returns 1 so that callers can `return scan_error(code, c.start);`.
int scan_error(int code, const char* start);
// Shows the message for a lookup_record outcome (key: the number looked for); returns 1.
int lookup_record_error(int outcome, const char* key);
