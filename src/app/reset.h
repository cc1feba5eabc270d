// One reset of the whole program's global state.
#pragma once

// Returns the state of every subsystem to that of a fresh start, short of the workfiles
// themselves (MAIN is made by start-up or by the caller) and the signal handlers. Each
// subsystem that owns state has its own reset; this calls them all, so a subsystem that
// adds state adds its reset here. The unit-test fixture calls it before every test.
void reset_all();
