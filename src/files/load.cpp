#include "files/load.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "command/cmd.h"
#include "command/scan.h"
#include "files/file.h"
#include "files/paths.h"
#include "frontend/display.h"
#include "services/debug.h"
#include "services/messages.h"
#include "services/recovery.h"
#include "store/history.h"
#include "store/numbers.h"
#include "store/parallel.h"
#include "store/redraw.h"
#include "store/signalhold.h"
#include "store/workfile.h"

namespace {

constexpr size_t kReadBlock = size_t{1} << 18;
constexpr size_t kSeparatorMax = 259;
constexpr int32_t kRecordMax = INT32_MAX - 64;

enum Format { kVariable, kFixed, kVarms };
enum Outcome { kDone, kRefusedLoad, kNoMemory };

// The records of one LOAD, kept in a chain of their own until the LOAD has succeeded, so
// that a refusal or a shortage of memory leaves the workfile as it was.
struct Chain {
    Record* first = nullptr;
    Record* last = nullptr;
    int32_t n = 0;
};

// A run of records of the chain that one piece of a file gave (LOAD on several cores):
// they are numbered piece by piece, on several threads, before the chain is linked.
struct Segment {
    Record* first;
    int32_t n;
};

struct Reader {
    Format format;
    int32_t width;  // the workfile's WIDTH: 0 variable, n fixed
    Chain chain;
    RecordPool* pool = nullptr;     // a worker's records come from its own pool
    std::vector<Segment> segments;  // the pieces at the chain's start, when read in pieces
};

bool add_record(Reader& rd, const char* text, size_t len) {
    if (len > static_cast<size_t>(kRecordMax)) return false;
    Record* r = rd.pool ? rd.pool->new_record(text, static_cast<int32_t>(len))
                        : new_record(text, static_cast<int32_t>(len));
    if (!r) return false;
    if (rd.width == 0) {
        int32_t l = r->filled;
        while (l > 0 && text[l - 1] == ' ') --l;
        r->length = l;
    }
    Chain& c = rd.chain;
    if (c.last) {
        c.last->next = r;
        r->prev = c.last;
    } else {
        c.first = r;
    }
    c.last = r;
    ++c.n;
    return true;
}

// Lines ending with a line feed; the line feed is not part of the record.
bool feed_variable(Reader& rd, std::string& part, const char* p, const char* e) {
    while (p < e) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(e - p)));
        if (!nl) {
            part.append(p, e);
            return true;
        }
        bool ok;
        if (part.empty()) {
            ok = add_record(rd, p, static_cast<size_t>(nl - p));
        } else {
            part.append(p, nl);
            ok = add_record(rd, part.data(), part.size());
            part.clear();
        }
        if (!ok) return false;
        p = nl + 1;
    }
    return true;
}

// Records of exactly `width` bytes; line feeds are data.
bool feed_fixed(Reader& rd, std::string& part, const char* p, const char* e) {
    size_t w = static_cast<size_t>(rd.width);
    while (p < e) {
        size_t avail = static_cast<size_t>(e - p);
        if (part.empty() && avail >= w) {
            if (!add_record(rd, p, w)) return false;
            p += w;
            continue;
        }
        size_t take = std::min(w - part.size(), avail);
        part.append(p, take);
        p += take;
        if (part.size() == w) {
            if (!add_record(rd, part.data(), part.size())) return false;
            part.clear();
        }
    }
    return true;
}

// VARMS: a two-byte little-endian length, then that many data bytes.
struct VarmsState {
    int length_bytes = 0;  // bytes of the length read so far
    size_t want = 0;       // data bytes of the record being read
    bool in_data = false;
};

bool feed_varms(Reader& rd, VarmsState& vs, std::string& part, const char* p, const char* e) {
    while (p < e) {
        if (!vs.in_data) {
            unsigned char b = static_cast<unsigned char>(*p++);
            if (vs.length_bytes++ == 0) {
                vs.want = b;
                continue;
            }
            vs.want |= static_cast<size_t>(b) << 8;
            vs.length_bytes = 0;
            if (vs.want == 0) {
                if (!add_record(rd, "", 0)) return false;
                continue;
            }
            vs.in_data = true;
            part.clear();
            continue;
        }
        size_t take = std::min(vs.want - part.size(), static_cast<size_t>(e - p));
        part.append(p, take);
        p += take;
        if (part.size() == vs.want) {
            if (!add_record(rd, part.data(), part.size())) return false;
            part.clear();
            vs.in_data = false;
        }
    }
    return true;
}

