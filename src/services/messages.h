// Messages: the catalogue lookup in the current language, the message buffers and the
// one message routine show_message that every command uses.
#pragma once
#include <cstddef>
#include <string>

#include "frontend/display.h"
#include "services/catalogue.h"
#include "services/msg.h"

extern volatile char default_language_marker[6];  // built-in default-language marker; its digit is
                                                  // patched per installation
extern const char lang[3][9];                     // "deutsch", "udeutsch", "english"

// The language index encoded in default_language_marker: 0, 1 or 2; any other digit means english.
int default_language();

constexpr size_t kMsgSize = 512;

// The language and the buffers of the messages; at start the built-in language, empty
// buffers and no profile hook.
struct Messages {
    int language = default_language();  // language index: 0 deutsch, 1 udeutsch, 2 english
    char error_buffer[kMsgSize] = {};   // an error message being formatted
    char report_buffer[kMsgSize] = {};  // a report being formatted
    void (*before_hook)() = nullptr;    // run before the next message (set_before_message_hook)
    // The German entries with umlauts converted for a UTF-8 terminal, each made when first
    // shown (empty until then).
    std::string utf8_texts[kCatalogueEntries] = {};
};
extern Messages messages;

// The text of catalogue entry tN in the current language.
const char* message_text(int n);
// On a UTF-8 terminal, converts every German entry with umlauts in advance, so that the
// emergency save's messages, written from a signal handler, need no memory.
void prepare_terminal_texts();

// show_message and report_internal_error are declared in frontend/display.h; the line half of
// show_message is here: it prints the message with a newline (flushed as flush_messages describes).
// Writes out the messages not yet written; called before every read of standard input.
void flush_messages();
// Line-mode hook run before the first message of a profile (the "Processing" line).
void set_before_message_hook(void (*hook)());

// Formats catalogue entry tN with the arguments into messages.error_buffer and shows it.
void show_formatted(int n, ...);
// Shows catalogue entry tN as it is.
void show(int n);
// Prints catalogue entry tN with printf-style arguments straight to standard output
// (entries that end in a line end are printed this way, not through the message area).
void print_message(int n, ...);

// Composed messages.
void show_no_record(int which);  // t103 with t32 (previous, which=3) or t33 (next, which=4)
void show_top_not(int what);     // t185 with t14, t15 or t139
// LOAD's reports "%d files loaded" (t163) and "%d subdirectories skipped" (t164),
// formatted into messages.report_buffer with the singular wording for the count 1; return
// messages.report_buffer.
const char* format_files_loaded(int n);
const char* format_subdirs_skipped(int n);
