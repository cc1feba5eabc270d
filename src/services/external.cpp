#include "services/external.h"

#include "command/cmd.h"

int cmd_call(Cmd& c) { return cmd_notyet(c); }
int cmd_manual(Cmd& c) { return cmd_notyet(c); }
