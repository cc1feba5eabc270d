#include "services/debug.h"

#include "command/interpreter.h"

int cmd_test(Cmd& c) { return cmd_notyet(c); }
