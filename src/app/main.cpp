/*
 * Puts the curses terminal in term before norva_main, which never returns.
 */
#include "app/startup.h"
#include "frontend/curses_terminal.h"
#include "frontend/screen.h"

int main(int argc, char** argv) {
    term = curses_terminal();
    norva_main(argc, argv);
}
