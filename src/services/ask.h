// Yes/no questions: line mode prints the "enter" prompt and reads one character (the rest
// of that input line is discarded, so that an answer like "yes" runs nothing); screen mode
// shows the "press" prompt and reads one key through screen_hooks.ask.
#pragma once

// A question cut off by a new window size is asked again from the screen loop, through the
// interpreter's reserved texts.
struct ResumeRequests {
    int file = 0;  // 1: FILE's question is asked again
    int end = 0;   // 1: END/QUIT runs (again)
};
extern ResumeRequests resume_requests;

// Answers other than yes and no.
constexpr int kAskEnded = -1;        // the input has ended
constexpr int kAskResized = -2;      // the window changed its size (screen mode)
constexpr int kAskInterrupted = -3;  // a quit request (Ctrl-C) arrived while waiting

// Asks and returns the key answered (a byte value), or one of the codes above.
int ask_key(int line_prompt, int screen_prompt);
// True for the answers that mean yes: J, j, Y or y.
inline bool is_yes(int key) { return key == 'J' || key == 'j' || key == 'Y' || key == 'y'; }
// Returns 1 for J, j, Y or y, 0 for any other answer, or one of the codes above.
int ask_yes_no(int line_prompt, int screen_prompt);
// Reads one character of standard input. A signal that interrupts the wait (a new window
// size, say) is not the end of the input: the read goes on, unless a quit request (Ctrl-C)
// came with it. Returns the byte value, kAskEnded or kAskInterrupted. Every line-mode
// read of standard input goes through here.
int read_input_char();
// Reads one character of line-mode input and discards the rest of its line; returns the
// character, kAskEnded or kAskInterrupted.
int read_answer_char();
