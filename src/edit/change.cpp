#include "edit/change.h"

#include "command/interpreter.h"

int cmd_change(Cmd& c) { return cmd_notyet(c); }
