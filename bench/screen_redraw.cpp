// The time of a full redraw of a 50x200 screen on a workfile of 10 and of 10,000,000
// records, of ASCII text and of UTF-8 text on a UTF-8 terminal (accents and wide
// characters on every row), and the characters each redraw kind hands to the terminal layer.
//
//   build/bench/norva_bench_screen [RECORDS...]   (default: 10 10000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_screen.h"
#include "frontend/display.h"
#include "frontend/editing.h"
#include "frontend/keyboard.h"
#include "frontend/screen.h"
#include "store/redraw.h"
#include "store/workfile.h"

int main(int argc, char** argv) {
    long sizes[8];
    const int count = read_sizes(argc, argv, sizes);
    for (int run = 0; run < 2 * count; ++run) {
        int s = run / 2;
        bool utf8 = run % 2 == 1;
        CountingTerminal t(50, 200);
        start_screen(t, sizes[s], utf8);
        const int rounds = 20000;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            request_redraw(Redraw::data);
            draw_screen(DrawLevel::requested);
        }
        auto t1 = std::chrono::steady_clock::now();
        double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / rounds;
        long c0 = t.chars;
        draw_screen(DrawLevel::cursor_fields);
        long cursor = t.chars - c0;
        c0 = t.chars;
        draw_screen(DrawLevel::cursor);
        long move = t.chars - c0;
        c0 = t.chars;
        draw_screen(DrawLevel::data_area);
        long data = t.chars - c0;
        static double ascii_us = 0;
        if (!utf8) ascii_us = us;
        std::printf(
            "%9ld records, %-5s: full redraw of 50x200 %8.1f us%s; characters to the terminal "
            "layer: redraw kind 4 %ld, kind 5 %ld, kind 2 %ld\n",
            sizes[s], utf8 ? "UTF-8" : "ASCII", us,
            utf8 ? (" (" + std::to_string(us / ascii_us).substr(0, 4) + "x ASCII)").c_str() : "",
            cursor, move, data);
        screen_leave();
        term = nullptr;
        free_record_chain(active_workfile->top);
        delete main_workfile;
        main_workfile = active_workfile = nullptr;
    }
}
