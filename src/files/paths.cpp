/*
 * Turns the operand of a file command into a checked path. scan_file_name copies the name out of
 * the command line in one of three notations; a name in parentheses is meant for ddresolve, which
 * takes the path from an environment variable. check_file_name expands a leading tilde, examines
 * what lies under the path and answers with a code, after a message for every refusal. The checks
 * read file_operands.multiple_option, so it must be set before them.
 */
#include "files/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command/cmd.h"
#include "command/scan.h"
#include "services/debug.h"
#include "services/messages.h"
#include "store/workfile.h"

FileOperands file_operands;

void show_errno(const char* what, int err) {
    std::snprintf(messages.error_buffer, sizeof messages.error_buffer, "%s errno = %d", what, err);
    show_message(messages.error_buffer);
}

namespace {

// Stores a scanned name; a name longer than the buffer is refused, never cut.
int store_name(const std::string& name, char* out) {
    if (name.empty()) return kNameMalformed;
    if (name.size() > static_cast<size_t>(kNameMax)) {
        show(msg::path_name_too_long);
        return kNameReported;
    }
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
    return kNamePlain;
}

bool only_blanks(const char* p) {
    while (*p == ' ') ++p;
    return *p == '\0';
}

// A blank or the command separator ends the name, so a name holding one must be quoted. pos moves
// only after the name is stored; a failed scan leaves it where it was.
int scan_plain(char*& pos, int& end, char* out) {
    char* q = pos;
    while (*q != '\0' && *q != ' ' && *q != cmdsep) ++q;
    int r = store_name(std::string(pos, q), out);
    if (r != kNamePlain) return r;
    pos = skip_blanks(q, end);
    return kNamePlain;
}

// 'name' with '' standing for a quote. Without a closing quote the name runs to the end
// of the line, or to a blank that only blanks follow.
int scan_quoted(char*& pos, int& end, char* out) {
    std::string name;
    const char* first_blank = nullptr;
    // Length of the name at the first blank, not an offset in the line, because a doubled quote
    // counts once: for 'it''s followed by blanks it is 4, though the blank is the sixth character
    // after the opening quote.
    size_t at_blank = 0;
    char* q = pos + 1;
    for (;;) {
        if (*q == '\0') {
            if (first_blank && !only_blanks(first_blank)) {
                show(msg::ending_quote_missing);
                return kNameReported;
            }
            if (first_blank) name.resize(at_blank);
            int r = store_name(name, out);
            if (r != kNamePlain) return r;
            pos = q;
            end = 1;
            return kNamePlain;
        }
        if (*q == '\'') {
            if (q[1] == '\'') {
                name += '\'';
                q += 2;
                continue;
            }
            break;
        }
        // Only the first blank is remembered; later ones are still appended, since a closing quote
        // may yet make them part of the name.
        if (*q == ' ' && !first_blank) {
            first_blank = q;
            at_blank = name.size();
        }
        name += *q++;
    }
    int r = store_name(name, out);
    if (r != kNamePlain) return r;
    pos = skip_blanks(q + 1, end);
    return kNamePlain;
}

// (file_operands.dd_variable): one letter and up to 31 letters or digits, stored in capitals with
// its parentheses.
int scan_dd(char*& pos, int& end, char* out) {
    char* b = pos + 1;
    char* q = b;
    while (*q != '\0' && *q != ')' && *q != cmdsep) ++q;
    if (*q == cmdsep && *q != ')') return kNameMalformed;
    char* e = q;
    char* next;
    if (*q == ')') {
        next = q + 1;
    } else {
        // The line ended without a right parenthesis: trailing blanks are cut, so "(ABC  " is
        // stored as (ABC), but other text after a blank is refused.
        char* blank = std::strchr(b, ' ');
        if (blank && !only_blanks(blank)) {
            show(msg::ending_parenthesis_missing);
            return kNameReported;
        }
        if (blank) e = blank;
        next = q;
    }
    size_t n = static_cast<size_t>(e - b);
    // With at most 32 characters, "DD_", the name and the closing zero take 3 + 32 + 1 = 36 bytes,
    // the exact size of file_operands.dd_variable, which ddresolve fills.
    if (n < 1 || n > 32 || !is_letter(b[0])) return kNameMalformed;
    for (size_t i = 1; i < n; ++i)
        if (!is_letter(b[i]) && !is_digit(b[i])) return kNameMalformed;
    out[0] = '(';
    for (size_t i = 0; i < n; ++i) out[1 + i] = upper(b[i]);
    out[n + 1] = ')';
    out[n + 2] = '\0';
    pos = skip_blanks(next, end);
    return kNameDD;
}

// Replaces a leading "~" or "~user" by the home directory from the user database.
bool expand_home(char* name) {
    const char* slash = std::strchr(name, '/');
    const char* user_end = slash ? slash : name + std::strlen(name);
    // The cast gives both ends of the range the same pointer type, which the string constructor
    // needs. For "~user/x" this yields user, for "~/x" an empty string.
    std::string user(static_cast<const char*>(name) + 1, user_end);
    std::string home;
    if (user.empty()) {
        const passwd* pw = getpwuid(getuid());
        const char* env = std::getenv("HOME");
        if (pw) {
            home = pw->pw_dir;
        } else if (env) {
            home = env;  // no entry in the user database
        } else {
            show_formatted(msg::no_home_directory_for, std::to_string(getuid()).c_str());
            return false;
        }
    } else {
        const passwd* pw = getpwnam(user.c_str());
        if (!pw) {
            show_formatted(msg::no_home_directory_for, user.c_str());
            return false;
        }
        home = pw->pw_dir;
    }
    // slash still points into name, so the result is built in home and name is overwritten only
    // once the length is known to fit.
    if (slash) home += slash;
    if (home.size() > static_cast<size_t>(kNameMax)) {
        show(msg::path_name_too_long);
        return false;
    }
    std::memcpy(name, home.c_str(), home.size() + 1);
    return true;
}

// A new file: its directory must exist and be writable.
int check_new(const char* name) {
    if (!find_parent_directory(name)) return kRefused;
    if (access(file_operands.parent_directory, W_OK) == 0) return kNew;
    int err = errno;
    switch (err) {
        case EACCES:
            show(msg::access_not_allowed);
            break;
        case ENOENT:
            show(msg::directory_not_found);
            break;
        case EROFS:
            show(msg::file_system_read_only);
            break;
        case ETIMEDOUT:
            show(msg::no_connection);
            break;
        default:
            show_errno("access", err);
    }
    return kRefused;
}

// Called once object_kind has found a regular file. MULTIPLE needs a directory, so it refuses a
// file outright; otherwise mode 1 tests reading and mode 0 writing, by the real user ID as access
// does.
int check_regular(int mode, const char* name) {
    if (file_operands.multiple_option > 0) {
        show(msg::object_no_directory);
        return kRefused;
    }
    if (access(name, mode == 1 ? R_OK : W_OK) == 0) return kExisting;
    int err = errno;
    if (err == EACCES)
        show(msg::access_not_allowed);
    else if (mode == 0 && err == EROFS)
        show(msg::data_set_read_only);
    else
        show_errno(mode == 1 ? "access 3" : "access 2", err);
    return kRefused;
}

}  // namespace

