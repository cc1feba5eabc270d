// UNDO and REDO: taking back the last steps of the active workfile and making them again.
#pragma once

struct Cmd;

int cmd_undo(Cmd& c);
int cmd_redo(Cmd& c);
