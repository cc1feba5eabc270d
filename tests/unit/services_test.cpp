// Services: TEST's store checks on a store damaged on purpose, TEST SHOW's dump, which
// monitor file TEST NOMON removes, and the MANUAL text limit that a typed line cannot reach.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "main_fixture.h"
#include "services/debug.h"
#include "services/external.h"
#include "store/workfile.h"

namespace {

class TestCommand : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        for (const char* line : {"100 abc", "200 defgh", "300 ij"}) ASSERT_EQ(run(line), 0);
        ASSERT_EQ(active_workfile->count, 3);
        taken();
    }
    static Record* nth(int n) {
        Record* r = active_workfile->top;
        while (n-- > 0) r = r->next;
        return r;
    }
};

TEST_F(TestCommand, ExamineShowsEachBrokenRuleAndRepairMendsOneRecordAtATime) {
    EXPECT_EQ(run("te examine"), 0);
    EXPECT_EQ(taken(), "");  // a sound store
    nth(1)->length = 7;      // length beyond filled
    Record* both = nth(3);   // both rules broken: filled beyond capacity, length beyond filled
    both->filled = both->capacity + 2;
    both->length = both->filled + 1;
    EXPECT_EQ(run("te e"), 0);
    EXPECT_EQ(taken(),
              "00000100 7 3 3\n"
              "00000300 5 4 2\n"
              "00000300 5 4 2\n");
    EXPECT_EQ(run("te repair;te r"), 0);
    EXPECT_EQ(taken(),
              "00000100 7 3 3\n"
              "00000100 3 3 3\n"
              "00000300 5 4 2\n"
              "00000300 4 4 2\n");
    EXPECT_EQ(run("te r;te r;te e"), 0);
    EXPECT_EQ(taken(),
              "00000300 4 4 2\n"
              "00000300 4 2 2\n"
              "00000300 4 2 2\n"
              "00000300 2 2 2\n");
    EXPECT_EQ(nth(3)->length, 2);
}

TEST_F(TestCommand, ShowDumpsTheWholeCapacityInGroupsOfFour) {
    struct Case {
        const char* text;
        int32_t capacity;
        Lines dump;
    };
    const Case cases[] = {
        {"abc", 3, {"616263"}},
        {"abcd", 4, {"61626364 "}},
        {"abcdefghi", 9, {"61626364 65666768 69"}},
        {"0123456789abcdefghijklmnopqrstuvw",
         33,
         {"30313233 34353637 38396162 63646566 6768696A 6B6C6D6E 6F707172 73747576 ", "77"}},
        {"0123456789abcdefghijklmnopqrstuv",
         32,
         {"30313233 34353637 38396162 63646566 6768696A 6B6C6D6E 6F707172 73747576 ", ""}},
    };
    int key = 210;  // a new record for each case, made to its size
    for (const Case& k : cases) {
        std::string number = "00000" + std::to_string(key);
        std::string cmd = std::to_string(key++) + " " + k.text;
        ASSERT_EQ(run(cmd.c_str()), 0);
        ASSERT_EQ(active_workfile->current->capacity, k.capacity) << k.text;
        taken();
        EXPECT_EQ(run("te show"), 0);
        ASSERT_EQ(shown.size(), k.dump.size() + 1) << k.text;
        std::string head = shown[0];
        std::string tail = " " + number + " " + std::to_string(k.capacity) + " " +
                           std::to_string(k.capacity) + " " + std::to_string(k.capacity);
        EXPECT_EQ(head.substr(head.size() - tail.size()), tail) << k.text;
        EXPECT_EQ(Lines(shown.begin() + 1, shown.end()), k.dump) << k.text;
        shown.clear();
    }
}

using MonitorFile = DirFixture;

// TEST NOMON removes the monitor's file only when it is a regular file of the user's own.
TEST_F(MonitorFile, OnlyTheUsersOwnRegularFileIsRemoved) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;  // puts something at the name
        bool removed;                                  // the result, and the name is free
    };
    std::string target = dir + "/target";
    const Case cases[] = {
        {"nothing there", [](const std::string&) {}, true},
        {"own regular file", [](const std::string& p) { std::ofstream(p) << "x"; }, true},
        {"symbolic link to an own file",
         [&](const std::string& p) { ASSERT_EQ(symlink(target.c_str(), p.c_str()), 0); }, false},
        {"dangling symbolic link",
         [&](const std::string& p) { ASSERT_EQ(symlink("/nonexistent", p.c_str()), 0); }, false},
        {"directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, false},
        {"named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
        {"another user's file",
         [](const std::string& p) {
             std::ofstream(p) << "x";
             // Only the superuser can give a file away; for anyone else the own-file case
             // already shows the check, and another user's file is not removable anyway.
             if (getuid() == 0) {
                 ASSERT_EQ(chown(p.c_str(), 12345, 12345), 0);
             }
         },
         getuid() != 0},
    };
    int i = 0;
    for (const Case& k : cases) {
        std::ofstream(target) << "kept";
        std::string path = dir + "/pm" + std::to_string(i++);
        k.make(path);
        struct stat st;
        EXPECT_EQ(remove_own_file(path.c_str()), k.removed) << k.what;
        EXPECT_EQ(lstat(path.c_str(), &st) != 0, k.removed) << k.what;
        EXPECT_EQ(lstat(target.c_str(), &st), 0) << k.what;  // a link's target is never touched
    }
}

using Manual = MainFixture;  // the fixture's reset gives the built-in table

TEST_F(Manual, ATextOfMoreThan99CharactersIsRefusedAndTheTableStays) {
    std::string text(99, 'x');
    std::string set = "man 0 set /" + text + "/";
    EXPECT_EQ(run(set.c_str()), 0);
    EXPECT_EQ(manual.entries.front().text, text);
    std::string longer = "man 0 set /" + text + "y/;man a set /" + text + "yy";
    EXPECT_EQ(run(longer.c_str()), 1);
    EXPECT_EQ(taken(), "Character string too long\n");
    EXPECT_EQ(run("man *"), 0);
    EXPECT_EQ(taken(), "MAN    0!   " + text + "\n");
}

}  // namespace
