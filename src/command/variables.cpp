#include "command/variables.h"

#include "command/interpreter.h"

int cmd_variable(Cmd& c) { return cmd_notyet(c); }
