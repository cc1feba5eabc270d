// The command interpreter: splits a command text at the separator, resolves each command
// word through command_table and runs its handler against the active workfile.
#pragma once
#include <cstddef>

#include "command/cmd.h"

// Characters of a command line that line mode reads and runs; a longer line is refused.
constexpr int kCommandLineMax = 255;

// Executes one command text: kCmdDone, kCmdFailed (a command failed), kCmdEmpty (empty text) or
// kCmdExit.
int run_command_line(char* text);

// The command index that a word of n capital letters reaches, or -1.
int lookup_command(const char* word, size_t n);
