// The LOCATE family over a workfile large enough to be searched on several threads: every
// search must stop where a search on one thread stops, the first hit in workfile order
// winning, with the same messages.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "main_fixture.h"
#include "store/parallel.h"

namespace {

class LocateTest : public DirFixture {
   protected:
    void TearDown() override {
        parallelism = Parallelism{};
        DirFixture::TearDown();
    }
};

// Hits lie in the first batch, in two slices of one batch, where the batches meet, at the ends of
// slices, next to each other, and at the very end; the commands walk them forward and backward,
// wrap around, search for what is nowhere, and for the records without a string.
TEST_F(LocateTest, SeveralThreadsStopWhereOneStops) {
    const int kRecords = 70000;
    const int hits[] = {10, 4095, 4096, 12287, 12288, 20000, 20001, 45000, kRecords - 1};
    std::string text;
    for (int i = 0, h = 0; i < kRecords; ++i) {
        if (h < static_cast<int>(std::size(hits)) && hits[h] == i) {
            text += "a Needle " + std::to_string(i) + "\n";
            ++h;
        } else if (i == 13000 || i == 25000 || i == 62000) {  // one batch, two slices
            text += "record Pin " + std::to_string(i) + "\n";
        } else {
            text += "record " + std::to_string(i) + "\n";
        }
    }
    std::ofstream(dir + "/f.txt") << text;
    // clang-format off
    const char* commands[] = {
        "l /Needle/", "l", "l", "l", "l", "l", "l", "l", "l", "l", "l",
        "b", "rl /Needle/", "rl", "rl", "rl", "-30000", "rl",
        "l /needle/ i", "l", "l", "l /nowhere/", "rl /nowhere/",
        "t", "nl /record/", "nl", "nl", "nrl",
        "wrap off", "b", "l /Needle/", "t", "rl /Needle/", "-1", "l /Needle/", "l /a/", "nl /e/",
        "t", "l /Pin/", "l", "b", "rl /Pin/", "rl"};
    // clang-format on
    std::string transcript[2];
    for (int split = 0; split < 2; ++split) {
        parallelism = Parallelism{};
        run("delete all");
        run(("load " + dir + "/f.txt").c_str());
        run("wrap on");
        parallelism.threads = split ? 5 : 1;
        parallelism.records_from = 1;
        taken();
        for (const char* c : commands) {
            int r = run(c);
            transcript[split] += std::string(c) + " -> " + std::to_string(r) + " " +
                                 active_workfile->current->key + "\n" + taken();
        }
    }
    EXPECT_EQ(transcript[1], transcript[0]);
    EXPECT_EQ(transcript[0].substr(0, 25), "l /Needle/ -> 0 00001100\n");
}

}  // namespace
