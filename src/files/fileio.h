// The system calls through which FILE writes its files, in one place so that a test can
// make the n-th write, flush to disk, close, space reservation, copy of the old text,
// restoring write or rename fail, or run a hook of its own at that moment (raise a
// signal, rename a directory), as record_fail_after does for memory.
#pragma once
#include <sys/types.h>

#include <cstddef>

enum class FileCall { write, sync, close, allocate, copy, restore, rename };

// write(2), fsync(2) and close(2), each failing with the error a test asked for.
ssize_t file_write(int fd, const void* p, size_t n);
int file_sync(int fd);
int file_close(int fd);  // the descriptor is closed even when the call reports a failure
// Reserves the first n bytes of the file (fallocate(2) mode 0; the size grows to n).
int file_allocate(int fd, off_t n);
// The writes that make the copy of an old file and that put that copy back.
ssize_t file_copy_write(int fd, const void* p, size_t n);
ssize_t file_restore_write(int fd, const void* p, size_t n, off_t at);
// renameat(2) of `from` in the directory dir_fd to the path `to`.
int file_rename(int dir_fd, const char* from, const char* to);

// For tests: the n-th following call of `call` fails with errno `err` (n 0: never).
void file_fail_after(FileCall call, long n, int err);
// For tests: the n-th following call of `call` first runs hook, then does its work.
void file_hook_after(FileCall call, long n, void (*hook)());
// For tests: no call fails and no hook is waiting.
void file_fail_none();
