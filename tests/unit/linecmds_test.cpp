// Line commands and navigation through the interpreter: the list stays whole, a refused
// command leaves the workfile exactly as it was, and the flags follow the rules.

#include "command/linecmds.h"

#include <cstring>
#include <string>
#include <vector>

#include "command/inputmode.h"
#include "main_fixture.h"
#include "store/numbers.h"
#include "store/redraw.h"

namespace {

// Everything a command could change, for before/after comparisons.
struct State {
    std::vector<std::string> lines;  // key, mark and text of every record
    std::string current, set_line;
    int set_state, changed, count;
    bool operator==(const State&) const = default;
};

class LineCmdsTest : public MainFixture {
   protected:
    void SetUp() override { MainFixture::SetUp(); }
    void TearDown() override { MainFixture::TearDown(); }
    // Records 100, 200, ... with the texts r1, r2, ...; the current line is the last.
    void build(int n) {
        for (int i = 1; i <= n; ++i) {
            std::string line = std::to_string(i * 100) + " r" + std::to_string(i);
            run(line.c_str());
        }
        active_workfile->changed = 0;
    }
    static std::string text(const Record* r) {
        return r ? std::string(r->key) + "|" + std::string(r->data(), r->filled) : "-";
    }
    State state() {
        State s;
        for (Record* r = active_workfile->top; r; r = r->next) s.lines.push_back(text(r) + r->mark);
        s.current = text(active_workfile->current);
        s.set_line = active_workfile->set_state ? text(active_workfile->set_line) : "";
        s.set_state = active_workfile->set_state;
        s.changed = active_workfile->changed;
        s.count = active_workfile->count;
        return s;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (Record* r = active_workfile->top->next; r; r = r->next)
            out.emplace_back(r->data(), r->filled);
        return out;
    }
    // The list links, last, count, increasing keys and the current line all agree.
    void check_list(const char* what) {
        Workfile* w = active_workfile;
        ASSERT_EQ(w->top->prev, nullptr) << what;
        int n = 0;
        bool current_seen = false;
        Record* prev = w->top;
        for (Record* r = w->top->next; r; prev = r, r = r->next) {
            ASSERT_EQ(r->prev, prev) << what;
            if (prev != w->top) {
                EXPECT_LT(std::strcmp(prev->key, r->key), 0) << what;
            }
            EXPECT_EQ(std::strlen(r->key), 8u) << what;
            current_seen |= (r == w->current);
            ++n;
        }
        EXPECT_EQ(w->last, prev) << what;
        EXPECT_EQ(w->count, n) << what;
        EXPECT_TRUE(current_seen || w->current == w->top) << what;
    }
};

TEST_F(LineCmdsTest, RefusedCommandsChangeNothing) {
    struct Case {
        const char* setup;  // run first, so that the refused command starts from there
        const char* cmd;
    } refused[] = {
        {"t", "de"},
        {"po 300", "dl t"},
        {"po 300", "dl 300 100"},
        {"po 300", "dl 100 x"},
        {"po 300", "dl 150"},
        {"po 300", "dl s"},
        {"po 200", "co 100 300"},
        {"po 300", "co 100 nosuch"},
        {"po 300", "co 300 100"},
        {"po 300", "co 100 200 5"},
        {"po 300", "co p x"},
        {"po 200", "m 100 300"},
        {"po 300", "m t"},
        {"po 300", "m 300 100"},
        {"po 300", "m 100 200 x"},
        {"po 300", "m"},
        {"po 300", "m 100 t"},
        {"po 300", "i /abc/ x"},
        {"po 300", "i;"},
        {"po 300", "de x"},
        {"po 300", "de 3000000000"},
        {"po 300", "de 1 2"},
        {"po 300", "count 100 x"},
        {"po 300", "d x"},
        {"po 300", "n 9"},
        {"po 100", "u 2"},
        {"po 300", "point 150"},
        {"po 300", "ret"},
        {"po 300", "set ? x"},
        {"po 300", "rekey 1 0"},
        {"po 300", "rekey 99999999 1"},
        {"po 300", "rekey x"},
    };
    build(3);
    for (const auto& k : refused) {
        ASSERT_EQ(run(k.setup), 0) << k.setup;
        State before = state();
        EXPECT_EQ(run(k.cmd), 1) << k.cmd;
        EXPECT_EQ(state(), before) << k.cmd;
        check_list(k.cmd);
    }
}

TEST_F(LineCmdsTest, FlagsOfChangingAndNonChangingCommands) {
    struct Case {
        const char* cmd;
        int changed;
    } cases[] = {
        {"po 200;de 0", 0},
        {"rekey 10 10", 0},
        {"d all", 0},
        {"count f b", 0},
        {"po 100;set;ret", 0},
        {"po 200;m 200", 1},
        {"po 300;m 100 300", 1},
        {"i /x/", 1},
        {"co", 1},
        {"de", 1},
    };
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        build(3);
        State before = state();
        EXPECT_EQ(run(k.cmd), 0) << k.cmd;
        EXPECT_EQ(active_workfile->changed, k.changed) << k.cmd;
        if (std::strcmp(k.cmd, "po 200;m 200") == 0 || std::strcmp(k.cmd, "po 200;de 0") == 0) {
            EXPECT_EQ(state().lines, before.lines) << k.cmd;
            EXPECT_EQ(text(active_workfile->current), "00000200|r2") << k.cmd;
        }
        check_list(k.cmd);
    }
}

