// Search settings ZONE, CASE, WRAP and the LOCATE family.
#pragma once

struct Cmd;

// The search target of the LOCATE family: one for the whole program, kept from one
// command to the next, so that a bare LOCATE repeats the previous search.
extern char locate_target[256];  // the target; it ends at its first zero byte
extern int locate_first_column;  // first column searched
extern int locate_last_column;   // last column searched; 0 = to the end of each record
extern int locate_ignore_case;   // 1 = letters compared without regard to case
extern int locate_target_given;  // 1 once a target has been given

// Back to the state at start: no target, columns 1 to the end, case as typed.
void locate_reset();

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
