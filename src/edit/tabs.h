// Tabs: COMPRESS, EXPAND, TABSET.
#pragma once

struct Cmd;

// Settings for the whole program.
extern int compressanz;  // fewest blanks that COMPRESS replaces by a tab
extern int tabsanf;      // tab origin of EXPAND (TABSET)
extern int tabsdif;      // distance between the tab stops of EXPAND; always 8

// Back to the state at start.
void tabs_reset();

int cmd_compress(Cmd& c);
int cmd_expand(Cmd& c);
int cmd_tabset(Cmd& c);
