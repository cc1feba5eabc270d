// The system calls through which FILE writes its files, in one place so that a test can
// make the n-th write, flush to disk or close fail, as rec_fail_after does for memory.
#pragma once
#include <sys/types.h>

#include <cstddef>

enum class FileCall { write, sync, close };

// write(2), fsync(2) and close(2), each failing with the error a test asked for.
ssize_t file_write(int fd, const void* p, size_t n);
int file_sync(int fd);
int file_close(int fd);  // the descriptor is closed even when the call reports a failure

// For tests: the n-th following call of `call` fails with errno `err` (n 0: never).
void file_fail_after(FileCall call, long n, int err);
