#include "command/rekey.h"

#include "command/interpreter.h"

int cmd_rekey(Cmd& c) { return cmd_notyet(c); }
