// FILE.
#pragma once

struct Cmd;

int cmd_file(Cmd& c);

// Resumes the FILE question after the window changed its size (text code 1).
int resume_file();
