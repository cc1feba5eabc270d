// FILE when the system refuses a write, a flush to disk or a close: the old file stays
// as it was, no temporary file is left, the cause is shown and the workfile keeps its
// changes.

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "files/fileio.h"
#include "main_fixture.h"

namespace {

class FileTest : public DirFixture {
   protected:
    void TearDown() override {
        for (FileCall c : {FileCall::write, FileCall::sync, FileCall::close})
            file_fail_after(c, 0, 0);
        DirFixture::TearDown();
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream f(path(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The names in dir, sorted.
    std::string entries() const {
        std::string out;
        DIR* d = opendir(dir.c_str());
        std::vector<std::string> names;
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                names.emplace_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) out += n + " ";
        return out;
    }
    // Loads `name`, changes its first line and answers FILE's question with y.
    void load_and_change(const std::string& name) {
        run(("load " + path(name)).c_str());
        run("100 changed");
        taken();
        ASSERT_EQ(wakt->changed, 1);
        feed_stdin("y");
    }
};

// A file large enough for several blocks, so that the n-th write falls inside it.
std::string big_text() {
    std::string s;
    for (int i = 0; i < 40000; ++i) s += "line " + std::to_string(i) + " of the old text\n";
    return s;
}

TEST_F(FileTest, AFailedWriteFlushOrCloseKeepsTheOldFile) {
    const std::string old = big_text();
    const struct {
        FileCall call;
        long nth;
        int err;
        const char* message;
    } cases[] = {
        {FileCall::write, 1, ENOSPC, "Write error: no space left on the device"},
        {FileCall::write, 2, ENOSPC, "Write error: no space left on the device"},
        {FileCall::write, 2, EDQUOT, "Write error: no space left on the device"},
        {FileCall::write, 3, EFBIG, "Write error: file too large"},
        {FileCall::write, 1, EIO, "Write error errno = 5"},
        {FileCall::sync, 1, EIO, "Write error errno = 5"},
        {FileCall::close, 1, EIO, "Write error errno = 5"},
        {FileCall::close, 1, ENOSPC, "Write error: no space left on the device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(c.call) << " n " << c.nth);
        write("f.txt", old);
        load_and_change("f.txt");
        file_fail_after(c.call, c.nth, c.err);
        EXPECT_EQ(run("file"), 1);
        EXPECT_EQ(taken(), "Old data set, enter J or Y to replace it:\n" + std::string(c.message) +
                               "\nATTENTION: Data not saved!\n");
        EXPECT_TRUE(read("f.txt") == old);
        EXPECT_EQ(entries(), "f.txt ");
        EXPECT_EQ(wakt->changed, 1);
        file_fail_after(c.call, 0, 0);
        run("delete all");
    }
}

TEST_F(FileTest, TheSameFileIsWrittenOnceTheFailureIsGone) {
    write("f.txt", "old\n");
    load_and_change("f.txt");
    file_fail_after(FileCall::write, 1, ENOSPC);
    EXPECT_EQ(run("file"), 1);
    taken();
    feed_stdin("y");
    EXPECT_EQ(run("file"), 0);
    EXPECT_EQ(taken(), "Old data set, enter J or Y to replace it:\nData saved\n");
    EXPECT_EQ(read("f.txt"), "changed\n");
    EXPECT_EQ(wakt->changed, 0);
}

TEST_F(FileTest, AFailureInADirectoryKeepsTheFilesWrittenBeforeIt) {
    mkdir(path("d").c_str(), 0755);
    write("d/b", "old b\n");
    run("100 $$$a$$$");
    run("200 x");
    run("300 $$$b$$$");
    run("400 y");
    taken();
    feed_stdin("y");
    file_fail_after(FileCall::close, 2, EIO);  // the close of b
    EXPECT_EQ(run(("file " + path("d") + " m").c_str()), 1);
    EXPECT_EQ(taken(),
              "Workfile will be divided into several files\n"
              "Enter J or Y to create or replace files without asking\n"
              "Write error errno = 5\nATTENTION: Data not saved!\n");
    EXPECT_EQ(read("d/a"), "x\n");
    EXPECT_EQ(read("d/b"), "old b\n");
    EXPECT_EQ(wakt->changed, 1);
    dir += "/d";
    EXPECT_EQ(entries(), "a b ");
    dir.resize(dir.size() - 2);
}

// A file of a second name, another owner or an unwritable directory is written in place:
// every name sees the new text, owner and group stay. Root runs the FILE as the user
// nobody, so that the refusals of the system apply to it.
class ReplaceTest : public FileTest {
   protected:
    void SetUp() override {
        FileTest::SetUp();
        chmod(dir.c_str(), 0755);
    }
    void TearDown() override {
        chmod(dir.c_str(), 0755);
        FileTest::TearDown();
    }
    static bool root() { return geteuid() == 0; }
    static constexpr uid_t kNobody = 65534;
    // Loads `name`, changes it and files it, as the user nobody when run as root; the
    // process exits 0 when FILE said "Data saved" and nothing else.
    void file_as_user(const std::string& name) {
        EXPECT_EXIT(
            {
                if (root() &&
                    (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                    _exit(2);
                load_and_change(name);
                run("file");
                _exit(taken() == "Old data set, enter J or Y to replace it:\nData saved\n" ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    ino_t inode(const std::string& name) const {
        struct stat st {};
        stat(path(name).c_str(), &st);
        return st.st_ino;
    }
};

TEST_F(ReplaceTest, EveryHardLinkSeesTheNewText) {
    write("f.txt", "old\n");
    ASSERT_EQ(link(path("f.txt").c_str(), path("other name").c_str()), 0);
    load_and_change("f.txt");
    EXPECT_EQ(run("file"), 0);
    EXPECT_EQ(read("other name"), "changed\n");
    EXPECT_EQ(inode("f.txt"), inode("other name"));
    EXPECT_EQ(entries(), "f.txt other name ");
}

TEST_F(ReplaceTest, AWritableFileInADirectoryThatIsNot) {
    mkdir(path("d").c_str(), 0755);
    write("d/f.txt", "old\n");
    chmod(path("d/f.txt").c_str(), 0666);
    chmod(path("d").c_str(), 0555);
    file_as_user("d/f.txt");
    EXPECT_EQ(read("d/f.txt"), "changed\n");
    chmod(path("d").c_str(), 0755);
}

TEST_F(ReplaceTest, AFileOfAnotherOwnerKeepsItsOwner) {
    if (!root()) GTEST_SKIP() << "skipped: a file of another user needs the test to run as root";
    write("f.txt", "old\n");
    ASSERT_EQ(chown(path("f.txt").c_str(), 0, 0), 0);
    chmod(path("f.txt").c_str(), 0666);
    chmod(dir.c_str(), 0777);  // nobody could put a temporary file beside it
    file_as_user("f.txt");
    struct stat st {};
    ASSERT_EQ(stat(path("f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    EXPECT_EQ(read("f.txt"), "changed\n");
    EXPECT_EQ(entries(), "f.txt ");
}

TEST_F(ReplaceTest, ExtendedAttributesStay) {
    write("f.txt", "old\n");
    if (setxattr(path("f.txt").c_str(), "user.origin", "kept", 4, 0) != 0)
        GTEST_SKIP() << "skipped: the file system of " << dir << " has no extended attributes";
    load_and_change("f.txt");
    EXPECT_EQ(run("file"), 0);
    char value[16] = {};
    EXPECT_EQ(getxattr(path("f.txt").c_str(), "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(read("f.txt"), "changed\n");
}

TEST_F(ReplaceTest, AFailureInPlaceSaysTheFileMayBeIncomplete) {
    write("f.txt", big_text());
    ASSERT_EQ(link(path("f.txt").c_str(), path("g.txt").c_str()), 0);
    load_and_change("f.txt");
    file_fail_after(FileCall::write, 2, ENOSPC);
    EXPECT_EQ(run("file"), 1);
    EXPECT_EQ(taken(),
              "Old data set, enter J or Y to replace it:\n"
              "Write error: no space left on the device\n" +
                  path("f.txt") + " may be incomplete; the workfile keeps every change\n");
    EXPECT_EQ(wakt->changed, 1);
    EXPECT_EQ(entries(), "f.txt g.txt ");
}

}  // namespace
