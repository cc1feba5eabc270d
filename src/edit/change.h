// CHANGE.
#pragma once

struct Cmd;

int cmd_change(Cmd& c);
