#include "command/inputmode.h"

#include <cstring>

#include "command/cmd.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/signalhold.h"
#include "store/workfile.h"

InputMode input_mode;

void input_begin() {
    input_mode.insertion_point = active_workfile->current;
    input_mode.follower = input_mode.insertion_point->next;
    input_mode.active = 1;
    request_redraw(
        Redraw::status);  // the screen's ruler spans the whole width and the status line shows I
    input_mode.line_count = 0;
}

bool input_line(const char* text, size_t len) {
    Workfile* w = active_workfile;
    Record* r = new_record(text, static_cast<int32_t>(len));
    if (!r) {
        show(msg::no_storage);
        return false;
    }
    if (w->upper_input) upcase(r->data(), len);
    std::memset(r->key, ' ', 8);
    r->key[8] = '\0';
    // The new line goes between the current line and the record that follows it now;
    // the successor's prev (or last) follows each line too, so that an emergency save
    // during input mode finds the whole list.
    SignalHold hold;
    Record* s = w->current->next;
    r->prev = w->current;
    r->next = s;
    w->current->next = r;
    relink_midpoint();
    if (s)
        s->prev = r;
    else
        w->last = r;
    keep_inserted(w, r->prev, r, r, 1);
    w->current = r;
    w->count += 1;
    w->changed = 1;
    input_mode.line_count += 1;
    request_redraw(Redraw::data | Redraw::count);
    return true;
}

void input_end() {
    input_mode.active = 0;
    request_redraw(Redraw::data);
    request_redraw(Redraw::status);  // the screen's ruler and status line show input mode no more
    if (input_mode.line_count > 0) {
        Workfile* w = active_workfile;
        if (input_mode.follower)
            input_mode.follower->prev = w->current;
        else
            w->last = w->current;
        if (int m = number_inserted(w, input_mode.insertion_point, input_mode.follower,
                                    input_mode.line_count))
            show(m);
        input_mode.line_count = 0;
    }
    input_mode.follower = input_mode.insertion_point =
        nullptr;  // no pointer of a closed input mode outlives its records
}
