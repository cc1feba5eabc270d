#include "services/ending.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "command/cmd.h"
#include "command/inputmode.h"
#include "frontend/display.h"
#include "services/ask.h"
#include "services/messages.h"
#include "services/testraise.h"
#include "store/signalhold.h"
#include "store/workfile.h"

volatile sig_atomic_t quit_requested = 0;
StartTime start_time;

namespace {
int fault_handler_installed = 1;  // the emergency handler for the program faults is installed
}  // namespace

bool any_changed() {
    for (Workfile* w = main_workfile; w; w = w->next)
        if (w->changed) return true;
    return false;
}

// ---- Time of start-up and the local offset ----

void time_offset(const struct tm& utc, const struct tm& local, int& utc_offset_out,
                 int& local_ahead_out) {
    const int u[4] = {utc.tm_year, utc.tm_yday, utc.tm_hour, utc.tm_min};
    const int l[4] = {local.tm_year, local.tm_yday, local.tm_hour, local.tm_min};
    local_ahead_out = 1;
    int i = 0;
    while (i < 4 && u[i] == l[i]) ++i;
    if (i == 4) {
        utc_offset_out = 0;
        return;
    }
    if (l[i] < u[i]) local_ahead_out = 0;
    int d = (local.tm_hour * 60 + local.tm_min) - (utc.tm_hour * 60 + utc.tm_min);
    if (d < 0) d += 1440;
    if (local_ahead_out == 0) d -= 1440;
    utc_offset_out = d;
}

void prepare_time() {
    time_t now = std::time(nullptr);
    start_time.seconds = static_cast<long>(now);
    gmtime_r(&now, &start_time.utc);
    localtime_r(&now, &start_time.local);
    time_offset(start_time.utc, start_time.local, start_time.utc_offset_minutes,
                start_time.local_ahead_of_utc);
}

// ---- Async-signal-safe helpers: plain write(2) on data that is ready ----