TEST_F(LineCmdsTest, MovesKeepTheListWhole) {
    build(6);
    const char* moves[] = {
        "po 100;m 200 300",  // the run already follows the current line
        "po 600;m 120 500",  // a range to the end
        "t;m b",             // the last record to the front
        "t;m f",             // a record onto itself
        "po 100;m 20 20",    // a range of one
        "b;m f b",           // the current line ends the range: nothing moves
    };
    for (const char* cmd : moves) {
        run(cmd);
        check_list(cmd);
    }
    EXPECT_EQ(texts().size(), 6u);
    EXPECT_EQ(active_workfile->count, 6);
}

TEST_F(LineCmdsTest, DeleteAndMoveCarryTheSetLine) {
    build(4);
    run("po 300;set;po 100;dl 200 300");
    EXPECT_EQ(active_workfile->set_state, 2);
    EXPECT_EQ(active_workfile->set_line,
              active_workfile->top->next);  // record 100, before the removed run
    run("po 100;set;b;m 100");
    EXPECT_EQ(active_workfile->set_state, 2);
    EXPECT_EQ(active_workfile->set_line, active_workfile->top);
    run("po 400;set;t;m 400 500");
    EXPECT_EQ(active_workfile->set_state, 1);  // a range move leaves the SET line alone
    EXPECT_EQ(text(active_workfile->set_line).substr(9), "r4");
    check_list("set line");
}

TEST_F(LineCmdsTest, CopyTakesFilledOrLength) {
    build(2);
    // A record as LOAD with variable width leaves it: trailing blanks counted in filled.
    Record* r = active_workfile->top->next;
    r = ensure_record_room(active_workfile, r, 6);
    std::memcpy(r->data(), "r1    ", 6);
    r->filled = 6;
    r->length = 2;
    run("b;co 100");
    EXPECT_EQ(active_workfile->current->filled, 2);  // a single copy takes what is shown
    EXPECT_EQ(active_workfile->current->length, 2);
    run("b;co 100 100");
    EXPECT_EQ(active_workfile->current->filled, 6);  // a range copy keeps the trailing blanks
    EXPECT_EQ(active_workfile->current->length, 2);
    EXPECT_EQ(active_workfile->current->capacity, 6);
    check_list("copy");
}

TEST_F(LineCmdsTest, CopyFromAnotherWorkfile) {
    build(2);
    // A numbered line takes the rest of its text, so each stands alone.
    for (const char* cmd : {"wf two", "10 a", "20 b", "30 c", "po 20", "wf"}) run(cmd);
    shown.clear();
    EXPECT_EQ(run("po 100;co 10 30 two"), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"r1", "a", "b", "c", "r2"}));
    EXPECT_EQ(run("co p two"), 0);  // p of TWO's current line 20
    EXPECT_EQ(texts().back(), "r2");
    EXPECT_EQ(texts()[4], "a");
    check_list("copy from two");
    Workfile* two = find_workfile("TWO     ");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->count, 3);
    EXPECT_EQ(two->changed, 1);  // from its own numbered lines only
}

