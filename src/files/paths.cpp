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

char dsnameload[kNameMax + 1];
char dsnamefile[kNameMax + 1];
char pathname[1025];
char ddname[36];
int mulopt = 0;

void show_errno(const char* what, int err) {
    std::snprintf(fehler, sizeof fehler, "%s errno = %d", what, err);
    eazone(fehler);
}

namespace {

// Stores a scanned name; a name longer than the buffer is refused, never cut.
int store_name(const std::string& name, char* out) {
    if (name.empty()) return kNameMalformed;
    if (name.size() > static_cast<size_t>(kNameMax)) {
        show(135);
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
    size_t at_blank = 0;
    char* q = pos + 1;
    for (;;) {
        if (*q == '\0') {
            if (first_blank && !only_blanks(first_blank)) {
                show(8);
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

// (ddname): one letter and up to 31 letters or digits, stored in capitals with its
// parentheses.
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
        char* blank = std::strchr(b, ' ');
        if (blank && !only_blanks(blank)) {
            show(149);
            return kNameReported;
        }
        if (blank) e = blank;
        next = q;
    }
    size_t n = static_cast<size_t>(e - b);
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
            showf(136, std::to_string(getuid()).c_str());
            return false;
        }
    } else {
        const passwd* pw = getpwnam(user.c_str());
        if (!pw) {
            showf(136, user.c_str());
            return false;
        }
        home = pw->pw_dir;
    }
    if (slash) home += slash;
    if (home.size() > static_cast<size_t>(kNameMax)) {
        show(135);
        return false;
    }
    std::memcpy(name, home.c_str(), home.size() + 1);
    return true;
}

// A new file: its directory must exist and be writable.
int check_new(const char* name) {
    if (!pfadna(name)) return kRefused;
    if (access(pathname, W_OK) == 0) return kNew;
    int err = errno;
    switch (err) {
        case EACCES:
            show(115);
            break;
        case ENOENT:
            show(137);
            break;
        case EROFS:
            show(143);
            break;
        case ETIMEDOUT:
            show(116);
            break;
        default:
            show_errno("access", err);
    }
    return kRefused;
}

int check_regular(int mode, const char* name) {
    if (mulopt > 0) {
        show(151);
        return kRefused;
    }
    if (access(name, mode == 1 ? R_OK : W_OK) == 0) return kExisting;
    int err = errno;
    if (err == EACCES)
        show(115);
    else if (mode == 0 && err == EROFS)
        show(144);
    else
        show_errno(mode == 1 ? "access 3" : "access 2", err);
    return kRefused;
}

}  // namespace

int dsnerz(char*& pos, int& end, char* out) {
    if (*pos == '(') return scan_dd(pos, end, out);
    if (*pos == '\'') return scan_quoted(pos, end, out);
    return scan_plain(pos, end, out);
}

int scan_multiple(Cmd& c, int kind, int& opt) {
    opt = 0;
    if (c.end || *c.pos == cmdsep) return 0;
    static const char* const kWords[] = {"MULTIPLE"};
    if (kind == kNameDD || match_option(c, kWords, 1) != 0) return cmd_error(c);
    opt = 1;
    if (c.end) return 0;
    if (getket(c.pos, c.end) || cmd_endcheck(c)) return 1;
    opt = 2;
    return 0;
}

bool ddresolve(const char* operand, char* out, bool& varms) {
    size_t n = std::strlen(operand);
    std::snprintf(ddname, sizeof ddname, "DD_%.*s", static_cast<int>(n - 2), operand + 1);
    const char* value = std::getenv(ddname);
    if (!value) {
        showf(150, ddname);
        return false;
    }
    std::string items(value);
    if (items.empty() || items[0] == ',') {
        showf(153, ddname);
        return false;
    }
    char* p = items.data();
    int len = getumg(p);
    if (len > kNameMax) {
        show(135);
        return false;
    }
    std::memcpy(out, items.data(), static_cast<size_t>(len));
    out[len] = '\0';
    static const char kVarms[] = "type(varms)";
    varms = false;
    while (*p == ',' && !varms) {
        char* item = ++p;
        int il = getumg(p);
        varms = il <= static_cast<int>(sizeof kVarms - 1) &&
                std::strncmp(item, kVarms, static_cast<size_t>(il)) == 0;
    }
    return true;
}

int statfu(const char* name) {
    struct stat st;
    if (stat(name, &st) != 0) return kNoObject;
    if (S_ISREG(st.st_mode)) return kRegular;
    if (S_ISDIR(st.st_mode)) return kDirectory;
    return kOther;
}

void show_stat_error(int err, const char* prefix) {
    switch (err) {
        case ENOTDIR:
            show(118);
            break;
        case ENOENT:
            show(117);
            break;
        case EACCES:
            show(115);
            break;
        case ETIMEDOUT:
            show(116);
            break;
        case ELOOP:
            show(119);
            break;
        default:
            show_errno(prefix, err);
    }
}

int dsnprf(int mode, char* name) {
    trace("DSNPRF %d |%s|", mode, name);
    if (name[0] == '~' && !expand_home(name)) return kRefused;
    int kind = statfu(name);
    int err = errno;
    switch (kind) {
        case kRegular:
            return check_regular(mode, name);
        case kDirectory:
            if (mulopt > 0 || (mode == 0 && wakt->multiple)) return kUsableDir;
            show(120);
            return kRefused;
        case kOther:
            show(121);
            return kRefused;
        default:
            break;
    }
    if (err != ENOENT) {
        show_stat_error(err, "stat");
        return kRefused;
    }
    if (mulopt > 0) {
        show(137);
        return kRefused;
    }
    if (mode == 1) {
        show(117);
        return kNew;
    }
    return check_new(name);
}

bool pfadna(const char* name) {
    const char* last = std::strrchr(name, '/');
    if (name[0] == '/') {
        size_t n = static_cast<size_t>(last - name);
        if (n == 0) n = 1;  // directly below the root
        std::memcpy(pathname, name, n);
        pathname[n] = '\0';
        return true;
    }
    if (!getcwd(pathname, sizeof pathname)) {
        int err = errno;
        if (err == EACCES)
            show(115);
        else
            show_errno("getcwd", err);
        return false;
    }
    if (!last) return true;
    size_t cw = std::strlen(pathname);
    if (cw + 1 + std::strlen(name) > 1023) {
        show(135);
        return true;
    }
    size_t n = static_cast<size_t>(last - name);
    pathname[cw] = '/';
    std::memcpy(pathname + cw + 1, name, n);
    pathname[cw + 1 + n] = '\0';
    return true;
}
