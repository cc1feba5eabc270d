// Parameter variables: the & statements and the lookup of "&name" as a number.
#pragma once

#include <cstddef>
#include <cstdint>

struct Cmd;

// The table of parameter variables, in definition order, shared by all workfiles.
constexpr int kMaxVars = 10;
constexpr int kVarNameLen = 8;
constexpr int kVarStringLen = 100;
// At start the table holds the numeric variable N with the value 0.
struct Variables {
    int count = 1;                                   // variables in the table
    char names[kMaxVars][kVarNameLen + 1] = {"N"};   // names in capitals
    int types[kMaxVars] = {1};                       // 1 numeric, 2 string
    int32_t numbers[kMaxVars] = {};                  // value of a numeric variable
    char strings[kMaxVars][kVarStringLen + 1] = {};  // value of a string variable
};
extern Variables variables;
extern const char var_type_letters[3];  // type letters: ' ', 'N', 'S'

// &name[+n|+s|=value|?|-], &*[?|-]
int cmd_variable(Cmd& c);

// Looks up the parameter variable named by the len capitals at name (1 to 8 letters):
// returns 0 with its value for a numeric variable, 14 when it is not defined, 15 when it
// holds a string.
int var_number(const char* name, size_t len, int32_t& value);
