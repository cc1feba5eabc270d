// External commands: CALL and "_", which hand the rest of the line to the command
// processor, and MANUAL, the table of named command lines for the manual.
#pragma once
#include <list>
#include <string>

struct Cmd;

// One entry of the manual table: a name of 1 to 4 letters or digits, case as typed, and a
// command line of at most 99 characters.
struct ManualEntry {
    std::string name;
    std::string text;
};
constexpr size_t kManualName = 4;
constexpr size_t kManualText = 99;

// The built-in entry "0": norva's own manual page, shown through the screen hand-over.
constexpr const char* kManualDefault = "man norva";

// The manual table; at start the built-in one: the entry "0", which is also the default.
struct ManualTable {
    std::list<ManualEntry> entries = {{"0", kManualDefault}};  // the table in list order
    std::string default_name = "0";  // the name of the default entry; empty for none
};
extern ManualTable manual;

// Passes a command line to the command processor and waits for its end. In screen mode
// the terminal is given up first and taken back afterwards, with the Enter wait between.
// Returns false, after reporting it, when no command processor could be started.
bool run_external(const char* text);
// True when an external command gets the terminal from the screen (screen mode).
bool screen_handed_over();

int cmd_call(Cmd& c);
int cmd_manual(Cmd& c);
