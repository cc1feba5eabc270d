// The keyboard in screen mode: the escape-sequence decoder (a pure function), the key
// dispatch with cursor movement, insert mode, Delete, typing into the screen image, the
// F-keys and Enter, and the KEYBOARD command.
#pragma once

struct Cmd;

constexpr int kReplaySize = 8;

// What the keyboard keeps between keys.
struct KeyboardState {
    int report_all = 0;  // KEYBOARD ALL: keys without a function are reported
    // Keys processed before the next key is read (oldest first).
    int replay_queue[kReplaySize] = {};
    int replay_count = 0;  // keys in replay_queue
};
extern KeyboardState keyboard;

void queue_key(int k);
// The next key: the oldest queued one, else one read from the terminal (from_terminal).
int next_key(bool& from_terminal);

// What an escape sequence asks for.
enum class EscAction {
    kUp,
    kDown,
    kRight,
    kLeft,
    kRestore,
    kDelete,
    kEnd,
    kFkey,
    kPageUp,
    kPageDown,
    kInsert
};
struct EscResult {
    int state;         // 0: more characters needed, 1: recognised, -1: not recognised
    EscAction action;  // when recognised
    int fkey;          // F-key number for kFkey
    bool counted;      // counts in screen.escape_key_count (a key that curses should have decoded)
};
// Decodes the n characters that followed an Escape.
EscResult decode_escape(const int* chars, int n);

// Handles one key (the screen-mode loop reads it).
void dispatch_key(int k);

// KEYBoard [?|NORVA|ALL|TEST]
int cmd_keyboard(Cmd& c);