// A record marked for deletion on the screen (dd waiting for its partner) keeps its mark;
// every copy of it starts unmarked, or the next dd would pair with the copy.
TEST_F(LineCmdsTest, CopiesStartUnmarked) {
    const char* const cmds[] = {"po 300;co 200", "po 300;co", "po 300;co 100 200",
                                "po 300;co 10 two", "po 300;co 10 20 two"};
    for (const char* cmd : cmds) {
        TearDown();  // each case on a fresh MAIN
        SetUp();
        for (const char* c : {"wf two", "10 a", "20 b", "wf"}) run(c);
        build(3);
        for (Record* r = active_workfile->top->next; r; r = r->next) r->mark = 'D';
        for (Record* r = find_workfile("TWO     ")->top->next; r; r = r->next) r->mark = 'D';
        ASSERT_EQ(run(cmd), 0) << cmd;
        int marked = 0;
        for (Record* r = active_workfile->top->next; r; r = r->next) marked += r->mark == 'D';
        EXPECT_EQ(marked, 3) << cmd;  // the originals only
        EXPECT_GT(active_workfile->count, 3) << cmd;
    }
}

TEST_F(LineCmdsTest, DeleteAllResetsTheWorkfile) {
    build(3);
    active_workfile->key_width = 3;
    active_workfile->zone_begin = 5;
    run("po 200;set");
    clear_redraw(Redraw::status);
    EXPECT_EQ(run("de all"), 0);
    EXPECT_EQ(active_workfile->count, 0);
    EXPECT_EQ(active_workfile->current, active_workfile->top);
    EXPECT_EQ(active_workfile->set_state, 0);
    EXPECT_EQ(active_workfile->changed, 0);
    EXPECT_EQ(active_workfile->key_width, 6);
    EXPECT_EQ(active_workfile->zone_begin, 1);
    EXPECT_TRUE(redraw_requested(Redraw::status));
}

