// LOAD when memory runs out: the workfile must be exactly as it was before the LOAD.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "store/record.h"

namespace {

class LoadTest : public DirFixture {
   protected:
    void TearDown() override {
        record_fail_after(0);
        DirFixture::TearDown();
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    // Runs a command line; returns what it showed, one message a line.
    static std::string show_of(const std::string& line) {
        shown.clear();
        run(line.c_str());
        return taken();
    }
    // Every record as "key text", after checking the links both ways.
    static std::vector<std::string> dump(const Workfile* w) {
        std::vector<std::string> out;
        const Record* prev = w->top;
        for (const Record* r = w->top->next; r; prev = r, r = r->next) {
            EXPECT_EQ(r->prev, prev);
            out.push_back(std::string(r->key) + " " + std::string(r->data(), r->length));
        }
        EXPECT_EQ(w->last, prev);
        EXPECT_EQ(w->count, static_cast<int>(out.size()));
        return out;
    }
};

TEST_F(LoadTest, ShortageOfMemoryLeavesTheWorkfileAsItWas) {
    write("five.txt", "1\n2\n3\n4\n5\n");
    mkdir((dir + "/d").c_str(), 0755);
    write("d/a", "x\ny\n");
    write("d/b", "z\n");
    run("100 first");
    run("200 second");
    run("100");  // the current line has a successor: the LOAD inserts between
    active_workfile->changed = 0;
    const std::vector<std::string> before = dump(active_workfile);
    const Record* current = active_workfile->current;
    const struct {
        std::string command;
        long fail_at;
    } cases[] = {
        {"load " + dir + "/five.txt", 1},
        {"load " + dir + "/five.txt", 4},
        {"load " + dir + "/d m", 2},
        {"load " + dir + "/d m", 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.command + " failing at " + std::to_string(k.fail_at));
        record_fail_after(k.fail_at);
        EXPECT_EQ(show_of(k.command), "No storage available\n");
        EXPECT_EQ(dump(active_workfile), before);
        EXPECT_EQ(active_workfile->current, current);
        EXPECT_EQ(active_workfile->changed, 0);
        EXPECT_EQ(active_workfile->file_name_set, 0);
        EXPECT_EQ(active_workfile->top->length, 20);
    }
    record_fail_after(0);
    EXPECT_EQ(show_of("load " + dir + "/five.txt"), "");
    EXPECT_EQ(active_workfile->count, 7);
    EXPECT_EQ(active_workfile->changed, 1);
}

TEST_F(LoadTest, EmptyWorkfileStaysUnnamedWhenMemoryRunsOut) {
    write("f.txt", "a\nb\n");
    record_fail_after(2);
    EXPECT_EQ(show_of("load " + dir + "/f.txt"), "No storage available\n");
    EXPECT_TRUE(dump(active_workfile).empty());
    EXPECT_EQ(active_workfile->file_name_set, 0);
    EXPECT_EQ(active_workfile->multiple, 0);
}

}  // namespace
