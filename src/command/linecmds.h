// Line commands: INPUT, DELETE, DL/DELETEL, COPY, MOVE, COUNT, DISPLAY.
#pragma once

struct Cmd;

int cmd_input(Cmd& c);
int cmd_delete(Cmd& c);
int cmd_deletel(Cmd& c);
int cmd_copy(Cmd& c);
int cmd_move(Cmd& c);
int cmd_count(Cmd& c);
int cmd_display(Cmd& c);

#include <cstddef>

struct Record;
struct Workfile;

// Formats the record display line of record r of workfile w (key field, marker, text)
// into buf, cut at size.
void format_record_line(const Workfile* w, const Record* r, char* buf, size_t size);
// Shows the record display line of r through show_message.
void show_record(const Workfile* w, const Record* r);
