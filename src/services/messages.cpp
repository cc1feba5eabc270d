#include "services/messages.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/display.h"
#include "services/catalogue.h"
#include "services/utf8.h"

// The marker is volatile so that the compiler keeps it in the data and reads it at run
// time: an installation changes its default language by patching this one digit.
volatile char default_language_marker[6] = {'l', 'A', 'n', 'G', '2', '\0'};
const char lang[3][9] = {"deutsch", "udeutsch", "english"};
Messages messages;

int default_language() {
    char d = default_language_marker[4];
    if (d >= '0' && d <= '2' && default_language_marker[5] == '\0') return d - '0';
    return 2;
}

const char* message_text(int n) {
    if (n < 1 || n >= kCatalogueEntries || !message_catalogue[n][0]) return "";
    int l = (messages.language >= 0 && messages.language <= 2) ? messages.language : 2;
    const char* text = message_catalogue[n][l];
    if (l != 1 || !text_encoding.utf8) return text;
    // The German with umlauts is ISO 8859-1: a UTF-8 terminal gets each entry converted,
    // once, before any argument is formatted into it (file names and records stay as
    // they are).
    std::string& converted = messages.utf8_texts[n];
    if (converted.empty()) converted = latin1_to_utf8(text);
    return converted.c_str();
}

void prepare_terminal_texts() {
    if (!text_encoding.utf8) return;
    for (int n = 1; n < kCatalogueEntries; ++n)
        if (message_catalogue[n][1] && messages.utf8_texts[n].empty())
            messages.utf8_texts[n] = latin1_to_utf8(message_catalogue[n][1]);
}

void set_before_message_hook(void (*hook)()) { messages.before_hook = hook; }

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

void show_message(const char* text) {
    if (screen_hooks.message) {
        screen_hooks.message(text);
        return;
    }
    if (messages.before_hook) messages.before_hook();
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    message_written();
}

void show_formatted(int n, ...) {
    va_list ap;
    va_start(ap, n);
    std::vsnprintf(messages.error_buffer, sizeof messages.error_buffer, message_text(n), ap);
    va_end(ap);
    show_message(messages.error_buffer);
}

void show(int n) { show_message(message_text(n)); }

void print_message(int n, ...) {
    va_list ap;
    va_start(ap, n);
    std::vfprintf(stdout, message_text(n), ap);
    va_end(ap);
    message_written();
}

void report_internal_error(int site, int value) {
    show_formatted(msg::programming_error, site, value);
}

void show_no_record(int which) {
    show_formatted(msg::no_such_record, message_text(which == 3 ? msg::previous : msg::next));
}

void show_top_not(int what) { show_formatted(msg::top_line_is_not, message_text(what)); }

// The catalogue has only the plural; for the count 1 the formatted text is shortened in
// place: "1 files loaded" loses the "s", "1 Dateien geladen" the "en".
const char* format_files_loaded(int n) {
    std::snprintf(messages.report_buffer, sizeof messages.report_buffer,
                  message_text(msg::files_loaded), n);
    size_t len = std::strlen(messages.report_buffer);
    size_t from = messages.language == 2 ? 7 : 9;
    size_t to = messages.language == 2 ? 6 : 7;
    if (n == 1 && len > from)
        std::memmove(messages.report_buffer + to, messages.report_buffer + from, len - from + 1);
    return messages.report_buffer;
}

// "1 subdirectories skipped" becomes "1 subdirectory skipped"; the German
// "Unterverzeichnisse" loses its "se".
const char* format_subdirs_skipped(int n) {
    std::snprintf(messages.report_buffer, sizeof messages.report_buffer,
                  message_text(msg::subdirectories_skipped), n);
    size_t len = std::strlen(messages.report_buffer);
    if (n != 1) return messages.report_buffer;
    if (messages.language == 2 && len > 13)
        std::snprintf(messages.report_buffer + 13, sizeof messages.report_buffer - 13, "y skipped");
    else if (messages.language != 2 && len > 20)
        std::memmove(messages.report_buffer + 18, messages.report_buffer + 20, len - 20 + 1);
    return messages.report_buffer;
}
