#include "services/help.h"

#include "command/interpreter.h"

int cmd_help(Cmd& c) { return cmd_notyet(c); }