namespace {

size_t slen(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

bool put_bytes(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t k = write(fd, s, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        s += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

void put(int fd, const char* s) {
    if (fd >= 0) put_bytes(fd, s, slen(s));
}

// A catalogue text with its first "%s" replaced by arg.
void put_fmt(int fd, const char* fmt, const char* arg) {
    if (fd < 0) return;
    const char* p = fmt;
    while (*p && !(p[0] == '%' && p[1] == 's')) ++p;
    put_bytes(fd, fmt, static_cast<size_t>(p - fmt));
    if (*p) {
        put(fd, arg);
        put(fd, p + 2);
    }
}

// Appends s to out (size bytes) at *n, cutting at limit; keeps out terminated.
void append(char* out, size_t limit, size_t& n, const char* s, size_t len) {
    while (len > 0 && n < limit) {
        out[n++] = *s++;
        --len;
    }
    out[n] = '\0';
}

// Writes v with at least `width` digits (leading zeros) at p; returns the end.
char* put_number(char* p, long long v, int width) {
    char digits[24];
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && k < 20);
    while (k < width) digits[k++] = '0';
    while (k > 0) *p++ = digits[--k];
    return p;
}

}  // namespace

// ---- Save-file names ----

void save_stamp(time_t now, int offset_min, char* out) {
    long long t = static_cast<long long>(now) + static_cast<long long>(offset_min) * 60;
    long long days = t / 86400;
    long long secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        days -= 1;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long day = doy - (153 * mp + 2) / 5 + 1;
    long long month = mp < 10 ? mp + 3 : mp - 9;
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0) year = 0;
    char* p = out;
    p = put_number(p, year, 4);
    p = put_number(p, month, 2);
    p = put_number(p, day, 2);
    *p++ = '-';
    p = put_number(p, secs / 3600, 2);
    p = put_number(p, secs / 60 % 60, 2);
    p = put_number(p, secs % 60, 2);
    *p = '\0';
}

void save_name(const char* stamp, const Workfile* w, char* out, size_t size) {
    if (size == 0) return;
    // A directory entry holds at most 255 bytes; a longer name could not be created.
    size_t limit = size - 1 < 255 ? size - 1 : 255;
    size_t n = 0;
    out[0] = '\0';
    append(out, limit, n, "zoB.", 4);
    append(out, limit, n, stamp, slen(stamp));
    append(out, limit, n, ".", 1);
    size_t nl = 0;
    while (nl < 8 && w->name[nl] && w->name[nl] != ' ') ++nl;
    append(out, limit, n, w->name, nl);
    append(out, limit, n, ".", 1);
    const char* f = w->file_name;
    while (*f == '.' || *f == '/') ++f;
    for (; *f && n < limit; ++f) {
        char ch = *f == '/' ? '.' : *f;
        append(out, limit, n, &ch, 1);
    }
}

// ---- The emergency save ----

namespace {

char home_dir[1024];      // $HOME, copied at start: the second place for a save file
char save_path[1536];     // the save file being written
char write_buf[1 << 16];  // records are written in large blocks

// Buffered output of one save file.
struct SaveOut {
    int fd;
    size_t used;
    bool ok;
};

void out_flush(SaveOut& o) {
    if (o.ok && o.used > 0 && !put_bytes(o.fd, write_buf, o.used)) o.ok = false;
    o.used = 0;
}

void out_add(SaveOut& o, const char* s, size_t n) {
    while (n > 0 && o.ok) {
        if (o.used == sizeof write_buf) out_flush(o);
        size_t room = sizeof write_buf - o.used;
        size_t k = n < room ? n : room;
        std::memcpy(write_buf + o.used, s, k);
        o.used += k;
        s += k;
        n -= k;
    }
}

enum Saved { kSaved, kNotOpened, kIncomplete };

// Opens a new save file `name` in `dir` ("" or a directory with its "/") for writing
// into save_path. Never follows a planted link and never writes into a file that is
// already there: when the name is taken, ".1" to ".99" are tried after it. Private, as
// the text may be secret. Returns the descriptor, or -1 (save_path then holds the first
// name tried).
int open_save_file(const char* dir, const char* name) {
    size_t limit = sizeof save_path - 1;
    for (int i = 0; i < 100; ++i) {
        size_t n = 0;
        save_path[0] = '\0';
        append(save_path, limit, n, dir, slen(dir));
        size_t base = slen(name);
        if (i > 0 && base > 252) base = 252;  // the entry stays within 255 bytes
        append(save_path, limit, n, name, base);
        if (i > 0) {
            char suffix[4] = {'.'};
            char* end = put_number(suffix + 1, i, 1);
            append(save_path, limit, n, suffix, static_cast<size_t>(end - suffix));
        }
        int fd = open(save_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) break;
            return fd;
        }
    }
    size_t n = 0;
    save_path[0] = '\0';
    append(save_path, limit, n, dir, slen(dir));
    append(save_path, limit, n, name, slen(name));
    return -1;
}

// Writes every record after the top line of w to a new save file `name` in `dir`,
// reporting on standard output and into the dump. The walk over the records is bounded
// (the list may have been cut by a fault in the middle of a relink): a file that could
// not take every record is reported as not completely written.
Saved save_to(const char* dir, const char* name, const Workfile* w, int dump) {
    int fd = open_save_file(dir, name);
    put(dump, "DAT-DSNAME ");
    put(dump, save_path);
    put(dump, "\n");
    put(1, save_path);
    put(1, "\n");
    if (fd < 0) {
        put_fmt(1, message_text(msg::save_not_opened), save_path);
        put_fmt(dump, message_text(msg::save_not_opened), save_path);
        return kNotOpened;
    }
    put_fmt(1, message_text(msg::save_opened), save_path);
    put_fmt(dump, message_text(msg::save_opened), save_path);
    SaveOut o{fd, 0, true};
    bool whole = walk_bounded(w, [&o](const Record* r) {
        out_add(o, r->data(), static_cast<size_t>(r->length));
        out_add(o, "\n", 1);
        return o.ok;
    });
    out_flush(o);
    if (fsync(fd) != 0 && errno != EINVAL) o.ok = false;  // "Data saved" means on disk
    if (close(fd) != 0) o.ok = false;
    if (!o.ok || !whole) {
        put_fmt(1, message_text(msg::save_not_completely_written), save_path);
        put_fmt(dump, message_text(msg::save_not_completely_written), save_path);
        return o.ok ? kIncomplete : kNotOpened;
    }
    put(1, message_text(msg::save_data_saved));
    put(dump, message_text(msg::dump_data_saved));
    return kSaved;
}

// Saves one changed workfile in the current directory or, when it cannot be written
// there, in $HOME.
void save_workfile(const Workfile* w, const char* stamp, int dump) {
    static char name[256];
    save_name(stamp, w, name, sizeof name);
    if (save_to("", name, w, dump) != kNotOpened || !home_dir[0]) return;
    static char home[1030];
    size_t n = 0;
    append(home, sizeof home - 1, n, home_dir, slen(home_dir));
    append(home, sizeof home - 1, n, "/", 1);
    save_to(home, name, w, dump);
}

// Every emergency save appends its report to the dump, so that the record of an earlier
// save (one with nothing to save, say) never wipes out that of a save before it. Never
// through a planted link, and never into something that is not a plain file (opening a
// planted pipe would wait forever).
int open_dump() {
    int fd =
        open("zoB.dmp", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

char backup_line[1024];  // where the old text of a file written in place is, while noted
volatile sig_atomic_t backup_noted = 0;

void save_all(const char* reason) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ign, nullptr);  // a vanished reader must not stop the save
    put(1, "norva: ");
    put(1, reason);
    put(1, "\n");
    int dump = open_dump();
    if (dump < 0) {
        put(1, message_text(msg::dump_not_opened));
    } else {
        put(1, message_text(msg::dump_opened));
        put(dump, reason);
        put(dump, "\n");
        if (backup_noted) {  // the dump outlives a terminal that was closed meanwhile
            put(dump, backup_line);
            put(dump, "\n");
        }
    }
    char stamp[24];
    save_stamp(time(nullptr), start_time.utc_offset_minutes, stamp);
    for (const Workfile* w = main_workfile; w; w = w->next)
        if (w->changed) save_workfile(w, stamp, dump);
    if (dump >= 0) {
        fsync(dump);
        close(dump);
        put(1, message_text(msg::dump_closed));
    }
}

// Program faults: the handler saves at once, as it cannot wait for a relink to end (the
// fault may be in it). TEST DUMP gives them their default action again.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};

// Every other signal whose default ends the program is a request to end it: the work is
// saved once no relink is under way, the terminal restored, and the program ends. The
// editor sets no timers and gives the user signals no meaning of its own, so a stray one
// is taken as its sender means it. (SIGINT is Ctrl-C; SIGXFSZ is kept apart: a write beyond
// the file-size limit fails with EFBIG instead.) The real-time signals are added at start.
constexpr int kRequests[] = {
    SIGHUP,    SIGTERM, SIGPIPE, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
};

// What the emergency save prints and dumps first: the same in every language.
const char* fault_text(int sig) {
    static const struct {
        int sig;
        const char* text;
    } texts[] = {
        {SIGSEGV, "Segmentation fault"},
        {SIGBUS, "Bus error"},
        {SIGILL, "Illegal instruction"},
        {SIGFPE, "Floating point exception"},
        {SIGABRT, "Aborted"},
        {SIGSYS, "Bad system call"},
        {SIGTRAP, "Trace/breakpoint trap"},
        {SIGHUP, "Hangup"},
        {SIGPIPE, "Broken pipe"},
        {SIGQUIT, "Quit"},
        {SIGXCPU, "CPU time limit exceeded"},
        {SIGUSR1, "User defined signal 1"},
        {SIGUSR2, "User defined signal 2"},
        {SIGALRM, "Alarm clock"},
        {SIGVTALRM, "Virtual timer expired"},
        {SIGPROF, "Profiling timer expired"},
#ifdef SIGPWR
        {SIGPWR, "Power failure"},
#endif
#ifdef SIGSTKFLT
        {SIGSTKFLT, "Stack fault"},
#endif
#ifdef SIGPOLL
        {SIGPOLL, "I/O possible"},
#endif
    };
    for (const auto& t : texts)
        if (t.sig == sig) return t.text;
#ifdef SIGRTMIN
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) return "Real-time signal";
#endif
    return "Terminated";
}

