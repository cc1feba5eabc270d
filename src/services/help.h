// HELP.
#pragma once

struct Cmd;

int cmd_help(Cmd& c);
