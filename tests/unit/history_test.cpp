// UNDO and REDO: every kind of change taken back exactly (keys, texts, current line, SET
// line, changed flag) and made again, random scripts of them, the bounds and the failures.
#include "store/history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "command/inputmode.h"
#include "main_fixture.h"
#include "store/numbers.h"
#include "store/parallel.h"
#include "store/record.h"
#include "store/record_index.h"
#include "store/workfile.h"

namespace {

class HistoryTest : public DirFixture {
   protected:
    void TearDown() override {
        input_mode.active = 0;
        while (history_state.depth > 0) step_end();
        forget_history(active_workfile);
        DirFixture::TearDown();
    }
    // One command line as the line-mode loop runs it: a step of its own.
    static int line(const std::string& text) {
        step_begin();
        int r = run(text.c_str());
        step_end();
        return r;
    }
    // The whole workfile: every record with its key and text, the top line, the current
    // line, the SET line, the count and the changed flag.
    static std::string state() {
        Workfile* w = active_workfile;
        std::string s = std::string(w->top->data(), static_cast<size_t>(w->top->length)) + "\n";
        int n = 0;
        for (Record* r = w->top->next; r; r = r->next, ++n) {
            EXPECT_EQ(r->prev->next, r);
            s += std::string(r->key) + "|" +
                 std::string(r->data(), static_cast<size_t>(r->length)) + "|" +
                 std::to_string(r->filled) + "\n";
        }
        EXPECT_EQ(n, w->count);
        EXPECT_EQ(w->last->next, nullptr);
        s += "current " + std::string(w->current->key) + " set " + std::to_string(w->set_state);
        if (w->set_state) s += " " + std::string(w->set_line->key);
        s += " changed " + std::to_string(w->changed);
        return s;
    }
    // A fresh workfile of six numbered lines with the current line on 100, no history.
    void fresh() {
        forget_history(active_workfile);
        ASSERT_TRUE(clear_workfile(active_workfile));
        for (const char* t : {"100 alpha beta", "200 Gamma delta", "300 x       eight      blanks",
                              "400 tab\there\tand", "500 zeta", "600 eta theta"})
            ASSERT_EQ(run(t), 0) << t;
        ASSERT_EQ(run("100"), 0);
    }
    std::string file(const char* name, const char* text) {
        std::string path = dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(text, f);
        std::fclose(f);
        return path;
    }
};

TEST_F(HistoryTest, EachCommandIsUndoneAndRedoneExactly) {
    std::string two = file("two.txt", "first loaded\nsecond loaded\n");
    struct Case {
        std::string before;   // run outside the history
        std::string command;  // the step
    };
    const Case cases[] = {
        {"", "change /a/AAAA/ 6"},  // grows records
        {"", "change /e/-/ 6"},     // changes them in place
        {"", "copy 100 200"},
        {"300", "move 100 200"},
        {"", "dl 200 400"},
        {"200", "delete 2"},
        {"", "ssplit /beta/"},
        {"", "concat"},
        {"", "replace 2 /XY/ 3"},
        {"", "translat u all"},
        {"", "sort"},
        {"", "sort d"},
        {"", "compress all"},
        {"", "expand all"},
        {"", "rekey 10 10"},
        {"", "150 a numbered line between"},
        {"", "200 a numbered line that replaces"},
        {"", "900 a numbered line at the end"},
        {"101 tight", "copy 500"},      // no room between 100 and 101: local renumbering
        {"99999999 last", "copy 100"},  // no room at the end: the workfile is renumbered
        {"300", "set"},
        {"300;set", "dl 300"},  // the SET line goes, then comes back
        {"500", "load " + two},
        {"", "delete all"},
        {"", "change /a/b/ 6;sort;dl 300;copy 100 200"},
        {"", "x change /t/T/ 6;sort;dl 500"},   // X only stores the procedure...
        {"x change /t/T/ 6;sort;dl 500", "x"},  // ...and one line that runs it is one step
    };
    for (const Case& c : cases) {
        fresh();
        if (!c.before.empty()) {
            ASSERT_EQ(run(c.before.c_str()), 0) << c.before;
        }
        const std::string before = state();
        line(c.command);
        const std::string after = state();
        if (after == before) {  // a command that changes nothing makes no step
            EXPECT_EQ(line("undo"), 1) << c.command;
            continue;
        }
        EXPECT_EQ(line("undo"), 0) << c.command;
        EXPECT_EQ(state(), before) << c.command;
        EXPECT_EQ(line("redo"), 0) << c.command;
        EXPECT_EQ(state(), after) << c.command;
        EXPECT_EQ(line("undo"), 0) << c.command;
        EXPECT_EQ(state(), before) << c.command;
    }
}

TEST_F(HistoryTest, InputModeIsOneStepWithItsCommand) {
    fresh();
    const std::string before = state();
    step_begin();
    run("input");
    input_line("new one", 7);
    input_line("new two", 7);
    input_end();
    step_end();
    const std::string after = state();
    ASSERT_NE(after, before);
    EXPECT_EQ(line("undo"), 0);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(line("redo"), 0);
    EXPECT_EQ(state(), after);
}

// A LOAD read in pieces on several threads, into an empty workfile and after a record of a
// full one, is one step like any other. A CHANGE on the same line is part of that step, so
// REDO ends changed although the LOAD in the middle of the step marked the file as read.
TEST_F(HistoryTest, ALoadInPiecesIsUndoneAndRedoneExactly) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    std::string many = file("many.txt", text.c_str());
    parallelism.threads = 4;
    parallelism.load_bytes_from = 1;
    for (const char* before : {"delete all", "delete all;100 a;200 b;100"}) {
        forget_history(active_workfile);
        line(before);
        forget_history(active_workfile);
        const std::string start = state();
        line("load " + many + ";change /line/LINE/ 7");
        const std::string loaded = state();
        ASSERT_NE(loaded, start);
        line("undo");
        EXPECT_EQ(state(), start) << before;
        line("redo");
        const std::string again = state();
        size_t at = 0;
        while (at < again.size() && at < loaded.size() && again[at] == loaded[at]) ++at;
        EXPECT_EQ(again.substr(at, 60), loaded.substr(at, 60)) << before;
    }
    parallelism = Parallelism{};
}

