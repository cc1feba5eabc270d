// Screen editing over a terminal in memory: keystroke sequences and the records and rows
// they give (overtyping, inserting, Delete, CASE U, Home, Enter with its command rows,
// commits and prefix rows, F-keys, paging, input mode, a new window size mid-edit).
#include "frontend/editing.h"

#include <cstring>
#include <string>

#include "command/inputmode.h"
#include "fake_terminal.h"
#include "frontend/fkeys.h"
#include "frontend/keyboard.h"
#include "frontend/prefix.h"
#include "frontend/screen.h"
#include "frontend/screenloop.h"
#include "frontend/startup.h"
#include "main_fixture.h"

namespace {

constexpr int kEnter = 10;

class EditFixture : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        screen_skip_tty_check = true;
    }
    void TearDown() override {
        edit_restore();  // frees the copies while their records exist
        edit_reset();
        if (inputm) inpend();
        if (scope) screen_leave();
        term = nullptr;
        screen_skip_tty_check = false;
        screen_reset();
        keyboard_reset();
        MainFixture::TearDown();
    }
    // A 25 x 80 screen with the records 100 to 500 and 300 as the current line: rows 0 to
    // 3 empty, the top line on row 4, 100 to 500 on rows 5 to 9.
    // Commands in `more` run after the records are made.
    void start(std::initializer_list<std::string> more = {}) {
        for (const char* c :
             {"100 alpha", "200 beta", "300 gamma", "400 delta", "500 epsilon", "po 300"})
            ASSERT_EQ(run(c), 0) << c;
        for (const std::string& c : more) ASSERT_EQ(run(c.c_str()), 0) << c;
        wakt->changed = 0;
        fake.resize(25, 80);
        term = &fake;
        ASSERT_TRUE(curses());
        bilgro();
        draw(1);
        taken();
    }
    // A new start for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }
    void draw(int kind) {
        ausgab(kind);
        fake.refresh();
    }
    // Keys at a screen position, then the redraw that the loop would do.
    void at(int row, int col) {
        zl = row;
        sp = col;
    }
    void keys(const std::string& text) {
        for (unsigned char ch : text) {
            dispatch_key(ch);
            while (ialt > 0) {
                bool from;
                dispatch_key(next_key(from));
            }
            draw(art);
        }
    }
    void key(int k) {
        dispatch_key(k);
        while (ialt > 0) {
            bool from;
            dispatch_key(next_key(from));
        }
        draw(art);
    }
    // "key text" of every record after the top line.
    static std::string records() {
        std::string s;
        for (Record* r = wakt->top->next; r; r = r->next)
            s += std::string(r->key + 5, 3) + ":" +
                 std::string(r->data(), static_cast<size_t>(r->length)) + "|";
        return s;
    }
    // The message area's rows that hold text, one per line.
    std::string area() const {
        std::string s;
        for (int r = zle; r < zll; ++r)
            if (!fake.line(r).empty()) s += fake.line(r) + "\n";
        return s;
    }
    static std::string current() { return std::string(wakt->current->key + 5, 3); }
    FakeTerminal fake{25, 80};
};

