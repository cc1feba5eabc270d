#include "command/navigation.h"

#include "command/interpreter.h"

int cmd_bottom(Cmd& c) { return cmd_notyet(c); }
int cmd_up(Cmd& c) { return cmd_notyet(c); }
int cmd_next(Cmd& c) { return cmd_notyet(c); }
int cmd_top(Cmd& c) { return cmd_notyet(c); }
int cmd_point(Cmd& c) { return cmd_notyet(c); }
int cmd_set(Cmd& c) { return cmd_notyet(c); }
int cmd_return(Cmd& c) { return cmd_notyet(c); }
