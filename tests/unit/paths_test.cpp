// File-name operands and file checks: the forms of scan_file_name, DD names through the
// environment, "~" expansion, the classification of check_file_name and the directory of
// find_parent_directory.

#include "files/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "main_fixture.h"

namespace {

// Runs the file-name functions inside the test's own directory. They share the global
// file_operands, which carries the MULTIPLE option in and the DD variable and parent directory
// out, and they report through the messages that MainFixture captures.
class PathsTest : public DirFixture {
   protected:
    void SetUp() override {
        DirFixture::SetUp();
        // check_file_name reads this global option, so a value left by another test would change
        // its answers.
        file_operands.multiple_option = 0;
    }
    std::string make_file(const std::string& name) {
        std::string p = dir + "/" + name;
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(p) << "x\n";
        return p;
    }
    // check_file_name on a copy of the name; the messages it showed, one per line.
    int check(int mode, const std::string& name, std::string* messages = nullptr,
              std::string* rewritten = nullptr) {
        // check_file_name expands the name in place, so it needs a writable buffer; a name over
        // kNameMax characters would be cut here before the call.
        char buf[kNameMax + 1];
        std::snprintf(buf, sizeof buf, "%s", name.c_str());
        // Drops what earlier calls showed, so that the result holds the messages of this call
        // alone.
        shown.clear();
        int r = check_file_name(mode, buf);
        std::string out = taken();
        if (messages) *messages = out;
        if (rewritten) *rewritten = buf;
        return r;
    }
};

// One operand and what the scan must make of it. Result 0 is a plain or quoted name and 3 a DD
// name in parentheses, stored in capitals; 1 is an error with a message, 2 one without.
struct ScanCase {
    const char* text;
    int result;
    const char* name;  // the name stored (for results 0 and 3)
    const char* rest;  // where the cursor is left
    // 1 when only blanks or nothing follow the name, 0 when more text does: "abc   " gives 1, "abc
    // ;top" gives 0 with the cursor on the semicolon.
    int end;
    const char* message;  // what was shown ("" for nothing)
};

// A missing closing quote or parenthesis is forgiven if only blanks follow the name, but not if a
// blank splits it: "'abc   " passes, "'my file" does not. The long names stand on both sides of
// the limits, 32 characters for a DD name and 255 for a path.
TEST_F(PathsTest, ScanFileNameForms) {
    // These strings must outlive the table, which keeps only pointers into them.
    const std::string n32(32, 'a'), n33(33, 'a');
    const std::string dd32 = "(" + n32 + ")", dd33 = "(" + n33 + ")";
    const std::string up32 = "(" + std::string(32, 'A') + ")";
    const std::string long255(255, 'f'), long256(256, 'f');
    const ScanCase cases[] = {
        {"abc", 0, "abc", "", 1, ""},
        {"abc   ", 0, "abc", "", 1, ""},
        {"abc  multiple", 0, "abc", "multiple", 0, ""},
        {"abc;top", 0, "abc", ";top", 0, ""},
        {"abc ;top", 0, "abc", ";top", 0, ""},
        {"'my file'", 0, "my file", "", 1, ""},
        {"'it''s'", 0, "it's", "", 1, ""},
        {"'a;b' m", 0, "a;b", "m", 0, ""},
        {"'abc", 0, "abc", "", 1, ""},
        {"'abc   ", 0, "abc", "", 1, ""},
        {"'my file", 1, "", "", 0, "Ending ' missing\n"},
        {"''", 2, "", "", 0, ""},
        {"(abc)", 3, "(ABC)", "", 1, ""},
        {"(in1) m", 3, "(IN1)", "m", 0, ""},
        {"(abc)  ", 3, "(ABC)", "", 1, ""},
        {"(abc", 3, "(ABC)", "", 1, ""},
        {"(abc   ", 3, "(ABC)", "", 1, ""},
        {"(ab c", 1, "", "", 0, "Ending ) missing\n"},
        {"(1abc)", 2, "", "", 0, ""},
        {"(a-b)", 2, "", "", 0, ""},
        {"(a;b)", 2, "", "", 0, ""},
        {"()", 2, "", "", 0, ""},
        {dd32.c_str(), 3, up32.c_str(), "", 1, ""},
        {dd33.c_str(), 2, "", "", 0, ""},
        {long255.c_str(), 0, long255.c_str(), "", 1, ""},
        {long256.c_str(), 1, "", "", 0, "Path name too long\n"},
    };
    for (const ScanCase& k : cases) {
        SCOPED_TRACE(k.text);
        // The scan takes a char pointer and moves it, so it works on a copy and not on the
        // literal.
        std::string text = k.text;
        char* pos = text.data();
        int end = 0;
        char out[kNameMax + 1] = "";
        shown.clear();
        int r = scan_file_name(pos, end, out);
        EXPECT_EQ(taken(), k.message);
        EXPECT_EQ(r, k.result);
        // For results 1 and 2 the name, cursor and end flag are left unchecked.
        if (r == 0 || r == 3) {
            EXPECT_STREQ(out, k.name);
            EXPECT_STREQ(pos, k.rest);
            EXPECT_EQ(end, k.end);
        }
    }
}

struct DDCase {
    const char* value;  // nullptr: the variable is not set
    bool ok;
    const char* file;
    // True for type(varms) among the options behind the file name, and also for a bare type or an
    // empty option. The match is exact: neither TYPE(VARMS) nor type(varms)x counts.
    bool varms;
    const char* message;
};

TEST_F(PathsTest, DDNamesThroughTheEnvironment) {
    const DDCase cases[] = {
        {"data.bin,type(varms)", true, "data.bin", true, ""},
        {"data.bin,type", true, "data.bin", true, ""},
        {"data.bin,TYPE(VARMS)", true, "data.bin", false, ""},
        {"data.bin,,x", true, "data.bin", true, ""},
        {"data.bin,recfm(f),type(varms)", true, "data.bin", true, ""},
        {"data.bin,type(varms)x", true, "data.bin", false, ""},
        {"data.bin", true, "data.bin", false, ""},
        {"/a/b c.txt,lrecl(80)", true, "/a/b c.txt", false, ""},
        {nullptr, false, "", false, "Environment variable DD_INPUT1 not defined\n"},
        {"", false, "", false, "Environment variable DD_INPUT1 is empty\n"},
    };
    for (const DDCase& k : cases) {
        SCOPED_TRACE(k.value ? k.value : "(unset)");
        // An empty value is still set, which must give a different message from a variable that
        // does not exist.
        if (k.value)
            setenv("DD_INPUT1", k.value, 1);
        else
            unsetenv("DD_INPUT1");
        char out[kNameMax + 1] = "";
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails
        // the test.
        bool varms = !k.varms;
        shown.clear();
        bool ok = ddresolve("(INPUT1)", out, varms);
        EXPECT_EQ(taken(), k.message);
        // Checked before the result, because the variable's name must be filled in even when the
        // lookup fails.
        EXPECT_STREQ(file_operands.dd_variable, "DD_INPUT1");
        ASSERT_EQ(ok, k.ok);
        if (ok) {
            EXPECT_STREQ(out, k.file);
            EXPECT_EQ(varms, k.varms);
        }
    }
    // The environment belongs to the whole process, so the variable must not stay for later tests.
    unsetenv("DD_INPUT1");
}

TEST_F(PathsTest, HomeDirectories) {
    const passwd* me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    // Copied at once, since the later getpwnam call may overwrite the record that getpwuid
    // returned.
    std::string home = me->pw_dir;
    const passwd* root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    std::string msg, name;
    EXPECT_EQ(check(1, "~/no-such-file-for-norva", &msg, &name), kNew);
    EXPECT_EQ(name, home + "/no-such-file-for-norva");
    EXPECT_EQ(msg, "File not found\n");
    // The result is ignored here; only the expanded name matters.
    check(1, "~", &msg, &name);
    EXPECT_EQ(name, home);
    check(1, "~root/x/y", &msg, &name);
    EXPECT_EQ(name, std::string(root->pw_dir) + "/x/y");
    // "~" is the user database's home directory, whatever HOME says.
    const char* env = std::getenv("HOME");
    // The text is copied because setenv may invalidate the pointer getenv gave.
    std::string saved = env ? env : "";
    setenv("HOME", "/nowhere-for-norva", 1);
    check(1, "~/x", &msg, &name);
    EXPECT_EQ(name, home + "/x");
    if (env)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(check(1, "~nosuchuserfornorva/x", &msg), kRefused);
    EXPECT_EQ(msg, "No Home-directory found for nosuchuserfornorva\n");
    // Exactly kNameMax characters, so it fits the buffer in check uncut; replacing the ~ by a home
    // directory longer than one character is what makes it too long.
    std::string longer = "~/" + std::string(kNameMax - 2, 'a');
    EXPECT_EQ(check(0, longer, &msg, &name), kRefused);
    EXPECT_EQ(msg, "Path name too long\n");
    EXPECT_EQ(name, longer);  // a refused name is left as it was
}

struct CheckCase {
    // With 1 a missing file is reported but still gives kNew; with 0 it gives kNew silently,
    // provided its directory exists.
    int mode;
    int multiple;      // the command's MULTIPLE option
    const char* name;  // relative to the test directory
    int result;
    const char* message;
};

TEST_F(PathsTest, CheckFileNameClassifies) {
    make_file("f.txt");
    mkdir((dir + "/d").c_str(), 0755);
    mkfifo((dir + "/pipe").c_str(), 0644);
    // The target is relative to the link's own directory, so the link points to itself and
    // resolving it can never end.
    symlink("loop", (dir + "/loop").c_str());
    const CheckCase cases[] = {
        {1, 0, "f.txt", kExisting, ""},
        {0, 0, "f.txt", kExisting, ""},
        {1, 1, "f.txt", kRefused, "Object is no directory\n"},
        {1, 0, "missing", kNew, "File not found\n"},
        {0, 0, "missing", kNew, ""},
        {1, 1, "missing", kRefused, "Directory not found\n"},
        {0, 0, "nodir/new", kRefused, "Directory not found\n"},
        {1, 0, "f.txt/x", kRefused, "Part of the name is no directory\n"},
        {1, 0, "d", kRefused, "A directory cannot be edited\n"},
        {0, 0, "d", kRefused, "A directory cannot be edited\n"},
        {1, 2, "d", kUsableDir, ""},
        {0, 1, "d", kUsableDir, ""},
        {0, 0, "d/new", kNew, ""},
        {1, 0, "pipe", kRefused, "No file and no directory\n"},
        {1, 0, "loop", kRefused, "Too many symbolic links, refer to itself?\n"},
    };
    for (const CheckCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Must be set before each check, as the same name changes its class with it: d is refused
        // with 0 and usable with 2 in mode 1.
        file_operands.multiple_option = k.multiple;
        std::string msg;
        EXPECT_EQ(check(k.mode, dir + "/" + k.name, &msg), k.result);
        EXPECT_EQ(msg, k.message);
    }
    // Writing into a directory is allowed for a workfile that LOAD MULTIPLE filled.
    file_operands.multiple_option = 0;
    // The option is off again, so only the workfile's own flag can make the directory acceptable
    // that mode 0 refused in the table.
    active_workfile->multiple = 1;
    EXPECT_EQ(check(0, dir + "/d"), kUsableDir);
}

// The directory is derived from the name alone and need not exist, as /a/b shows; relative names
// are completed with the current directory.
TEST_F(PathsTest, FindParentDirectoryFindsTheDirectory) {
    char cwd[1025];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = cwd;
    const struct {
        std::string name, dir;
    } cases[] = {
        {"/new", "/"},
        {"/a/b/new", "/a/b"},
        {"new", here},
        {"a/b/new", here + "/a/b"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(find_parent_directory(k.name.c_str()));
        EXPECT_EQ(std::string(file_operands.parent_directory), k.dir);
    }
    // Current directory, slash and the x's add up to 1024 characters, one part too long to join.
    // The call still returns true, shows the message and falls back to the current directory.
    std::string deep = std::string(1023 - here.size(), 'x') + "/new";
    shown.clear();
    EXPECT_TRUE(find_parent_directory(deep.c_str()));
    EXPECT_EQ(taken(), "Path name too long\n");
    EXPECT_EQ(std::string(file_operands.parent_directory), here);
}

}  // namespace
