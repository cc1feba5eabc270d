#include "files/output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "files/fileio.h"
#include "services/ending.h"
#include "services/messages.h"
#include "store/signalhold.h"

namespace {

constexpr size_t kWriteBlock = size_t{1} << 18;
char buf[kWriteBlock];  // one file is written at a time

// The file a name finally means: a symbolic link stays, the file it points to is written.
std::string final_target(std::string p) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::vector<char> link(static_cast<size_t>(st.st_size) + 256);
        ssize_t n = readlink(p.c_str(), link.data(), link.size());
        if (n <= 0) break;
        std::string to(link.data(), static_cast<size_t>(n));
        size_t slash = p.rfind('/');
        if (to[0] != '/' && slash != std::string::npos) to = p.substr(0, slash + 1) + to;
        p = to;
    }
    return p;
}

std::string directory_of(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

// Puts the entries of the directory that holds `file` on disk; returns the error, or 0.
// A file system that cannot sync a directory (EINVAL) has nothing to put there.
int sync_directory(const std::string& file) {
    int fd = open(directory_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;  // nothing more can be done for it
    int err = file_sync(fd) != 0 && errno != EINVAL ? errno : 0;
    close(fd);
    return err;
}

void show_write_error(int err) {
    if (err == ENOSPC || err == EDQUOT)
        show(msg::no_space_left);
    else if (err == EFBIG)
        show(msg::file_too_large);
    else
        show_formatted(msg::write_error_errno, err);
}

std::string base_name(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// A fresh name ".norva-XXXXXX" (six letters or digits that no earlier call gave).
std::string temporary_name() {
    static unsigned long long state = 0;
    if (state == 0) {
        struct timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        state = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
                static_cast<unsigned long long>(ts.tv_sec) ^
                (static_cast<unsigned long long>(getpid()) << 40) ^ 1;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    unsigned long long v = state >> 16;
    std::string name = ".norva-";
    for (int i = 0; i < 6; ++i, v /= 62) name += letters[v % 62];
    return name;
}

void show_old_text_kept(const std::string& target, const std::string& backup) {
    show_formatted(msg::old_text_kept_in_copy, target.c_str(), backup.c_str());
}

}  // namespace

Output::Output() : buffer_(buf) { static_assert(kBlock == kWriteBlock); }

bool Output::open(const std::string& name, const std::function<long long()>& new_size) {
    target_ = final_target(name);
    used_ = 0;
    written_ = 0;
    err_ = 0;
    in_place_ = false;
    restored_ = false;
    struct stat st;
    bool exists = stat(target_.c_str(), &st) == 0;
    if (target_.empty() || target_.back() == '/' || (exists && !S_ISREG(st.st_mode))) {
        show(msg::data_set_not_opened);
        return false;
    }
    if (open_temporary(exists ? &st : nullptr)) return true;
    if (exists) return open_in_place(new_size);  // the rename would lose something
    show(msg::data_set_not_opened);
    return false;
}

// A temporary file beside the target; for an existing file only when the rename keeps
// all that the old file had. Its name is known to the emergency handler before anything
// is written, so that a hang-up or termination request removes it. It is made, renamed
// and removed through a descriptor of its directory, so that it is found again even when
// that directory is renamed meanwhile.
bool Output::open_temporary(const struct stat* old) {
    if (old && old->st_nlink != 1) return false;  // the other names would keep the old text
    if (!make_temporary()) return false;
    if (old && !keeps_everything(*old)) {
        abandon();
        return false;
    }
    if (!old) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    return true;
}

bool Output::make_temporary() {
    dir_fd_ = ::open(directory_of(target_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) return false;
    for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
        std::string name = temporary_name();
        SignalHold hold;  // no signal between the file's creation and its notice
        fd_ =
            openat(dir_fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            temp_ = name;
            note_temporary(temp_.c_str(), dir_fd_);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (fd_ >= 0) return true;
    close(dir_fd_);
    dir_fd_ = -1;
    return false;
}

// The temporary file takes the old file's owner, group, permissions and extended
// attributes (ACLs among them); false when any of them cannot be given to it.
bool Output::keeps_everything(const struct stat& old) {
    struct stat now;
    if (fchown(fd_, old.st_uid, old.st_gid) != 0) return false;
    if (fchmod(fd_, old.st_mode & 07777) != 0) return false;  // after fchown: set-id bits
    if (fstat(fd_, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
        (now.st_mode & 07777) != (old.st_mode & 07777))
        return false;
    return copy_attributes();
}

bool Output::copy_attributes() {
    ssize_t n = listxattr(target_.c_str(), nullptr, 0);
    if (n < 0) return errno == ENOTSUP;
    if (n == 0) return true;
    std::vector<char> names(static_cast<size_t>(n) + 1);
    n = listxattr(target_.c_str(), names.data(), names.size());
    if (n < 0) return false;
    std::vector<char> value;
    for (const char* a = names.data(); a < names.data() + n; a += std::strlen(a) + 1) {
        ssize_t len = getxattr(target_.c_str(), a, nullptr, 0);
        if (len < 0) return false;
        value.resize(static_cast<size_t>(len) + 1);
        len = getxattr(target_.c_str(), a, value.data(), value.size());
        if (len < 0 || fsetxattr(fd_, a, value.data(), static_cast<size_t>(len), 0) != 0)
            return false;
    }
    return true;
}

void Output::put(const char* p, size_t n) {
    if (err_) return;
    if (used_ + n > kWriteBlock) {
        flush();
        if (n > kWriteBlock) {
            write_all(p, n);
            return;
        }
    }
    std::memcpy(buf + used_, p, n);
    used_ += n;
}

void Output::put(char ch) {
    if (used_ == kWriteBlock) flush();
    buf[used_++] = ch;
}

void Output::write_all(const char* p, size_t n) {
    while (n > 0 && !err_) {
        ssize_t got = file_write(fd_, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            err_ = got < 0 ? errno : EIO;
            return;
        }
        p += got;
        n -= static_cast<size_t>(got);
        written_ += got;
    }
}

void Output::flush() {
    write_all(buf, used_);
    used_ = 0;
}

// The old file itself is written, after its old text has been put on disk in a copy
// and the space for the new text has been reserved. A file system that cannot reserve
// space goes on without; a reservation that fails for want of space stops before the
// first byte of the file is overwritten.
bool Output::open_in_place(const std::function<long long()>& new_size) {
    fd_ = ::open(target_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 && errno == EACCES && access(target_.c_str(), W_OK) == 0) {
        // A file that may be written but not read: its old text cannot be kept.
        show_formatted(msg::no_copy_of_old_text, target_.c_str());
        show(msg::attention_data_not_saved);
        return false;
    }
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        show(msg::data_set_not_opened);
        abandon();
        return false;
    }
    old_size_ = st.st_size;
    if (!make_backup()) {
        abandon();
        show(msg::attention_data_not_saved);
        return false;
    }
    in_place_ = true;
    long long size = new_size ? new_size() : 0;
    if (size > 0 && file_allocate(fd_, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP &&
        errno != EINVAL && errno != ENOSYS) {
        // Nothing is overwritten yet; only the size may have grown.
        show_write_error(errno);
        return fail_in_place(0);
    }
    return true;
}

// The private copy of the old text, mode 0600, in the current directory (where the
// emergency save files go), else in the home directory, else in the directory for
// temporary files; put on disk before the file is touched. False, with a message and
// nothing left behind, when no copy can be made.
bool Output::make_backup() {
    std::string base = base_name(target_).substr(0, 200);
    std::vector<std::string> places;
    char cwd[PATH_MAX];
    places.push_back(getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : std::string());
    if (const char* home = std::getenv("HOME"); home && *home)
        places.push_back(std::string(home) + "/");
    const char* tmp = std::getenv("TMPDIR");
    places.push_back(std::string(tmp && *tmp ? tmp : "/tmp") + "/");
    int first_err = 0;  // the cause shown is that of the first place
    for (const std::string& place : places) {
        std::string name = place + "norva-old." + base + ".XXXXXX";
        {
            SignalHold hold;  // a half-made copy is litter: the handler removes it
            backup_fd_ = mkostemp(name.data(), O_CLOEXEC);
            if (backup_fd_ >= 0) note_temporary(name.c_str());
        }
        if (backup_fd_ < 0) {
            if (!first_err) first_err = errno;
            continue;
        }
        backup_ = name;
        if (copy_old_text()) {
            forget_temporary();
            char line[kMsgSize];
            std::snprintf(line, sizeof line, message_text(msg::old_text_kept_in_copy),
                          target_.c_str(), backup_.c_str());
            note_backup(line);
            return true;
        }
        if (!first_err) first_err = errno;
        drop_backup();
    }
    show_write_error(first_err);
    show_formatted(msg::no_copy_of_old_text, target_.c_str());
    return false;
}

bool Output::copy_old_text() {
    long long at = 0;
    while (at < old_size_) {
        ssize_t got = pread(fd_, buf, kWriteBlock, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // the file became shorter meanwhile
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t n = file_copy_write(backup_fd_, buf + done, static_cast<size_t>(got - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return false;
            }
            done += n;
        }
        at += got;
    }
    return file_sync(backup_fd_) == 0;
}

// Puts the old text back into the file fd from the copy; true when it is on disk.
bool Output::restore(int fd) {
    long long at = 0;
    while (at < old_size_) {
        ssize_t got = pread(backup_fd_, buf, kWriteBlock, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        for (ssize_t done = 0; done < got;) {
            ssize_t n = file_restore_write(fd, buf + done, static_cast<size_t>(got - done),
                                           static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += n;
        }
        at += got;
    }
    return ftruncate(fd, static_cast<off_t>(old_size_)) == 0 && file_sync(fd) == 0;
}

void Output::drop_backup() {
    forget_backup();
    if (backup_fd_ >= 0) close(backup_fd_);
    backup_fd_ = -1;
    if (!backup_.empty()) {
        unlink(backup_.c_str());
        forget_temporary();
    }
    backup_.clear();
}

// A write in place failed with err: the old text goes back; when that fails too, the
// copy stays and is named. Always false.
bool Output::fail_in_place(int err) {
    int fd = fd_ >= 0 ? fd_ : ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    bool back = fd >= 0 && restore(fd);
    restored_ = back && fstat(fd, &written_stat_) == 0;
    if (fd >= 0) close(fd);
    fd_ = -1;
    in_place_ = false;
    if (err) show_write_error(err);
    if (back) {
        drop_backup();
        show(msg::attention_data_not_saved);
    } else {
        forget_backup();
        close(backup_fd_);
        backup_fd_ = -1;
        show_old_text_kept(target_, backup_);
        backup_.clear();
    }
    return false;
}

// "Data saved" must survive a crash: the file is put on disk before the rename and the
// directory entry after it.
bool Output::commit() {
    flush();
    if (in_place_ && !err_ && ftruncate(fd_, static_cast<off_t>(written_)) != 0) err_ = errno;
    if (!err_ && file_sync(fd_) != 0) err_ = errno;
    if (!err_ && fstat(fd_, &written_stat_) != 0) err_ = errno;
    if (in_place_ && err_) return fail_in_place(err_);
    int fd = fd_;
    fd_ = -1;
    if (file_close(fd) != 0 && !err_) err_ = errno;
    if (in_place_) {
        if (err_) return fail_in_place(err_);
        in_place_ = false;
        drop_backup();
        return true;
    }
    if (err_) {
        show_write_error(err_);
        abandon();
        show(msg::attention_data_not_saved);
        return false;
    }
    if (file_rename(dir_fd_, temp_.c_str(), target_.c_str()) != 0) {
        show_formatted(msg::data_set_not_replaced, errno);
        abandon();
        show(msg::attention_data_not_saved);
        return false;
    }
    forget_temporary();
    temp_.clear();
    close(dir_fd_);
    dir_fd_ = -1;
    if (int err = sync_directory(target_)) {
        show_write_error(err);
        show(msg::attention_data_not_saved);
        return false;
    }
    return true;
}

void Output::abandon() {
    if (in_place_) {  // some of the new text may be in the file already
        fail_in_place(0);
        return;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        unlinkat(dir_fd_, temp_.c_str(), 0);
        forget_temporary();
    }
    temp_.clear();
    if (dir_fd_ >= 0) close(dir_fd_);
    dir_fd_ = -1;
    if (backup_fd_ >= 0 || !backup_.empty()) drop_backup();
}
