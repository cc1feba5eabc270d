// The time of a full redraw of a 50x200 screen on a workfile of 10 and of 10,000,000
// records, and the characters each redraw kind hands to the terminal layer.
//
//   build/bench/norva_bench_screen [RECORDS...]   (default: 10 10000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/display.h"
#include "frontend/keyboard.h"
#include "frontend/screen.h"
#include "store/workfile.h"

namespace {

// A terminal that only counts what it is given.
struct CountingTerminal : Terminal {
    long chars = 0;
    bool start() override { return true; }
    void stop() override {}
    int lines() override { return 50; }
    int cols() override { return 200; }
    void modes() override {}
    std::string reset_sequence() override { return ""; }
    void move(int, int) override {}
    void put(const char*, int n) override { chars += n; }
    void put_char(char) override { ++chars; }
    void insert_char(char) override { ++chars; }
    void delete_char() override {}
    void clear_to_bottom() override {}
    void refresh() override {}
    int get_key() override { return key::kErr; }
    void standout(bool) override {}
    void beep() override {}
};

void fill(long n) {
    Record* first = nullptr;
    Record* last = nullptr;
    char text[64];
    for (long i = 0; i < n; ++i) {
        int len = std::snprintf(text, sizeof text, "line %ld of the benchmark workfile", i);
        Record* r = recnew(text, len);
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
    if (first) reclink_after(wakt, wakt->top, first, last, static_cast<int32_t>(n));
    Record* mid = wakt->top;
    for (long i = 0; i < n / 2; ++i) mid = mid->next;
    wakt->current = mid;
}

}  // namespace

int main(int argc, char** argv) {
    long sizes[8] = {10, 10000000};
    int count = 2;
    if (argc > 1) {
        count = 0;
        for (int i = 1; i < argc && count < 8; ++i) sizes[count++] = std::atol(argv[i]);
    }
    for (int s = 0; s < count; ++s) {
        screen_reset();
        wmain = wakt = new Workfile{};
        wfini1("MAIN    ");
        CountingTerminal t;
        term = &t;
        screen_skip_tty_check = true;
        screen_cols = 200;
        wfini2();
        fill(sizes[s]);
        curses();
        bilgro();
        ausgab(1);
        const int rounds = 2000;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            dataend = 1;
            ausgab(1);
        }
        auto t1 = std::chrono::steady_clock::now();
        double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / rounds;
        long c0 = t.chars;
        ausgab(4);
        long cursor = t.chars - c0;
        c0 = t.chars;
        ausgab(5);
        long move = t.chars - c0;
        c0 = t.chars;
        ausgab(2);
        long data = t.chars - c0;
        std::printf(
            "%9ld records: full redraw of 50x200 %8.1f us; characters to the terminal "
            "layer: redraw kind 4 %ld, kind 5 %ld, kind 2 %ld\n",
            sizes[s], us, cursor, move, data);
        screen_leave();
        term = nullptr;
        recfree_chain(wakt->top);
        delete wmain;
        wmain = wakt = nullptr;
    }
}
