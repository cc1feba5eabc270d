// FILE when the system refuses a write, a flush to disk or a close: the old file stays
// as it was, no temporary file is left, the cause is shown and the workfile keeps its
// changes.

#include <dirent.h>
#include <gtest/gtest.h>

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

}  // namespace
