#include "command/variables.h"

#include "command/interpreter.h"

int cmd_variable(Cmd& c) { return cmd_notyet(c); }

int var_number(const char*, size_t, int32_t&) { return 14; }
