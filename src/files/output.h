// One file as FILE writes it. A file is replaced the way its user expects: when a new
// file can take the old one's place and keep everything (its only name, owner, group,
// permissions and extended attributes), it is written as a temporary file in the same
// directory, put on disk and renamed over the old one, so that a failure leaves the old
// file as it was. Otherwise (a second hard link, a file of another owner, a directory
// the user may not write) the file is written in place: first a private copy of its old
// text is put on disk beside the emergency save files and the space for the new text is
// reserved, so that a full disk stops the write before the first byte is overwritten; a
// later failure puts the old text back from the copy, and when even that fails the
// copy stays and the message names it. The workfile keeps `changed` on any failure.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

class Output {
   public:
    Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { abandon(); }

    // Opens the file `name` for writing (a symbolic link stays: the file it points to is
    // replaced); shows the cause on failure. new_size counts the bytes that will be written;
    // it is called only when the file is written in place, to reserve its space, because
    // counting walks every record once more.
    bool open(const std::string& name, const std::function<long long()>& new_size);
    void put(const char* p, size_t n);
    void put(char ch);
    // The n bytes at p and a line feed: one line of a file of lines. Inline, for FILE's
    // loop over millions of records.
    void put_line(const char* p, size_t n) {
        if (n < kBlock - used_) {
            std::memcpy(buffer_ + used_, p, n);
            buffer_[used_ + n] = '\n';
            used_ += n + 1;
            return;
        }
        put(p, n);
        put('\n');
    }
    // Writes the rest and puts the file on disk; shows the cause and what became of the
    // file on failure.
    bool commit();
    // Gives the file up: a temporary file is removed, a file written in place gets its
    // old text back.
    void abandon();
    // The file as it was written, after a successful commit.
    const struct stat& written() const { return written_stat_; }
    // True when a write in place failed and the old text was put back: written() then
    // describes the file with its old text again.
    bool restored() const { return restored_; }

   private:
    static constexpr size_t kBlock = size_t{1} << 18;  // bytes gathered for one write

    bool open_temporary(const struct stat* old);
    bool make_temporary();
    bool keeps_everything(const struct stat& old);
    bool copy_attributes();
    bool open_in_place(const std::function<long long()>& new_size);
    bool make_backup();
    bool copy_old_text();
    bool restore(int fd);
    void drop_backup();
    bool fail_in_place(int err);
    void write_all(const char* p, size_t n);
    void flush();

    char* buffer_;           // the bytes not yet written (one file is written at a time)
    std::string target_;     // the file written (a symbolic link followed)
    std::string temp_;       // the temporary file's name in its directory
    std::string backup_;     // the copy of the old text of a file written in place
    int fd_ = -1;            // the file being written
    int dir_fd_ = -1;        // the directory of the temporary file
    int backup_fd_ = -1;     // the copy of the old text
    bool in_place_ = false;  // the old file itself is being written
    bool restored_ = false;  // a failed write in place put the old text back
    long long old_size_ = 0;
    size_t used_ = 0;
    long long written_ = 0;
    int err_ = 0;
    struct stat written_stat_ {};
};
