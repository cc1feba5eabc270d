// Navigation: TOP, BOTTOM, NEXT/DOWN/+, UP/BACK/-, POINT, SET, RETURN.
#pragma once

struct Cmd;

int cmd_bottom(Cmd& c);
int cmd_up(Cmd& c);
int cmd_next(Cmd& c);
int cmd_top(Cmd& c);
int cmd_point(Cmd& c);
int cmd_set(Cmd& c);
int cmd_return(Cmd& c);
