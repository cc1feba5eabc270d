// Program start-up and the line-mode loop.
#pragma once
#include <cstddef>
#include <string>

// The LOAD command that loads the program argument as the file of that very path:
// "loa 'it''s'", "loa './~notes'"; "loa " (LOAD without a name) for an empty argument.
std::string load_command(const char* arg);

// What read_command_line returns when it has no line to give.
constexpr int kLineEnded = -1;      // the end of the input, nothing read
constexpr int kLineTooLong = -2;    // the line was longer than the limit and is dropped whole
constexpr int kLineNoStorage = -3;  // no memory for the line; dropped whole

// Reads one line-mode input line (without its line end) into `line`. Returns its length,
// or one of the codes above; a line longer than `limit` characters is read to its end
// and dropped, never split.
int read_command_line(std::string& line, size_t limit);

// Runs the program; never returns.
[[noreturn]] void norva_main(int argc, char** argv);
// Runs the line-mode loop until a command switches screen mode on (then returns, and the
// screen-mode loop takes over) or the program ends.
void line_mode_loop();
