#include "command/inputmode.h"

#include <cstring>

#include "command/cmd.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/signalhold.h"
#include "store/workfile.h"

int input_mode = 0;
int32_t input_line_count = 0;
Record* input_follower = nullptr;
Record* input_insertion_point = nullptr;

void input_begin() {
    input_insertion_point = active_workfile->current;
    input_follower = input_insertion_point->next;
    input_mode = 1;
    redraw_status = 1;  // the screen's ruler spans the whole width and the status line shows I
    input_line_count = 0;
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
    w->current = r;
    w->count += 1;
    w->changed = 1;
    input_line_count += 1;
    redraw_data = redraw_count = 1;
    return true;
}

void input_end() {
    input_mode = 0;
    redraw_data = 1;
    redraw_status = 1;  // the screen's ruler and status line show input mode no more
    if (input_line_count > 0) {
        Workfile* w = active_workfile;
        if (input_follower)
            input_follower->prev = w->current;
        else
            w->last = w->current;
        if (int m = number_inserted(w, input_insertion_point, input_follower, input_line_count))
            show(m);
        input_line_count = 0;
    }
    input_follower = input_insertion_point =
        nullptr;  // no pointer of a closed input mode outlives its records
}

void inputmode_reset() {
    input_mode = 0;
    input_line_count = 0;
    input_follower = input_insertion_point = nullptr;
}
