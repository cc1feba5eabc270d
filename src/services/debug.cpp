#include "services/debug.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/cmd.h"
#include "command/operands.h"
#include "frontend/display.h"
#include "services/ending.h"
#include "services/messages.h"
#include "store/redraw.h"
#include "store/workfile.h"

TraceChannels trace_channels;

// Opens a log file for writing without following a symbolic link planted at its name. An
// existing log must be a regular file of the user's own; it is emptied when `fresh` is set
// and appended to otherwise. A missing one is made new, with mode 0600. Returns -1 on
// failure.
static int open_log(const char* name, bool fresh) {
    int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (fresh ? 0 : O_APPEND);
    int fd = open(name, flags);
    if (fd < 0) {
        if (errno != ENOENT) return -1;
        return open(name, flags | O_CREAT | O_EXCL, 0600);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
        (fresh && ftruncate(fd, 0) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Writes one line into a log, opened and closed for this line alone so that the log is
// complete even after a fault.
static bool write_log(const char* name, bool fresh, const char* line) {
    int fd = open_log(name, fresh);
    if (fd < 0) return false;
    size_t len = std::strlen(line);
    bool ok = write(fd, line, len) == static_cast<ssize_t>(len);
    return close(fd) == 0 && ok;
}

bool remove_own_file(const char* path) {
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode) || st.st_uid != getuid()) return false;
    // In a sticky directory such as /tmp nobody else can swap the entry after the check.
    return unlink(path) == 0 || errno == ENOENT;
}

void trace(const char* format, ...) {
    if (!trace_channels.on[0]) return;
    char line[512];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(line, sizeof line - 1, format, ap);
    va_end(ap);
    size_t len = n < 0 ? 0 : std::strlen(line);
    line[len] = '\n';
    line[len + 1] = '\0';
    write_log(trace_channels.log_file[0], false, line);
}

static void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void say(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(messages.report_buffer, sizeof messages.report_buffer, format, ap);
    va_end(ap);
    show_message(messages.report_buffer);
}

// The log of a channel in the current directory: "zob.log", "zob.log1" to "zob.log3".
static void local_name(int ch, char* out) {
    if (ch == 0)
        std::snprintf(out, kLogName, "zob.log");
    else
        std::snprintf(out, kLogName, "zob.log%d", ch);
}

// The fallback log: the fallback directory, "/", the login name and the channel digit.
static void fallback_name(int ch, char* out) {
    const struct passwd* pw = getpwuid(getuid());
    const char* user = pw && pw->pw_name ? pw->pw_name : "norva";
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = kFallbackLogDir;
    if (ch == 0)
        std::snprintf(out, kLogName, "%s/%s", dir, user);
    else
        std::snprintf(out, kLogName, "%s/%s%d", dir, user, ch);
}

// Switches the selected channels on, in order; false stops at the first that fails.
static void log_on(const bool* selected) {
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!selected[ch]) continue;
        if (trace_channels.on[ch]) {
            say("Testausgabe %d auf %s bereits aktiv", ch, trace_channels.log_file[ch]);
            return;
        }
        char start[16];
        std::snprintf(start, sizeof start, "Start %d\n", ch);
        char name[kLogName];
        local_name(ch, name);
        if (!write_log(name, true, start)) {
            say("%s konnte nicht geoeffnet werden", name);
            fallback_name(ch, name);
            if (!write_log(name, true, start)) {
                say("%s konnte nicht geoeffnet werden", name);
                return;
            }
        }
        std::memcpy(trace_channels.log_file[ch], name, kLogName);
        trace_channels.on[ch] = 1;
        say("Testausgabe %d auf %s begonnen", ch, trace_channels.log_file[ch]);
    }
}

static void log_off(const bool* selected) {
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!selected[ch]) continue;
        if (!trace_channels.on[ch]) {
            say("Testausgabe %d nicht aktiv", ch);
            continue;
        }
        trace_channels.on[ch] = 0;
        char stop[16];
        std::snprintf(stop, sizeof stop, "Stop %d\n", ch);
        write_log(trace_channels.log_file[ch], false, stop);
        say("Testausgabe %d auf %s beendet", ch, trace_channels.log_file[ch]);
    }
}