int scan_file_name(char*& pos, int& end, char* out) {
    if (*pos == '(') return scan_dd(pos, end, out);
    if (*pos == '\'') return scan_quoted(pos, end, out);
    return scan_plain(pos, end, out);
}

// The option rises in steps: 1 once the word matches, 2 once its string is read and nothing
// follows. separator is filled only in the last step.
MultipleOperand scan_multiple(Cmd& c, int kind) {
    MultipleOperand got;
    if (at_command_end(c)) return got;
    static const char* const kWords[] = {"MULTIPLE"};
    if (kind == kNameDD || match_option(c, kWords, 1) != 0) {
        got.outcome = cmd_error(c);
        return got;
    }
    got.option = 1;
    if (c.end) return got;
    std::optional<ScannedString> separator = scan_string(c.pos, c.end);
    if (!separator || cmd_endcheck(c)) {
        got.outcome = 1;
        return got;
    }
    got.option = 2;
    got.separator = *separator;
    return got;
}

// operand must carry its parentheses, as scan_dd stores them: "(ABC)" has length 5, so 3
// characters from the second on make DD_ABC. The first comma-separated item of the value is the
// file name; later ones are searched for the format. varms is left untouched on failure.
bool ddresolve(const char* operand, char* out, bool& varms) {
    size_t n = std::strlen(operand);
    std::snprintf(file_operands.dd_variable, sizeof file_operands.dd_variable, "DD_%.*s",
                  static_cast<int>(n - 2), operand + 1);
    const char* value = std::getenv(file_operands.dd_variable);
    if (!value) {
        show_formatted(msg::environment_variable_not_defined, file_operands.dd_variable);
        return false;
    }
    std::string items(value);
    if (items.empty() || items[0] == ',') {
        show_formatted(msg::environment_variable_empty, file_operands.dd_variable);
        return false;
    }
    char* p = items.data();
    int len = scan_env_item(p);
    if (len > kNameMax) {
        show(msg::path_name_too_long);
        return false;
    }
    std::memcpy(out, items.data(), static_cast<size_t>(len));
    out[len] = '\0';
    static const char kVarms[] = "type(varms)";
    varms = false;
    while (*p == ',' && !varms) {
        char* item = ++p;
        int il = scan_env_item(p);
        // Compares only the item's own length, so a shortened form such as "type(v" matches too;
        // an item longer than the 11 characters of kVarms does not.
        varms = il <= static_cast<int>(sizeof kVarms - 1) &&
                std::strncmp(item, kVarms, static_cast<size_t>(il)) == 0;
    }
    return true;
}

