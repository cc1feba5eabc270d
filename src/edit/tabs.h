// Tabs: COMPRESS, EXPAND, TABSET.
#pragma once

struct Cmd;

// The tab settings, for the whole program.
struct TabSettings {
    int compress_min_blanks = 4;  // fewest blanks that COMPRESS replaces by a tab
    int origin = 1;               // tab origin of EXPAND (TABSET)
    int distance = 8;             // distance between the tab stops of EXPAND; always 8
};
extern TabSettings tab_settings;

int cmd_compress(Cmd& c);
int cmd_expand(Cmd& c);
int cmd_tabset(Cmd& c);
