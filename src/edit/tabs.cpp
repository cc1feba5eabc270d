#include "edit/tabs.h"

#include "command/interpreter.h"

int cmd_compress(Cmd& c) { return cmd_notyet(c); }
int cmd_expand(Cmd& c) { return cmd_notyet(c); }
int cmd_tabset(Cmd& c) { return cmd_notyet(c); }
