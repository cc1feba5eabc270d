// Operand scanners shared by every command. Each takes the position in the command text
// and the end flag by reference; on success it moves the position behind the operand and
// the blanks after it and sets the end flag when only blanks follow. Results are left in
// the globals below.
#pragma once
#include <cstdint>

#include "store/record.h"

extern int32_t zahl;        // getzhl: the number read
extern int32_t spaa, spae;  // getciv: begin and end column (spae 0 = end of record)
extern char numc[9];        // getnum: eight digits, or a symbolic number in numc[0]
extern int numt;            // getnum: 1 digits, 3 symbolic
extern int prmt;            // getnum, getwfn: the outcome
extern char kette[256];     // getket: the string read
extern int kettel;          // getket: its length (hexasc halves it; may hold zero bytes)
extern char deli;           // getket: the delimiter used
extern char ch8[9];         // getwfn: the workfile name, capitals, blank padded
// getniv: the two operands and what they resolved to.
extern char numc1[9], numc2[9];
extern int numt1, numt2;
extern Record* nump1;
extern Record* nump2;
extern int32_t numi1, numi2;
extern char schluessel[9];  // getniv: the number that no record has

// Result codes of getzhl/getciv.
enum ScanCode {
    kScanOk = 0,
    kNoColumns = 4,       // getciv: no column given (use the ZONE setting)
    kTooLarge = 10,       // "Number too large"
    kColumnZero = 11,     // "There is no column 0"
    kBeginAfterEnd = 12,  // "Begin column larger than end column"
    kSyntax = 13,         // "Command in error: %.59s"
    kVarUndefined = 14,   // "Parameter variable not defined"
    kVarNotNumeric = 15,  // "Parameter variable not numerical"
    kNoNumber = 16,       // getzhl: no number here
};

int getzhl(char*& pos, int& end);

// Back to the state at start: no scanner result kept.
void scan_reset();
int getciv(char*& pos, int& end);
void getnum(char*& pos, int& end);
// mode 1: a second number is optional and absent stays absent; otherwise it defaults to *.
// Returns 0 ok, 1 no number, 2 syntax, 4 not found (schluessel), 5 no SET line,
// 6 no previous/next neighbour (the word in meldung).
int getniv(int mode, char*& pos, int& end);
// Shows the message for a getniv code other than 0 (1 "Operand missing in", 2 syntax,
// 4 "Number %s not found", 5 "SET storage still unused", 6 "There is no %s record");
// start is the command start. Returns 1.
int getniv_error(int code, const char* start);
// Returns 0, or 1 when the string is longer than 255 bytes ("Character string too long"
// has then been shown and nothing moved).
int getket(char*& pos, int& end);
// Converts the hexadecimal string s (of len characters) in place; 0 ok, 1 after showing
// "Odd number of hex characters" or "Wrong hex character".
int hexasc(char* s, int len);
void getwfn(char*& pos, int& end);
int getumg(char*& pos);

// Shows the message for a getzhl/getciv code (start = the command start for t104).
// Returns 1 so that callers can `return scan_error(code, c.start);`.
int scan_error(int code, const char* start);
// Shows the message for a lookup_record outcome (key: the number looked for); returns 1.
int crenum_error(int outcome, const char* key);
