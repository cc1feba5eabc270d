// The message area: show_message's screen half with its "***" wait when the area is full,
// and the screen-mode forms of a question and of the ending's fresh message area.
#include <cerrno>
#include <cstring>

#include "frontend/display.h"
#include "frontend/screen.h"
#include "frontend/screen_internal.h"
#include "services/ask.h"
#include "services/ending.h"
#include "services/messages.h"
#include "services/utf8.h"

namespace {

// Waits with "***" until the newline key; false when an interrupt or a new window size
// ended the wait instead.
bool wait_full_area() {
    put_terminal(layout.status_row, 0, "***", 3);
    term->move(layout.status_row, 3);
    term->refresh();
    for (;;) {
        int k = term->get_key();
        if (quit_requested) {
            put_terminal(layout.status_row, 0, "   ", 3);
            return false;
        }
        if (window_resized || k == key::kResize) {
            window_resized = 1;
            return false;
        }
        if (k == 10 || k == key::kEnter) break;
        if (k == key::kErr && errno != EINTR) return false;  // the terminal is gone
    }
    screen.message_rows_used = 0;
    put_terminal(layout.status_row, 0, "   ", 3);
    return true;
}

}  // namespace

int screen_ask(int prompt) {
    show(prompt);
    if (!scope) return ask_key(prompt, prompt);
    blank_message_area(screen.message_rows_used);
    cursor.row = layout.message_first_row + screen.message_rows_used < layout.status_row
                     ? layout.message_first_row + screen.message_rows_used
                     : layout.status_row - 1;
    term->move(cursor.row, 0);
    term->refresh();
    int k = term->get_key();
    if (quit_requested) return kAskInterrupted;
    if (window_resized || k == key::kResize) {
        window_resized = 1;
        return kAskResized;
    }
    if (k == key::kErr) return kAskEnded;
    return k;
}

void ending_refresh() { term->refresh(); }

void ending_fresh_message_area() {
    for (int r = layout.message_first_row;
         r < layout.message_first_row + 2 && r < layout.status_row; ++r) {
        std::memset(image_row(r), ' ', static_cast<size_t>(screen_cols));
        write_row(r);
    }
    if (layout.message_first_row + 1 < layout.status_row) {
        std::memcpy(image_row(layout.message_first_row + 1), "NORVA", 5);
        write_row(layout.message_first_row + 1);
    }
    screen.message_rows_used = 2;
}

// ---- The message area ----

void screen_message(const char* text) {
    size_t len = std::strlen(text);
    size_t at = 0;
    do {
        if (!scope) {  // a new window size that did not suit screen mode
            show_message(text + at);
            return;
        }
        if (screen.message_rows_used >= layout.message_row_count) screen.message_rows_used = 0;
        int row = layout.message_first_row + screen.message_rows_used;
        lift_row(row);  // a row typed on waits below the messages
        char* line = image_row(row);
        std::memset(line, ' ', static_cast<size_t>(screen_cols));
        size_t n = len - at < static_cast<size_t>(screen_cols) ? len - at : screen_cols;
        if (text_encoding.utf8) {
            // As many characters as fill the row (a row takes at least one byte).
            size_t rest = len - at;
            int avail = rest > 1u << 30 ? 1 << 30 : static_cast<int>(rest);
            bool masked = false;
            int taken = 0;
            lay_out_text(row, 0, text + at, avail, screen_cols, &masked, &taken);
            n = taken > 0 ? static_cast<size_t>(taken) : 1;
        } else {
            std::memcpy(line, text + at, n);
        }
        image.row_segment[row] = 0;
        write_row(row);
        at += n;
        ++screen.message_rows_used;
        if (layout.message_first_row + screen.message_rows_used >= layout.status_row &&
            !wait_full_area()) {
            if (quit_requested) {
                screen.message_rows_used = 0;
                screen_message("q");
                resume_requests.end = 1;
                return;
            }
            if (window_resized) {
                // The new screen is drawn before the messages go on in its message area.
                screen_reenter();
                if (scope) {
                    draw_screen(DrawLevel::requested);
                    term->refresh();
                }
                continue;
            }
            return;
        }
    } while (at < len);
}
