// What the screen benchmarks share: a terminal that only counts what it is given, and a
// workfile of n records with the middle one as the current line.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/reset.h"
#include "frontend/display.h"
#include "frontend/editing.h"
#include "frontend/fkeys.h"
#include "frontend/screen.h"
#include "frontend/terminal.h"
#include "services/utf8.h"
#include "store/workfile.h"

// A terminal that only counts what it is given.
struct CountingTerminal : Terminal {
    CountingTerminal(int lines, int cols) : lines_(lines), cols_(cols) {}
    long chars = 0;
    bool start() override { return true; }
    void stop() override {}
    int lines() override { return lines_; }
    int cols() override { return cols_; }
    void modes() override {}
    std::string reset_sequence() override { return ""; }
    void move(int, int) override {}
    void put(const char*, int n) override { chars += n; }
    void put_char(char) override { ++chars; }
    void put_text(const char*, int n, int) override { chars += n; }
    void insert_char(char) override { ++chars; }
    void delete_char() override {}
    void clear_to_bottom() override {}
    void refresh() override {}
    int get_key() override { return key::kErr; }
    void standout(bool) override {}
    void beep() override {}

   private:
    int lines_, cols_;
};

// n records of text: ASCII, or (utf8) as many characters with accents and wide ones.
inline void fill(long n, bool utf8 = false) {
    Record* first = nullptr;
    Record* last = nullptr;
    char text[96];
    const char* form = utf8 ? "Zeile %ld: caf\xC3\xA9 na\xC3\xAFve Gr\xC3\xBC\xC3\x9F"
                              "e "
                              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
                            : "line %ld of the benchmark workfile";
    for (long i = 0; i < n; ++i) {
        int len = std::snprintf(text, sizeof text, form, i);
        Record* r = new_record(text, len);
        if (!r) {
            std::fputs("out of memory\n", stderr);
            std::exit(1);
        }
        std::snprintf(r->key, sizeof r->key, "%08ld", (i + 1) % 100000000);
        if (last)
            last->next = r;
        else
            first = r;
        r->prev = last;
        last = r;
    }
    if (first)
        link_records_after(active_workfile, active_workfile->top, first, last,
                           static_cast<int32_t>(n));
    Record* mid = active_workfile->top;
    for (long i = 0; i < n / 2; ++i) mid = mid->next;
    active_workfile->current = mid;
}

// The record counts to measure: the arguments, or 10 and 10,000,000. Returns how many.
inline int read_sizes(int argc, char** argv, long sizes[8]) {
    if (argc <= 1) {
        sizes[0] = 10;
        sizes[1] = 10000000;
        return 2;
    }
    int count = 0;
    for (int i = 1; i < argc && count < 8; ++i) sizes[count++] = std::atol(argv[i]);
    return count;
}

// A fresh MAIN of n records on terminal t, in screen mode and drawn once, with the editing
// code's part of a redraw installed as in the program.
inline void start_screen(CountingTerminal& t, long n, bool utf8 = false) {
    reset_all();
    text_encoding.utf8 = utf8;
    main_workfile = active_workfile = new Workfile{};
    init_active_workfile("MAIN    ");
    term = &t;
    screen.skip_tty_check = true;
    screen_cols = t.cols();
    init_active_widths();
    fill(n, utf8);
    enter_screen_mode();
    compute_layout();
    draw_screen(DrawLevel::requested);
}
