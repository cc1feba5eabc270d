#include "command/linecmds.h"

#include "command/interpreter.h"

int cmd_input(Cmd& c) { return cmd_notyet(c); }
int cmd_delete(Cmd& c) { return cmd_notyet(c); }
int cmd_deletel(Cmd& c) { return cmd_notyet(c); }
int cmd_copy(Cmd& c) { return cmd_notyet(c); }
int cmd_move(Cmd& c) { return cmd_notyet(c); }
int cmd_count(Cmd& c) { return cmd_notyet(c); }
int cmd_display(Cmd& c) { return cmd_notyet(c); }
