#include "services/ending.h"

#include "command/interpreter.h"
#include "store/workfile.h"

volatile sig_atomic_t quitsignalisiert = 0;
int sigsegakt = 1;
long zeit = 0;
int zeitd = 0;
int locgro = 1;

void prepare_time() {}
void time_offset(const struct tm&, const struct tm&, int& zeitd_out, int& locgro_out) {
    zeitd_out = 0;
    locgro_out = 1;
}
void install_handlers() {}
void install_fault_handlers() {}
void uninstall_fault_handlers() {}
int cmd_end(Cmd&) { return 5; }
void emergency_save(const char*) {}
bool any_changed() {
    for (Workfile* w = wmain; w; w = w->next)
        if (w->changed) return true;
    return false;
}
