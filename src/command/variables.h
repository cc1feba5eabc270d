// Parameter variables: the & statements.
#pragma once

struct Cmd;

int cmd_variable(Cmd& c);

#include <cstddef>
#include <cstdint>

// Looks up the parameter variable named by the len capitals at name (1 to 8 letters):
// returns 0 with its value for a numeric variable, 14 when it is not defined, 15 when it
// holds a string.
int var_number(const char* name, size_t len, int32_t& value);
