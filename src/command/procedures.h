// Procedures X and Y, EXEC and CMDSEP.
#pragma once

#include <cstdint>

struct Cmd;

// The stored texts of X and Y; a text that begins with a blank is not defined.
constexpr int kProcSize = 403;
extern char x_text[kProcSize + 1];
extern char y_text[kProcSize + 1];
extern int32_t x_repeat, y_repeat;  // how many times X or Y runs this time
extern int x_running, y_running;    // 1 while X or Y runs
extern int exec_running;            // 1 while EXEC runs (FILE then asks no question)
extern int separator_on;            // the separator switch: ON 1, OFF 0

// Back to the state at start: X and Y undefined, separator ";" ON, nothing running.
void proc_reset();

int cmd_x(Cmd& c);
int cmd_y(Cmd& c);
int cmd_exec(Cmd& c);
int cmd_cmdsep(Cmd& c);
