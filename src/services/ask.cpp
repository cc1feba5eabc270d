#include "services/ask.h"

#include <cstdio>

#include "services/messages.h"

static int (*screen_ask)(int) = nullptr;

void set_ask_screen(int (*handler)(int)) { screen_ask = handler; }

int read_answer_char() {
    int ch = std::getchar();
    if (ch == EOF) return -1;
    int rest = ch;
    while (rest != '\n' && rest != EOF) rest = std::getchar();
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
    if (ch < 0) return -1;
    return (ch == 'J' || ch == 'j' || ch == 'Y' || ch == 'y') ? 1 : 0;
}
