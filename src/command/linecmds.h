// Line commands: INPUT, DELETE, DL/DELETEL, COPY, MOVE, COUNT, DISPLAY.
#pragma once

struct Cmd;

int cmd_input(Cmd& c);
int cmd_delete(Cmd& c);
int cmd_deletel(Cmd& c);
int cmd_copy(Cmd& c);
int cmd_move(Cmd& c);
int cmd_count(Cmd& c);
int cmd_display(Cmd& c);
