// The Ctrl-C request, alone in its header so that whatever waits for input (the loops,
// the questions) can poll it without depending on END/QUIT and the emergency save.
#pragma once
#include <csignal>

// Set by the interrupt handler (services/ending.cpp), polled by both loops and every
// question, cleared by END/QUIT.
extern volatile sig_atomic_t quit_requested;
