#include "command/undo.h"

#include <climits>

#include "command/cmd.h"
#include "command/operands.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/workfile.h"

namespace {

constexpr CountRule kSteps{1, INT32_MAX, msg::number_0_not_allowed};

// Reads [n | ALL]; INT_MAX for ALL. Returns -1 after a message.
int read_steps(Cmd& c) {
    bool all = false;
    int32_t n = 1;
    if (read_lines(c, all, n, kSteps) || cmd_endcheck(c)) return -1;
    return all ? INT_MAX : n;
}

// Runs undo_steps or redo_steps as a step of its own: what the command line changed before
// is a step already, and what it changes after begins a new one.
int take(int (*steps)(Workfile*, int), int n) {
    step_split();
    int done = steps(active_workfile, n);
    step_restart();
    return done;
}

void report(int done, msg::Id one, msg::Id many) {
    if (done == 1)
        show(one);
    else
        show_formatted(many, done);
}

}  // namespace

// UNDO [n | ALL | ?]
int cmd_undo(Cmd& c) {
    Workfile* w = active_workfile;
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        if (dropped_steps(w) > 0)
            show_formatted(msg::undo_counts_after_drop, undoable_steps(w), redoable_steps(w));
        else
            show_formatted(msg::undo_counts, undoable_steps(w), redoable_steps(w));
        return 0;
    }
    int n = read_steps(c);
    if (n < 0) return 1;
    int done = take(undo_steps, n);
    if (done == 0)
        return refuse(dropped_steps(w) > 0 ? msg::undo_goes_no_further : msg::nothing_to_undo);
    report(done, msg::one_step_undone, msg::steps_undone);
    if (done < n && dropped_steps(w) > 0) show(msg::undo_goes_no_further);
    return 0;
}

// REDO [n | ALL]
int cmd_redo(Cmd& c) {
    int n = read_steps(c);
    if (n < 0) return 1;
    int done = take(redo_steps, n);
    if (done == 0) return refuse(msg::nothing_to_redo);
    report(done, msg::one_step_redone, msg::steps_redone);
    return 0;
}
