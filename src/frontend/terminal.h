// The terminal layer: exactly the curses calls the screen needs. The program uses the
// curses one (curses_terminal.cpp, the only file that includes <curses.h>); unit tests
// use one in memory.
#pragma once
#include <string>

// Key codes as the curses library numbers them (curses_terminal.cpp checks that they
// agree with <curses.h>).
namespace key {
constexpr int kErr = -1;  // no key: the wait was interrupted by a signal, or input ended
constexpr int kDown = 0402;
constexpr int kUp = 0403;
constexpr int kLeft = 0404;
constexpr int kRight = 0405;
constexpr int kHome = 0406;
constexpr int kBackspace = 0407;
constexpr int kF0 = 0410;  // F(n) = kF0 + n, for n up to 63
constexpr int kDc = 0512;
constexpr int kIc = 0513;
constexpr int kNpage = 0522;
constexpr int kPpage = 0523;
constexpr int kEnter = 0527;
constexpr int kEnd = 0550;
constexpr int kResize = 0632;
constexpr int f(int n) { return kF0 + n; }
}  // namespace key

struct Terminal {
    virtual ~Terminal() = default;
    // Starts curses on standard input and output (newterm). False when the terminal
    // type cannot be used; nothing is then changed.
    virtual bool start() = 0;
    // Ends curses (endwin) and releases what start made.
    virtual void stop() = 0;
    virtual int lines() = 0;  // LINES
    virtual int cols() = 0;   // COLS
    // cbreak input, no echo, keypad decoding.
    virtual void modes() = 0;
    // The bytes that reset the terminal (attributes off, cursor visible, keypad and
    // cursor addressing mode off), as the terminal description gives them; read once
    // after start so that a signal handler can write them.
    virtual std::string reset_sequence() = 0;

    virtual void move(int row, int col) = 0;     // wmove
    virtual void put(const char* s, int n) = 0;  // waddnstr
    virtual void put_char(char ch) = 0;          // waddch
    // One character of n UTF-8 bytes (with its combining marks) that the caller knows to
    // take `cells` cells (1 or 2): waddnstr under a UTF-8 locale.
    virtual void put_text(const char* s, int n, int cells) = 0;
    virtual void insert_char(char ch) = 0;  // winsch
    virtual void delete_char() = 0;         // wdelch
    virtual void clear_to_bottom() = 0;     // wclrtobot
    virtual void refresh() = 0;             // wrefresh
    virtual int get_key() = 0;              // wgetch, blocking; key::kErr
    virtual void standout(bool on) = 0;     // bold and reverse
    virtual void beep() = 0;
};
