#include "services/external.h"

#include "command/interpreter.h"

int cmd_call(Cmd& c) { return cmd_notyet(c); }
int cmd_manual(Cmd& c) { return cmd_notyet(c); }
