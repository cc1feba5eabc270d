#include "command/workfiles.h"

#include <cstdio>
#include <cstring>

#include "command/cmd.h"
#include "command/scan.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/redraw.h"
#include "store/workfile.h"

namespace {

const char kMain[] = "MAIN    ";

// What the first operand named.
enum class First { kNone, kName, kActive, kList };
// What the second operand asked for.
enum class Second { kNone, kDelete, kAll };

void show_list_line(const Workfile* w) {
    std::snprintf(messages.report_buffer, kMsgSize, "%.8s %s", w->name, w->file_name);
    show_message(messages.report_buffer);
}

// Reads the second operand: DELETE (and for "?" also ALL) in any leading part.
// Returns false after showing the message when it is something else.
bool read_second(Cmd& c, First first, Second& second) {
    second = Second::kNone;
    if (at_command_end(c)) return true;
    static const char* const kDeleteOnly[] = {"DELETE"};
    static const char* const kAllDelete[] = {"ALL", "DELETE"};
    int k =
        first == First::kList ? match_option(c, kAllDelete, 2) : match_option(c, kDeleteOnly, 1);
    if (k < 0) {
        show_formatted(msg::invalid_second_parameter, c.start);
        return false;
    }
    bool del = first == First::kList ? k == 1 : k == 0;
    second = del ? Second::kDelete : Second::kAll;
    if (cmd_endcheck(c) != 0) return false;
    return true;
}

// WF name: activate it, or create it when there is none.
int activate(const char* name8) {
    if (Workfile* w = find_workfile(name8)) {
        active_workfile = w;
        request_redraw(Redraw::status);
        return 0;
    }
    if (!create_workfile(name8)) return refuse(msg::no_storage);
    show(msg::workfile_created);
    return 0;
}

int remove_workfile(Workfile* w, const char* name8) {
    if (std::memcmp(name8, kMain, 8) == 0) return refuse(msg::main_not_deletable);
    if (!w) return refuse(msg::workfile_not_found);
    delete_workfile(w);
    return 0;
}

int list(Second second) {
    if (second == Second::kAll) {
        for (const Workfile* w = main_workfile; w; w = w->next) show_list_line(w);
    } else {
        show_list_line(active_workfile);  // "WF ? DELETE" lists too: "?" never deletes
    }
    return 0;
}

// Reads the first operand; false after the message was shown.
bool read_first(Cmd& c, First& first, char* name8) {
    if (at_command_end(c)) {
        first = First::kNone;
        return true;
    }
    if (*c.pos == '*' || *c.pos == '?') {
        first = *c.pos == '*' ? First::kActive : First::kList;
        c.pos = skip_blanks(c.pos + 1, c.end);
        return true;
    }
    ScannedWorkfileName got = scan_workfile_name(c.pos, c.end);
    if (got.outcome == 2) {
        first = First::kName;
        std::memcpy(name8, got.name, 9);
        return true;
    }
    if (got.outcome != 3) cmd_error(c);  // outcome 3: "Workfile name longer..." was shown
    return false;
}

}  // namespace

// WF [name|* [DELETE]] | [? [ALL]]; WORKFILE alike.
int cmd_wf(Cmd& c) {
    First first;
    char name8[9];
    if (!read_first(c, first, name8)) return 1;
    Second second = Second::kNone;
    if (first != First::kNone && !read_second(c, first, second)) return 1;
    switch (first) {
        case First::kNone:
            if (active_workfile != main_workfile) request_redraw(Redraw::status);
            active_workfile = main_workfile;
            return 0;
        case First::kList:
            return list(second);
        case First::kActive:
            if (second == Second::kDelete)
                return remove_workfile(active_workfile, active_workfile->name);
            return 0;
        case First::kName:
            if (second == Second::kDelete) return remove_workfile(find_workfile(name8), name8);
            return activate(name8);
    }
    return 0;
}