// Reads fd from where it stands to its end into the chain; `part` holds the start of a
// record read before. A read error is reported and ends the file.
bool read_rest(Reader& rd, int fd, std::string& part) {
    std::vector<char> buf(kReadBlock);
    VarmsState vs;
    bool ok = true;
    for (;;) {
        ssize_t got = read(fd, buf.data(), buf.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) show(msg::read_error_not_complete);
        if (got <= 0) break;
        const char* p = buf.data();
        const char* e = p + got;
        if (rd.format == kVariable)
            ok = feed_variable(rd, part, p, e);
        else if (rd.format == kFixed)
            ok = feed_fixed(rd, part, p, e);
        else
            ok = feed_varms(rd, vs, part, p, e);
        if (!ok) break;
    }
    // At the end a record being built is complete; an incomplete VARMS record is not.
    if (ok && !part.empty() && rd.format != kVarms) ok = add_record(rd, part.data(), part.size());
    return ok;
}

// One piece of a file of lines read on a thread of its own: the lines that begin in
// [begin, end), into a chain of records from the piece's own pool.
struct Piece {
    off_t begin = 0;
    off_t end = 0;
    RecordPool pool;
    Reader reader{kVariable, 0, {}, nullptr, {}};
    std::string part;        // a line not ended by a line feed before `end`
    int error = 0;           // the errno of a read that failed
    bool at_end = false;     // the file ended before `end` (it became shorter)
    bool no_memory = false;  // memory ran out
};

constexpr size_t kPieceBlock = size_t{1} << 18;  // bytes a piece reads at a time

// The piece's lines. Once one piece runs out of memory the LOAD fails as a whole: the
// others stop early and count as short of memory too, so that none of them passes for a
// piece read to its end.
void read_piece(int fd, Piece& pc, std::atomic<bool>& give_up) {
    pc.reader.pool = &pc.pool;
    try {
        std::vector<char> buf(kPieceBlock);
        for (off_t at = pc.begin; at < pc.end;) {
            if (give_up.load(std::memory_order_relaxed)) {
                pc.no_memory = true;
                return;
            }
            size_t want = static_cast<size_t>(std::min<off_t>(pc.end - at, kPieceBlock));
            ssize_t got = pread(fd, buf.data(), want, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) pc.error = errno;
            if (got == 0) pc.at_end = true;
            if (got <= 0) return;
            if (!feed_variable(pc.reader, pc.part, buf.data(), buf.data() + got)) {
                pc.no_memory = true;
                break;
            }
            at += got;
        }
    } catch (const std::bad_alloc&) {
        pc.no_memory = true;
    }
    if (pc.no_memory) give_up.store(true, std::memory_order_relaxed);
}

