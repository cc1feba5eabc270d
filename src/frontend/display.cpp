/*
 * Defines the display state that commands and screen share; display_reset repeats the initial
 * values, so both must change together.
 */
#include "frontend/display.h"

int scope = 0;
int redraw_data = 1;
int redraw_count = 1;
int redraw_status = 1;
int screen_cols = 80;
int resume_file_request = 0;
int resume_end_request = 0;
ScreenHooks screen_hooks{};

void display_reset() {
    scope = 0;
    redraw_data = redraw_count = redraw_status = 1;
    screen_cols = 80;
    resume_file_request = resume_end_request = 0;
    screen_hooks = ScreenHooks{};
}
