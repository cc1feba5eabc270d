// What several commands of the search and modification family share: the walk over n
// lines from the current line, and (through command/operands.h) their common operands.
#pragma once
#include <cstdint>

#include "command/cmd.h"
#include "command/operands.h"
#include "services/messages.h"
#include "store/workfile.h"

// The walk of the commands that work on n lines from the current line: the top line counts
// as one of the n but is never visited, and alone (n = 1) it is refused with "You cannot
// change the top line"; with `all` every record after the top line is visited instead.
struct LineWalk {
    Record* last = nullptr;  // the last record taken, the top line included
    bool eof = false;        // the records ran out before n were taken
    bool stopped = false;    // a visit asked to stop; `last` is the record before it
};

// visit(Record*& r) works on r (and may replace it by its grown copy); it returns false to
// stop the walk. Returns 1 when the walk was refused, else 0.
template <class Visit>
int walk_lines(Workfile* w, int32_t n, bool all, LineWalk& walk, Visit visit) {
    Record* r = all ? w->top->next : w->current;
    for (int64_t i = 0; all ? r != nullptr : i < n; ++i) {
        if (!r) {
            walk.eof = true;
            break;
        }
        if (r != w->top) {
            if (!visit(r)) {
                walk.stopped = true;
                break;
            }
        } else if (n == 1) {
            return refuse(msg::cannot_change_top_line);
        }
        walk.last = r;
        r = r->next;
    }
    return 0;
}