// stat follows symbolic links, so a link counts as what it points to, and one whose target is
// missing gives kNoObject with ENOENT, just like an unused name.
int object_kind(const char* name) {
    struct stat st;
    if (stat(name, &st) != 0) return kNoObject;
    if (S_ISREG(st.st_mode)) return kRegular;
    if (S_ISDIR(st.st_mode)) return kDirectory;
    return kOther;
}

void show_stat_error(int err, const char* prefix) {
    switch (err) {
        case ENOTDIR:
            show(msg::part_of_name_no_directory);
            break;
        case ENOENT:
            show(msg::file_not_found);
            break;
        case EACCES:
            show(msg::access_not_allowed);
            break;
        case ETIMEDOUT:
            show(msg::no_connection);
            break;
        case ELOOP:
            show(msg::too_many_symbolic_links);
            break;
        default:
            show_errno(prefix, err);
    }
}

// name needs room for kNameMax + 1 bytes, since expanding the tilde may lengthen it.
int check_file_name(int mode, char* name) {
    trace("DSNPRF %d |%s|", mode, name);
    if (name[0] == '~' && !expand_home(name)) return kRefused;
    int kind = object_kind(name);
    // Meaningful only with kNoObject; taken here before another call can overwrite it.
    int err = errno;
    switch (kind) {
        case kRegular:
            return check_regular(mode, name);
        case kDirectory:
            // Writing also accepts a directory without MULTIPLE when the active workfile is marked
            // multiple; reading needs the option.
            if (file_operands.multiple_option > 0 || (mode == 0 && active_workfile->multiple))
                return kUsableDir;
            show(msg::directory_cannot_be_edited);
            return kRefused;
        case kOther:
            show(msg::no_file_no_directory);
            return kRefused;
        default:
            break;
    }
    if (err != ENOENT) {
        show_stat_error(err, "stat");
        return kRefused;
    }
    if (file_operands.multiple_option > 0) {
        show(msg::directory_not_found);
        return kRefused;
    }
    // For reading, kNew tells the caller that the file is missing, as distinct from a refusal.
    if (mode == 1) {
        show(msg::file_not_found);
        return kNew;
    }
    return check_new(name);
}

// Works on the text of the name: "/tmp/x" gives /tmp, "sub/x" is appended to the working directory
// without its last part, and a name without a slash gives the working directory itself. Whether
// the directory exists is left to check_new.
bool find_parent_directory(const char* name) {
    const char* last = std::strrchr(name, '/');
    if (name[0] == '/') {
        size_t n = static_cast<size_t>(last - name);
        if (n == 0) n = 1;  // directly below the root
        std::memcpy(file_operands.parent_directory, name, n);
        file_operands.parent_directory[n] = '\0';
        return true;
    }
    if (!getcwd(file_operands.parent_directory, sizeof file_operands.parent_directory)) {
        int err = errno;
        if (err == EACCES)
            show(msg::access_not_allowed);
        else
            show_errno("getcwd", err);
        return false;
    }
    if (!last) return true;
    size_t cw = std::strlen(file_operands.parent_directory);
    if (cw + 1 + std::strlen(name) > 1023) {
        show(msg::path_name_too_long);
        return true;
    }
    size_t n = static_cast<size_t>(last - name);
    file_operands.parent_directory[cw] = '/';
    std::memcpy(file_operands.parent_directory + cw + 1, name, n);
    file_operands.parent_directory[cw + 1 + n] = '\0';
    return true;
}
