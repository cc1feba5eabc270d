#include "edit/locate.h"

#include "command/interpreter.h"

int cmd_locate(Cmd& c) { return cmd_notyet(c); }
int cmd_rlocate(Cmd& c) { return cmd_notyet(c); }
int cmd_nlocate(Cmd& c) { return cmd_notyet(c); }
int cmd_nrlocate(Cmd& c) { return cmd_notyet(c); }
int cmd_zone(Cmd& c) { return cmd_notyet(c); }
int cmd_case(Cmd& c) { return cmd_notyet(c); }
int cmd_wrap(Cmd& c) { return cmd_notyet(c); }