// Where the piece that takes over near byte `from` begins: after the first line feed at or
// after from - 1, or at `size`. False when the file cannot be read there.
bool piece_start(int fd, off_t from, off_t size, off_t& start) {
    char buf[4096];
    for (off_t at = from - 1; at < size;) {
        ssize_t got = pread(fd, buf, sizeof buf, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (const void* nl = std::memchr(buf, '\n', static_cast<size_t>(got))) {
            start = at + (static_cast<const char*>(nl) - buf) + 1;
            return true;
        }
        at += got;
    }
    start = size;
    return true;
}

enum PiecesOutcome { kPiecesRead, kPiecesEnded, kPiecesNoMemory, kPiecesNotSplit };

// The pieces are linked in file order into the chain; those after the first that failed
// are dropped, since a read of the file from its start would have stopped there too.
PiecesOutcome join_pieces(Reader& rd, std::vector<Piece>& pieces, std::string& part) {
    size_t keep = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].error || pieces[i].at_end || pieces[i].no_memory) {
            keep = i + 1;
            break;
        }
    for (size_t i = keep; i < pieces.size(); ++i) pieces[i].pool.release();
    if (pieces[keep - 1].no_memory) {
        for (Piece& pc : pieces) pc.pool.release();
        return kPiecesNoMemory;
    }
    for (size_t i = 0; i < keep; ++i) {
        if (pieces[i].pool.adopt()) continue;
        for (size_t j = 0; j < i; ++j) free_record_chain(pieces[j].reader.chain.first);
        for (Piece& pc : pieces) pc.pool.release();
        return kPiecesNoMemory;
    }
    // A piece other than the last ends with a line feed unless the file changed meanwhile
    // or its read failed: what it read of its last line is a record of its own.
    for (size_t i = 0; i + 1 < keep; ++i) {
        Piece& pc = pieces[i];
        pc.reader.pool = nullptr;  // adopted: further records come from the store
        if (pc.part.empty() || add_record(pc.reader, pc.part.data(), pc.part.size())) continue;
        for (size_t j = 0; j < keep; ++j) free_record_chain(pieces[j].reader.chain.first);
        return kPiecesNoMemory;
    }
    // From here on the records are the chain's: a failure frees them with it.
    Chain& c = rd.chain;
    for (size_t i = 0; i < keep; ++i) {
        Chain& pc = pieces[i].reader.chain;
        if (pc.n == 0) continue;
        rd.segments.push_back(Segment{pc.first, pc.n});
        if (c.last) {
            c.last->next = pc.first;
            pc.first->prev = c.last;
        } else {
            c.first = pc.first;
        }
        c.last = pc.last;
        c.n += pc.n;
    }
    Piece& last = pieces[keep - 1];
    part = std::move(last.part);
    if (last.error) show(msg::read_error_not_complete);
    return last.error || last.at_end ? kPiecesEnded : kPiecesRead;
}

// A file of lines of `size` bytes read in n pieces at once, split at line feeds. `part`
// receives the start of a last line that the file's end as measured did not end.
PiecesOutcome read_pieces(Reader& rd, int fd, off_t size, unsigned n, std::string& part) {
    std::vector<Piece> pieces(n);
    for (unsigned i = 1; i < n; ++i) {
        off_t from = std::max(static_cast<off_t>(size / n * i), pieces[i - 1].begin + 1);
        if (!piece_start(fd, from, size, pieces[i].begin)) return kPiecesNotSplit;
        pieces[i].begin = std::max(pieces[i].begin, pieces[i - 1].begin);
    }
    for (unsigned i = 0; i < n; ++i) pieces[i].end = i + 1 < n ? pieces[i + 1].begin : size;
    std::atomic<bool> give_up{false};
    run_in_parallel(n, [&](unsigned i) { read_piece(fd, pieces[i], give_up); });
    return join_pieces(rd, pieces, part);
}

// Reads one file into the chain. A read error is reported and ends the file. `seen`,
// when given, receives the file as it was opened (seen->st_nlink 0 if unknown). A large
// file of lines read into an empty chain is read in pieces on several cores.
Outcome read_file(Reader& rd, const char* name, struct stat* seen = nullptr) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        show(msg::data_set_not_opened);
        return kRefusedLoad;
    }
    struct stat st {};
    bool known = fstat(fd, &st) == 0;
    if (seen) {
        *seen = st;
        if (!known) seen->st_nlink = 0;
    }
    Outcome out = kDone;
    try {
        std::string part;  // a record that runs across blocks
        PiecesOutcome pieces = kPiecesNotSplit;
        unsigned n =
            known && S_ISREG(st.st_mode) && rd.format == kVariable && !rd.chain.first
                ? worker_count(static_cast<size_t>(st.st_size), parallelism.load_bytes_from)
                : 1;
        if (n > 1) pieces = read_pieces(rd, fd, st.st_size, n, part);
        bool ok = pieces != kPiecesNoMemory;
        if (pieces == kPiecesEnded) {
            if (!part.empty()) ok = add_record(rd, part.data(), part.size());
        } else if (pieces == kPiecesRead) {
            // The file may have grown since it was measured: the rest is read as usual.
            if (lseek(fd, st.st_size, SEEK_SET) == st.st_size)
                ok = read_rest(rd, fd, part);
            else if (!part.empty())
                ok = add_record(rd, part.data(), part.size());
        } else if (pieces == kPiecesNotSplit) {
            ok = read_rest(rd, fd, part);
        }
        if (!ok) out = kNoMemory;
    } catch (const std::bad_alloc&) {
        out = kNoMemory;
    }
    close(fd);
    return out;
}

