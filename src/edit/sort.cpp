#include "edit/sort.h"

#include "command/interpreter.h"

int cmd_sort(Cmd& c) { return cmd_notyet(c); }
int cmd_sorx(Cmd& c) { return cmd_notyet(c); }
