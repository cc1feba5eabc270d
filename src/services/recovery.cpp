/*
 * Looks for the newest save file of a given file and tells the user its name and time.
 * report_save_files scans the current directory and then $HOME with the same Found, so the second
 * scan replaces the first result only by a newer one. is_save_of judges an entry by its name
 * alone; scan_for_saves then checks that it is a regular file. Nothing is shown when no save turns
 * up.
 */
#include "services/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "services/messages.h"

namespace {

bool all_digits(std::string_view s) {
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return !s.empty();
}

bool ends_with_part(std::string_view rest, std::string_view base) {
    // The strict size test guarantees a character before the base, which must be the dot:
    // "A.notes" ends with the part "notes", "Anotes" does not.
    return rest.size() > base.size() && rest.substr(rest.size() - base.size()) == base &&
           rest[rest.size() - base.size() - 1] == '.';
}

// The base name as a save name holds it: after the last slash, without leading dots
// (the converted name drops the dots at the start of a name without a directory).
std::string_view save_base(std::string_view file_name) {
    size_t slash = file_name.rfind('/');
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    while (!file_name.empty() && file_name.front() == '.') file_name.remove_prefix(1);
    return file_name;
}

struct Found {
    std::string path;   // as shown: the bare name, or $HOME/ and the name
    std::string stamp;  // yyyymmdd-hhmmss
    long long mtime = 0;
};

void scan_for_saves(const char* dir, const std::string& shown_prefix, const char* file_name,
                    Found& newest) {
    DIR* d = opendir(dir);
    if (!d) return;
    int dfd = dirfd(d);
    while (const dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, "zoB.", 4) != 0 || !is_save_of(e->d_name, file_name)) continue;
        struct stat st;
        // A symbolic link is not followed, so it fails the regular-file test and is skipped.
        if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // is_save_of has checked that the name has at least 20 characters, so the 15 of the stamp
        // are there.
        std::string stamp(e->d_name + 4, 15);
        long long mtime = static_cast<long long>(st.st_mtime);
        // The stamp has fixed-width digits, so string order is time order; on equal stamps the
        // later mtime wins, and on a full tie the one found first stays.
        if (!newest.path.empty() &&
            (stamp < newest.stamp || (stamp == newest.stamp && mtime <= newest.mtime)))
            continue;
        newest = {shown_prefix + e->d_name, stamp, mtime};
    }
    closedir(d);
}

}  // namespace

bool is_save_of(const char* entry, const char* file_name) {
    std::string_view e(entry);
    std::string_view base = save_base(file_name);
    // "zoB." yyyymmdd "-" hhmmss "." then the workfile name, "." and the converted name.
    if (base.empty() || e.size() < 20 || e.substr(0, 4) != "zoB." || e[12] != '-' || e[19] != '.' ||
        !all_digits(e.substr(4, 8)) || !all_digits(e.substr(13, 6)))
        return false;
    std::string_view rest = e.substr(20);
    // Tried before a number is cut off, so that a file itself named "log.1" is matched by
    // "A.log.1".
    if (ends_with_part(rest, base)) return true;
    size_t dot = rest.rfind('.');  // a taken name got ".1" to ".99"
    if (dot == std::string_view::npos || rest.size() - dot > 3 || !all_digits(rest.substr(dot + 1)))
        return false;
    return ends_with_part(rest.substr(0, dot), base);
}

void report_save_files(const char* file_name) {
    Found newest;
    scan_for_saves(".", "", file_name, newest);
    const char* home = std::getenv("HOME");
    struct stat here, there;
    // Compares device and inode, because one directory can have several paths; $HOME is not
    // scanned again when it is the current directory.
    if (home && *home && stat(".", &here) == 0 && stat(home, &there) == 0 &&
        (here.st_dev != there.st_dev || here.st_ino != there.st_ino))
        scan_for_saves(home, std::string(home) + "/", file_name, newest);
    if (newest.path.empty()) return;
    const std::string& t = newest.stamp;
    // The "-" at index 8 is left out, so the time starts at 9.
    std::string when = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + " " +
                       t.substr(9, 2) + ":" + t.substr(11, 2) + ":" + t.substr(13, 2);
    show_formatted(msg::save_file_found, newest.path.c_str(), when.c_str());
}