TEST_F(LineCmdsTest, RekeyFollowsTheIncrement) {
    struct Case {
        const char* cmd;
        int incr, step_index, append_step_index;
        std::vector<int> tab2;
    } cases[] = {
        {"rekey 100 100", 20, 5, 7, {0, 1, 2, 5, 10, 20, 50, 100}},
        {"rekey 10 10", 2, 2, 4, {0, 1, 2, 5, 10}},
        {"rekey 1 1000", 200, 8, 10, {0, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}},
        {"rekey 1 1", 1, 1, 1, {0, 1}},
        {"rekey 1 7", 1, 1, 4, {0, 1, 2, 5, 7}},
        {"rekey 1 5000", 500, 9, 10, {0, 1, 2, 5, 10, 20, 50, 100, 200, 500, 5000}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(run(k.cmd), 0) << k.cmd;
        EXPECT_EQ(numbering.preferred_step, k.incr) << k.cmd;
        EXPECT_EQ(numbering.step_index, k.step_index) << k.cmd;
        EXPECT_EQ(numbering.append_step_index, k.append_step_index) << k.cmd;
        std::vector<int> tab2(numbering.append_step_table,
                              numbering.append_step_table + numbering.append_step_index + 1);
        EXPECT_EQ(tab2, k.tab2) << k.cmd;
    }
    build(3);
    run("rekey 5 7");
    EXPECT_EQ(std::string(active_workfile->last->key), "00000019");
    EXPECT_EQ(active_workfile->changed, 0);
}

TEST_F(LineCmdsTest, DisplayLine) {
    build(1);
    Record* r = active_workfile->top->next;
    char buf[200];
    struct Case {
        int key_width, pwwidth;
        const char* key;
        char mark;
        const char* expect;
    } cases[] = {
        {6, 73, "00000100", ' ', "000100 r1"}, {8, 71, "00000100", ' ', "00000100 r1"},
        {2, 77, "00000100", ' ', "00*r1"},     {2, 77, "00000099", ' ', "99 r1"},
        {0, 79, "00000100", ' ', "*r1"},       {6, 1, "00000100", ' ', "000100 r"},
        {6, 73, "00000100", 'D', "dd     r1"}, {1, 78, "00000100", 'D', "d*r1"},
    };
    for (const auto& k : cases) {
        active_workfile->key_width = k.key_width;
        active_workfile->pwwidth = active_workfile->lwwidth = k.pwwidth;
        std::memcpy(r->key, k.key, 9);
        r->mark = k.mark;
        format_record_line(active_workfile, r, buf, sizeof buf);
        EXPECT_STREQ(buf, k.expect) << k.key_width << " " << k.key;
    }
    active_workfile->key_width = 6;
    active_workfile->pwwidth = active_workfile->lwwidth = 10;
    format_record_line(active_workfile, active_workfile->top, buf, sizeof buf);
    EXPECT_STREQ(buf, "MAIN     NORVA 15");  // top line: 7 key characters, one less text
    r->mark = ' ';
    r->data()[1] = static_cast<char>(0xE9);
    format_record_line(active_workfile, r, buf, sizeof buf);
    EXPECT_STREQ(buf, "000100.r.");
    format_record_line(active_workfile, r, buf, 5);  // cut at the buffer size
    EXPECT_STREQ(buf, "0001");
}

// DISPLAY of a record far wider than the window shows one window of it.
TEST_F(LineCmdsTest, DisplayOfAHugeRecordShowsOneWindow) {
    std::string text(size_t{1} << 24, 'y');
    Record* r = new_record(text.data(), static_cast<int32_t>(text.size()));
    ASSERT_NE(r, nullptr);
    std::memcpy(r->key, "00000100", 9);
    link_records_after(active_workfile, active_workfile->top, r, r, 1);
    active_workfile->current = r;
    ASSERT_EQ(run("display"), 0);
    EXPECT_EQ(shown, Lines{"000100 " + std::string(73, 'y')});
}

}  // namespace

// Input mode open (a line typed after INPUT), then a command that inserts, moves or
// removes records next to the insertion point, or leaves it: the command ends input mode
// first, so the typed line is numbered where it was typed and the list stays whole.
TEST_F(LineCmdsTest, CommandsWhileInputModeIsOpenKeepTheListWhole) {
    struct Case {
        const char* cmd;
        std::vector<std::string> after;  // the texts afterwards
    };
    const Case cases[] = {
        {"dl 300", {"r1", "r2", "typed", "r4"}},
        {"delete", {"r1", "r2", "r3", "r4"}},
        {"move 300", {"r1", "r2", "typed", "r3", "r4"}},
        {"copy 300", {"r1", "r2", "typed", "r3", "r3", "r4"}},
        {"move 100 200", {"typed", "r1", "r2", "r3", "r4"}},
        {"top", {"r1", "r2", "typed", "r3", "r4"}},
        {"delete all", {}},
        {"wf other", {"r1", "r2", "typed", "r3", "r4"}},
        {"input", {"r1", "r2", "typed", "r3", "r4"}},
    };
    for (const Case& c : cases) {
        TearDown();  // each case on a fresh MAIN
        SetUp();
        build(4);
        run("200");
        run("input");
        ASSERT_TRUE(input_mode.active) << c.cmd;
        ASSERT_TRUE(input_line("typed", 5)) << c.cmd;
        run(c.cmd);
        // Input mode holds no pointer into the records any more...
        if (input_mode.active) input_end();
        Workfile* w = main_workfile;
        active_workfile = w;
        check_list(c.cmd);
        EXPECT_EQ(texts(), c.after) << c.cmd;
        // ...and a later input line goes after the current line, numbered with its
        // neighbours.
        run("input");
        ASSERT_TRUE(input_line("later", 5)) << c.cmd;
        input_end();
        check_list(c.cmd);
        EXPECT_EQ(w->count, static_cast<int32_t>(c.after.size()) + 1) << c.cmd;
    }
}
