#include "frontend/curses_terminal.h"
#include "frontend/screen.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    term = curses_terminal();
    norva_main(argc, argv);
}
