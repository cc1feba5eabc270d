#include "command/linecmds.h"

#include "command/interpreter.h"

int cmd_input(Cmd& c) { return cmd_notyet(c); }
int cmd_delete(Cmd& c) { return cmd_notyet(c); }
int cmd_deletel(Cmd& c) { return cmd_notyet(c); }
int cmd_copy(Cmd& c) { return cmd_notyet(c); }
int cmd_move(Cmd& c) { return cmd_notyet(c); }
int cmd_count(Cmd& c) { return cmd_notyet(c); }
int cmd_display(Cmd& c) { return cmd_notyet(c); }

#include <cstdio>

#include "services/messages.h"
#include "store/workfile.h"

// Provisional form: key and text.
void format_record_line(const Workfile*, const Record* r, char* buf, size_t size) {
    std::snprintf(buf, size, "%s %.*s", r->key, r->length, r->data());
}

void show_record(const Workfile* w, const Record* r) {
    char buf[512];
    format_record_line(w, r, buf, sizeof buf);
    eazone(buf);
}
