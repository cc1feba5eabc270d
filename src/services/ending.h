// Ending: END/QUIT, the Ctrl-C request, and the emergency save that keeps every changed
// workfile when the program is killed by a fault, a hang-up, a termination request or
// the end of its input.
#pragma once
#include <fcntl.h>

#include <csignal>
#include <cstddef>
#include <ctime>

#include "services/interrupt.h"

struct Cmd;
struct Workfile;

// Back to the state at start: no Ctrl-C seen, no temporary file or backup noted (the
// handlers stay as they are).
void ending_reset();

// The time of start-up, used to stamp save files; prepare_time sets it.
struct StartTime {
    long seconds = 0;            // seconds since the epoch
    struct tm utc {};            // broken down in UTC
    struct tm local {};          // broken down in local time
    int utc_offset_minutes = 0;  // local time minus UTC, in minutes
    int local_ahead_of_utc = 1;  // 0 when local time is behind UTC
};
extern StartTime start_time;
// Sets start_time from the current time.
void prepare_time();
// Computes utc_offset_minutes/local_ahead_of_utc from a UTC and a local broken-down time (exposed
// for tests).
void time_offset(const struct tm& utc, const struct tm& local, int& utc_offset_out,
                 int& local_ahead_out);

// Installs sigint for SIGINT and the emergency handler for every other signal whose
// default ends the program: the program faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT,
// SIGSYS, SIGTRAP) and the requests to end (SIGHUP, SIGTERM, SIGPIPE, SIGQUIT, SIGXCPU,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR, SIGSTKFLT, SIGPOLL and the
// real-time signals); a write beyond the file-size limit (SIGXFSZ) fails with EFBIG
// instead of ending the program.
void install_handlers();
// The emergency handler for the program faults on (TEST NODUMP) or off (TEST DUMP, the
// default action again).
void install_fault_handlers();
void uninstall_fault_handlers();
// True while the emergency handler for the program faults is installed (the default).
bool fault_handlers_installed();

// The message the Ctrl-C handler shows: t168 in input mode, else t127. The screen front
// end shows it itself when it acts on quit_requested (the handler prints only in line
// mode, where it can write the line directly).
int sigint_message();

// END and QUIT.
int cmd_end(Cmd& c);

// Writes the dump and the save files of every changed workfile exactly as the emergency
// handler does, reporting them on standard output, and returns (used when the input
// ends with unsaved work; the caller then ends the program).
void emergency_save(const char* reason);

// FILE's temporary file, removed by the emergency handler before it saves, so that a
// hang-up or termination request leaves no litter. Call note_temporary inside a
// SignalHold right after the file is created (a name too long to keep is not noted).
// The name is taken relative to the directory descriptor dir_fd, so that the file is
// found even when its directory was renamed meanwhile.
void note_temporary(const char* path, int dir_fd = AT_FDCWD);
void forget_temporary();
// While FILE overwrites a file in place: the line that names the copy of its old text.
// The emergency handler shows it and leaves that copy alone.
void note_backup(const char* line);
void forget_backup();

// True when any workfile holds unsaved changes.
bool any_changed();

// The save-file timestamp "%d%02d%02d-%02d%02d%02d" for UTC time `now` shifted by
// `offset_min` minutes; `out` holds at least 16 bytes. Async-signal-safe.
void save_stamp(time_t now, int offset_min, char* out);
// The save-file name "zoB.<stamp>.<workfile name up to its first blank>.<converted file
// name>" into out (size bytes, cut to fit and to the longest name a directory entry can
// have). Async-signal-safe.
void save_name(const char* stamp, const Workfile* w, char* out, size_t size);
