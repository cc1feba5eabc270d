/*
 * Starts the program, then alternates between the line-mode and the screen-mode loop. Set-up comes
 * in a fixed order: the main workfile, the screen, the profiles, and last a LOAD built from the
 * program argument, which runs like a typed command. The shared flag scope picks the loop, and a
 * loop returns here once scope no longer suits it.
 */
#include "frontend/startup.h"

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
#include "store/workfile.h"

std::string load_command(const char* arg, char sep) {
    // Without a blank or sep the path goes out bare, its quotes untouched; otherwise it is quoted
    // and its own quotes are doubled: a b's becomes loa 'a b''s'.
    bool quote = std::strchr(arg, ' ') != nullptr || std::strchr(arg, sep) != nullptr;
    std::string s = "loa ";
    if (!quote) return s + arg;
    s += '\'';
    for (const char* p = arg; *p; ++p) {
        s += *p;
        if (*p == '\'') s += '\'';
    }
    s += '\'';
    return s;
}

int read_command_line(char* buf) {
    flush_messages();
    int n = 0;
    while (n < 80) {
        int ch = read_input_char();
        if (ch == kAskInterrupted) break;  // Ctrl-C: the loop makes the line "q"
        if (ch == kAskEnded) {
            // Text cut short by the end of the input still counts as a line; -1 is kept for a call
            // that read nothing.
            if (n == 0) {
                buf[0] = '\0';
                return -1;
            }
            break;
        }
        if (ch == '\n') break;
        buf[n++] = static_cast<char>(ch);
    }
    if (n == 80) {
        // A line of exactly 80 characters: its own line end belongs to it.
        int ch = read_input_char();
        // Left unread, the line end would come back as an empty line, which ends input mode. Any
        // other character is pushed back to begin the next line.
        if (ch >= 0 && ch != '\n') std::ungetc(ch, stdin);
    }
    buf[n] = '\0';
    return n;
}

void line_mode_loop() {
    static char zeile[81];
    for (;;) {
        if (screen_after_resize()) return;  // the window fits the screen again
        int n = quitsignalisiert ? 0 : read_command_line(zeile);
        if (quitsignalisiert) {
            // Ctrl-C, also while the read waited (it was interrupted): the line is QUIT.
            if (inputm) inpend();
            std::strcpy(zeile, "q");
        } else {
            if (n < 0) end_of_input();
            if (n == 0) {
                if (inputm) inpend();
                eazone("NORVA");
                continue;
            }
            if (inputm) {
                input_line(zeile, static_cast<size_t>(n));
                continue;
            }
        }
        int r = ausfue(zeile);
        if (r == kCmdExit) exit_sequence();
        if (r != kCmdDone && r != kCmdFailed && r != kCmdEmpty) profeh(5, r);
        if (scope) return;  // SCOPE ON: the screen-mode loop takes over
    }
}

void norva_main(int argc, char** argv) {
    la = default_language();
    manual_reset();
    prepare_time();
    install_handlers();
    // The nothrow form gives null on failure, so the test below can report it, and wfini1 is then
    // not called.
    wmain = wakt = new (std::nothrow) Workfile{};
    if (!wmain || !wfini1("MAIN    ")) {
        std::fputs("norva: no storage for the workfile MAIN\n", stderr);
        std::exit(0);
    }
    // On the first entry into screen mode, apply_width takes this as the old width.
    screen_cols = 80;
    fkeys_init();
    edit_reset();
    curses();
    wfini2();
    if (scope) bilgro();
    run_profiles();  // what a profile sets holds already for the file argument
    if (argc > 1) {
        std::string cmd = load_command(argv[1], cmdsep);
        std::vector<char> text(cmd.begin(), cmd.end());
        text.push_back('\0');
        ausfue(text.data());
    }
    if (!scope) eazone("NORVA");
    for (;;) {
        if (scope)
            screen_mode_loop();
        else
            line_mode_loop();
    }
}
