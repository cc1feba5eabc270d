#include "files/fileio.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "services/testraise.h"

namespace {

struct Failure {
    long countdown = 0;
    int err = 0;
    void (*hook)() = nullptr;
};
constexpr int kCalls = static_cast<int>(FileCall::rename) + 1;
Failure failures[kCalls];

// True when this call is the one a test asked to fail; errno is then set. A hook the
// test gave runs first; the call then goes on as usual.
bool fails(FileCall call) {
    Failure& f = failures[static_cast<int>(call)];
    if (f.countdown <= 0 || --f.countdown > 0) return false;
    if (f.hook) {
        void (*hook)() = f.hook;
        f.hook = nullptr;
        hook();
        return false;
    }
    errno = f.err;
    return true;
}

}  // namespace

void file_fail_after(FileCall call, long n, int err) {
    failures[static_cast<int>(call)] = {n, err, nullptr};
}

void file_hook_after(FileCall call, long n, void (*hook)()) {
    failures[static_cast<int>(call)] = {n, 0, hook};
}

void file_fail_none() {
    for (Failure& f : failures) f = {};
}

ssize_t file_write(int fd, const void* p, size_t n) {
    test_raise_at(TestPoint::file_write);  // test hook: a signal at the n-th write
    if (fails(FileCall::write)) return -1;
    return write(fd, p, n);
}

int file_sync(int fd) {
    if (fails(FileCall::sync)) return -1;
    return fsync(fd);
}

int file_close(int fd) {
    if (fails(FileCall::close)) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return close(fd);
}

int file_allocate(int fd, off_t n) {
    if (fails(FileCall::allocate)) return -1;
    return fallocate(fd, 0, 0, n);
}

ssize_t file_copy_write(int fd, const void* p, size_t n) {
    if (fails(FileCall::copy)) return -1;
    return write(fd, p, n);
}

ssize_t file_restore_write(int fd, const void* p, size_t n, off_t at) {
    if (fails(FileCall::restore)) return -1;
    return pwrite(fd, p, n, at);
}

int file_rename(int dir_fd, const char* from, const char* to) {
    if (fails(FileCall::rename)) return -1;
    return renameat(dir_fd, from, AT_FDCWD, to);
}
