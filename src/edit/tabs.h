// Tabs: COMPRESS, EXPAND, TABSET.
#pragma once

struct Cmd;

int cmd_compress(Cmd& c);
int cmd_expand(Cmd& c);
int cmd_tabset(Cmd& c);
