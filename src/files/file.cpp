#include "files/file.h"

#include "command/interpreter.h"

int cmd_file(Cmd& c) { return cmd_notyet(c); }

int resume_file() { return 0; }
