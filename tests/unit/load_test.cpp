// LOAD when memory runs out: the workfile must be exactly as it was before the LOAD. A
// large file read in pieces on several threads gives the same workfile as one read whole.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "store/parallel.h"
#include "store/record.h"

namespace {

class LoadTest : public DirFixture {
   protected:
    void TearDown() override {
        record_fail_after(0);
        parallelism = Parallelism{};
        DirFixture::TearDown();
    }
    // Every file, however small, is read in `threads` pieces.
    static void split_into(unsigned threads) {
        parallelism.threads = threads;
        parallelism.load_bytes_from = 1;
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

// The pieces split at line feeds, so every kind of line must come out whole wherever the
// split points fall: lines longer than a piece (and than a chunk of records), empty lines,
// trailing blanks, no last line feed, fewer lines than pieces. The numbers too must be
// those of a LOAD read whole: appended, inserted into a gap, and inserted where no gap is
// left (the local renumbering and its message).
TEST_F(LoadTest, PiecesOnSeveralThreadsGiveTheSameWorkfile) {
    const std::string long_line(700000, 'l');  // beyond a record chunk's own-block limit
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += (i % 7 ? "line " + std::to_string(i) : "") + (i % 5 ? "" : "  ") + "\n";
    const std::string files[] = {
        "a\n",    "a\nb",
        "\n\n\n", "x  \n" + long_line + "\n\ny\n" + long_line,
        many,     many + "no line feed at the end  ",
    };
    const char* befores[][3] = {
        {"", "", ""},                        // appended to an empty workfile
        {"100 first", "200 second", "100"},  // into the gap between 100 and 200
        {"100 first", "101 second", "100"},  // no gap: the records behind are renumbered
        {"99999990 high", "", ""},           // no appending step fits: all renumbered
    };
    for (const std::string& text : files) {
        write("f.txt", text);
        for (const auto& before : befores) {
            SCOPED_TRACE(std::to_string(text.size()) + " bytes after \"" + before[0] + "\"");
            std::vector<std::string> result[2];
            std::string said[2];
            for (int split = 0; split < 2; ++split) {
                run("delete all");
                for (const char* line : before)
                    if (*line) run(line);
                split_into(split ? 5 : 1);
                said[split] = show_of("load " + dir + "/f.txt");
                result[split] = dump(active_workfile);
                parallelism = Parallelism{};
            }
            EXPECT_EQ(said[1], said[0]);
            EXPECT_EQ(result[1], result[0]);
        }
    }
}

// A shortage of memory on any thread ends the LOAD as on one: nothing is linked.
TEST_F(LoadTest, ShortageOfMemoryInAPieceLeavesTheWorkfileAsItWas) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "record " + std::to_string(i) + "\n";
    write("f.txt", text);
    run("100 first");
    run("200 second");
    run("100");
    active_workfile->changed = 0;
    const std::vector<std::string> before = dump(active_workfile);
    for (long fail_at : {1L, 2L, 150L, 399L, 400L}) {
        SCOPED_TRACE("failing at " + std::to_string(fail_at));
        split_into(4);
        record_fail_after(fail_at);
        EXPECT_EQ(show_of("load " + dir + "/f.txt"), "No storage available\n");
        EXPECT_EQ(dump(active_workfile), before);
        EXPECT_EQ(active_workfile->changed, 0);
        EXPECT_EQ(active_workfile->file_name_set, 0);
    }
    record_fail_after(0);
    EXPECT_EQ(show_of("load " + dir + "/f.txt"), "Renumbered\n");  // 400 lines into a gap of 100
    EXPECT_EQ(active_workfile->count, 402);
}

}  // namespace
