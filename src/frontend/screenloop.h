// The screen-mode loop and SCOPE, which switches between screen and line mode.
#pragma once

struct Cmd;

// Runs screen mode until a command switches it off (then returns, and the line-mode
// loop takes over) or the program ends.
void screen_mode_loop();

// SCope [?|ON|OFF]
int cmd_scope(Cmd& c);
