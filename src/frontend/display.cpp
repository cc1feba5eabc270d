#include "frontend/display.h"

int scope = 0;
int screen_cols = 80;
ScreenHooks screen_hooks{};

void display_reset() {
    scope = 0;
    screen_cols = 80;
    screen_hooks = ScreenHooks{};
}
