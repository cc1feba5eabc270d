// LANGUAGE: shows or sets the language of the messages (messages.language).
#pragma once

struct Cmd;

// LANGUAGE [? | DEUTSCH | UDEUTSCH | ENGLISH]
int cmd_language(Cmd& c);
