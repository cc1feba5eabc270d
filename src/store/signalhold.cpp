#include "store/signalhold.h"

namespace {

// Only the main program changes hold_depth; the handlers read it and set pending.
volatile sig_atomic_t hold_depth = 0;
volatile sig_atomic_t pending[NSIG] = {};
volatile sig_atomic_t any_pending = 0;

}  // namespace

void (*relink_probe)() = nullptr;

SignalHold::SignalHold() {
    hold_depth = hold_depth + 1;
    // The links written inside the hold must not be moved before it by the compiler.
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

SignalHold::~SignalHold() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    hold_depth = hold_depth - 1;
    if (hold_depth != 0) return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // A signal that comes from here on finds the depth 0 and is handled at once.
    if (!any_pending) return;
    any_pending = 0;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!pending[sig]) continue;
        pending[sig] = 0;
        raise(sig);
    }
}

bool signal_deferred(int sig) {
    if (hold_depth == 0 || sig <= 0 || sig >= NSIG) return false;
    pending[sig] = 1;
    any_pending = 1;
    return true;
}
