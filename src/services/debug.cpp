#include "services/debug.h"

#include "command/cmd.h"

int cmd_test(Cmd& c) { return cmd_notyet(c); }
