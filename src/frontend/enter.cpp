// The Enter processing: the changed rows in screen order, as record changes, prefix
// commands, command lines or the text of an F-key, and input mode's new lines.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "command/cmd.h"
#include "command/inputmode.h"
#include "command/interpreter.h"
#include "frontend/display.h"
#include "frontend/editing.h"
#include "frontend/editing_internal.h"
#include "frontend/fkeys.h"
#include "frontend/prefix.h"
#include "frontend/retrieve.h"
#include "services/ending.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/redraw.h"
#include "store/workfile.h"

namespace {

// Rows that stopped Enter could not run wait again, before the rows taken off later.
void wait_again(const std::vector<Waiting>& rows, size_t from) {
    if (from >= rows.size()) return;
    try {
        editing.waiting.insert(editing.waiting.begin(), rows.begin() + static_cast<long>(from),
                               rows.end());
    } catch (const std::bad_alloc&) {
    }
}

// Enter takes the marked message-area rows off the screen before any command runs: the
// commands' echoes and messages go over those rows, and the rows run from what was typed.
// Rows still waiting to be shown (a data row's free text that a shift of the rows took
// off while the area was kept) run first.
// A line typed on over several rows is taken as one. `from_screen` gets the index of the
// first line taken from the screen.
std::vector<Waiting> take_area_rows(size_t& from_screen) {
    std::vector<Waiting> rows;
    rows.swap(editing.waiting);
    from_screen = rows.size();
    for (int row = layout.message_first_row; row < layout.status_row; ++row) {
        if (!image.row_changed[row]) continue;
        int end = line_end(row, layout.status_row - 1);
        try {
            rows.push_back({row, rows_text(row, end)});
        } catch (const std::bad_alloc&) {
            row = end;
            continue;  // the rows keep their marks and run at the next Enter
        }
        for (int r = row; r <= end; ++r) image.row_changed[r] = editing.continued[r] = 0;
        row = end;
    }
    return rows;
}

// The key field of the row, as drawn, holds only blanks.
bool key_field_blank(int row, int key_width) {
    const char* t = image_row(row);
    for (int i = 0; i < key_width; ++i)
        if (t[i] != ' ') return false;
    return key_width > 0;
}

// A prefix command on the row's record; false when the row holds none.
bool run_prefix(int row) {
    Workfile* w = wf();
    Record* r = image.row_record[row];
    if (r == w->top) return false;
    // The key field as the row was drawn: SKEY earlier in this Enter does not move it.
    PrefixCommand p = read_prefix(image_row(row), w->drawn_key_width);
    switch (p.kind) {
        case PrefixKind::none:
            // Blanks typed over a waiting command give it up.
            return key_field_blank(row, w->drawn_key_width) && prefix_cancel(r);
        case PrefixKind::delete_one:
            before_removal(r, 1);
            prefix_delete(w, r);
            break;
        case PrefixKind::delete_n:
            before_removal(r, p.n);
            prefix_delete_n(w, r, p.n);
            break;
        case PrefixKind::block_mark:
            prefix_mark(r);
            break;
        case PrefixKind::insert:
            prefix_insert(w, r, p.n);
            break;
        case PrefixKind::duplicate:
            // The copies hold what the screen shows; a working copy made for that takes
            // the record's place in the list, and is taken in before the command works on
            // it, so that the undo step holds the two in the order they happened.
            save_pending_rows_of(r);
            commit_all_copies();
            prefix_duplicate(w, image.row_record[row], p.n);
            break;
        case PrefixKind::shift_right:
        case PrefixKind::shift_left:
            save_pending_rows_of(r);
            commit_all_copies();
            prefix_shift(w, image.row_record[row], p.n, p.kind == PrefixKind::shift_right);
            break;
        case PrefixKind::duplicate_block:
        case PrefixKind::copy:
        case PrefixKind::move:
        case PrefixKind::copy_block:
        case PrefixKind::move_block:
        case PrefixKind::after:
        case PrefixKind::before:
            prefix_wait(w, r, p);
            break;
    }
    // The row shows its record again, also after a command that was refused: what was
    // typed over the key field has run.
    request_redraw(Redraw::data);
    return true;
}

void commit_row(int row) {
    Workfile* w = wf();
    Record* r = image.row_record[row];
    if (editing.row_text_differs[row]) {
        if (copy_of_row(row) < 0) {
            // The text goes into the record itself: the undo history keeps it as it was.
            r = record_for_change(w, r);
            if (!r) {
                show(msg::no_storage);
                return;
            }
            image.row_record[row] = r;
        }
        editing.row_text_differs[row] = 0;
        copy_back(row);
    }
    w->changed = 1;
    w->current = r;
    request_redraw(Redraw::data);
    int e = copy_of_row(row);
    if (e >= 0) commit_copy(static_cast<size_t>(e));
}

bool workfile_exists(const Workfile* w) {
    for (Workfile* x = main_workfile; x; x = x->next)
        if (x == w) return true;
    return false;
}

// After a command: rows still waiting whose record the command removed lose their marks.
// Their text went into the records before the command ran, so only the marks are left.
void check_waiting_rows() {
    if (editing.shown_wf && !workfile_exists(editing.shown_wf))
        editing.shown_wf = nullptr;  // WF name DELETE
    // The records of the rows, then those of the hidden prefix rows.
    std::vector<int> rows;
    std::vector<const Record*> recs;
    for (int r = 0; r < layout.data_row_count; ++r)
        if (image.row_segment[r] > 0 && (image.row_changed[r] || editing.key_field_typed[r])) {
            rows.push_back(r);
            recs.push_back(image.row_record[r]);
        }
    for (const Mark& m : editing.hidden) recs.push_back(m.rec);
    if (recs.empty()) return;
    Workfile* w = editing.shown_wf;
    std::vector<bool> found(recs.size(), false);
    if (w) {
        size_t left = recs.size();
        for (Record* x = w->top; x && left > 0; x = x->next)
            for (size_t i = 0; i < recs.size(); ++i)
                if (!found[i] && recs[i] == x) {
                    found[i] = true;
                    --left;
                }
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (!found[i]) {
            int r = rows[i];
            image.row_changed[r] = editing.key_field_typed[r] = editing.row_text_differs[r] = 0;
            image.row_segment[r] = 0;
            image.row_record[r] = nullptr;
        }
    for (size_t i = editing.hidden.size(); i-- > 0;)
        if (!found[rows.size() + i])
            editing.hidden.erase(editing.hidden.begin() + static_cast<long>(i));
}

// A command may change any record: everything typed is taken into the records first, and
// the records kept aside for Home are given up.
void settle_before_command() {
    save_pending_rows();
    commit_all_copies();
}

// Runs a row's text as a command line; `row` is where it was typed. Returns true when the
// processing must stop.
bool run_command_row(int row, const std::string& typed) {
    std::vector<char> buffer(typed.begin(), typed.end());
    buffer.push_back('\0');
    char* text = buffer.data();
    if (!scope) {
        // A row above left screen mode: the row is echoed as a line, without the blanks
        // that filled it on the screen.
        size_t n = typed.find_last_not_of(' ');
        std::string line = n == std::string::npos ? std::string() : typed.substr(0, n + 1);
        show_message(line.c_str());
    } else if (quit_requested) {
        show_message(text);
    } else if (row != layout.message_first_row) {
        screen.message_rows_used = 0;
        show_message(text);
    }
    settle_before_command();
    int r = run_command_line(text);
    check_waiting_rows();
    if (r == kCmdExit) {
        fkeys.pending = 0;
        exit_sequence();
    }
    if (r == kCmdDone || r == kCmdEmpty) return false;
    if (r != kCmdFailed) report_internal_error(30, r);
    return true;
}

// The row's text defines the F-key of fkeys.pending. A text too long is refused: the key keeps
// its text, and the processing stops with the row and the rows after it still changed.
// A key takes the first columns of a single row; a line typed on over several rows is
// taken whole, so that a text going on past them is refused rather than cut.
bool define_key(const std::string& text) {
    size_t len = text.size();
    if (len > static_cast<size_t>(screen_cols)) {
        while (len > 0 && text[len - 1] == ' ') --len;
        if (len >= static_cast<size_t>(kFkeyText)) {
            show(msg::string_too_long);
            fkeys.pending = 0;
            return false;
        }
    }
    if (fkey_define(fkeys.pending, text.data(), static_cast<int>(len))) return true;
    fkeys.pending = 0;
    return false;
}

// Input mode: the first changed row becomes a new line after the current line.
void input_enter() {
    int row = 0;
    while (row <= layout.status_row && !image.row_changed[row]) ++row;
    if (row > layout.status_row) {
        input_end();
        screen.redraw_level = DrawLevel::requested;
        return;
    }
    // A line typed on over several rows is one line.
    int end = line_end(row, layout.status_row - 1);
    std::string text = rows_text(row, end);
    size_t n = text.find_last_not_of(' ');
    text.resize(n == std::string::npos ? 0 : n + 1);
    if (!input_line(text.data(), text.size())) {
        screen.redraw_level =
            DrawLevel::message_area;  // the rows stay changed: nothing typed is lost
        return;
    }
    for (int r = row; r <= end; ++r) image.row_changed[r] = editing.continued[r] = 0;
    screen.message_rows_used = 0;
    show_message(text.c_str());
    for (int r = row; r <= end; ++r)
        if (editing.row_has_copy[r]) restore_row_record(r);
    clear_marks(row + 1);
    editing.waiting.clear();  // rows the echo went over are later rows too
    screen.redraw_level = DrawLevel::data_area;
}

void enter_rows() {
    editing.last_enter_empty = 1;
    // Prefix rows never change their record: what was typed on them is a command.
    for (int row = 0; row < layout.data_row_count; ++row) {
        if (!image.row_changed[row] || !editing.key_field_typed[row]) continue;
        if (editing.row_has_copy[row]) restore_row_record(row);
        editing.row_text_differs[row] = 0;
    }
    fkeys.defined_from_row = 0;
    // Working copies made before this Enter stand in the list already: they are taken in
    // first, so that the undo step holds each before any prefix command links records next
    // to it. An Enter that defines an F-key drops them instead, at its end.
    if (fkeys.pending < 1 || fkeys.locked[fkeys.pending]) commit_all_copies();
    bool ruler_goes_on = joins(layout.data_row_count);  // into the first message-area row
    size_t from_screen = 0;
    std::vector<Waiting> area = take_area_rows(from_screen);
    // The data rows and the ruler, from the screen.
    for (int row = 0; row <= layout.data_row_count; ++row) {
        if (!image.row_changed[row]) continue;
        // A line typed on over several rows is taken whole, from the ruler on with the
        // message-area rows it goes on to.
        int end = record_row(row) ? row : line_end(row, layout.data_row_count);
        std::string line = rows_text(row, end);
        bool with_area = end == layout.data_row_count && ruler_goes_on &&
                         from_screen < area.size() &&
                         area[from_screen].row == layout.message_first_row;
        if (with_area) line += area[from_screen].text;
        for (int r = row; r <= end; ++r) image.row_changed[r] = 0;
        int first = row;
        row = end;  // the walk goes on after the line
        if (fkeys.defined_from_row) continue;
        if (fkeys.pending >= 1 && !fkeys.locked[fkeys.pending]) {
            if (!define_key(line)) {
                for (int r = first; r <= end; ++r) image.row_changed[r] = 1;
                wait_again(area, 0);
                return;
            }
            if (with_area) area.erase(area.begin() + static_cast<long>(from_screen));
            fkeys.defined_from_row = 1;
            continue;
        }
        if (with_area) area.erase(area.begin() + static_cast<long>(from_screen));
        editing.last_enter_empty = 0;
        if (record_row(first)) {
            if (editing.key_field_typed[first]) {
                editing.key_field_typed[first] = 0;
                if (run_prefix(first)) continue;
            } else {
                commit_row(first);
                continue;
            }
        }
        if (!record_row(first)) retrieve_record(line);
        if (run_command_row(first, line)) {
            wait_again(area, 0);
            return;
        }
    }
    // The message-area rows, from what was typed on them.
    for (size_t i = 0; i < area.size() && !fkeys.defined_from_row; ++i) {
        const Waiting& a = area[i];
        if (fkeys.pending >= 1 && !fkeys.locked[fkeys.pending]) {
            if (!define_key(a.text)) {
                wait_again(area, i);
                return;
            }
            fkeys.defined_from_row = 1;
            continue;
        }
        editing.last_enter_empty = 0;
        retrieve_record(a.text);
        if (run_command_row(a.row, a.text)) {
            wait_again(area, i + 1);
            return;
        }
    }
    if (fkeys.defined_from_row) {
        // The first changed row defined the key; the others are dropped, and the screen
        // shows the records as they are.
        undo_all_copies();
        clear_marks(0);
        request_redraw(Redraw::data);
    } else {
        commit_all_copies();
        if (editing.last_enter_empty) {
            std::memset(image_row(layout.message_first_row), ' ', static_cast<size_t>(screen_cols));
            std::memcpy(image_row(layout.message_first_row), "NORVA", 5);
            screen.message_rows_used = 1;
        }
        if (prefix_state.block_mark_set) prefix_delete_blocks(wf(), before_block);
        prefix_run_waiting(wf());
    }
    if (fkeys.pending > 0) {
        int n = fkeys.pending;
        fkeys.pending = 0;
        fkey_execute(n);
    }
    if (scope) prefix_report_waiting(wf());
}

}  // namespace

void edit_enter() {
    // An undo step is one Enter with what it takes in and runs. No step stays open while
    // keys are typed (working copies are no step's own), but for input mode: its lines and
    // the numbers they get when it ends are one step with the INPUT that began it, as in
    // line mode, so that UNDO never leaves lines without numbers. In input mode every row
    // is free text, so there are no working copies then.
    if (!input_mode.active || history_state.depth == 0) step_begin();
    struct EndStep {
        ~EndStep() {
            if (!input_mode.active) step_end();
        }
    } end_step;
    cursor.insert_mode = 0;
    show_insert_marker();
    screen.redraw_level = DrawLevel::requested;
    if (input_mode.active) {
        input_enter();
        return;
    }
    retrieve_restart();
    editing.entering = true;
    enter_rows();
    editing.entering = false;
    // A command left screen mode: the rows below it ran in line mode, and nothing of the
    // screen's edit state is left now.
    if (!scope) edit_leave();
}
