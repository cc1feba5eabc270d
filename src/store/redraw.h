// What the screen must draw anew before it reads the next key. Every change of the store and
// every command that changes what is shown requests a redraw; the screen takes the requests
// when it draws. Line mode ignores them. All are requested at start: the first screen is
// drawn in full.
#pragma once

enum class Redraw : unsigned {
    none = 0,
    data = 1,    // the data area (records, current line, key fields)
    count = 2,   // the record count of the status line
    status = 4,  // the status line and the top line: another workfile is active, a setting shown
};
constexpr Redraw operator|(Redraw a, Redraw b) {
    return static_cast<Redraw>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr Redraw kRedrawAll = Redraw::data | Redraw::count | Redraw::status;

// Requests a redraw of the parts named.
void request_redraw(Redraw parts);
// True when a redraw of any of the parts named is requested.
bool redraw_requested(Redraw parts);
// The screen has drawn these parts (or must not draw them): their requests are dropped.
void clear_redraw(Redraw parts);
// Back to the state at start: everything requested.
void redraw_reset();