TEST_F(EditFixture, OverwritingIsTakenInByEnterAndUndoneByHome) {
    struct Case {
        int row, col;
        std::string typed;
        int last;  // Enter or Home
        const char* after;
        int changed;
        const char* current;
    } cases[] = {
        {6, 7, "BE", kEnter, "100:alpha|200:BEta|300:gamma|400:delta|500:epsilon|", 1, "200"},
        {6, 7, "BE", key::kHome, "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|", 0, "300"},
        // beyond the end of the data: the record grows with blanks up to the new character
        {5, 15, "!", kEnter, "100:alpha   !|200:beta|300:gamma|400:delta|500:epsilon|", 1, "100"},
        // the key field holds no prefix command: a numbered line replaces record 400
        {8, 0, "00040", kEnter, "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|", 1, "400"},
        // the flag column is never part of the record
        {8, 6, "#", kEnter, "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|", 1, "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " at " + std::to_string(c.row) + "/" + std::to_string(c.col));
        fresh();
        start();
        at(c.row, c.col);
        keys(c.typed);
        key(c.last);
        EXPECT_EQ(records(), c.after);
        EXPECT_EQ(wakt->changed, c.changed);
        EXPECT_EQ(current(), c.current);
    }
}

TEST_F(EditFixture, InsertAndDeleteWorkInACopyThatHomeTakesBack) {
    start();
    at(7, 8);  // gamma, after the g
    key(key::kIc);
    keys("XY");
    EXPECT_EQ(fake.line(7), "000300 gXYamma");
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gXYamma|400:delta|500:epsilon|");
    EXPECT_EQ(sp, 10);
    key(key::kIc);
    at(8, 7);
    key(key::kDc);
    key(key::kDc);
    EXPECT_EQ(fake.line(8), "000400 lta");
    at(9, 30);
    key(key::kDc);  // behind the end of the data: nothing
    EXPECT_EQ(fake.line(9), "000500 epsilon");
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    EXPECT_EQ(fake.line(7), "000300 gamma");
    EXPECT_EQ(fake.line(8), "000400 delta");
    at(8, 11);  // the last data character of delta
    key(key::kDc);
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delt|500:epsilon|");
}

TEST_F(EditFixture, InsertingIntoAFullRecordAboveTheCurrentLineMovesItUp) {
    std::string full(73, 'b');
    start({"200 " + full, "po 300"});
    ASSERT_EQ(fake.line(6), "000200 " + full);
    at(6, 17);  // the 11th character
    key(key::kIc);
    keys("Z");
    EXPECT_EQ(fake.line(5), "000200 " + std::string(10, 'b') + "Z" + std::string(62, 'b'));
    EXPECT_EQ(fake.line(6), "       b");
    EXPECT_EQ(zl, 5);
    EXPECT_EQ(sp, 18);  // on the character after the inserted one
    keys("W");
    EXPECT_EQ(fake.line(5), "000200 " + std::string(10, 'b') + "ZW" + std::string(61, 'b'));
    key(kEnter);
    EXPECT_EQ(wakt->current->length, 75);
    EXPECT_EQ(current(), "200");
}

TEST_F(EditFixture, CaseUTypesCapitalsIntoTheWholeRecord) {
    start({"case u"});
    at(7, 8);
    keys("x");
    EXPECT_EQ(fake.line(7), "000300 GXMMA");
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    at(7, 8);
    keys("x");
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:GXMMA|400:delta|500:epsilon|");
}

TEST_F(EditFixture, PrefixCommandsDeleteRecordsAndBlocks) {
    struct Case {
        std::vector<std::pair<int, std::string>> typed;  // row, text over its key field
        const char* after;
        const char* messages;
    } cases[] = {
        {{{6, "d"}}, "100:alpha|300:gamma|400:delta|500:epsilon|", "NORVA\n"},
        {{{6, "d2 "}}, "100:alpha|400:delta|500:epsilon|", "NORVA\n"},
        {{{6, "d2"}}, "100:alpha|300:gamma|400:delta|500:epsilon|", "NORVA\n"},
        {{{8, "d9 "}}, "100:alpha|200:beta|300:gamma|", "NORVA\nEOF\n"},
        {{{5, "dd"}, {8, "dd"}}, "500:epsilon|", "NORVA\n"},
        {{{5, "d"}, {7, "d"}}, "200:beta|400:delta|500:epsilon|", "NORVA\n"},
        // no prefix command: the row runs as a command line, echoed
        {{{6, "%"}},
         "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|",
         "%00200 beta\nCommand in error: %00200 beta\n"},
        {{{6, "000150"}},
         "100:alpha|150:beta|200:beta|300:gamma|400:delta|500:epsilon|",
         "000150 beta\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        fresh();
        start();
        for (const auto& [row, text] : c.typed) {
            at(row, 0);
            keys(text);
        }
        key(kEnter);
        EXPECT_EQ(records(), c.after);
        EXPECT_EQ(area(), c.messages);
    }
}

TEST_F(EditFixture, BlockMarksAreKeptAcrossEntersAndScrolling) {
    start();
    at(5, 0);
    keys("dd");
    key(kEnter);
    EXPECT_EQ(fake.line(5), "dd     alpha");
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    ASSERT_EQ(run("po 500"), 0);
    draw(1);
    ASSERT_EQ(fake.line(7), "000500 epsilon");
    at(6, 0);
    keys("dd");
    key(kEnter);
    EXPECT_EQ(records(), "500:epsilon|");
}

TEST_F(EditFixture, CommandRowsRunTopToBottomAndAFailureKeepsTheRowsBelow) {
    start();
    at(1, 0);  // an empty data row above the top line
    keys("t");
    at(19, 0);
    keys("n 2");
    key(kEnter);
    EXPECT_EQ(current(), "200");
    EXPECT_EQ(fake.line(16), "n 2");  // the echo of the last command
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    at(1, 0);
    keys("zork");
    at(2, 0);
    keys("n");
    key(kEnter);
    EXPECT_EQ(area(), "zork\nThere is no such command\n");
    EXPECT_EQ(current(), "200");  // n waits for the next Enter
    EXPECT_EQ(fake.line(2), "n");
    key(kEnter);
    EXPECT_EQ(current(), "300");
    key(kEnter);
    EXPECT_EQ(fake.line(16), "NORVA");
    EXPECT_EQ(zl, 17);
}

TEST_F(EditFixture, AnFkeyDefinedFromTheScreenRunsWhenPressed) {
    start();
    at(8, 7);
    keys("X");
    at(16, 0);
    keys("loc /eps/");  // a second changed row: dropped by the definition
    key(key::f(5));
    EXPECT_EQ(area(), "loc /eps/\nNORVA\nF-key now defined\n");
    EXPECT_STREQ(pfktext[5], "000400 Xelta");
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    EXPECT_EQ(fake.line(8), "000400 delta");
    at(16, 0);
    keys("loc /eps/");
    key(key::f(5));
    EXPECT_STREQ(pfktext[5], "loc /eps/");
    key(kEnter);
    key(key::f(5));
    EXPECT_EQ(current(), "500");
    EXPECT_EQ(area(), "NORVA\nloc /eps/\n");
    key(key::f(6));
    EXPECT_EQ(area(), "NORVA\nF-key is not defined\n");
    // a protected key runs the typed command first
    at(18, 0);
    keys("t");
    key(key::f(8));
    EXPECT_EQ(current(), "500");
    EXPECT_EQ(area(), "+14\nEOF\n");
}

TEST_F(EditFixture, PageKeysStopAtBothEnds) {
    for (int i = 1; i <= 29; ++i) {
        std::string cmd = std::to_string(600 + i) + " line";
        ASSERT_EQ(run(cmd.c_str()), 0);
    }
    start();
    ASSERT_EQ(current(), "300");
    key(key::f(7));
    EXPECT_EQ(wakt->current, wakt->top);
    EXPECT_EQ(fake.line(16), "-14");
    key(key::f(8));
    key(key::f(8));
    EXPECT_EQ(current(), "623");
    EXPECT_EQ(fake.line(16), "+14");
    key(key::f(11));
    EXPECT_EQ(current(), "629");
    EXPECT_EQ(fake.line(16), "+7");
    EXPECT_EQ(fake.line(17), "EOF");
    key(key::f(10));
    EXPECT_EQ(current(), "622");
}

TEST_F(EditFixture, PageKeyInTheMiddleOfAnEditKeepsTheTypedText) {
    start();
    at(6, 7);
    keys("XX");
    key(key::kNpage);
    EXPECT_EQ(records(), "100:alpha|200:XXta|300:gamma|400:delta|500:epsilon|");
    key(key::kPpage);
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    ASSERT_EQ(run("po 300"), 0);
    draw(1);
    at(6, 7);
    keys("YY");
    key(key::kNpage);
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:YYta|300:gamma|400:delta|500:epsilon|");
}

TEST_F(EditFixture, NewWindowSizeInTheMiddleOfAnEditKeepsTheTypedText) {
    start();
    at(6, 7);
    keys("QQ");
    fake.resize(30, 100);
    ASSERT_TRUE(screen_reenter());
    draw(1);
    EXPECT_EQ(records(), "100:alpha|200:QQta|300:gamma|400:delta|500:epsilon|");
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
}

TEST_F(EditFixture, InputModeAddsTheTypedRowsAndEndsOnAnEmptyEnter) {
    start();
    at(16, 0);
    keys("i");
    key(kEnter);
    ASSERT_EQ(inputm, 1);
    for (const char* line : {"one", "two"}) {
        keys(line);
        key(kEnter);
    }
    key(kEnter);
    EXPECT_EQ(inputm, 0);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|320:one|340:two|400:delta|500:epsilon|");
}

}  // namespace
