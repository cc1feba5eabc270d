// Line reshaping: SSPLIT, CONCAT, REPLACE, TRANSLAT.
#pragma once

struct Cmd;

// The settings of the reshaping commands, kept from one command to the next for the whole
// program.
struct ReshapeSettings {
    int translate_direction = 1;  // TRANSLAT: 1 = to upper case, 2 = to lower case
};
extern ReshapeSettings reshape;

int cmd_ssplit(Cmd& c);
int cmd_concat(Cmd& c);
int cmd_replace(Cmd& c);
int cmd_translat(Cmd& c);
