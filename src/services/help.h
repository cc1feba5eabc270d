// HELP: the overview of the commands or one topic of the help text of the current
// language.
#pragma once
#include <cstddef>

struct Cmd;

// Show the topic whose line begins with key[0..len) ("#" and the topic name in capitals,
// or "# " for the overview): show_english_help from the English text, show_german_help from the
// German one (in ASCII for deutsch). 0 when the topic was shown, 1 when no topic begins with the
// key.
int show_english_help(const char* key, size_t len);
int show_german_help(const char* key, size_t len);
// The same in the current language.
int help_topic(const char* key, size_t len);

// HELP [cmd]
int cmd_help(Cmd& c);
