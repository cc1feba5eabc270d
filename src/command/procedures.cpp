#include "command/procedures.h"

#include "command/interpreter.h"

int cmd_x(Cmd& c) { return cmd_notyet(c); }
int cmd_y(Cmd& c) { return cmd_notyet(c); }
int cmd_exec(Cmd& c) { return cmd_notyet(c); }
int cmd_cmdsep(Cmd& c) { return cmd_notyet(c); }
