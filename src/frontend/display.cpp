#include "frontend/display.h"

int scope = 0;
int dataend = 1;
int zzaend = 1;
int wfaend = 1;
int screen_cols = 80;
int frage1 = 0;
int frage2 = 0;
ScreenHooks screen_hooks{};

void display_reset() {
    scope = 0;
    dataend = zzaend = wfaend = 1;
    screen_cols = 80;
    frage1 = frage2 = 0;
    screen_hooks = ScreenHooks{};
}
