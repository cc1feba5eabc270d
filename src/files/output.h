// One file as FILE writes it. A file is replaced the way its user expects: when a new
// file can take the old one's place and keep everything (its only name, owner, group,
// permissions and extended attributes), it is written as a temporary file in the same
// directory, put on disk and renamed over the old one, so that a failure leaves the old
// file as it was. Otherwise (a second hard link, a file of another owner, a directory
// the user may not write) the file is written in place, every write checked; a failure
// then says that the file may be incomplete. The workfile keeps `changed` on any failure.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <string>

class Output {
   public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { abandon(); }

    // Opens the file `name` for writing (a symbolic link stays: the file it points to is
    // replaced); shows "Data set not opened" on failure.
    bool open(const std::string& name);
    void put(const char* p, size_t n);
    void put(char ch);
    // Writes the rest and puts the file on disk; shows the cause and what became of the
    // file on failure.
    bool commit();
    // Gives the file up: a temporary file is removed.
    void abandon();

   private:
    bool open_temporary(const struct stat* old);
    bool keeps_everything(const struct stat& old);
    bool copy_attributes();
    void write_all(const char* p, size_t n);
    void flush();

    std::string target_, temp_;
    int fd_ = -1;
    bool in_place_ = false;
    size_t used_ = 0;
    long long written_ = 0;
    int err_ = 0;
};