TEST_F(HistoryTest, LoadIntoAnEmptyWorkfileAndChangedFlag) {
    std::string two = file("two.txt", "first\nsecond\n");
    forget_history(active_workfile);
    ASSERT_TRUE(clear_workfile(active_workfile));
    const std::string empty = state();
    line("load " + two);
    const std::string loaded = state();
    EXPECT_EQ(active_workfile->changed, 0);
    line("change /i/I/ 2");
    EXPECT_EQ(active_workfile->changed, 1);
    line("undo");
    EXPECT_EQ(state(), loaded);  // back at the state loaded: unchanged
    line("undo");
    EXPECT_EQ(state(), empty);
    line("redo 2");
    EXPECT_EQ(active_workfile->changed, 1);
    shown.clear();
    feed_stdin("y\n");  // the question before the old file is replaced
    line("file");
    EXPECT_EQ(active_workfile->changed, 0) << (shown.empty() ? "" : shown[0]);
    line("undo");  // the file on disk holds the change now
    EXPECT_EQ(active_workfile->changed, 1);
    line("redo");
    EXPECT_EQ(active_workfile->changed, 0);
}

TEST_F(HistoryTest, ANewChangeDropsRedoAndTheBoundDropsTheOldest) {
    fresh();
    history_state.step_limit = 3;
    for (int i = 0; i < 5; ++i) line("change /a/aa/ 1");
    EXPECT_EQ(undoable_steps(active_workfile), 3);
    EXPECT_EQ(dropped_steps(active_workfile), 2);
    shown.clear();
    EXPECT_EQ(line("undo all"), 0);
    EXPECT_EQ(shown, (Lines{"3 steps undone",
                            "UNDO goes back no further: older steps were dropped for room"}));
    EXPECT_EQ(redoable_steps(active_workfile), 3);
    line("dl 600");
    EXPECT_EQ(redoable_steps(active_workfile), 0);
    EXPECT_EQ(line("redo"), 1);
    history_state.step_limit = 100;
}

TEST_F(HistoryTest, CommandWordsAndMessages) {
    fresh();
    shown.clear();
    EXPECT_EQ(line("undo"), 1);
    EXPECT_EQ(line("redo"), 1);
    line("dl 100");
    EXPECT_EQ(line("undo ?"), 0);
    line("undo");
    EXPECT_EQ(line("red"), 0);
    EXPECT_EQ(line("undo 0"), 1);
    EXPECT_EQ(shown, (Lines{"Nothing to undo", "Nothing to redo", "Steps to undo: 1, to redo: 0",
                            "1 step undone", "1 step made again", "Number 0 not allowed"}));
}

TEST_F(HistoryTest, AStepThatRanOutOfStorageIsUndoneAsFarAsItGot) {
    fresh();
    const std::string before = state();
    record_fail_after(3);  // the third copy of the CHANGE fails
    line("change /e/E/ 6");
    record_fail_after(0);
    const std::string partial = state();
    ASSERT_NE(partial, before);
    EXPECT_EQ(line("undo"), 0);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(line("redo"), 0);
    EXPECT_EQ(state(), partial);
}

