#include "files/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "command/cmd.h"
#include "command/procedures.h"
#include "command/scan.h"
#include "files/fileio.h"
#include "files/output.h"
#include "files/paths.h"
#include "services/ask.h"
#include "services/debug.h"
#include "services/ending.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/workfile.h"

namespace {

constexpr size_t kSeparatorNameMax = 256;

int file_check_result = 0;  // check_file_name's result for file_operands.write_name, kept while the
                            // question may be resumed

// How records are written: lines ended by a line feed, records of a fixed width, or
// VARMS records (a two-byte little-endian length, then the data).
struct RecordForm {
    int width = 0;
    bool varms = false;
};

constexpr int32_t kVarmsMax = 65535;

// The bytes record r takes in the file; `last` for the last record of a file, which
// keeps a shorter fixed-width record as it is (an untouched file stays byte for byte).
long long record_size(const Record* r, RecordForm form, bool last) {
    if (form.varms) return 2 + r->length;
    if (form.width == 0) return r->length + 1;
    return last ? r->length : std::max(r->length, form.width);
}

// A record that no longer fits its form stops the FILE before anything is written.
bool record_fits(const Record* r, RecordForm form) {
    if (form.varms && r->length > kVarmsMax) {
        show_formatted(msg::record_too_long_for_varms, r->key, kVarmsMax);
        return false;
    }
    if (!form.varms && form.width > 0 && r->length > form.width) {
        show_formatted(msg::record_longer_than_width, r->key, form.width);
        return false;
    }
    return true;
}

void put_record(Output& out, const Record* r, RecordForm form, bool last) {
    size_t n = static_cast<size_t>(r->length);
    if (form.width == 0 && !form.varms) {
        out.put_line(r->data(), n);
        return;
    }
    if (form.varms) {
        out.put(static_cast<char>(n & 0xff));
        out.put(static_cast<char>(n >> 8));
    }
    out.put(r->data(), n);
    if (form.varms) return;
    if (!last) {
        for (int32_t i = r->length; i < form.width; ++i) out.put(' ');
    }
}

// *on_disk describes the file afterwards when *known is set: as written, or with its old
// text put back after a failed write in place.
bool write_single(const Workfile* w, RecordForm form, struct stat* on_disk, bool* known) {
    // Lines take any length; fixed-width and VARMS records are checked before anything is
    // written. Passes over the records are counted: after a SORT each one walks scattered
    // memory.
    if (form.width > 0 || form.varms)
        for (const Record* r = w->top->next; r; r = r->next)
            if (!record_fits(r, form)) return false;
    auto new_size = [w, form] {
        long long size = 0;
        for (const Record* r = w->top->next; r; r = r->next) size += record_size(r, form, !r->next);
        return size;
    };
    Output out;
    bool ok = out.open(file_operands.write_name, new_size);
    if (ok) {
        for (const Record* r = w->top->next; r; r = r->next) {
            prefetch_ahead(r);
            put_record(out, r, form, !r->next);
        }
        ok = out.commit();
    }
    *known = ok || out.restored();
    if (*known) *on_disk = out.written();
    return ok;
}

// How separator records look: "$$$name$$$", or a prefix and a suffix around the name.
struct SeparatorForm {
    std::string prefix = "$$$";
    std::string suffix = "$$$";
    bool trim = false;  // empty suffix: the name runs to the end, trailing blanks dropped
};

const char* find(const char* p, const char* e, const std::string& s) {
    if (s.empty()) return p;
    for (; static_cast<size_t>(e - p) >= s.size(); ++p) {
        p = static_cast<const char*>(std::memchr(p, s[0], static_cast<size_t>(e - p)));
        if (!p || static_cast<size_t>(e - p) < s.size()) return nullptr;
        if (std::memcmp(p, s.data(), s.size()) == 0) return p;
    }
    return nullptr;
}

// The form of MULTIPLE option `form`; false when a pattern has no "DDD".
bool make_form(int form, const char* separator, SeparatorForm& f) {
    if (form != 2) return true;
    std::string sep = separator;
    size_t at = sep.find("DDD");
    if (at == std::string::npos) return false;
    f.prefix = sep.substr(0, at);
    f.suffix = sep.substr(at + 3);
    f.trim = f.suffix.empty();
    return true;
}

// True when the n bytes at d are a separator record; name/len then give the file name.
bool separator_name(const SeparatorForm& f, const char* d, size_t n, const char*& name,
                    size_t& len) {
    const char* e = d + n;
    size_t pl = f.prefix.size();
    if (n < pl || std::memcmp(d, f.prefix.data(), pl) != 0) return false;
    name = d + pl;
    if (f.trim) {
        while (e > name && e[-1] == ' ') --e;
        len = static_cast<size_t>(e - name);
        return true;
    }
    const char* s = find(name, e, f.suffix);
    if (!s) return false;
    len = static_cast<size_t>(s - name);
    return true;
}

bool separator_name(const SeparatorForm& f, const Record* r, const char*& name, size_t& len) {
    return separator_name(f, r->data(), static_cast<size_t>(r->filled), name, len);
}

// A name from a separator record names a file inside the target directory: one that
// begins with "/" or has a ".." component would let the text decide where to write.
bool leaves_directory(const char* name, size_t len) {
    if (len > 0 && name[0] == '/') return true;
    for (size_t i = 0; i < len;) {
        size_t j = i;
        while (j < len && name[j] != '/') ++j;
        if (j - i == 2 && name[i] == '.' && name[i + 1] == '.') return true;
        i = j + 1;
    }
    return false;
}

// Every record must belong to a file and every name must fit before anything is written.
// Nor may its directory part lead out through a symbolic link ("link/evil.txt" with
// link pointing elsewhere): that part must lie inside the directory's real path. The
// last part may be a link: a file that LOAD read through its link is written back
// through it. A directory part that does not exist cannot be written into anyway.
bool leaves_through_link(const char* dir, const char* name, size_t len) {
    const char* slash = static_cast<const char*>(memrchr(name, '/', len));
    if (!slash) return false;
    std::string parent =
        std::string(dir) + "/" + std::string(name, static_cast<size_t>(slash - name));
    char real_dir[PATH_MAX], real_parent[PATH_MAX];
    if (!realpath(dir, real_dir) || !realpath(parent.c_str(), real_parent)) return false;
    size_t n = std::strlen(real_dir);
    if (n == 1) return false;  // everything lies inside "/"
    return std::strncmp(real_parent, real_dir, n) != 0 ||
           (real_parent[n] != '/' && real_parent[n] != '\0');
}

// The file a separator name writes: the existing file's device and inode, so that a hard
// link, a symbolic link or another spelling of one name is the same file; a file that
// does not exist yet is known by the real path of its directory and its last name part.
std::string file_identity(const char* dir, const char* name, size_t len) {
    struct stat st;
    std::string path = std::string(dir) + "/" + std::string(name, len);
    if (stat(path.c_str(), &st) == 0)
        return "@" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    size_t slash = path.rfind('/');
    char real[PATH_MAX];
    if (!realpath(path.substr(0, slash).c_str(), real)) return path;  // it cannot be written
    return std::string(real) + path.substr(slash);
}

bool check_separators(const Workfile* w, const SeparatorForm& f) {
    // Two sections written into one file: the later would replace the earlier's text.
    std::set<std::string> files;
    bool first = true;
    for (const Record* r = w->top->next; r; r = r->next, first = false) {
        const char* name;
        size_t len;
        if (!separator_name(f, r, name, len)) {
            if (!first && !record_fits(r, RecordForm{w->width, false})) return false;
            if (!first) continue;
            show(msg::first_record_no_separator);
            return false;
        }
        if (len > kSeparatorNameMax) {
            show(msg::separator_file_name_too_long);
            return false;
        }
        if (std::memchr(name, '\0', len)) {  // no file has that name: it would cut it short
            show(msg::data_set_not_opened);
            return false;
        }
        if (leaves_directory(name, len) ||
            leaves_through_link(file_operands.write_name, name, len)) {
            show_formatted(msg::separator_leaves_directory, static_cast<int>(len), name);
            return false;
        }
        if (!files.insert(file_identity(file_operands.write_name, name, len)).second) {
            show_formatted(msg::separator_names_same_file, static_cast<int>(len), name);
            return false;
        }
    }
    return true;
}

// The last record of a section: the one before the next separator record or the end.
bool ends_section(const SeparatorForm& f, const Record* r) {
    const char* name;
    size_t len;
    return !r->next || separator_name(f, r->next, name, len);
}

// The bytes of the section that follows separator record s.
long long section_size(const SeparatorForm& f, const Record* s, RecordForm form) {
    long long size = 0;
    for (const Record* r = s; !ends_section(f, r);) {
        r = r->next;
        size += record_size(r, form, ends_section(f, r));
    }
    return size;
}

bool write_several(Workfile* w) {
    SeparatorForm f;
    if (!make_form(file_operands.multiple_option ? file_operands.multiple_option : w->multiple,
                   w->separator, f)) {
        show(msg::separator_without_ddd);
        return false;
    }
    if (!check_separators(w, f)) return false;
    RecordForm form{w->width, false};
    std::string dir = std::string(file_operands.write_name) + "/";
    Output out;
    bool open = false;
    for (Record* r = w->top->next; r; r = r->next) {
        const char* name;
        size_t len;
        if (!separator_name(f, r, name, len)) {
            put_record(out, r, form, ends_section(f, r));
            continue;
        }
        if (f.trim) r->length = static_cast<int32_t>(name - r->data() + len);
        if (open && !out.commit()) return false;
        open = out.open(dir + std::string(name, len),
                        [&f, r, form] { return section_size(f, r, form); });
        if (!open) return false;
    }
    return !open || out.commit();
}

bool same_file(const struct stat& st, const LoadedFile& f) {
    return static_cast<uint64_t>(st.st_dev) == f.device &&
           static_cast<uint64_t>(st.st_ino) == f.inode;
}

// FILE writes the file the workfile was loaded from (and named after): by that name, or
// by another name of the same file.
bool writes_loaded_file(const Workfile* w) {
    if (!w->file_name_set || file_check_result == kUsableDir) return false;
    if (std::strcmp(file_operands.write_name, w->file_name) == 0) return true;
    struct stat st;
    return w->loaded.known && stat(file_operands.write_name, &st) == 0 && same_file(st, w->loaded);
}

enum DiskState { kAsKnown, kChangedOnDisk, kDeletedOnDisk, kMadeOnDisk };

// Whether the loaded file is still as LOAD read it or FILE last wrote it; a file that
// LOAD did not find may have been made by somebody else since.
DiskState disk_state(const Workfile* w) {
    const LoadedFile& f = w->loaded;
    struct stat st;
    if (f.absent && writes_loaded_file(w))
        return stat(file_operands.write_name, &st) == 0 ? kMadeOnDisk : kAsKnown;
    if (!f.known || !writes_loaded_file(w)) return kAsKnown;
    if (stat(file_operands.write_name, &st) != 0)
        return errno == ENOENT ? kDeletedOnDisk : kChangedOnDisk;
    bool same = same_file(st, f) && st.st_size == f.size && st.st_mtim.tv_sec == f.mtime_sec &&
                st.st_mtim.tv_nsec == f.mtime_nsec;
    return same ? kAsKnown : kChangedOnDisk;
}

// The confirmation, then the writing (steps that a resumed question repeats). A file
// that changed on disk since it was read asks its own question; while a procedure runs,
// where nobody can answer, it is not replaced.
int confirm_and_write() {
    Workfile* w = active_workfile;
    DiskState disk = disk_state(w);
    if (disk != kAsKnown)
        show_formatted(disk == kDeletedOnDisk ? msg::file_deleted_on_disk
                       : disk == kMadeOnDisk  ? msg::file_made_since_load
                                              : msg::file_changed_on_disk,
                       file_operands.write_name);
    if (procedures.exec_running && disk != kAsKnown) return refuse(msg::attention_data_not_saved);
    if (!procedures.exec_running) {
        int line = disk != kAsKnown                 ? msg::line_ask_write_all_the_same
                   : file_check_result == kNew      ? msg::line_ask_create
                   : file_check_result == kExisting ? msg::line_ask_replace
                                                    : msg::line_ask_files_without_asking;
        int screen = disk != kAsKnown                 ? msg::screen_ask_write_all_the_same
                     : file_check_result == kNew      ? msg::screen_ask_create
                     : file_check_result == kExisting ? msg::screen_ask_replace
                                                      : msg::screen_ask_files_without_asking;
        int yes = ask_yes_no(line, screen);
        if (quit_requested) {
            show_message("q");
            char none[] = "";
            Cmd quit{none, none, none, 1};
            return cmd_end(quit);
        }
        if (yes == kAskResized) {  // the loop sets the screen up again and asks again
            resume_requests.file = 1;
            return kCmdFailed;
        }
        if (yes != 1) return refuse(msg::attention_data_not_saved);
        // The answer may have come long after the look at the file: one that changed
        // on disk meanwhile is asked about again.
        if (disk == kAsKnown && disk_state(w) != kAsKnown) return confirm_and_write();
    }
    bool loaded = writes_loaded_file(w);
    bool ok;
    bool known = false;
    struct stat written {};
    if (file_check_result == kUsableDir)
        ok = write_several(w);
    else
        ok =
            write_single(w, RecordForm{w->width, loaded && w->loaded.varms != 0}, &written, &known);
    trace("FILE |%s| %d", file_operands.write_name, ok ? 1 : 0);
    if (!ok) {
        // A write in place that put the old text back leaves the file as it was known
        // (its time is new); one that changed on disk before stays something to ask about.
        if (loaded && known && disk == kAsKnown) remember_on_disk(w, written);
        return 1;
    }
    if (loaded) remember_on_disk(w, written);  // the file on disk is ours now
    show(msg::data_saved);
    w->changed = 0;
    mark_saved(w);  // UNDO and REDO back to this state leave it unchanged
    return 0;
}

// The separator string of FILE needs more than 3 characters and "DDD".
bool check_string(const ScannedString& s) {
    int n = s.length;
    if (n > 256) {
        show(msg::string_too_long);
    } else if (n <= 3) {
        show(msg::string_too_short);
    } else if (!find(s.text, s.text + n, "DDD")) {
        show(msg::separator_without_ddd);
    } else {
        std::memcpy(active_workfile->separator, s.text, static_cast<size_t>(n));
        active_workfile->separator[n] = '\0';
        return true;
    }
    return false;
}

}  // namespace

