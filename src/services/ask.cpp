/*
 * Questions go to the screen hook when one is set, otherwise to a prompt and standard input;
 * negative codes pass up unchanged, ahead of the yes/no test.
 */
#include "services/ask.h"

#include <cerrno>
#include <cstdio>

#include "frontend/display.h"
#include "services/interrupt.h"
#include "services/messages.h"

int read_input_char() {
    for (;;) {
        // A Ctrl-C that came before the read began would otherwise wait for the next line.
        if (quit_requested) return kAskInterrupted;
        // A stale EINTR from an earlier call would make another read error look like an
        // interruption.
        errno = 0;
        int ch = std::getchar();
        if (ch != EOF) return ch;
        if (!std::ferror(stdin) || errno != EINTR) return kAskEnded;
        std::clearerr(stdin);
        if (quit_requested) return kAskInterrupted;
    }
}

int read_answer_char() {
    flush_messages();
    int ch = read_input_char();
    if (ch < 0) return ch;
    // For an empty line ch is already '\n', so nothing more is read and ask_yes_no returns 0.
    int rest = ch;
    while (rest != '\n' && rest >= 0) rest = read_input_char();
    return ch;
}

int ask_key(int line_prompt, int screen_prompt) {
    if (screen_hooks.ask) return screen_hooks.ask(screen_prompt);
    show(line_prompt);
    int ch = read_answer_char();
    return ch < 0 ? ch : static_cast<unsigned char>(ch);
}

int ask_yes_no(int line_prompt, int screen_prompt) {
    int ch = ask_key(line_prompt, screen_prompt);
    if (ch < 0) return ch;
    return is_yes(ch) ? 1 : 0;
}
