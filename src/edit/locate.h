// Search settings ZONE, CASE, WRAP and the LOCATE family.
#pragma once

struct Cmd;

// The search settings of the LOCATE family: one for the whole program, kept from one
// command to the next, so that a bare LOCATE repeats the previous search. At start there
// is no target, the columns are 1 to the end, and case counts.
struct SearchSettings {
    char target[256] = {};  // the target; it ends at its first zero byte
    int first_column = 1;   // first column searched
    int last_column = 0;    // last column searched; 0 = to the end of each record
    int ignore_case = 0;    // 1 = letters compared without regard to case
    int target_given = 0;   // 1 once a target has been given
};
extern SearchSettings search;

// Shows "Character string not found:", a blank and at most the first 51 bytes of the
// len bytes at s (CHANGE and SSPLIT report a missing string the same way).
void show_not_found(const char* s, int len);

int cmd_locate(Cmd& c);
int cmd_rlocate(Cmd& c);
int cmd_nlocate(Cmd& c);
int cmd_nrlocate(Cmd& c);
int cmd_zone(Cmd& c);
int cmd_case(Cmd& c);
int cmd_wrap(Cmd& c);
