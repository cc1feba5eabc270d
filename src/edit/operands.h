// What several commands of the search and modification family share: their common
// operands (columns or the zone, a count, n or ALL) and the walk over n lines from the
// current line.
#pragma once
#include <cstdint>

#include "command/cmd.h"
#include "services/messages.h"
#include "store/workfile.h"

// The command ends here: the end of the text or the command separator.
inline bool at_command_end(const Cmd& c) { return c.end || *c.pos == cmdsep; }

// Reads [col1 [col2]] into a and e (e 0 = to the end of each record). Without a number,
// the active workfile's zone, or with `required` "Command in error". 1 after a message.
int read_columns(Cmd& c, int32_t& a, int32_t& e, bool required = false);

// Reads a count of 1 to 99999 written in digits ("Wrong parameter" outside). 1 after a
// message.
int read_count(Cmd& c, int32_t& n);

// Reads an optional count of lines in digits, any size but 0 ("Number 0 not allowed");
// n stays as it was without one. 1 after a message.
int read_optional_count(Cmd& c, int32_t& n);

// Reads [n | ALL] (ALL by any leading part): n is 1 without a count. 1 after a message.
int read_lines(Cmd& c, bool& all, int32_t& n);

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
