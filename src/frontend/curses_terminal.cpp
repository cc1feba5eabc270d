// The only file that includes <curses.h>.
#include "frontend/curses_terminal.h"

// Member names such as move and refresh must not meet the library's macros.
#define NCURSES_NOMACROS
#include <curses.h>

#include <cerrno>
#include <cstdio>

static_assert(key::kDown == KEY_DOWN && key::kUp == KEY_UP && key::kLeft == KEY_LEFT &&
              key::kRight == KEY_RIGHT && key::kHome == KEY_HOME &&
              key::kBackspace == KEY_BACKSPACE && key::kF0 == KEY_F0 && key::kDc == KEY_DC &&
              key::kIc == KEY_IC && key::kNpage == KEY_NPAGE && key::kPpage == KEY_PPAGE &&
              key::kEnter == KEY_ENTER && key::kEnd == KEY_END && key::kResize == KEY_RESIZE &&
              key::kErr == ERR);

namespace {

class CursesTerminal : public Terminal {
   public:
    bool start() override {
        // newterm, not initscr: an unusable terminal type must not end the program.
        screen_ = newterm(nullptr, stdout, stdin);
        interrupted_ = false;
        if (!screen_) return false;
        // A terminal that cannot address the cursor cannot show the screen.
        const char* cup = tigetstr("cup");
        if (!cup || cup == reinterpret_cast<const char*>(-1)) {
            stop();
            return false;
        }
        return true;
    }
    void stop() override {
        if (!screen_) return;
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
    }
    int lines() override { return LINES; }
    int cols() override { return COLS; }
    void modes() override {
        cbreak();
        noecho();
        keypad(stdscr, TRUE);
    }
    std::string reset_sequence() override {
        std::string s;
        for (const char* cap : {"sgr0", "cnorm", "rmkx", "clear", "rmcup"}) {
            const char* v = tigetstr(cap);
            if (v && v != reinterpret_cast<const char*>(-1)) s += v;
        }
        return s;
    }
    void move(int row, int col) override { wmove(stdscr, row, col); }
    // A control character (a typed Tab) takes one cell, shown as ".", as the record
    // rows show them: curses would expand it and move the rest of the row.
    static chtype cell(char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        return c < 32 || c == 127 ? static_cast<chtype>('.') : c;
    }
    void put(const char* s, int n) override {
        for (int i = 0; i < n; ++i) waddch(stdscr, cell(s[i]));
    }
    void put_char(char ch) override { waddch(stdscr, cell(ch)); }
    void put_text(const char* s, int n, int) override { waddnstr(stdscr, s, n); }
    void insert_char(char ch) override { winsch(stdscr, cell(ch)); }
    void delete_char() override { wdelch(stdscr); }
    void clear_to_bottom() override { wclrtobot(stdscr); }
    void refresh() override { wrefresh(stdscr); }
    int get_key() override {
        // A read that a signal interrupted leaves a second ERR queued in curses, which
        // the next wgetch would return at once: it is taken without waiting.
        if (interrupted_) {
            interrupted_ = false;
            wtimeout(stdscr, 0);
            int k = wgetch(stdscr);
            wtimeout(stdscr, -1);
            if (k != ERR) return k;
        }
        errno = 0;
        int k = wgetch(stdscr);
        if (k == ERR && errno == EINTR) interrupted_ = true;
        return k;
    }
    void standout(bool on) override {
        if (on)
            wattron(stdscr, A_BOLD | A_REVERSE);
        else
            wattroff(stdscr, A_BOLD | A_REVERSE);
    }
    void beep() override { ::beep(); }

   private:
    SCREEN* screen_ = nullptr;
    bool interrupted_ = false;
};

}  // namespace

Terminal* curses_terminal() {
    static CursesTerminal t;
    return &t;
}
