/*
 * Turns one environment setting into a single armed signal, then counts passes through the chosen
 * point down to zero and raises it there. The relink point is counted through a function installed
 * in relink_probe, and only when that point is armed.
 */
#include "services/testraise.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "store/signalhold.h"

namespace {

struct Armed {
    TestPoint point = TestPoint::none;
    long pass = 0;  // passes left until the signal; 0 once it has been raised
    int sig = 0;
};
Armed armed;

int signal_number(const char* name) {
    static const struct {
        const char* name;
        int sig;
    } names[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT},
                 {"PIPE", SIGPIPE}, {"SEGV", SIGSEGV}, {"ABRT", SIGABRT}, {"USR1", SIGUSR1}};
    for (const auto& n : names)
        if (std::strcmp(name, n.name) == 0) return n.sig;
    return 0;
}

void relink_pass() { test_raise_at(TestPoint::relink); }

}  // namespace

void test_raise_setup() {
    armed = {};
    const char* v = std::getenv("NORVA_TEST_RAISE");
    if (!v) return;
    const char* colon = std::strchr(v, ':');
    if (!colon) return;
    std::string_view where(v, static_cast<size_t>(colon - v));
    TestPoint point = where == "file-write" ? TestPoint::file_write
                      : where == "relink"   ? TestPoint::relink
                                            : TestPoint::none;
    char* end;
    // For "relink:3:TERM" strtol stops at the second colon, so pass is 3 and end + 1 is "TERM";
    // without that colon sig stays 0 and nothing is armed.
    long pass = std::strtol(colon + 1, &end, 10);
    int sig = *end == ':' ? signal_number(end + 1) : 0;
    if (point == TestPoint::none || pass <= 0 || sig == 0) return;
    armed = {point, pass, sig};
    if (point == TestPoint::relink) relink_probe = relink_pass;
}

void test_raise_at(TestPoint point) {
    // A spent count stays at 0, so the signal is raised once.
    if (point != armed.point || armed.pass == 0) return;
    if (--armed.pass == 0) raise(armed.sig);
}
