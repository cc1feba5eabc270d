#include "command/workfiles.h"

#include "command/interpreter.h"

int cmd_wf(Cmd& c) { return cmd_notyet(c); }