char temp_path[4096];     // FILE's temporary file, while temp_noted
int temp_dir = AT_FDCWD;  // the directory temp_path is relative to
volatile sig_atomic_t temp_noted = 0;

extern "C" void fault_handler(int sig) {
    if (temp_noted) unlinkat(temp_dir, temp_path, 0);
    // The terminal first, so that the save messages are readable in the shell.
    if (scope) {
        put(1, message_text(msg::stopping_screen_mode));
        if (screen_hooks.stop) screen_hooks.stop();
    }
    if (backup_noted) {
        put(1, backup_line);
        put(1, "\n");
    }
    save_all(fault_text(sig));
    _exit(0);
}

// A hang-up, a termination request or a vanished reader waits while records are being
// relinked; then the emergency save finds every list whole.
extern "C" void termination_handler(int sig) {
    if (signal_deferred(sig)) return;
    fault_handler(sig);
}

// A write beyond the file-size limit must fail with EFBIG, which FILE reports, instead of
// ending the program with every unsaved change.
extern "C" void sigxfsz(int) {}

extern "C" void sigint(int sig) {
    if (signal_deferred(sig)) return;
    int saved = errno;
    // In screen mode the front end shows the message when it acts on the flag.
    if (!scope) {
        put(1, message_text(sigint_message()));
        put(1, "\n");
    }
    quit_requested = 1;
    errno = saved;
}

char alt_stack[1 << 16];  // the handler must run even when the fault is a stack overflow

