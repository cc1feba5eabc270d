// Procedures X and Y, EXEC and CMDSEP.
#pragma once

#include <cstdint>

struct Cmd;

constexpr int kProcSize = 403;

// The procedures X and Y, EXEC and the separator switch; at start X and Y are undefined,
// the separator is ON and nothing runs. (The separator character itself is cmdsep, which
// every scanner reads.)
struct Procedures {
    char x_text[kProcSize + 1] = " ";  // the text of X; one that begins with a blank is undefined
    char y_text[kProcSize + 1] = " ";  // the text of Y, alike
    int32_t x_repeat = 0;              // how many times X runs this time
    int32_t y_repeat = 0;              // how many times Y runs this time
    int x_running = 0;                 // 1 while X runs
    int y_running = 0;                 // 1 while Y runs
    int exec_running = 0;              // 1 while EXEC runs (FILE then asks no question)
    int separator_on = 1;              // the separator switch: ON 1, OFF 0
};
extern Procedures procedures;

int cmd_x(Cmd& c);
int cmd_y(Cmd& c);
int cmd_exec(Cmd& c);
int cmd_cmdsep(Cmd& c);
