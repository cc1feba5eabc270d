// TEST, the maintenance command: the trace log and its channels, the emergency handler
// switch, and the record store checks SHOW, EXAMINE and REPAIR.
#pragma once

struct Cmd;

constexpr int kChannels = 4;
constexpr int kLogName = 50;
// The trace channels of TEST; at start every channel is off.
struct TraceChannels {
    int on[kChannels] = {};                   // channel on (1) or off (0)
    char log_file[kChannels][kLogName] = {};  // the log file a channel writes to while on
};
extern TraceChannels trace_channels;

// The directory of the log files that cannot be made in the current directory: TMPDIR,
// or /tmp when it is not set.
constexpr const char* kFallbackLogDir = "/tmp";

// Appends one trace line (printf format, without the line end) to channel 0's log while
// the channel is on; does nothing otherwise.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// TEST NOMON's removal of the monitor's output file: only a regular file of the user's
// own, never what a symbolic link planted at the name points to, nor another user's file
// (which the superuser could otherwise remove). True when the file is gone (or was never
// there); false when something else stands at the name, which is left as it is.
bool remove_own_file(const char* path);
constexpr const char* kMonitorFile = "/tmp/pm";

int cmd_test(Cmd& c);
