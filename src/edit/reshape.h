// Line reshaping: SSPLIT, CONCAT, REPLACE, TRANSLAT.
#pragma once

struct Cmd;

int cmd_ssplit(Cmd& c);
int cmd_concat(Cmd& c);
int cmd_replace(Cmd& c);
int cmd_translat(Cmd& c);
