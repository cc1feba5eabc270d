#include "command/navigation.h"

#include "command/cmd.h"
#include "command/linecmds.h"
#include "command/operands.h"
#include "command/scan.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/workfile.h"

// Makes r the current line; the data area is redrawn only when the line changes.
static void go_to(Record* r) {
    if (active_workfile->current != r) {
        active_workfile->current = r;
        request_redraw(Redraw::data);
    }
}

int cmd_top(Cmd& c) {
    if (cmd_endcheck(c)) return 1;
    go_to(active_workfile->top);
    return 0;
}

int cmd_bottom(Cmd& c) {
    if (cmd_endcheck(c)) return 1;
    go_to(active_workfile->last);
    return 0;
}

// The optional count of NEXT and UP: digits only (a "-" is the command, not a sign).
static int read_step(Cmd& c, int32_t& n) {
    n = 1;
    if (read_optional_count(c, n, kAnyCount)) return 1;
    return cmd_endcheck(c);
}

// Moves the current line n records towards the end (forward) or the top line. A count
// that overshoots moves nothing and shows "End of data" or "Begin of data".
static int step(Cmd& c, bool forward) {
    int32_t n;
    if (read_step(c, n)) return 1;
    Record* r = active_workfile->current;
    for (int32_t i = 0; i < n; ++i) {
        Record* to = forward ? r->next : r->prev;
        if (!to) return refuse(forward ? msg::end_of_data : msg::begin_of_data);
        r = to;
    }
    active_workfile->current = r;
    request_redraw(Redraw::data);
    return 0;
}

int cmd_next(Cmd& c) { return step(c, true); }
int cmd_up(Cmd& c) { return step(c, false); }

int cmd_point(Cmd& c) {
    if (c.end) return refuse(msg::parameter_missing);
    ScannedRecordNumber target = scan_record_number(c.pos, c.end);
    if (target.outcome == 0) return refuse(msg::parameter_missing);
    if (target.outcome != 3) return cmd_error(c);
    const RecordNumber& number = target.number;
    Record* found = nullptr;
    char key[9];
    if (int rc = lookup_record(active_workfile, number.kind, number.text, &found, key))
        return lookup_record_error(rc, number.text);
    if (cmd_endcheck(c)) return 1;
    go_to(found);
    return 0;
}

// SET ? : the stored line in the record display format.
static int set_show(Cmd& c) {
    c.pos = skip_blanks(c.pos + 1, c.end);
    if (cmd_endcheck(c)) return 1;
    Workfile* w = active_workfile;
    if (w->set_state == 0) return refuse(msg::set_storage_unused);
    if (w->set_state == 2) show(msg::set_storage_changed);
    show_record(w, w->set_line);
    return 0;
}

int cmd_set(Cmd& c) {
    if (*c.pos == '?') return set_show(c);
    if (cmd_endcheck(c)) return 1;
    active_workfile->set_line = active_workfile->current;
    active_workfile->set_state = 1;
    return 0;
}

int cmd_return(Cmd& c) {
    if (cmd_endcheck(c)) return 1;
    Workfile* w = active_workfile;
    if (w->set_state == 0) return refuse(msg::set_storage_unused);
    if (w->set_state == 2) {
        // The SET line was removed: go to the record before it and stop the text.
        show(msg::set_storage_changed);
        w->current = w->set_line;
        request_redraw(Redraw::data);
        return 1;
    }
    go_to(w->set_line);
    return 0;
}
