// FILE.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

struct Cmd;
struct Workfile;

int cmd_file(Cmd& c);

// Resumes the FILE question after the window changed its size (text code 1).
int resume_file();

// Back to the state at start: no question pending, no write made to fail.
void file_reset();

// The file named by w's file_name is now as st describes it (LOAD read it, FILE wrote
// it); FILE asks before it replaces a file that no longer is.
void remember_on_disk(Workfile* w, const struct stat& st);

// The file name that FILE takes from the separator record `text` (n bytes) when it splits
// a workfile in the form of MULTIPLE option `form`: 1 "$$$name$$$", 2 the pattern `sep`
// around "DDD". False when the text is no separator record of that form.
bool separator_file_name(int form, const char* sep, const char* text, size_t n, std::string& name);
// The separator record of that form for the file `name`, into out. False when a pattern
// `sep` has no "DDD" (out is then untouched).
bool separator_record(int form, const char* sep, const char* name, std::string& out);