// The separator record for a file of a MULTIPLE load; false when there is none to insert.
// A pattern without "DDD" is inserted as it is.
bool separator_for(const Workfile* w, int opt, const char* name, std::string& sep) {
    if (opt == 2 && w->separator[0] == '\0') return false;
    if (!separator_record(opt, w->separator, name, sep)) sep = w->separator;
    return true;
}

// FILE splits the workfile at this separator record again: it must give back the very
// name, or the file's lines would be written into another file (a name "x$" makes the
// record "$$$x$$$$", which FILE reads as the name "x"). A pattern without "DDD" cannot
// be split at all, so there is nothing to compare.
bool splits_back(const Workfile* w, int opt, const std::string& sep, const char* name) {
    if (opt == 2 && !std::strstr(w->separator, "DDD")) return true;
    std::string back;
    return separator_file_name(opt, w->separator, sep.data(), sep.size(), back) && back == name;
}

struct DirCounts {
    int files = 0;
    int skipped = 0;
    // The files loaded so far: a second name of one of them (a hard link, or a symbolic
    // link to it) is skipped, so that no edit of one section is overwritten by another
    // when FILE writes the sections back.
    std::map<std::pair<dev_t, ino_t>, std::string> loaded;
};

// One entry of a MULTIPLE load.
Outcome load_entry(Reader& rd, const Workfile* w, int opt, const std::string& dir, const char* name,
                   DirCounts& counts) {
    std::string path = dir + name;
    if (path.size() > static_cast<size_t>(kNameMax)) {
        show_formatted(msg::path_name_too_long_skipped, name);
        return kDone;
    }
    int kind = object_kind(path.c_str());
    if (kind == kNoObject) {
        show_stat_error(errno, "lm stat");
        return kRefusedLoad;
    }
    if (kind != kRegular) {
        ++counts.skipped;
        return kDone;
    }
    struct stat st;
    bool known = stat(path.c_str(), &st) == 0;
    auto id = std::make_pair(known ? st.st_dev : dev_t{}, known ? st.st_ino : ino_t{});
    if (known) {
        auto at = counts.loaded.find(id);
        if (at != counts.loaded.end()) {
            show_formatted(msg::same_file_skipped, name, at->second.c_str());
            return kDone;
        }
    }
    ++counts.files;
    if (access(path.c_str(), R_OK) != 0) {
        if (errno == EACCES)
            show(msg::access_not_allowed);
        else
            show_errno("access 4", errno);
        return kRefusedLoad;
    }
    std::string sep;
    if (separator_for(w, opt, name, sep)) {
        if (sep.size() > kSeparatorMax) {
            --counts.files;
            show_formatted(msg::separator_record_too_long, name);
            return kDone;
        }
        if (!splits_back(w, opt, sep, name)) {
            --counts.files;
            show_formatted(msg::name_does_not_fit_separator, name);
            return kDone;
        }
        if (!add_record(rd, sep.data(), sep.size())) return kNoMemory;
        rd.chain.last->length = rd.chain.last->filled;
    }
    // Only a name that is loaded stands for its file: one skipped above hides no other.
    if (known) counts.loaded.emplace(id, name);
    return read_file(rd, path.c_str());
}

Outcome load_directory(Reader& rd, const Workfile* w, int opt) {
    DIR* d = opendir(file_operands.load_name);
    if (!d) {
        show(msg::directory_not_opened);
        return kRefusedLoad;
    }
    std::string dir = std::string(file_operands.load_name) + "/";
    DirCounts counts;
    Outcome out = kDone;
    try {
        while (out == kDone) {
            errno = 0;
            const dirent* e = readdir(d);
            if (!e) {
                if (errno)
                    show(msg::read_error_not_complete);  // like a read error in a file: what was
                                                         // read stays
                break;
            }
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            out = load_entry(rd, w, opt, dir, e->d_name, counts);
        }
    } catch (const std::bad_alloc&) {
        out = kNoMemory;
    }
    closedir(d);
    if (out != kDone) return out;
    if (counts.files > 0) show_message(format_files_loaded(counts.files));
    if (counts.skipped > 0) show_message(format_subdirs_skipped(counts.skipped));
    return kDone;
}

