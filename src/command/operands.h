// The operand readers that several command families share: columns or the zone, a count
// within limits, an optional count, and n or ALL. Each reads at c.pos, moves c.pos and
// c.end behind what it read, and returns 1 after showing the message of a bad operand.
#pragma once
#include <cstdint>

#include "command/cmd.h"
#include "services/msg.h"

// What counts a command takes: a count outside lo..hi is refused with `refusal`.
struct CountRule {
    int32_t lo;
    int32_t hi;
    msg::Id refusal;
};
// The counts of the search and modification commands: 1 to 99999.
constexpr CountRule kCountTo99999{1, 99999, msg::wrong_parameter};
// Any count the scanner reads (line commands, NEXT and UP, X and Y, REKEY's base).
constexpr CountRule kAnyCount{0, INT32_MAX, msg::wrong_parameter};
// Any count but 0 (REPLACE's repetitions, REKEY's increment).
constexpr CountRule kNonZeroCount{1, INT32_MAX, msg::number_0_not_allowed};

// Reads [col1 [col2]] into a and e (e 0 = to the end of each record). Without a number,
// the active workfile's zone, or with `required` "Command in error".
int read_columns(Cmd& c, int32_t& a, int32_t& e, bool required = false);

// Reads a count written in digits at c.pos (the caller has seen the first digit).
int read_count(Cmd& c, int32_t& n, const CountRule& rule = kCountTo99999);

// Reads a count when digits follow; n stays as it was without one.
int read_optional_count(Cmd& c, int32_t& n, const CountRule& rule);

// Reads "?", the operand that asks for a setting: true, with c.pos behind it and its blanks,
// when c.pos is at one; false, with nothing read, otherwise.
bool read_question(Cmd& c);
// Reads [n | ALL] (ALL by any leading part): n is 1 without a count.
int read_lines(Cmd& c, bool& all, int32_t& n, const CountRule& rule = kCountTo99999);