// Random scripts of the commands above: UNDO ALL gives the start, REDO ALL the end, and
// undoing and redoing a part on the way changes nothing.
// UNDO and REDO relink records themselves; the record index, which samples workfiles of
// thousands of records, must find every record by its number afterwards.
TEST_F(HistoryTest, RecordsAreFoundByNumberAfterUndoAndRedo) {
    forget_history(active_workfile);
    ASSERT_TRUE(clear_workfile(active_workfile));
    for (int i = 1; i <= 3000; ++i) ASSERT_EQ(run((std::to_string(i) + " x").c_str()), 0);
    auto found_by_number = [](const char* after) {
        for (Record* r = active_workfile->top->next; r; r = r->next)
            ASSERT_EQ(record_index_find(active_workfile, r->key), r) << r->key << " " << after;
    };
    found_by_number("numbered lines");  // the walks sample the list
    for (const char* command : {"dl 500 2500", "undo", "redo", "undo", "sort d", "undo",
                                "move 100 2900 10", "undo", "redo", "delete all", "undo"}) {
        line(command);
        found_by_number(command);
    }
}

// A prefix command waiting on the screen is a mark on the record of its row. A change puts
// a copy in the record's place, mark and all; the mark that UNDO and REDO find on the row
// (given up, or set since) is the one the record they put there gets, never the one the
// kept record had: a dd block that ran must not come back as an open block.
TEST_F(HistoryTest, AWaitingMarkFollowsItsRowThroughUndoAndRedo) {
    fresh();
    auto mark_of_100 = []() {
        for (Record* r = active_workfile->top->next; r; r = r->next)
            if (std::string(r->key) == "00000100") return r->mark;
        return '?';
    };
    active_workfile->current->mark = 'D';  // dd typed on 100: the block waits for its end
    ASSERT_EQ(line("c /alpha/ALPHA/"), 0);
    EXPECT_EQ(mark_of_100(), 'D');
    active_workfile->current->mark = ' ';  // the block ran
    ASSERT_EQ(line("undo"), 0);
    EXPECT_EQ(mark_of_100(), ' ');
    active_workfile->current->mark = 'c';  // c typed on the row again
    ASSERT_EQ(line("redo"), 0);
    EXPECT_EQ(mark_of_100(), 'c');
}

TEST_F(HistoryTest, RandomScriptsUndoAndRedoWhole) {
    std::mt19937 rng(17);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto key = [&]() { return std::to_string(100 * (1 + pick(7))); };
    const std::vector<std::function<std::string()>> commands = {
        [&] {
            return "change /" + std::string(1, "aet "[pick(4)]) + "/" + std::string(pick(3), 'Q') +
                   "/ " + std::to_string(1 + pick(6));
        },
        [&] { return "copy " + key() + " " + key(); },
        [&] { return "move " + key() + " " + key(); },
        [&] { return "dl " + key() + " " + key(); },
        [&] { return "delete " + std::to_string(1 + pick(3)); },
        [&] { return std::string("ssplit /") + "aet"[pick(3)] + "/"; },
        [&] { return std::string("concat"); },
        [&] { return "replace " + std::to_string(1 + pick(9)) + " /RR/ 2"; },
        [&] { return std::string(pick(2) ? "translat u 3" : "translat l all"); },
        [&] { return std::string(pick(2) ? "sort" : "sort d"); },
        [&] { return std::string(pick(2) ? "compress all" : "expand all"); },
        [&] { return "rekey " + std::to_string(1 + pick(50)) + " " + std::to_string(1 + pick(3)); },
        [&] { return std::to_string(1 + pick(900)) + " numbered"; },
        [&] { return key(); },  // a POINT: moves the current line, no step
        [&] { return std::string(pick(8) ? "set" : "delete all"); },
    };
    for (int script = 0; script < 300; ++script) {
        fresh();
        std::string start;  // as the first step found it: a POINT before it is no step
        int steps = 1 + pick(8);
        std::vector<std::string> ran;
        std::string end;  // as the last step left it: a POINT after it is no step
        for (int i = 0; i < steps; ++i) {
            std::string text =
                commands[static_cast<size_t>(pick(static_cast<int>(commands.size())))]();
            if (pick(4) == 0) text += ";" + commands[static_cast<size_t>(pick(5))]();
            ran.push_back(text);
            int kept = undoable_steps(active_workfile);
            const std::string before = state();
            line(text);
            if (undoable_steps(active_workfile) == kept) continue;
            if (kept == 0) start = before;
            end = state();
        }
        if (start.empty()) continue;
        std::string trace;
        for (const std::string& t : ran) trace += t + " / ";
        int back = pick(undoable_steps(active_workfile) + 1);
        line("undo " + std::to_string(back > 0 ? back : 1));
        line("redo all");
        ASSERT_EQ(state(), end) << trace;
        line("undo all");
        ASSERT_EQ(state(), start) << trace;
        line("redo all");
        ASSERT_EQ(state(), end) << trace;
    }
}

}  // namespace
