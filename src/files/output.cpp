#include "files/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
        showf(msg::write_error_errno, err);
}

}  // namespace

bool Output::open(const std::string& name) {
    target_ = final_target(name);
    used_ = 0;
    written_ = 0;
    err_ = 0;
    in_place_ = false;
    struct stat st;
    bool exists = stat(target_.c_str(), &st) == 0;
    if (target_.empty() || target_.back() == '/' || (exists && !S_ISREG(st.st_mode))) {
        show(msg::data_set_not_opened);
        return false;
    }
    if (open_temporary(exists ? &st : nullptr)) return true;
    if (exists) {  // the rename would lose something: write the file itself
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        in_place_ = fd_ >= 0;
        if (in_place_) return true;
    }
    show(msg::data_set_not_opened);
    return false;
}

// A temporary file beside the target; for an existing file only when the rename keeps
// all that the old file had. Its name is known to the emergency handler before anything
// is written, so that a hang-up or termination request removes it.
bool Output::open_temporary(const struct stat* old) {
    if (old && old->st_nlink != 1) return false;  // the other names would keep the old text
    size_t slash = target_.rfind('/');
    temp_ = (slash == std::string::npos ? std::string() : target_.substr(0, slash + 1)) +
            ".norva-XXXXXX";
    {
        SignalHold hold;  // no signal between the file's creation and its notice
        fd_ = mkstemp(temp_.data());
        if (fd_ >= 0) note_temporary(temp_.c_str());
    }
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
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

// "Data saved" must survive a crash: the file is put on disk before the rename and the
// directory entry after it.
bool Output::commit() {
    flush();
    if (in_place_ && !err_ && ftruncate(fd_, static_cast<off_t>(written_)) != 0) err_ = errno;
    if (!err_ && file_sync(fd_) != 0) err_ = errno;
    if (file_close(fd_) != 0 && !err_) err_ = errno;
    fd_ = -1;
    if (in_place_) {
        if (!err_) return true;
        show_write_error(err_);
        showf(msg::file_may_be_incomplete, target_.c_str());
        return false;
    }
    if (err_) {
        show_write_error(err_);
        abandon();
        show(msg::attention_data_not_saved);
        return false;
    }
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
        showf(msg::data_set_not_replaced, errno);
        abandon();
        show(msg::attention_data_not_saved);
        return false;
    }
    forget_temporary();
    temp_.clear();
    if (int err = sync_directory(target_)) {
        show_write_error(err);
        show(msg::attention_data_not_saved);
        return false;
    }
    return true;
}

void Output::abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        forget_temporary();
    }
    temp_.clear();
}
