// Line reshaping: SSPLIT, CONCAT, REPLACE, TRANSLAT.
#pragma once

struct Cmd;

// The direction of TRANSLAT, kept from one command to the next for the whole program:
// 1 = to upper case, 2 = to lower case.
extern int translate;

// Back to the state at start: TRANSLAT to upper case.
void reshape_reset();

int cmd_ssplit(Cmd& c);
int cmd_concat(Cmd& c);
int cmd_replace(Cmd& c);
int cmd_translat(Cmd& c);
