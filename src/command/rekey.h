// REKEY: renumbering the active workfile.
#pragma once

struct Cmd;

int cmd_rekey(Cmd& c);