// Appended records are numbered base + 100k, base being the current line's number rounded
// up to a multiple of 100. Where that would pass eight digits, number_inserted's appending rule
// (smaller steps, or renumbering the workfile) takes over.
void number_appended(Workfile* w, Record* a, int32_t n) {
    int64_t base = key_to_number(a->key);
    base = (base + 99) / 100 * 100;
    if (base + int64_t{100} * n > kMaxKey) {
        if (int m = number_inserted(w, a, nullptr, n)) show(m);
        return;
    }
    // Counting in the key's own digits: a file of millions of lines is numbered in one pass.
    Record* r = a->next;
    set_key(r, static_cast<int32_t>(base + 100));
    for (const char* k = r->key; (r = r->next); k = r->key) {
        std::memcpy(r->key, k, sizeof r->key);
        int i = 5;
        while (r->key[i] == '9') r->key[i--] = '0';
        ++r->key[i];
    }
}

// The key field grows for workfiles of more than 9,999 and 99,999 records.
void widen_key_field(Workfile* w) {
    if (w->count <= 9999) return;
    w->drawn_key_width = w->key_width;
    if (w->count > 99999)
        w->key_width = 8;
    else if (w->key_width < 7)
        w->key_width = 7;
    w->pwwidth = screen_cols - w->key_width - 1;
    follow_key_width(w);
}

// The top line shows the file name: " NORVA 15I TOP LINE " followed by it.
void show_file_name(Workfile* w) {
    Record* t = w->top;
    size_t n = std::strlen(w->file_name);
    std::memcpy(t->data() + 20, w->file_name, n);
    t->filled = t->length = 20 + static_cast<int32_t>(n);
    request_redraw(Redraw::status | Redraw::data);
}

// The workfile is named after the file: FILE writes it back in the format it came in
// and asks before it replaces it when it changed on disk meanwhile (seen: the file as
// read, null when there is none).
void remember_name(Workfile* w, int opt, bool varms, const struct stat* seen) {
    std::memcpy(w->file_name, file_operands.load_name, sizeof w->file_name);
    w->file_name_set = 1;
    if (opt) w->multiple = opt;
    w->loaded = LoadedFile{};
    w->loaded.varms = varms;
    if (seen) remember_on_disk(w, *seen);
}

// Operands: the name, then MULTIPLE [/string/] for a plain or quoted name.
int scan_load_operands(Cmd& c, int& kind, MultipleOperand& multiple, bool& varms) {
    kind = scan_file_name(c.pos, c.end, file_operands.load_name);
    if (kind == kNameReported) return 1;
    if (kind == kNameMalformed) return cmd_error(c);
    varms = false;
    if (kind == kNameDD && !ddresolve(file_operands.load_name, file_operands.load_name, varms))
        return 1;
    multiple = scan_multiple(c, kind);
    return multiple.outcome;
}

// The numbers that number_appended or number_inserted would give n records linked after a
// when they are a plain run (nothing else renumbered, no message); nullopt otherwise.
std::optional<KeyRun> numbers_for_load(const Record* a, int32_t n) {
    const Record* s = a->next;
    if (s) return numbers_for_inserted(a, s, n);
    int64_t base = key_to_number(a->key);
    base = (base + 99) / 100 * 100;
    if (base + int64_t{100} * n <= kMaxKey) return KeyRun{base + 100, 100};
    return numbers_for_inserted(a, nullptr, n);
}

// A chain read in pieces is numbered before it is linked, each piece on a thread of its
// own; the records read after the pieces follow on. False when the numbers are not a plain
// run: link_records numbers the records after linking them.
bool number_pieces(const Workfile* w, const Reader& rd) {
    if (rd.segments.empty()) return false;
    std::optional<KeyRun> run = numbers_for_load(w->current, rd.chain.n);
    if (!run) return false;
    std::vector<int64_t> index(rd.segments.size());  // where each piece begins in the chain
    int64_t total = 0;
    for (size_t i = 0; i < rd.segments.size(); ++i) {
        index[i] = total;
        total += rd.segments[i].n;
    }
    Record* rest = nullptr;  // the record after the last piece's
    run_in_parallel(static_cast<unsigned>(rd.segments.size()), [&](unsigned i) {
        const Segment& sg = rd.segments[i];
        Record* after = number_run(sg.first, sg.n, run->first + run->step * index[i], run->step);
        if (i + 1 == rd.segments.size()) rest = after;
    });
    number_run(rest, static_cast<int32_t>(rd.chain.n - total), run->first + run->step * total,
               run->step);
    return true;
}