// Every signal that ends the program through a handler of its own, and SIGINT: blocked
// while any of these handlers runs, so that a second signal cannot cut the save short.
sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    for (int s : kFaults) sigaddset(&set, s);
    for (int s : kRequests) sigaddset(&set, s);
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
#endif
    return set;
}

void set_handler(int sig, void (*fn)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = fn;
    sa.sa_flags = flags;
    sa.sa_mask = handled_signals();
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void note_temporary(const char* path, int dir_fd) {
    temp_noted = 0;
    size_t n = std::strlen(path);
    if (n >= sizeof temp_path) return;
    std::memcpy(temp_path, path, n + 1);
    temp_dir = dir_fd;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    temp_noted = 1;
}

void forget_temporary() { temp_noted = 0; }

void note_backup(const char* line) {
    backup_noted = 0;
    std::snprintf(backup_line, sizeof backup_line, "%s", line);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    backup_noted = 1;
}

void forget_backup() { backup_noted = 0; }

int sigint_message() { return input_mode.active ? msg::ctrl_c_cancels_input : msg::ctrl_c_quits; }

void install_fault_handlers() {
    for (int s : kFaults) set_handler(s, fault_handler, SA_ONSTACK);
    fault_handler_installed = 1;
}

void uninstall_fault_handlers() {
    for (int s : kFaults) set_handler(s, SIG_DFL, 0);
    fault_handler_installed = 0;
}

bool fault_handlers_installed() { return fault_handler_installed != 0; }

void install_handlers() {
    const char* home = std::getenv("HOME");
    if (home && std::strlen(home) < sizeof home_dir) std::strcpy(home_dir, home);
    stack_t st{};
    st.ss_sp = alt_stack;
    st.ss_size = sizeof alt_stack;
    sigaltstack(&st, nullptr);
    // No SA_RESTART: Ctrl-C interrupts a waiting read, so the quit takes effect at once.
    set_handler(SIGINT, sigint, 0);
    install_fault_handlers();
    // SIGPIPE among them: nobody reads the output any more, so, as after a hang-up, the
    // questions could no longer be seen. Handlers, not SIG_IGN, so that external commands
    // start with every signal at its default.
    for (int s : kRequests) set_handler(s, termination_handler, SA_ONSTACK);
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) set_handler(s, termination_handler, SA_ONSTACK);
#endif
    set_handler(SIGXFSZ, sigxfsz, SA_RESTART);
    test_raise_setup();
}

void emergency_save(const char* reason) {
    std::fflush(stdout);
    save_all(reason);
}

// ---- END and QUIT ----

// The list of unsaved work into messages.error_buffer; false when no workfile is changed.
static bool unsaved_message() {
    if (!main_workfile->next) {
        if (!main_workfile->changed) return false;
        std::snprintf(messages.error_buffer, sizeof messages.error_buffer, "%s",
                      message_text(msg::changes_not_saved));
        return true;
    }
    std::snprintf(messages.error_buffer, sizeof messages.error_buffer, "%s",
                  message_text(msg::workfiles_not_saved));
    size_t n = std::strlen(messages.error_buffer);
    bool any = false;
    for (const Workfile* w = main_workfile; w; w = w->next) {
        if (!w->changed) continue;
        any = true;
        // Only whole names, and never beyond the buffer.
        if (n + 8 < sizeof messages.error_buffer) {
            std::memcpy(messages.error_buffer + n, w->name, 8);
            n += 8;
            messages.error_buffer[n] = '\0';
        }
    }
    return any;
}

int cmd_end(Cmd& c) {
    for (;;) {
        if (!unsaved_message()) {
            if (quit_requested) {
                quit_requested = 0;
                if (scope && screen_hooks.refresh) screen_hooks.refresh();
                sleep(1);  // let the Ctrl-C message be seen
            }
            return kCmdExit;
        }
        quit_requested = 0;
        show_message(messages.error_buffer);
        int a = ask_yes_no(msg::line_ask_stop, msg::screen_ask_stop);
        if (a == 1) return kCmdExit;
        if (a == kAskResized) {  // the loop sets the screen up again and asks again
            resume_requests.end = 1;
            return kCmdFailed;
        }
        if (a < 0 && quit_requested) {
            // Ctrl-C during the question: the read was interrupted; ask again.
            std::clearerr(stdin);
            show_message("q");
            continue;
        }
        break;  // no, or the input has ended
    }
    if (scope && screen_hooks.fresh_message_area)
        screen_hooks.fresh_message_area();
    else
        show_message("NORVA");
    c.end = 1;  // nothing after END on this line runs
    return 0;
}

void ending_reset() {
    quit_requested = 0;
    forget_temporary();
    forget_backup();
}
