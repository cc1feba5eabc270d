// LANGUAGE: shows or sets the language of the messages (la).
#pragma once

struct Cmd;

// LANGUAGE [? | DEUTSCH | UDEUTSCH | ENGLISH]
int cmd_language(Cmd& c);
