// FILE when the system refuses a write, a flush to disk or a close: the old file stays
// as it was, no temporary file is left, the cause is shown and the workfile keeps its
// changes.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "files/fileio.h"
#include "main_fixture.h"
#include "services/ending.h"

namespace {

// The names in directory d, sorted, each followed by a blank.
std::string names_in(const std::string& d) {
    std::string out;
    DIR* dp = opendir(d.c_str());
    if (!dp) return "(no directory)";
    std::vector<std::string> names;
    while (dirent* e = readdir(dp))
        if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
            names.emplace_back(e->d_name);
    closedir(dp);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out += n + " ";
    return out;
}

// Each test runs in a current directory of its own (where copies of old texts and
// emergency save files go), which anybody may write.
class FileTest : public DirFixture {
   protected:
    void SetUp() override {
        DirFixture::SetUp();
        char tmpl[] = "/tmp/norva-work-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        work = tmpl;
        chmod(work.c_str(), 0777);
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        ASSERT_EQ(chdir(work.c_str()), 0);
        for (const char* name : {"HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_env.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        file_fail_none();
        forget_backup();
        restore_env();
        ASSERT_EQ(chdir(old_cwd), 0);
        std::string cmd = "rm -rf '" + work + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        DirFixture::TearDown();
    }
    void restore_env() const {
        for (const auto& [name, value] : saved_env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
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
    std::string entries() const { return names_in(dir); }
    std::string work;  // the current directory of the test
    char old_cwd[4096];
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
    // Loads `name`, changes its first line and answers FILE's question with y.
    void load_and_change(const std::string& name) {
        run(("load " + path(name)).c_str());
        run("100 changed");
        taken();
        ASSERT_EQ(active_workfile->changed, 1);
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
        EXPECT_EQ(active_workfile->changed, 1);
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
    EXPECT_EQ(active_workfile->changed, 0);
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
    EXPECT_EQ(active_workfile->changed, 1);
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

// Every failure while a file is written in place (here: it has a second name) leaves
// both names with the old text: a full disk is found by reserving the space before the
// first byte is overwritten, and a later failure puts the old text back from its copy.
// No copy is left behind, and the workfile keeps its changes.
TEST_F(ReplaceTest, AFailureInPlaceKeepsTheOldText) {
    const std::string old = big_text();
    const std::string no_space = "Write error: no space left on the device\n";
    const std::string not_saved = "ATTENTION: Data not saved!\n";
    const std::string no_copy =
        "No copy of the old text of " + path("f.txt") + " could be made; it is not written\n";
    const std::string none = path("none");
    const struct {
        FileCall call;
        long nth;
        int err;
        std::string message;
    } cases[] = {
        {FileCall::allocate, 1, ENOSPC, no_space + not_saved},
        {FileCall::allocate, 1, EDQUOT, no_space + not_saved},
        {FileCall::write, 1, ENOSPC, no_space + not_saved},
        {FileCall::write, 2, EIO, "Write error errno = 5\n" + not_saved},
        {FileCall::sync, 2, EIO, "Write error errno = 5\n" + not_saved},  // the file's
        {FileCall::close, 1, EIO, "Write error errno = 5\n" + not_saved},
        {FileCall::copy, 1, ENOSPC, no_space + no_copy + not_saved},
        {FileCall::copy, 2, EIO, "Write error errno = 5\n" + no_copy + not_saved},
        {FileCall::sync, 1, EIO, "Write error errno = 5\n" + no_copy + not_saved},  // the copy's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(c.call) << " n " << c.nth);
        write("f.txt", old);
        ASSERT_EQ(link(path("f.txt").c_str(), path("g.txt").c_str()), 0);
        load_and_change("f.txt");
        file_fail_after(c.call, c.nth, c.err);
        // No other place for the copy than the current directory.
        setenv("HOME", none.c_str(), 1);
        setenv("TMPDIR", none.c_str(), 1);
        EXPECT_EQ(run("file"), 1);
        restore_env();
        EXPECT_EQ(taken(), "Old data set, enter J or Y to replace it:\n" + c.message);
        EXPECT_TRUE(read("f.txt") == old);
        EXPECT_TRUE(read("g.txt") == old);
        EXPECT_EQ(inode("f.txt"), inode("g.txt"));
        EXPECT_EQ(entries(), "f.txt g.txt ");
        EXPECT_EQ(names_in(work), "");
        EXPECT_EQ(active_workfile->changed, 1);
        file_fail_none();
        run("delete all");
        unlink(path("g.txt").c_str());
    }
}

// A write in place that failed and put the old text back leaves the file as it was read:
// the next FILE asks the usual question, not whether to replace a file changed on disk.
TEST_F(ReplaceTest, AFileWrittenBackAfterAFailureInPlaceIsNotChangedOnDisk) {
    for (FileCall call : {FileCall::allocate, FileCall::write, FileCall::sync}) {
        SCOPED_TRACE(static_cast<int>(call));
        write("f.txt", big_text());
        ASSERT_EQ(link(path("f.txt").c_str(), path("g.txt").c_str()), 0);
        load_and_change("f.txt");
        file_fail_after(call, call == FileCall::write ? 2 : 1, EIO);
        if (call == FileCall::sync) file_fail_after(call, 2, EIO);  // the file's, not the copy's
        EXPECT_EQ(run("file"), 1);
        taken();
        feed_stdin("y");
        EXPECT_EQ(run("file"), 0);
        EXPECT_EQ(taken(), "Old data set, enter J or Y to replace it:\nData saved\n");
        EXPECT_EQ(read("g.txt"), read("f.txt"));
        EXPECT_EQ(read("f.txt").rfind("changed\n", 0), 0u);
        EXPECT_EQ(active_workfile->changed, 0);
        file_fail_none();
        run("delete all");
        unlink(path("g.txt").c_str());
    }
}

// A file that may be written but not read cannot be written in place: its old text
// could not be kept.
TEST_F(ReplaceTest, AFileThatCannotBeReadIsNotWrittenInPlace) {
    if (!root()) GTEST_SKIP() << "skipped: a file of another user needs the test to run as root";
    write("f.txt", "old\n");
    chmod(path("f.txt").c_str(), 0222);
    EXPECT_EXIT(
        {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(2);
            run("100 new");
            taken();
            feed_stdin("y");
            run(("file " + path("f.txt")).c_str());
            _exit(taken() ==
                          "Old data set, enter J or Y to replace it:\nNo copy of the old text of " +
                              path("f.txt") +
                              " could be made; it is not written\n"
                              "ATTENTION: Data not saved!\n"
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read("f.txt"), "old\n");
}

// The copy of the old text stays, and is named, when even putting it back fails.
TEST_F(ReplaceTest, WhenTheOldTextCannotBePutBackItsCopyStays) {
    const std::string old = big_text();
    write("f.txt", old);
    ASSERT_EQ(link(path("f.txt").c_str(), path("g.txt").c_str()), 0);
    load_and_change("f.txt");
    file_fail_after(FileCall::write, 2, ENOSPC);
    file_fail_after(FileCall::restore, 1, EIO);
    EXPECT_EQ(run("file"), 1);
    std::string copies = names_in(work);
    ASSERT_EQ(copies.rfind("norva-old.f.txt.", 0), 0u) << copies;
    std::string copy = work + "/" + copies.substr(0, copies.size() - 1);
    EXPECT_EQ(taken(),
              "Old data set, enter J or Y to replace it:\n"
              "Write error: no space left on the device\n" +
                  path("f.txt") + " may be incomplete; its old text is in " + copy + "\n");
    std::ifstream f(copy, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_TRUE(text.str() == old);
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(active_workfile->changed, 1);
}

// A file system that cannot reserve space is written all the same.
TEST_F(ReplaceTest, NoReservationWhereTheFileSystemHasNone) {
    for (int err : {EOPNOTSUPP, EINVAL}) {
        SCOPED_TRACE(err);
        write("f.txt", "old\n");
        ASSERT_EQ(link(path("f.txt").c_str(), path("g.txt").c_str()), 0);
        load_and_change("f.txt");
        file_fail_after(FileCall::allocate, 1, err);
        EXPECT_EQ(run("file"), 0);
        EXPECT_EQ(taken(), "Old data set, enter J or Y to replace it:\nData saved\n");
        EXPECT_EQ(read("g.txt"), "changed\n");
        EXPECT_EQ(names_in(work), "");
        run("delete all");
        unlink(path("g.txt").c_str());
    }
}

// A termination request in the middle of a write in place: the emergency handler names
// the copy of the old text and leaves it, and saves the workfile.
TEST_F(ReplaceTest, ATerminationRequestInPlaceLeavesTheCopyOfTheOldText) {
    const std::string old = big_text();
    write("f.txt", old);
    ASSERT_EQ(link(path("f.txt").c_str(), path("g.txt").c_str()), 0);
    EXPECT_EXIT(
        {
            int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            install_handlers();
            load_and_change("f.txt");
            file_hook_after(FileCall::write, 2, [] { raise(SIGTERM); });
            run("file");
            _exit(3);  // not reached: the handler ends the program
        },
        ::testing::ExitedWithCode(0), "");
    std::string names = names_in(work);
    size_t at = names.find("norva-old.f.txt.");
    ASSERT_NE(at, std::string::npos) << names;
    std::string copy = work + "/" + names.substr(at, names.find(' ', at) - at);
    std::ifstream f(copy, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_TRUE(text.str() == old);
    std::ifstream o(work + "/out.txt");
    std::stringstream said;
    said << o.rdbuf();
    EXPECT_NE(said.str().find(path("f.txt") + " may be incomplete; its old text is in " + copy),
              std::string::npos)
        << said.str();
    EXPECT_NE(names.find("zoB."), std::string::npos) << names;  // the workfile was saved
    // The dump names the copy too: a closed terminal took the message with it.
    std::ifstream d(work + "/zoB.dmp");
    std::stringstream dump;
    dump << d.rdbuf();
    EXPECT_NE(dump.str().find(path("f.txt") + " may be incomplete; its old text is in " + copy),
              std::string::npos)
        << dump.str();
}

// The temporary file goes when the rename fails because its directory was renamed
// meanwhile, in FILE and in the emergency handler alike.
class RenamedDirectoryTest : public FileTest {
   protected:
    static std::string from, to;
    static void rename_directory() { rename(from.c_str(), to.c_str()); }
};
std::string RenamedDirectoryTest::from, RenamedDirectoryTest::to;

TEST_F(RenamedDirectoryTest, TheTemporaryFileIsRemoved) {
    mkdir(path("d").c_str(), 0755);
    write("d/f.txt", "old\n");
    from = path("d");
    to = path("e");
    load_and_change("d/f.txt");
    file_hook_after(FileCall::rename, 1, rename_directory);
    EXPECT_EQ(run("file"), 1);
    EXPECT_EQ(taken(),
              "Old data set, enter J or Y to replace it:\n"
              "Data set not replaced, errno = 2\nATTENTION: Data not saved!\n");
    EXPECT_EQ(names_in(to), "f.txt ");
    EXPECT_EQ(read("e/f.txt"), "old\n");
    EXPECT_EQ(active_workfile->changed, 1);
}

TEST_F(RenamedDirectoryTest, TheEmergencyHandlerRemovesTheTemporaryFile) {
    mkdir(path("d").c_str(), 0755);
    write("d/f.txt", "old\n");
    from = path("d");
    to = path("e");
    EXPECT_EXIT(
        {
            int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            install_handlers();
            load_and_change("d/f.txt");
            file_hook_after(FileCall::rename, 1, [] {
                rename_directory();
                raise(SIGTERM);
            });
            run("file");
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(names_in(to), "f.txt ");
    EXPECT_EQ(read("e/f.txt"), "old\n");
}

}  // namespace
