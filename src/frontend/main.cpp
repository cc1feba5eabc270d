/*
 * Installs the curses terminal in term, then hands control to norva_main.
 */
#include "frontend/curses_terminal.h"
#include "frontend/screen.h"
#include "frontend/startup.h"

int main(int argc, char** argv) {
    term = curses_terminal();
    norva_main(argc, argv);
}
