#include "files/fileio.h"

#include <unistd.h>

#include <cerrno>

#include "services/testraise.h"

namespace {

struct Failure {
    long countdown = 0;
    int err = 0;
};
Failure failures[3];

// True when this call is the one a test asked to fail; errno is then set.
bool fails(FileCall call) {
    Failure& f = failures[static_cast<int>(call)];
    if (f.countdown <= 0 || --f.countdown > 0) return false;
    errno = f.err;
    return true;
}

}  // namespace

void file_fail_after(FileCall call, long n, int err) {
    failures[static_cast<int>(call)] = {n, err};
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
