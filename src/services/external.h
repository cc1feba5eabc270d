// External commands: CALL and _, MANUAL.
#pragma once

struct Cmd;

int cmd_call(Cmd& c);
int cmd_manual(Cmd& c);
