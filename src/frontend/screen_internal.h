// What the screen's own files share and nothing else uses: the calls of the editing
// code's hooks, the ruler, the writing of a field to the terminal, and the
// screen-mode forms of the questions and of the ending's fresh message area.
#pragma once

#include "frontend/screen.h"

// Calls one of the editing code's hooks; a null hook does nothing.
inline void call_hook(void (*hook)()) {
    if (hook) hook();
}

// A changed row that is about to be overwritten keeps its text (see EditHooks::lift_row).
inline void lift_row(int row) {
    if (screen.edit_hooks.lift_row) screen.edit_hooks.lift_row(row);
}

// Fills image.ruler_text: "." everywhere, ";" in the columns ending in 5, the tens in the
// columns ending in 0.
void make_ruler();
// Writes s[0..n) to the terminal at row, col, clipped to the screen width.
void put_terminal(int row, int col, const char* s, int n);
// Rebuilds the ruler row of the image.
void build_ruler();

// The screen-mode hooks of the questions and the ending.
int screen_ask(int prompt);
void ending_refresh();
void ending_fresh_message_area();
