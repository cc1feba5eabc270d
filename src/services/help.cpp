#include "services/help.h"

#include "command/cmd.h"

int cmd_help(Cmd& c) { return cmd_notyet(c); }
