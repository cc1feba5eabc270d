// The terminal layer on the curses library; used by the program, not by the unit tests.
#pragma once
#include "frontend/terminal.h"

Terminal* curses_terminal();
