// Program start-up and the line-mode loop.
#pragma once
#include <string>

// The LOAD command that loads the program argument as the file of that very path:
// "loa 'it''s'", "loa './~notes'"; "loa " (LOAD without a name) for an empty argument.
std::string load_command(const char* arg);

// Reads one line-mode command line of at most 80 characters into buf (81 bytes); the
// characters after the 80th begin the next line. Returns its length, or -1 at the end
// of the input with nothing read.
int read_command_line(char* buf);

// Runs the program; never returns.
[[noreturn]] void norva_main(int argc, char** argv);
// Runs the line-mode loop until a command switches screen mode on (then returns, and the
// screen-mode loop takes over) or the program ends.
void line_mode_loop();
