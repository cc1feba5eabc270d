#include "command/inputmode.h"

#include <cstring>

#include "command/cmd.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/signalhold.h"
#include "store/workfile.h"

int inputm = 0;
int32_t inputi = 0;
Record* nchs = nullptr;
Record* inpins = nullptr;

void input_begin() {
    inpins = active_workfile->current;
    nchs = inpins->next;
    inputm = 1;
    wfaend = 1;  // the screen's ruler spans the whole width and the status line shows I
    inputi = 0;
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
    inputi += 1;
    dataend = zzaend = 1;
    return true;
}

void inpend() {
    inputm = 0;
    dataend = 1;
    wfaend = 1;  // the screen's ruler and status line show input mode no more
    if (inputi > 0) {
        Workfile* w = active_workfile;
        if (nchs)
            nchs->prev = w->current;
        else
            w->last = w->current;
        if (int m = number_inserted(w, inpins, nchs, inputi)) show(m);
        inputi = 0;
    }
    nchs = inpins = nullptr;  // no pointer of a closed input mode outlives its records
}

void inputmode_reset() {
    inputm = 0;
    inputi = 0;
    nchs = inpins = nullptr;
}
