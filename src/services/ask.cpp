#include "services/ask.h"

#include <cerrno>
#include <cstdio>

#include "services/ending.h"
#include "services/messages.h"

static int (*screen_ask)(int) = nullptr;

void set_ask_screen(int (*handler)(int)) { screen_ask = handler; }

// One character of standard input; a Ctrl-C that interrupts the wait is reported as such
// rather than taken for the end of the input.
static int next_char() {
    for (;;) {
        int ch = std::getchar();
        if (ch != EOF) return ch;
        if (!std::ferror(stdin) || errno != EINTR) return kAskEnded;
        std::clearerr(stdin);
        if (quitsignalisiert) return kAskInterrupted;
    }
}

int read_answer_char() {
    int ch = next_char();
    if (ch < 0) return ch;
    int rest = ch;
    while (rest != '\n' && rest >= 0) rest = next_char();
    return ch;
}

int ask_yes_no(int line_prompt, int screen_prompt) {
    int ch;
    if (screen_ask) {
        ch = screen_ask(screen_prompt);
    } else {
        show(line_prompt);
        ch = read_answer_char();
    }
    if (ch < 0) return ch;
    return (ch == 'J' || ch == 'j' || ch == 'Y' || ch == 'y') ? 1 : 0;
}
