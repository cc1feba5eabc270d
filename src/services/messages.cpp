#include "services/messages.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frontend/display.h"
#include "services/catalogue.h"

// The marker is volatile so that the compiler keeps it in the data and reads it at run
// time: an installation changes its default language by patching this one digit.
volatile char la2[6] = {'l', 'A', 'n', 'G', '2', '\0'};
int la = 2;
const char lang[3][9] = {"deutsch", "udeutsch", "english"};
char fehler[kMsgSize];
char meldung[kMsgSize];

static void (*before_hook)() = nullptr;

int default_language() {
    char d = la2[4];
    if (d >= '0' && d <= '2' && la2[5] == '\0') return d - '0';
    return 2;
}

const char* tx(int n) {
    if (n < 1 || n >= 256 || !katalog[n][0]) return "";
    int l = (la >= 0 && la <= 2) ? la : 2;
    return katalog[n][l];
}

void set_eazone_before(void (*hook)()) { before_hook = hook; }

// On a terminal every message is flushed at once. Into a pipe or a file, messages are
// collected and flushed before the program reads its input (flush_messages), before it
// ends and before an emergency save, so a program driving norva through a pipe still sees
// every message before norva waits; a command that shows millions of lines (CHANGE in
// line mode) does not pay one write per line.
static int flush_each = -1;

void flush_messages() { std::fflush(stdout); }

static void message_written() {
    if (flush_each < 0) flush_each = isatty(STDOUT_FILENO) ? 1 : 0;
    if (flush_each) std::fflush(stdout);
}

void eazone(const char* text) {
    if (screen_hooks.message) {
        screen_hooks.message(text);
        return;
    }
    if (before_hook) before_hook();
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    message_written();
}

void showf(int n, ...) {
    va_list ap;
    va_start(ap, n);
    std::vsnprintf(fehler, sizeof fehler, tx(n), ap);
    va_end(ap);
    eazone(fehler);
}

void show(int n) { eazone(tx(n)); }

void printt(int n, ...) {
    va_list ap;
    va_start(ap, n);
    std::vfprintf(stdout, tx(n), ap);
    va_end(ap);
    message_written();
}

void profeh(int site, int value) { showf(msg::programming_error, site, value); }

void show_no_record(int which) {
    showf(msg::no_such_record, tx(which == 3 ? msg::previous : msg::next));
}

void show_top_not(int what) { showf(msg::top_line_is_not, tx(what)); }

// The catalogue has only the plural; for the count 1 the formatted text is shortened in
// place: "1 files loaded" loses the "s", "1 Dateien geladen" the "en".
const char* format_files_loaded(int n) {
    std::snprintf(meldung, sizeof meldung, tx(msg::files_loaded), n);
    size_t len = std::strlen(meldung);
    size_t from = la == 2 ? 7 : 9;
    size_t to = la == 2 ? 6 : 7;
    if (n == 1 && len > from) std::memmove(meldung + to, meldung + from, len - from + 1);
    return meldung;
}

// "1 subdirectories skipped" becomes "1 subdirectory skipped"; the German
// "Unterverzeichnisse" loses its "se".
const char* format_subdirs_skipped(int n) {
    std::snprintf(meldung, sizeof meldung, tx(msg::subdirectories_skipped), n);
    size_t len = std::strlen(meldung);
    if (n != 1) return meldung;
    if (la == 2 && len > 13)
        std::snprintf(meldung + 13, sizeof meldung - 13, "y skipped");
    else if (la != 2 && len > 20)
        std::memmove(meldung + 18, meldung + 20, len - 20 + 1);
    return meldung;
}

void messages_reset() {
    la = default_language();
    fehler[0] = meldung[0] = '\0';
    before_hook = nullptr;
}
