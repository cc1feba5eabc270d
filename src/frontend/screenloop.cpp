#include "frontend/screenloop.h"

#include <cerrno>
#include <cstring>

#include "command/cmd.h"
#include "command/inputmode.h"
#include "command/interpreter.h"
#include "command/operands.h"
#include "frontend/display.h"
#include "frontend/keyboard.h"
#include "frontend/screen.h"
#include "services/ask.h"
#include "services/ending.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/redraw.h"

namespace {

// Ctrl-C while waiting for a key: outside input mode the key becomes Enter with "q" on
// the first message-area row, in input mode plain Enter (which ends input mode). The
// message the interrupt handler prints in line mode is shown here.
int quit_key() {
    if (!input_mode.active) {
        char* row = image_row(layout.message_first_row);
        std::memset(row, ' ', static_cast<size_t>(screen_cols));
        row[0] = 'q';
        write_row(layout.message_first_row);
        image.row_changed[layout.message_first_row] = 1;
        screen.message_rows_used = 1;
    }
    show(sigint_message());
    return 10;
}

// Runs the interpreter with an internal entry code (1: the FILE question, 2: END).
void resume(char code) {
    char text[2] = {code, '\0'};
    step_begin();
    int r = run_command_line(text);
    step_end();
    if (r == kCmdExit) exit_sequence();
    screen.redraw_level = DrawLevel::requested;
}

}  // namespace

void screen_mode_loop() {
    screen.redraw_level = DrawLevel::requested;
    while (scope) {
        if (window_resized) {
            if (!screen_reenter()) break;
            screen.redraw_level = DrawLevel::requested;
        }
        draw_screen(screen.redraw_level);
        term->refresh();
        if (resume_requests.file) {
            resume('\1');
            continue;
        }
        if (resume_requests.end) {
            resume('\2');
            continue;
        }
        bool from_terminal = false;
        errno = 0;
        int k = next_key(from_terminal);
        if (from_terminal) {
            if (k == key::kResize) window_resized = 1;
            if (quit_requested) {
                k = quit_key();
            } else if (k == key::kErr || k == key::kResize) {
                if (window_resized || errno == EINTR) continue;
                screen_leave();
                end_of_input();  // the terminal has gone
            }
        }
        dispatch_key(k);
    }
}

int cmd_scope(Cmd& c) {
    int which = 0;  // 0 ON, 1 OFF, 2 ?
    if (read_question(c)) {
        which = 2;
    } else if (!at_command_end(c)) {
        char* p = c.pos;
        while (is_letter(*p)) ++p;
        long n = p - c.pos;
        if (n == 0 || n > 3) return cmd_error(c);
        if (n == 1 && upper(*c.pos) == 'O') return refuse(msg::parameter_ambiguous);
        static const char* const words[2] = {"ON", "OFF"};
        which = match_option(c, words, 2);
        if (which < 0) return cmd_error(c);
    }
    if (cmd_endcheck(c)) return 1;
    switch (which) {
        case 0:
            if (!scope && enter_screen_mode()) {
                compute_layout();
                request_redraw(Redraw::status);
            }
            break;
        case 1:
            screen_leave();
            break;
        case 2:
            show_message(scope ? "ON" : "OFF");
            break;
        default:
            report_internal_error(27, which);
            break;
    }
    return 0;
}
