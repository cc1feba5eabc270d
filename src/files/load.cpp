#include "files/load.h"

#include "command/interpreter.h"

int cmd_load(Cmd& c) { return cmd_notyet(c); }
int cmd_width(Cmd& c) { return cmd_notyet(c); }