bool separator_file_name(int form, const char* sep, const char* text, size_t n, std::string& name) {
    SeparatorForm f;
    const char* at;
    size_t len;
    if (!make_form(form, sep, f) || !separator_name(f, text, n, at, len)) return false;
    name.assign(at, len);
    return true;
}

bool separator_record(int form, const char* sep, const char* name, std::string& out) {
    SeparatorForm f;
    if (!make_form(form, sep, f)) return false;
    out = f.prefix + name + f.suffix;
    return true;
}

int cmd_file(Cmd& c) {
    Workfile* w = active_workfile;
    file_check_result = kRefused;  // nothing to resume until the target has been checked
    if (at_command_end(c)) {
        if (!w->file_name_set) return refuse(msg::parameter_missing);
        std::memcpy(file_operands.write_name, w->file_name, sizeof file_operands.write_name);
        file_operands.multiple_option = 0;
    } else {
        int kind = scan_file_name(c.pos, c.end, file_operands.write_name);
        if (kind == kNameReported) return 1;
        if (kind == kNameMalformed) return cmd_error(c);
        MultipleOperand multiple = scan_multiple(c, kind);
        file_operands.multiple_option = multiple.option;
        if (multiple.outcome) return 1;
        if (file_operands.multiple_option == 2 && !check_string(multiple.separator)) return 1;
    }
    file_check_result = check_file_name(0, file_operands.write_name);
    if (file_check_result == kRefused) return 1;
    if (w->multiple)
        show(file_check_result == kUsableDir ? msg::divided_into_several_files
                                             : msg::written_into_one_file);
    else if (file_operands.multiple_option)
        show(msg::divided_into_several_files);
    int r = confirm_and_write();
    if (r == 0) {  // a successful FILE ends the command line
        c.pos += std::strlen(c.pos);
        c.end = 1;
    }
    return r;
}

int resume_file() {
    if (file_check_result == kRefused) return 1;
    return confirm_and_write();
}

void file_reset() {
    file_check_result = 0;
    file_fail_none();
}

void remember_on_disk(Workfile* w, const struct stat& st) {
    LoadedFile& f = w->loaded;
    f.known = 1;
    f.absent = 0;
    f.device = static_cast<uint64_t>(st.st_dev);
    f.inode = static_cast<uint64_t>(st.st_ino);
    f.size = st.st_size;
    f.mtime_sec = st.st_mtim.tv_sec;
    f.mtime_nsec = st.st_mtim.tv_nsec;
}
