// Holding the asynchronous signals while record lists are relinked, and the bounded walk
// that an emergency save takes over a list it cannot trust.
//
// A SIGHUP, SIGTERM, SIGPIPE, SIGQUIT or any other request to end starts an emergency
// save (or, for SIGINT, prints a message) in its handler. Such a handler must never find a list
// half relinked, so every operation that relinks records holds these signals while the links
// disagree. A hold costs no system call (grow_record takes one per grown record): the handlers call
// signal_deferred() first and return when it says so; the end of the outermost hold
// raises each deferred signal again, and the handler then finds the list whole. A fault
// signal (SIGSEGV) cannot wait, so the walk of the emergency save is bounded on its own.
#pragma once
#include <atomic>
#include <csignal>
#include <cstdint>

#include "store/workfile.h"

class SignalHold {
   public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;
};

// For the handlers of SIGINT and the requests to end: true while a hold is in force;
// the signal is then remembered and raised again when the hold ends. Async-signal-safe.
bool signal_deferred(int sig);

// For tests: called in the middle of every held relink of many records (SORT, MOVE,
// COPY, DELETE, LOAD, input mode), so that a test can raise a signal right there.
extern void (*relink_probe)();
inline void relink_midpoint() {
    if (relink_probe) relink_probe();
}

// Calls put(record) for the records after the top line of w in list order, at most
// w->count of them, and stops before a record whose back link does not name the record
// before it. Returns true when the walk reached w->last through sound links with exactly
// w->count records; false when it stopped early (put returning false stops it too).
// Reads nothing but the links and count, allocates nothing: async-signal-safe.
template <class Put>
bool walk_bounded(const Workfile* w, Put put) {
    const Record* prev = w->top;
    int64_t left = w->count;
    for (const Record* r = w->top->next; r; prev = r, r = r->next) {
        if (left-- <= 0 || r->prev != prev) return false;
        if (!put(r)) return false;
    }
    return left == 0 && prev == w->last;
}