static void show_state() {
    for (int ch = 0; ch < kChannels; ++ch)
        say(trace_channels.on[ch] ? "Testausgabe %d aktiv" : "Testausgabe %d nicht aktiv", ch);
    show_message(fault_handlers_installed() ? "Unterbrechung wird abgefangen"
                                            : "Unterbrechung wird nicht abgefangen");
}

// A record's identity is its address, shown in hexadecimal (0 for none).
static uintmax_t identity(const Record* r) {
    return static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(r));
}

static void show_record() {
    const Record* r = active_workfile->current;
    say("%#jx %#jx %#jx %s %d %d %d", identity(r), identity(r->next), identity(r->prev), r->key,
        r->length, r->filled, r->capacity);
    // Eight groups of four bytes per line; the bytes that fill no group end the last line.
    const unsigned char* d = reinterpret_cast<const unsigned char*>(r->data());
    int32_t n = r->capacity;
    char line[8 * 9 + 8];
    size_t used = 0;
    int groups = 0;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        used += std::snprintf(line + used, sizeof line - used, "%02X%02X%02X%02X ", d[i], d[i + 1],
                              d[i + 2], d[i + 3]);
        if (++groups == 8) {
            show_message(line);
            used = 0;
            groups = 0;
        }
    }
    for (; i < n; ++i) used += std::snprintf(line + used, sizeof line - used, "%02X", d[i]);
    line[used] = '\0';
    show_message(line);
}

static void show_lengths(const Record* r) {
    say("%s %d %d %d", r->key, r->length, r->filled, r->capacity);
}

static void examine() {
    for (const Record* r = active_workfile->top; r; r = r->next) {
        if (r->filled < r->length) show_lengths(r);
        if (r->capacity < r->filled) show_lengths(r);
    }
}

static void repair() {
    for (Record* r = active_workfile->top; r; r = r->next) {
        if (r->filled >= r->length && r->capacity >= r->filled) continue;
        show_lengths(r);
        if (r->filled < r->length)
            r->length = r->filled;
        else
            r->filled = r->capacity;
        show_lengths(r);
        request_redraw(Redraw::data);
        return;
    }
}

enum Keyword {
    kLog,
    kNolog,
    kDump,
    kNodump,
    kShow,
    kKeep,
    kNokeep,
    kExamine,
    kRepair,
    kMon,
    kNomon
};

int cmd_test(Cmd& c) {
    if (at_command_end(c)) return refuse(msg::parameter_missing);
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        show_state();
        return 0;
    }
    char* w = c.pos;
    char* p = w;
    while (is_letter(*p)) ++p;
    size_t n = static_cast<size_t>(p - w);
    upcase(w, n);
    // N and NO begin every NO form: too short to tell them apart.
    if ((n == 1 && w[0] == 'N') || (n == 2 && w[0] == 'N' && w[1] == 'O'))
        return refuse(msg::parameter_ambiguous);
    static const char* const words[11] = {"LOG",    "NOLOG",   "DUMP",   "NODUMP", "SHOW", "KEEP",
                                          "NOKEEP", "EXAMINE", "REPAIR", "MON",    "NOMON"};
    int k = match_option(c, words, 11);
    if (k < 0) return cmd_error(c);
    bool selected[kChannels] = {false, false, false, false};
    if (k == kLog || k == kNolog) {
        bool any = false;
        while (is_digit(*c.pos)) {
            int ch = *c.pos - '0';
            if (ch >= kChannels) return cmd_error(c);
            selected[ch] = any = true;
            ++c.pos;
        }
        if (!any) selected[0] = true;
        c.pos = skip_blanks(c.pos, c.end);
    }
    if (cmd_endcheck(c)) return 1;
    switch (k) {
        case kLog:
            log_on(selected);
            break;
        case kNolog:
            log_off(selected);
            break;
        case kDump:
            if (!fault_handlers_installed())
                show_message("sigseg bereits inaktiv");
            else
                uninstall_fault_handlers();
            break;
        case kNodump:
            if (fault_handlers_installed())
                show_message("sigseg bereits aktiv");
            else
                install_fault_handlers();
            break;
        case kShow:
            show_record();
            break;
        case kExamine:
            examine();
            break;
        case kRepair:
            repair();
            break;
        case kNomon:
            if (!remove_own_file(kMonitorFile))
                say("%s nicht entfernt: keine eigene Datei", kMonitorFile);
            break;
        default:
            break;  // KEEP, NOKEEP and MON have no effect
    }
    return 0;
}
