// LOAD and WIDTH.
#pragma once

struct Cmd;

int cmd_load(Cmd& c);
int cmd_width(Cmd& c);
