// Command retrieve: the command lines run from the screen, kept so that the editor
// function 'retrieve' can bring them back, the newest first, one further back at each press.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kRetrieveLines = 20;  // the lines kept; older ones are forgotten

struct RetrieveState {
    std::vector<std::string> lines;  // the lines run, oldest first, at most kRetrieveLines
    size_t taken = 0;  // lines retrieved since the last Enter: the next is before them
};
extern RetrieveState retrieve_state;

// A command line run from the screen (trailing blanks are dropped; an empty line and the
// newest line again are not kept twice).
void retrieve_record(const std::string& line);
// The next older line, or null with the catalogue message to show in `why` (no line run
// yet, or none older than those retrieved).
const std::string* retrieve_older(int& why);
// An Enter: the next press begins with the newest line again.
void retrieve_restart();
