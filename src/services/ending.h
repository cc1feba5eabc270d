// Ending: END/QUIT, the Ctrl-C request, and the emergency save that keeps every changed
// workfile when the program is killed by a fault, a hang-up, a termination request or
// the end of its input.
#pragma once
#include <csignal>

struct Cmd;

extern volatile sig_atomic_t quitsignalisiert;  // Ctrl-C seen; cleared by END/QUIT
extern int sigsegakt;                           // the emergency handler is installed

// Start-up time and the local offset from UTC in minutes, used to stamp save files.
extern long zeit;
extern int zeitd;
extern int locgro;
// Computes zeit, zeitd and locgro from the current time (start-up step 3).
void prepare_time();
// Computes zeitd/locgro from a UTC and a local broken-down time (exposed for tests).
void time_offset(const struct tm& utc, const struct tm& local, int& zeitd_out, int& locgro_out);

// Installs sigint for SIGINT and the emergency handler for SIGSEGV, SIGBUS, SIGILL,
// SIGHUP and SIGTERM.
void install_handlers();
void install_fault_handlers();    // TEST NODUMP
void uninstall_fault_handlers();  // TEST DUMP

// END and QUIT.
int cmd_end(Cmd& c);

// Writes the save files of every changed workfile, as the emergency handler does, and
// reports them on standard output (used when the input ends with unsaved work).
void emergency_save(const char* reason);

// True when any workfile holds unsaved changes.
bool any_changed();
