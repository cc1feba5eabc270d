// Procedures X and Y, EXEC and CMDSEP.
#pragma once

struct Cmd;

int cmd_x(Cmd& c);
int cmd_y(Cmd& c);
int cmd_exec(Cmd& c);
int cmd_cmdsep(Cmd& c);
