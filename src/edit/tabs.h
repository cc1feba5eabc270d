// Tabs: COMPRESS, EXPAND, TABSET.
#pragma once

struct Cmd;

// Settings for the whole program.
extern int compress_min_blanks;  // fewest blanks that COMPRESS replaces by a tab
extern int tab_origin;           // tab origin of EXPAND (TABSET)
extern int tab_distance;         // distance between the tab stops of EXPAND; always 8

// Back to the state at start.
void tabs_reset();

int cmd_compress(Cmd& c);
int cmd_expand(Cmd& c);
int cmd_tabset(Cmd& c);
