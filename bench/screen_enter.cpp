// Screen editing on a workfile of 10 and of 10,000,000 records: the time of typing one
// character into the current line and pressing Enter (with and without the redraw that
// follows), and the characters that typing into a record hands to the terminal layer.
//
//   build/norva_bench_enter [RECORDS...]   (default: 10 10000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_screen.h"
#include "frontend/display.h"
#include "frontend/editing.h"
#include "frontend/fkeys.h"
#include "frontend/keyboard.h"
#include "frontend/screen.h"
#include "frontend/screenloop.h"
#include "store/workfile.h"

namespace {

double per_round_us(std::chrono::steady_clock::time_point t0, int rounds) {
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    long sizes[8];
    const int count = read_sizes(argc, argv, sizes);
    for (int s = 0; s < count; ++s) {
        CountingTerminal t(25, 80);
        start_screen(t, sizes[s]);
        const int rounds = 20000;
        // Overtype one character of the current line, then Enter.
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            cursor.row = layout.current_line_row;
            cursor.col = active_workfile->key_width + 1;
            edit_type('a' + i % 26);
            edit_enter();
        }
        double enter = per_round_us(t0, rounds);
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            cursor.row = layout.current_line_row;
            cursor.col = active_workfile->key_width + 1;
            edit_type('a' + i % 26);
            edit_enter();
            draw_screen(screen.redraw_level);
        }
        double with_redraw = per_round_us(t0, rounds);
        // Characters handed to the terminal layer by one typed character.
        cursor.row = layout.current_line_row;
        cursor.col = active_workfile->key_width + 2;
        long c0 = t.chars;
        edit_type('x');
        draw_screen(screen.redraw_level);
        long overwrite = t.chars - c0;
        edit_restore();
        draw_screen(screen.redraw_level);
        std::printf(
            "%9ld records: overtype + Enter %6.2f us, with the redraw %7.2f us; "
            "characters to the terminal layer for one overtyped character: %ld\n",
            sizes[s], enter, with_redraw, overwrite);
        screen_leave();
        term = nullptr;
        free_record_chain(active_workfile->top);
        delete main_workfile;
        main_workfile = active_workfile = nullptr;
    }
}
