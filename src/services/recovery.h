// Finding the work again: the save files that an emergency end left for a file.
#pragma once

// After LOAD of the file `file_name` (found or new): when the current directory or $HOME
// holds save files of a file of that base name, shows the newest of them and the time it
// was saved, so that the user finds the work an emergency save kept. Reads the two
// directories once; anything it cannot read is passed over in silence.
void report_save_files(const char* file_name);
// True when the directory entry `entry` is a save file ("zoB." + stamp + "." + workfile
// + "." + converted name, perhaps with the ".1" to ".99" of a name that was taken) of a
// file whose base name is that of `file_name` (exposed for tests).
bool is_save_of(const char* entry, const char* file_name);
