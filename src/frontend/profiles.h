// Profiles: the installation and private command files that run at start-up, the record
// of what was looked for and found, and PROFILE ? that shows it.
#pragma once
#include <cstdio>

struct Cmd;

// The profile record: up to 10 entries, each a message code and a text of up to 72
// characters. The codes are the messages PROFILE ? shows: a name followed by one of the
// suffixes "not opened", "opened", "not found" and "ignored", a message of its own, or
// kProfileTextOnly for the text alone.
constexpr int kProfileTextOnly = 1;
constexpr int kProfileEntries = 10;
constexpr int kProfileText = 72;
struct ProfileState {
    int codes[kProfileEntries] = {};                     // the entries' message codes
    char texts[kProfileEntries][kProfileText + 1] = {};  // the entries' texts
    int last_entry = -1;    // index of the last entry, -1 when the record is empty
    int running = 0;        // a profile runs and has printed no line-mode message yet
    int message_shown = 0;  // a line-mode message was printed while the profile ran
};
extern ProfileState profiles;

// Looks for the installation profile and then the private profile, runs each one found
// and notes every step in the profile record (start-up, before the file argument).
void run_profiles();
// Runs the open profile file line by line through the interpreter and closes it.
void run_profile_file(std::FILE* pro);
// Removes the profile's hook on messages; reset_all empties the record and the processing
// state (`profiles`).
void profiles_reset();

// PROFILE ?
int cmd_profile(Cmd& c);
