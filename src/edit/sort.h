// SORT, and the SO/SOR abbreviations it refuses.
#pragma once

struct Cmd;

int cmd_sort(Cmd& c);
int cmd_sorx(Cmd& c);