void link_records(Workfile* w, Chain& ch, bool numbered) {
    Record* a = w->current;
    Record* s = a->next;
    link_records_after(w, a, ch.first, ch.last, ch.n);
    if (numbered) return;
    if (!s)
        number_appended(w, a, ch.n);
    else if (int m = number_inserted(w, a, s, ch.n))
        show(m);
}

}  // namespace

int cmd_load(Cmd& c) {
    Workfile* w = active_workfile;
    if (at_command_end(c)) return refuse(msg::parameter_missing);
    int kind;
    MultipleOperand multiple;
    bool varms;
    if (int r = scan_load_operands(c, kind, multiple, varms)) return r;
    int opt = multiple.option;
    if (opt == 2) {
        const ScannedString& s = multiple.separator;
        std::memcpy(w->separator, s.text, static_cast<size_t>(s.length));
        w->separator[s.length] = '\0';
    }
    file_operands.multiple_option = opt;
    int chk = check_file_name(1, file_operands.load_name);
    if (chk == kRefused) return 1;
    bool was_empty = w->count == 0;
    bool naming = was_empty && !w->file_name_set;
    const char* shown = naming ? file_operands.load_name : w->file_name;
    if (was_empty && !ensure_record_room(w, w->top, 20 + static_cast<int32_t>(std::strlen(shown))))
        return refuse(msg::no_storage);
    if (chk == kNew) {  // "File not found": remember the name for a later FILE
        if (naming) {
            remember_name(w, 0, varms, nullptr);
            w->loaded.absent = 1;  // a file made there meanwhile is not replaced unasked
        }
        if (was_empty) show_file_name(w);
        report_save_files(file_operands.load_name);  // a file never written may live on in a save
        return 1;
    }
    Reader rd{varms ? kVarms : (w->width ? kFixed : kVariable), w->width, {}, nullptr, {}};
    struct stat seen {};
    Outcome out = chk == kUsableDir ? load_directory(rd, w, opt)
                                    : read_file(rd, file_operands.load_name, &seen);
    if (out != kDone) {
        free_record_chain(rd.chain.first);
        if (out == kNoMemory) show(msg::no_storage);
        return 1;
    }
    trace("LOAD |%s| %d", file_operands.load_name, static_cast<int>(rd.chain.n));
    bool numbered = number_pieces(w, rd);
    {
        // Linking marks the workfile changed; until it is unmarked and named, a hang-up
        // or termination request would save the unchanged file under no name.
        SignalHold hold;
        int keep_changed = w->changed;
        if (rd.chain.n > 0) link_records(w, rd.chain, numbered);
        w->changed = was_empty ? keep_changed : 1;
        if (naming) remember_name(w, opt, varms, seen.st_nlink ? &seen : nullptr);
        if (was_empty) show_file_name(w);
        if (!w->changed) mark_saved(w);  // UNDO back to here leaves it unchanged
    }
    widen_key_field(w);
    request_redraw(Redraw::data | Redraw::count);
    if (chk != kUsableDir) report_save_files(file_operands.load_name);
    return 0;
}

int cmd_width(Cmd& c) {
    Workfile* w = active_workfile;
    if (at_command_end(c)) {
        w->width = 80;
        return 0;
    }
    char ch = *c.pos;
    int32_t value = -1;  // -1 "?", 0 "V", else the width
    if (is_digit(ch)) {
        ScannedNumber width = scan_number(c.pos, c.end);
        if (width.outcome == kTooLarge) return refuse(msg::number_too_large);
        if (width.outcome != kScanOk) return cmd_error(c);
        if (width.value < 1 || width.value > 99999) return refuse(msg::wrong_parameter);
        value = width.value;
    } else if (ch == '?' || ch == 'V' || ch == 'v') {
        value = ch == '?' ? -1 : 0;
        c.pos = skip_blanks(c.pos + 1, c.end);
    } else {
        return cmd_error(c);
    }
    if (cmd_endcheck(c)) return 1;
    if (value >= 0) {
        w->width = value;
        return 0;
    }
    if (w->width == 0) {
        show_message("V(ariable)");
    } else {
        std::snprintf(messages.report_buffer, sizeof messages.report_buffer, "%d", w->width);
        show_message(messages.report_buffer);
    }
    return 0;
}
