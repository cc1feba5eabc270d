#include "frontend/profiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command/interpreter.h"
#include "frontend/display.h"
#include "services/ask.h"
#include "services/debug.h"
#include "services/messages.h"

ProfileState profiles;

void profiles_reset() { set_before_message_hook(nullptr); }

// Appends an entry to the profile record. A text longer than the record holds keeps its
// first 69 characters followed by "...", so that PROFILE ? shows that it was cut.
static void note(int code, const char* text = "") {
    if (profiles.last_entry + 1 >= kProfileEntries) return;
    ++profiles.last_entry;
    profiles.codes[profiles.last_entry] = code;
    char* out = profiles.texts[profiles.last_entry];
    size_t len = std::strlen(text);
    if (len <= static_cast<size_t>(kProfileText)) {
        std::memcpy(out, text, len + 1);
    } else {
        std::memcpy(out, text, kProfileText - 3);
        std::memcpy(out + kProfileText - 3, "...", 4);
    }
}

// Notes a profile that exists but may not or cannot run, and says so at once: unlike a
// missing profile, it is one the user meant to run.
static void note_unusable(int code, const char* name) {
    note(code, name);
    std::string line = std::string(name) + message_text(code);
    show_message(line.c_str());
}

// A profile that the program finds by itself (in the current directory or in HOME) runs
// only when it is a regular file that belongs to the user (or to root) and that nobody
// else may write: a file planted in a directory the user merely visits must not run
// commands in their name, nor hold the start-up (a FIFO).
static bool trusted(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_uid != getuid() && st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Opens a profile that was looked for by name: notes it opened (and runs it), not opened
// or, for a file that may not run, ignored. Returns true when it ran.
static bool run_found(const char* name) {
    // Opened without waiting, so that a FIFO at the name cannot stop the start-up.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            note(msg::profile_not_opened, name);
        else
            note_unusable(msg::profile_not_opened, name);
        return false;
    }
    std::FILE* f = nullptr;
    if (trusted(fd) && fcntl(fd, F_SETFL, 0) == 0) f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        note_unusable(msg::profile_ignored, name);
        return false;
    }
    note(msg::profile_opened, name);
    trace("PRODAT |%s|", name);
    run_profile_file(f);
    return true;
}

static void installation_profile() {
    const char* v = std::getenv("NORVAIP");
    if (!v) {
        note(msg::profile_not_found, "NORVAIP");
        if (run_found(".norvaip")) note(msg::installation_profile_processed);
        return;
    }
    std::string line = std::string("NORVAIP = ") + v;
    note(kProfileTextOnly, line.c_str());
    if (v[0] == '-') {
        note(msg::profile_ignored, v);
        return;
    }
    // The file the user named runs as their choice, whoever owns it; but only a regular
    // file: a device would never end (/dev/zero) and a FIFO would hold the start-up.
    int fd = open(v, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            note(msg::profile_not_opened, v);
        else
            note_unusable(msg::profile_not_opened, v);
        return;
    }
    struct stat st;
    std::FILE* f = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, 0) == 0)
        f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        note_unusable(msg::profile_ignored, v);
        return;
    }
    run_profile_file(f);
    note(msg::installation_profile_processed);
}

static void private_profile() {
    if (run_found(".norvapp")) {
        note(msg::private_profile_processed);
        return;
    }
    const char* home = std::getenv("HOME");
    if (!home) {
        note(msg::home_directory_not_found);
        return;
    }
    std::string path = std::string(home) + "/.norvapp";
    if (run_found(path.c_str())) note(msg::private_profile_processed);
}

void run_profiles() {
    installation_profile();
    private_profile();
}

// The first line-mode message of a profile is preceded by the line that says where the
// messages come from.
static void before_message() {
    if (profiles.running) {
        print_message(msg::processing_profile);
        profiles.running = 0;
    }
    profiles.message_shown = 1;
}

static bool blank(const char* s) {
    while (*s == ' ') ++s;
    return *s == '\0';
}

void run_profile_file(std::FILE* pro) {
    profiles.message_shown = 0;
    profiles.running = 1;
    set_before_message_hook(before_message);
    // A line runs whole, like a line typed in line mode: one longer than a command line
    // is ignored as a whole, so that no tail of it runs as a command of its own.
    std::string line;
    bool too_long = false;
    bool pending = false;  // a line has begun and not yet ended
    auto finish = [&] {
        if (too_long)
            show_formatted(msg::line_too_long, kCommandLineMax);
        else if (!blank(line.c_str()))  // a line of blanks would only show the prompt
            run_command_line(line.data());
        line.clear();
        too_long = pending = false;
    };
    char read_buffer[100];
    while (std::fgets(read_buffer, sizeof read_buffer, pro)) {
        size_t len = std::strlen(read_buffer);
        bool whole = len > 0 && read_buffer[len - 1] == '\n';
        if (whole) read_buffer[--len] = '\0';
        pending = true;
        if (!too_long && line.size() + len > static_cast<size_t>(kCommandLineMax)) {
            too_long = true;
            line.clear();
        }
        if (!too_long) line.append(read_buffer, len);
        if (whole) finish();
    }
    if (pending) finish();  // the last line needs no line end
    if (std::ferror(pro)) show(msg::error_reading_profile);
    std::fclose(pro);
    set_before_message_hook(nullptr);
    // The wait is line mode's: a profile that printed in line mode and then went back to
    // screen mode has its messages behind the screen, and the screen reads no line.
    if (profiles.message_shown && !scope) {
        show(msg::enter_character_when_seen);
        read_answer_char();
    }
    profiles.running = 0;
}

int cmd_profile(Cmd& c) {
    if (at_command_end(c)) return refuse(msg::parameter_missing);
    if (*c.pos != '?') return refuse(msg::wrong_parameter);
    c.pos = skip_blanks(c.pos + 1, c.end);
    if (cmd_endcheck(c)) return 1;
    for (int i = 0; i <= profiles.last_entry; ++i) {
        int code = profiles.codes[i];
        switch (code) {
            case kProfileTextOnly:
                show_message(profiles.texts[i]);
                break;
            case msg::profile_not_opened:
            case msg::profile_opened:
            case msg::profile_not_found:
            case msg::profile_ignored: {
                std::string line = std::string(profiles.texts[i]) + message_text(code);
                show_message(line.c_str());
                break;
            }
            case msg::installation_profile_processed:
            case msg::private_profile_processed:
            case msg::home_directory_not_found:
                show(code);
                break;
            default:
                report_internal_error(48, code);
        }
    }
    return 0;
}
