#include "app/startup.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "command/inputmode.h"
#include "command/interpreter.h"
#include "frontend/display.h"
#include "frontend/editing.h"
#include "frontend/fkeys.h"
#include "frontend/profiles.h"
#include "frontend/screen.h"
#include "frontend/screenloop.h"
#include "services/ask.h"
#include "services/debug.h"
#include "services/ending.h"
#include "services/external.h"
#include "services/messages.h"
#include "services/utf8.h"
#include "store/history.h"
#include "store/workfile.h"

std::string load_command(const char* arg) {
    // The shell has expanded what it meant to; the argument is a path as it stands. It is
    // always quoted, so that no blank, separator, quote or parenthesis in it is read as
    // LOAD syntax, and a leading "~" (which the shell left alone) is made relative, so
    // that neither this LOAD nor a later FILE takes it for a home directory.
    std::string s = "loa ";
    if (*arg == '\0') return s;
    s += '\'';
    if (*arg == '~') s += "./";
    for (const char* p = arg; *p; ++p) {
        s += *p;
        if (*p == '\'') s += '\'';
    }
    s += '\'';
    return s;
}

int read_command_line(std::string& line, size_t limit) {
    flush_messages();
    line.clear();
    bool too_long = false;
    bool no_storage = false;
    for (;;) {
        int ch = read_input_char();
        if (ch == kAskInterrupted) break;  // Ctrl-C: the loop makes the line "q"
        if (ch == kAskEnded) {
            if (line.empty() && !too_long && !no_storage) return kLineEnded;
            break;
        }
        if (ch == '\n') break;
        // A line is taken whole or not at all: past the limit the rest of it is read and
        // dropped, so that no tail of it can run as a line of its own.
        if (too_long || no_storage) continue;
        if (line.size() >= limit) {
            too_long = true;
            continue;
        }
        try {
            line.push_back(static_cast<char>(ch));
        } catch (const std::bad_alloc&) {
            no_storage = true;
        }
    }
    if (too_long || no_storage) {
        line.clear();
        line.shrink_to_fit();
        return too_long ? kLineTooLong : kLineNoStorage;
    }
    return static_cast<int>(line.size());
}

namespace {

// An undo step is one line, and input mode with every line it takes in.
void end_line_step() {
    if (!input_mode.active && history_state.depth > 0) step_end();
}

}  // namespace

void line_mode_loop() {
    std::string command_line_text;
    for (;;) {
        end_line_step();
        if (screen_after_resize()) {                  // the window fits the screen again
            if (history_state.depth > 0) step_end();  // the screen makes steps of its own
            return;
        }
        size_t limit = input_mode.active ? kInputLineMax : kCommandLineMax;
        int n = quit_requested ? 0 : read_command_line(command_line_text, limit);
        if (history_state.depth == 0) step_begin();
        if (quit_requested) {
            // Ctrl-C, also while the read waited (it was interrupted): the line is QUIT.
            if (input_mode.active) input_end();
            command_line_text.assign(1, 'q');
        } else {
            if (n == kLineEnded) end_of_input();
            if (n == kLineTooLong) {
                show_formatted(msg::line_too_long, static_cast<int>(limit));
                continue;
            }
            if (n == kLineNoStorage) {
                show(msg::no_storage);
                continue;
            }
            if (n == 0) {
                if (input_mode.active) input_end();
                show_message("NORVA");
                continue;
            }
            if (input_mode.active) {
                input_line(command_line_text.data(), static_cast<size_t>(n));
                continue;
            }
        }
        int r = run_command_line(command_line_text.data());
        if (r == kCmdExit) exit_sequence();
        if (r != kCmdDone && r != kCmdFailed && r != kCmdEmpty) report_internal_error(5, r);
        if (scope) {
            end_line_step();
            return;  // SCOPE ON: the screen-mode loop takes over
        }
    }
}

void norva_main(int argc, char** argv) {
    messages.language = default_language();
    // Text is shown and typed as characters only on a UTF-8 terminal; under any other
    // locale the program keeps the C locale and every byte stays as it was.
    text_encoding.utf8 = locale_is_utf8();
    if (!text_encoding.utf8) std::setlocale(LC_CTYPE, "C");
    prepare_terminal_texts();
    prepare_time();
    install_handlers();
    main_workfile = active_workfile = new (std::nothrow) Workfile{};
    if (!main_workfile || !init_active_workfile("MAIN    ")) {
        std::fputs("norva: no storage for the workfile MAIN\n", stderr);
        std::exit(0);
    }
    screen_cols = 80;
    fkeys_init();
    edit_reset();
    enter_screen_mode();
    init_active_widths();
    if (scope) compute_layout();
    run_profiles();  // what a profile sets holds already for the file argument
    if (argc > 1) {
        // A profile that ends in input mode still starts the session in input mode: the
        // LOAD ends it (as every command does), and it opens again after the current line
        // once the file's records are in.
        bool input = input_mode.active != 0;
        std::string cmd = load_command(argv[1]);
        std::vector<char> text(cmd.begin(), cmd.end());
        text.push_back('\0');
        run_command_line(text.data());
        if (input && !input_mode.active) input_begin();
    }
    if (!scope) show_message("NORVA");
    for (;;) {
        if (scope)
            screen_mode_loop();
        else
            line_mode_loop();
    }
}
