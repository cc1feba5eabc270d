#include "edit/reshape.h"

#include "command/interpreter.h"

int cmd_ssplit(Cmd& c) { return cmd_notyet(c); }
int cmd_concat(Cmd& c) { return cmd_notyet(c); }
int cmd_replace(Cmd& c) { return cmd_notyet(c); }
int cmd_translat(Cmd& c) { return cmd_notyet(c); }
