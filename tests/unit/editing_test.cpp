// Screen editing over a terminal in memory: keystroke sequences and the records and rows
// they give (overtyping, inserting, Delete, CASE U, Home, Enter with its command rows,
// commits and prefix rows, F-keys, paging, input mode, a new window size mid-edit).
#include "frontend/editing.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "command/inputmode.h"
#include "fake_terminal.h"
#include "frontend/fkeys.h"
#include "frontend/keyboard.h"
#include "frontend/prefix.h"
#include "frontend/screen.h"
#include "frontend/screenloop.h"
#include "main_fixture.h"
#include "screen_rows.h"
#include "store/history.h"

namespace {

constexpr int kEnter = 10;

class EditFixture : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        screen.skip_tty_check = true;
    }
    void TearDown() override {
        edit_restore();  // frees the copies while their records exist
        edit_reset();
        if (input_mode.active) input_end();
        if (scope) screen_leave();
        term = nullptr;
        screen.skip_tty_check = false;
        screen_reset();
        MainFixture::TearDown();
    }
    // A 25 x 80 screen with the records 100 to 500 and 300 as the current line: the top line
    // three rows above it, the rows above the top line empty (see record_row).
    // Commands in `more` run after the records are made.
    // Tables of cases name their rows after a first start: each start lays the screen out
    // the same way.
    void start(std::initializer_list<std::string> more = {}) {
        for (const char* c :
             {"100 alpha", "200 beta", "300 gamma", "400 delta", "500 epsilon", "po 300"})
            ASSERT_EQ(run(c), 0) << c;
        for (const std::string& c : more) ASSERT_EQ(run(c.c_str()), 0) << c;
        active_workfile->changed = 0;
        fake.resize(25, 80);
        term = &fake;
        ASSERT_TRUE(enter_screen_mode());
        compute_layout();
        draw(DrawLevel::requested);
        taken();
    }
    // A new start for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }
    void draw(DrawLevel kind) {
        draw_screen(kind);
        fake.refresh();
    }
    // Keys at a screen position, then the redraw that the loop would do.
    void at(int row, int col) {
        cursor.row = row;
        cursor.col = col;
    }
    void keys(const std::string& text) {
        for (unsigned char ch : text) {
            dispatch_key(ch);
            while (keyboard.replay_count > 0) {
                bool from;
                dispatch_key(next_key(from));
            }
            draw(screen.redraw_level);
        }
    }
    void key(int k) {
        dispatch_key(k);
        while (keyboard.replay_count > 0) {
            bool from;
            dispatch_key(next_key(from));
        }
        draw(screen.redraw_level);
    }
    // "key text" of every record after the top line.
    static std::string records() {
        std::string s;
        for (Record* r = active_workfile->top->next; r; r = r->next)
            s += std::string(r->key + 5, 3) + ":" +
                 std::string(r->data(), static_cast<size_t>(r->length)) + "|";
        return s;
    }
    // The message area's rows that hold text, one per line.
    std::string area() const {
        std::string s;
        for (int r = rows::first_message(); r <= rows::last_message(); ++r)
            if (!fake.line(r).empty()) s += fake.line(r) + "\n";
        return s;
    }
    // The row of the start screen that shows the record with the key `key` (100 to 500,
    // one row each): record 300 is the current line. Key 0 is the top line.
    static int record_row(int key) { return rows::current_line() + key / 100 - 3; }
    static int top_line_row() { return record_row(0); }
    static std::string current() { return std::string(active_workfile->current->key + 5, 3); }
    FakeTerminal fake{25, 80};
};

TEST_F(EditFixture, OverwritingIsTakenInByEnterAndUndoneByHome) {
    start();
    struct Case {
        int row, col;
        std::string typed;
        int last;  // Enter or Home
        const char* after;
        int changed;
        const char* current;
    } cases[] = {
        {record_row(200), 7, "BE", kEnter, "100:alpha|200:BEta|300:gamma|400:delta|500:epsilon|", 1,
         "200"},
        {record_row(200), 7, "BE", key::kHome,
         "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|", 0, "300"},
        // beyond the end of the data: the record grows with blanks up to the new character
        {record_row(100), 15, "!", kEnter,
         "100:alpha   !|200:beta|300:gamma|400:delta|500:epsilon|", 1, "100"},
        // the key field holds no prefix command: a numbered line replaces record 400
        {record_row(400), 0, "00040", kEnter, "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|",
         1, "400"},
        // the flag column is never part of the record
        {record_row(400), 6, "#", kEnter, "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|", 1,
         "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " at " + std::to_string(c.row) + "/" + std::to_string(c.col));
        fresh();
        start();
        at(c.row, c.col);
        keys(c.typed);
        key(c.last);
        EXPECT_EQ(records(), c.after);
        EXPECT_EQ(active_workfile->changed, c.changed);
        EXPECT_EQ(current(), c.current);
    }
}

// Each screen edit that Enter takes in is one step: UNDO gives every record back as it
// was, REDO the edit again.
TEST_F(EditFixture, ScreenEditsTakenInByEnterAreUndoneAndRedone) {
    start();
    struct Case {
        const char* before;  // a command run first
        int row, col;
        std::vector<int> typed;  // keys before Enter
    };
    const Case cases[] = {
        {"po 300", record_row(200), 7, {'B', 'E'}},
        {"po 300", record_row(100), 15, {'!'}},  // beyond the end of the data
        {"100 al", record_row(100), 10, {'!'}},  // beyond the end, in a record with room
        {"po 300", record_row(300), 8, {key::kIc, 'X', 'Y'}},
        {"po 300", record_row(300), 8, {key::kDc}},
        {"po 300", record_row(400), 0, {'d'}},
        {"po 300", record_row(200), 0, {'d', '2', ' '}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.col));
        fresh();
        start({c.before, "po 300"});
        const std::string before = records();
        at(c.row, c.col);
        for (int k : c.typed) key(k);
        key(kEnter);
        const std::string after = records();
        ASSERT_NE(after, before);
        for (const char* cmd : {"undo", "redo"}) {
            step_begin();
            EXPECT_EQ(run(cmd), 0) << cmd;
            step_end();
            EXPECT_EQ(records(), cmd[0] == 'u' ? before : after) << cmd;
        }
    }
}

// A prefix command on one row of a long record whose later row was typed over: Enter takes
// the typed text into the record before the command runs on it. UNDO and REDO of that Enter
// take both back and make both again, in the order they happened, with the list whole.
TEST_F(EditFixture, APrefixOnARecordTypedOverOnAnotherRowIsUndoneAndRedone) {
    const std::string text = std::string(73, 'a') + "tail";
    const std::string typed = std::string(73, 'a') + "TAIL",
                      inserted = std::string(73, 'a') + "Itail";
    struct Case {
        bool insert;  // the second row edited with Insert (a working copy at once), else typed over
        const char* prefix;
        std::string after;
    } cases[] = {
        {false, "\"", "600:" + typed + "|700:" + typed + "|"},
        {false, ">", "600: " + typed + "|"},
        {true, "\"", "600:" + inserted + "|700:" + inserted + "|"},
        {true, "a", "600:" + inserted + "|700:|"},
        {true, ">", "600: " + inserted + "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + (c.insert ? " after Insert" : ""));
        fresh();
        start({"600 " + text, "po 300"});
        const std::string before = records();
        const int row = record_row(600);
        ASSERT_EQ(fake.line(row + 1), "       tail");
        at(row + 1, 7);
        if (c.insert) {
            key(key::kIc);
            keys("I");
            key(key::kIc);
        } else {
            keys("TAIL");
        }
        at(row, 0);
        keys(c.prefix);
        key(kEnter);
        const std::string after = records();
        ASSERT_EQ(after, before.substr(0, before.find("600:")) + c.after);
        for (const char* cmd : {"undo", "redo", "undo", "redo"}) {
            step_begin();
            EXPECT_EQ(run(cmd), 0) << cmd;
            step_end();
            EXPECT_EQ(records(), cmd[0] == 'u' ? before : after) << cmd;
            int n = 0;
            for (Record* r = active_workfile->top->next; r; r = r->next, ++n)
                ASSERT_EQ(r->prev->next, r) << cmd;
            EXPECT_EQ(n, active_workfile->count) << cmd;
        }
    }
}

// Both rows of the long current line edited with Insert: a working copy of a working copy.
// UNDO of the Enter brings back the record as it was, and the current line is that record.
TEST_F(EditFixture, UndoOfTwoRowsOfOneRecordEditedKeepsTheCurrentLineInTheList) {
    start({"600 " + std::string(80, 'a'), "po 600"});
    const std::string before = records();
    const int row = rows::current_line();
    for (int r : {row, row + 1}) {
        at(r, 7);
        key(key::kIc);
        keys("I");
        key(key::kIc);
    }
    key(kEnter);
    ASSERT_NE(records(), before);
    step_begin();
    EXPECT_EQ(run("undo"), 0);
    step_end();
    EXPECT_EQ(records(), before);
    EXPECT_EQ(active_workfile->current, active_workfile->last);
}

// A dd ... dd block comes back unmarked: a later dd does not take it for an open block.
TEST_F(EditFixture, ABlockDeletionIsUndoneWithoutItsMarks) {
    start();
    const std::string before = records();
    at(record_row(200), 0);
    keys("dd");
    at(record_row(400), 0);
    keys("dd");
    key(kEnter);
    ASSERT_EQ(records(), "100:alpha|500:epsilon|");
    step_begin();
    EXPECT_EQ(run("undo"), 0);
    step_end();
    EXPECT_EQ(records(), before);
    for (Record* r = active_workfile->top->next; r; r = r->next) EXPECT_EQ(r->mark, ' ') << r->key;
}

TEST_F(EditFixture, InsertAndDeleteWorkInACopyThatHomeTakesBack) {
    start();
    at(record_row(300), 8);  // gamma, after the g
    key(key::kIc);
    keys("XY");
    EXPECT_EQ(fake.line(record_row(300)), "000300 gXYamma");
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gXYamma|400:delta|500:epsilon|");
    EXPECT_EQ(cursor.col, 10);
    key(key::kIc);
    at(record_row(400), 7);
    key(key::kDc);
    key(key::kDc);
    EXPECT_EQ(fake.line(record_row(400)), "000400 lta");
    at(record_row(500), 30);
    key(key::kDc);  // behind the end of the data: nothing
    EXPECT_EQ(fake.line(record_row(500)), "000500 epsilon");
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    EXPECT_EQ(fake.line(record_row(300)), "000300 gamma");
    EXPECT_EQ(fake.line(record_row(400)), "000400 delta");
    at(record_row(400), 11);  // the last data character of delta
    key(key::kDc);
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delt|500:epsilon|");
}

TEST_F(EditFixture, InsertingIntoAFullRecordAboveTheCurrentLineMovesItUp) {
    std::string full(73, 'b');
    start({"200 " + full, "po 300"});
    const int row = record_row(200);  // the row above the current line
    ASSERT_EQ(fake.line(row), "000200 " + full);
    at(row, 17);  // the 11th character
    key(key::kIc);
    keys("Z");
    EXPECT_EQ(fake.line(row - 1), "000200 " + std::string(10, 'b') + "Z" + std::string(62, 'b'));
    EXPECT_EQ(fake.line(row), "       b");
    EXPECT_EQ(cursor.row, row - 1);
    EXPECT_EQ(cursor.col, 18);  // on the character after the inserted one
    keys("W");
    EXPECT_EQ(fake.line(row - 1), "000200 " + std::string(10, 'b') + "ZW" + std::string(61, 'b'));
    key(kEnter);
    EXPECT_EQ(active_workfile->current->length, 75);
    EXPECT_EQ(current(), "200");
}

TEST_F(EditFixture, DeletingFromATwoRowRecordAboveTheCurrentLineMovesItDown) {
    std::string text(74, 'c');
    start({"200 " + text, "po 300"});
    // record 200 on the two rows above the current line
    const int first = rows::current_line() - 2, second = rows::current_line() - 1;
    ASSERT_EQ(fake.line(first), "000200 " + std::string(73, 'c'));
    ASSERT_EQ(fake.line(second), "       c");
    at(first, 9);
    key(key::kDc);
    EXPECT_EQ(fake.line(second), "000200 " + std::string(73, 'c'));
    EXPECT_EQ(fake.line(first), "000100 alpha");
    EXPECT_EQ(cursor.row, second);
    EXPECT_EQ(cursor.col, 9);
    key(key::kHome);
    EXPECT_EQ(fake.line(second), "       c");
}

// A record on the first data row that gains a row in insert mode would move its typed
// segment above the screen: the screen scrolls back until the cursor's segment is shown,
// so every character lands where it was typed and the cursor stays behind it.
TEST_F(EditFixture, InsertingIntoARecordOnTheFirstRowKeepsTheCursorOnItsText) {
    struct Case {
        std::string text;  // record 300, on row 0 when 1000 is the current line
        int col;
        std::string typed;
        std::string after;
    } cases[] = {
        // one row that becomes two
        {std::string(72, '3'), 17, "XYZW", std::string(10, '3') + "XYZW" + std::string(62, '3')},
        // two rows of which the first data row shows the second; it becomes three
        {std::string(146, '3'), 17, "XY", std::string(83, '3') + "XY" + std::string(63, '3')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " into " + std::to_string(c.text.size()) + " characters");
        fresh();
        start({"600 f", "700 g", "800 h", "900 i", "1000 j", "300 " + c.text, "po 1000"});
        ASSERT_EQ(image.row_record[rows::first_data()], active_workfile->top->next->next->next);
        at(rows::first_data(), c.col);
        key(key::kIc);
        for (char ch : c.typed) {
            keys(std::string(1, ch));
            ASSERT_GE(cursor.col, 1);
            EXPECT_EQ(fake.grid[cursor.row][cursor.col - 1], ch)
                << "the cursor is behind the typed character";
        }
        key(kEnter);
        Record* r = active_workfile->top->next->next->next;
        EXPECT_EQ(std::string(r->data(), static_cast<size_t>(r->length)), c.after);
    }
}

// Insert or Delete on one row of a long record moves the data under its later rows: text
// typed over one of those rows goes into the record first, where it was typed.
TEST_F(EditFixture, InsertAndDeleteKeepTextTypedOnALaterRowOfTheRecord) {
    const std::string a73(73, 'a');
    std::string deleted(150, 'x');
    deleted[73] = 'E';  // typed on the second row
    deleted.erase(0, 1);
    struct Case {
        std::string text;
        int insert;  // 1: Insert I on the first row, 0: Delete there
        const char* typed;
        std::string after;
    } cases[] = {
        {a73 + "0123456", 1, "X", "I" + a73 + "X123456"},
        {std::string(150, 'x'), 0, "E", deleted},
    };
    for (const Case& c : cases)
        for (int last : {kEnter, key::kHome}) {
            SCOPED_TRACE(std::string(c.typed) + (last == kEnter ? " Enter" : " Home"));
            fresh();
            start({"600 " + c.text, "po 300"});
            const int row = record_row(600);  // the record's first row, then its second
            ASSERT_EQ(fake.line(row), "000600 " + c.text.substr(0, 73));
            at(row + 1, 7);
            keys(c.typed);
            at(row, 7);
            if (c.insert) {
                key(key::kIc);
                keys("I");
                key(key::kIc);
            } else {
                key(key::kDc);
            }
            key(last);
            EXPECT_EQ(std::string(active_workfile->last->data(),
                                  static_cast<size_t>(active_workfile->last->length)),
                      last == kEnter ? c.after : c.text);
        }
}

TEST_F(EditFixture, ARowWithSubstitutedCharactersIsTypedIntoTheRecord) {
    start({"600 a\tb", "po 300"});
    ASSERT_EQ(fake.line(record_row(600)), "000600.a.b");
    at(record_row(600), 9);
    keys("X");
    EXPECT_EQ(fake.line(record_row(600)), "000600.a.X");
    EXPECT_EQ(active_workfile->last->length, 3);
    EXPECT_EQ(std::string(active_workfile->last->data(), 3), "a\tX");  // the tab is kept
    key(key::kHome);
    EXPECT_EQ(std::string(active_workfile->last->data(), 3), "a\tb");
    at(record_row(600), 9);
    keys("Y");
    key(kEnter);
    EXPECT_EQ(std::string(active_workfile->last->data(), 3), "a\tY");
}

TEST_F(EditFixture, KeysThatCannotActBeepAndChangeNothing) {
    start();
    const int status = rows::status(), top = top_line_row(), row = record_row(200);
    struct Case {
        int row, col;
        bool insert;
        int k;
    } cases[] = {
        {status, 10, false, 'x'},       // the status line
        {top, 10, false, 'x'},          // the top line
        {top, 10, false, key::kDc},     // Delete on the top line
        {row, 2, true, 'x'},            // the key field in insert mode
        {row, 6, true, 'x'},            // the flag column in insert mode
        {row, 3, false, key::kDc},      // Delete in the key field
        {row, 6, false, key::kDc},      // Delete in the flag column
        {status, 10, false, key::kDc},  // Delete on the status line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.col));
        fresh();
        start();
        if (c.insert) key(key::kIc);
        int beeps = fake.beeps;
        std::string before = fake.line(c.row);
        at(c.row, c.col);
        key(c.k);
        EXPECT_EQ(fake.beeps, beeps + 1);
        EXPECT_EQ(fake.line(c.row), before);
        EXPECT_EQ(image.row_changed[c.row], 0);
        key(kEnter);
        EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
        EXPECT_EQ(active_workfile->changed, 0);
    }
}

TEST_F(EditFixture, CaseUTypesCapitalsIntoTheWholeRecord) {
    start({"case u"});
    at(record_row(300), 8);
    keys("x");
    EXPECT_EQ(fake.line(record_row(300)), "000300 GXMMA");
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    at(record_row(300), 8);
    keys("x");
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:GXMMA|400:delta|500:epsilon|");
}

TEST_F(EditFixture, PrefixCommandsDeleteRecordsAndBlocks) {
    start();
    const int r100 = record_row(100), r200 = record_row(200), r300 = record_row(300),
              r400 = record_row(400);
    struct Case {
        std::vector<std::pair<int, std::string>> typed;  // row, text over its key field
        const char* after;
        const char* messages;
    } cases[] = {
        {{{r200, "d"}}, "100:alpha|300:gamma|400:delta|500:epsilon|", "NORVA\n"},
        {{{r200, "d2 "}}, "100:alpha|400:delta|500:epsilon|", "NORVA\n"},
        {{{r200, "d2"}}, "100:alpha|300:gamma|400:delta|500:epsilon|", "NORVA\n"},
        {{{r400, "d9 "}}, "100:alpha|200:beta|300:gamma|", "NORVA\nEOF\n"},
        {{{r100, "dd"}, {r400, "dd"}}, "500:epsilon|", "NORVA\n"},
        {{{r100, "d"}, {r300, "d"}}, "200:beta|400:delta|500:epsilon|", "NORVA\n"},
        // no prefix command: the row runs as a command line, echoed
        {{{r200, "%"}},
         "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|",
         "%00200 beta\nCommand in error: %00200 beta\n"},
        {{{r200, "000150"}},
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

// The commands beside d: each row's text over its key field, then one Enter.
TEST_F(EditFixture, PrefixCommandsInsertDuplicateShiftCopyAndMove) {
    start();
    const int r100 = record_row(100), r200 = record_row(200), r300 = record_row(300),
              r400 = record_row(400), r500 = record_row(500);
    const std::string all = "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|";
    struct Case {
        std::vector<std::pair<int, std::string>> typed;  // row, text over its key field
        std::string after;
        const char* messages;
    } cases[] = {
        {{{r200, "i3 "}},
         "100:alpha|200:beta|220:|240:|260:|300:gamma|400:delta|500:epsilon|",
         "NORVA\n"},
        {{{r500, "a"}}, "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|600:|", "NORVA\n"},
        {{{r200, "\"2 "}},
         "100:alpha|200:beta|220:beta|240:beta|300:gamma|400:delta|500:epsilon|",
         "NORVA\n"},
        {{{r200, "\"\""}, {r300, "\"\""}},
         "100:alpha|200:beta|300:gamma|320:beta|340:gamma|400:delta|500:epsilon|",
         "NORVA\n"},
        {{{r200, "c"}, {r400, "f"}},
         "100:alpha|200:beta|300:gamma|400:delta|420:beta|500:epsilon|",
         "NORVA\n"},
        {{{r200, "m"}, {r400, "p"}},
         "100:alpha|300:gamma|320:beta|400:delta|500:epsilon|",
         "NORVA\n"},
        {{{r400, "p"}, {r500, "m"}},
         "100:alpha|200:beta|300:gamma|320:epsilon|400:delta|",
         "NORVA\n"},  // the destination may come first
        {{{r100, "cc"}, {r200, "cc"}, {r500, "f"}},
         "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|600:alpha|700:beta|",
         "NORVA\n"},
        {{{r100, "mm"}, {r200, "mm"}, {r400, "f"}},
         "300:gamma|400:delta|420:alpha|440:beta|500:epsilon|",
         "NORVA\n"},
        // A block duplicated inside a cc block at the same Enter is copied with it.
        {{{r100, "cc"}, {r200, "\"\""}, {r300, "\"\""}, {r400, "cc"}, {r500, "p"}},
         "100:alpha|200:beta|300:gamma|320:beta|340:gamma|400:delta|410:alpha|420:beta|"
         "430:gamma|440:beta|450:gamma|460:delta|500:epsilon|",
         "NORVA\n"},
        {{{r200, ">2 "}}, "100:alpha|200:  beta|300:gamma|400:delta|500:epsilon|", "NORVA\n"},
        {{{r200, "<"}},
         all,
         "NORVA\nShift left by 1 would drop characters that are not blank; nothing changed\n"},
        {{{r200, "i0 "}}, all, "NORVA\nPrefix count 0 is out of range; nothing changed\n"},
        {{{r200, "c"}, {r300, "f2 "}},
         all,
         "NORVA\nf takes no count; nothing changed\n"
         "c waits for its destination: f (after a line) or p (before it)\n"},
        // A destination inside the block: the end that would close the block is refused.
        {{{r100, "cc"}, {r200, "f"}, {r300, "cc"}},
         all,
         "NORVA\nThe destination lies inside the lines to copy or move; nothing changed\n"
         "cc waits for the other end of its block\n"},
        {{{r100, "c"}, {r200, "f"}, {r300, "p"}},
         "100:alpha|200:beta|220:alpha|300:gamma|400:delta|500:epsilon|",
         "NORVA\nA destination is waiting already; nothing changed\n"},
        {{{r100, "c"}, {r200, "m"}, {r300, "f"}},
         "100:alpha|200:beta|300:gamma|320:alpha|400:delta|500:epsilon|",
         "NORVA\nA copy or move is waiting already; nothing changed\n"},
        // Commands typed over the key field still run.
        {{{r200, "copy"}}, all, "copy00 beta\nWorkfile not found\n"},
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
        // What one Enter did is one undo step, made again by redo.
        undo_steps(active_workfile, 1);
        EXPECT_EQ(records(), all);
        redo_steps(active_workfile, 1);
        EXPECT_EQ(records(), c.after);
    }
}

// i3 and a blank: three empty records, the cursor on the first, ready to type.
TEST_F(EditFixture, InsertedRecordsAreReadyToType) {
    start();
    at(record_row(200), 0);
    keys("i3 ");
    key(kEnter);
    EXPECT_EQ(current(), "220");
    ASSERT_EQ(cursor.row, rows::current_line());
    EXPECT_EQ(cursor.col, 7);
    keys("one");
    at(rows::current_line() + 1, 7);
    keys("two");
    at(rows::current_line() + 2, 7);
    keys("three");
    key(kEnter);
    EXPECT_EQ(records(),
              "100:alpha|200:beta|220:one|240:two|260:three|300:gamma|400:delta|500:epsilon|");
    // An inserted record never typed into stays, empty.
    int row = rows::first_data();
    while (row < rows::last_data() && fake.line(row).rfind("000100", 0) != 0) ++row;
    at(row, 0);
    keys("i");
    key(kEnter);
    key(kEnter);
    EXPECT_NE(records().find("100:alpha|120:|200:beta|"), std::string::npos) << records();
}

// A copy waits, shown in its key field and in the message area, across Enters and a
// page key, until its destination comes; blanks over the key field give it up.
TEST_F(EditFixture, AWaitingCopyIsShownAndGivenUpWithBlanks) {
    start();
    at(record_row(200), 0);
    keys("c");
    key(kEnter);
    EXPECT_EQ(fake.line(record_row(200)), "c      beta");
    EXPECT_NE(area().find("c waits for its destination"), std::string::npos) << area();
    key(kEnter);
    EXPECT_NE(area().find("c waits for its destination"), std::string::npos) << area();
    at(record_row(200), 0);
    keys(" ");
    key(kEnter);
    EXPECT_EQ(fake.line(record_row(200)), "000200 beta");
    at(record_row(400), 0);
    keys("f");
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    EXPECT_NE(area().find("f waits for the lines to copy or move"), std::string::npos) << area();
}

// A shift right with a fixed width refuses to push text past it.
TEST_F(EditFixture, AShiftRightStaysInsideTheWidth) {
    start({"width 8"});
    at(record_row(500), 0);
    keys(">2 ");
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    EXPECT_NE(area().find("past the width 8"), std::string::npos) << area();
    at(record_row(500), 0);
    keys(">");
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500: epsilon|") << area();
}

// 'retrieve' brings back the command lines run from the screen, the newest first; the
// line goes onto the first message-area row and runs at Enter.
TEST_F(EditFixture, RetrieveBringsBackEarlierCommandLines) {
    start({"pfk 2 set /'retrieve'/"});
    key(key::f(2));
    EXPECT_NE(area().find("No command line to retrieve"), std::string::npos) << area();
    for (const char* line : {"top", "po 400"}) {
        at(cursor.row, 0);  // the first free row of the message area
        keys(line);
        key(kEnter);
    }
    ASSERT_EQ(current(), "400");
    key(key::f(2));
    EXPECT_EQ(fake.line(rows::first_message()), "po 400");
    EXPECT_EQ(cursor.row, rows::first_message());
    EXPECT_EQ(cursor.col, 6);
    key(key::f(2));
    EXPECT_EQ(fake.line(rows::first_message()), "top");
    key(key::f(2));
    EXPECT_NE(area().find("No older command line"), std::string::npos) << area();
    key(kEnter);
    EXPECT_EQ(active_workfile->current, active_workfile->top) << area();
    key(key::f(2));  // the line just run is the newest again
    EXPECT_EQ(fake.line(rows::first_message()), "top");
}

// A key width set by a command row above is not the width the prefix row was typed in.
TEST_F(EditFixture, APrefixIsReadInTheKeyFieldItWasTypedIn) {
    start();
    at(rows::first_data(), 0);
    keys("skey 7");
    at(record_row(200), 0);
    keys("d");  // d00200
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|300:gamma|400:delta|500:epsilon|");
    EXPECT_EQ(area().find("EOF"), std::string::npos);
}

// A command on a row above grows the records and so moves them in memory: the prefix row
// below still deletes its record.
TEST_F(EditFixture, APrefixRowKeepsItsRecordWhenACommandAboveGrowsIt) {
    start();
    at(rows::first_data(), 0);
    keys("c /a/" + std::string(40, 'a') + "/ 3");
    at(record_row(300), 0);
    keys("d");
    key(kEnter);
    EXPECT_EQ(area(), "c /a/" + std::string(40, 'a') + "/ 3\n2 times changed\n");
    EXPECT_EQ(records().find("300:"), std::string::npos) << records();
    EXPECT_NE(records().find("400:delt" + std::string(40, 'a')), std::string::npos);
}

TEST_F(EditFixture, DataTypedOnAPrefixRowBelongsToItsCommand) {
    for (const char* key_field : {"%", "d"}) {
        SCOPED_TRACE(key_field);
        fresh();
        start();
        at(record_row(200), 7);
        keys("BE");
        at(record_row(200), 0);
        keys(key_field);
        key(kEnter);
        if (key_field[0] == '%') {
            EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
            EXPECT_EQ(area(), "%00200 BEta\nCommand in error: %00200 BEta\n");
        } else {
            EXPECT_EQ(records(), "100:alpha|300:gamma|400:delta|500:epsilon|");
        }
    }
}

TEST_F(EditFixture, ACommandThatDeletesTheShownWorkfileLeavesNothingBehind) {
    start();
    for (const char* c : {"wf other", "100 x", "200 y", "300 z"}) ASSERT_EQ(run(c), 0) << c;
    draw(DrawLevel::requested);
    // OTHER's records take the rows of MAIN's records with their keys
    ASSERT_EQ(fake.line(record_row(300)), "000300 z");
    at(record_row(100), 0);
    keys("dd");  // a block mark, set before the command runs
    at(record_row(200), 7);
    keys("Y");
    at(rows::message(2), 0);
    keys("wf main;wf other delete");
    key(kEnter);
    EXPECT_EQ(active_workfile, main_workfile);
    EXPECT_EQ(main_workfile->next, nullptr);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    key(kEnter);
    EXPECT_EQ(fake.line(record_row(300)), "000300 gamma");
}

TEST_F(EditFixture, BlockMarksAreKeptAcrossEntersAndScrolling) {
    start();
    at(record_row(100), 0);
    keys("dd");
    key(kEnter);
    EXPECT_EQ(fake.line(record_row(100)), "dd     alpha");
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    ASSERT_EQ(run("po 500"), 0);
    draw(DrawLevel::requested);
    ASSERT_EQ(fake.line(rows::current_line()), "000500 epsilon");
    at(rows::current_line() - 1, 0);  // record 400
    keys("dd");
    key(kEnter);
    EXPECT_EQ(records(), "500:epsilon|");
}

TEST_F(EditFixture, CommandRowsRunTopToBottomAndAFailureKeepsTheRowsBelow) {
    start();
    const int row = rows::first_data() + 1;  // an empty data row above the top line
    at(row, 0);
    keys("t");
    at(rows::message(3), 0);
    keys("n 2");
    key(kEnter);
    EXPECT_EQ(current(), "200");
    EXPECT_EQ(fake.line(rows::first_message()), "n 2");  // the echo of the last command
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    at(row, 0);
    keys("zork");
    at(row + 1, 0);
    keys("n");
    key(kEnter);
    EXPECT_EQ(area(), "zork\nThere is no such command\n");
    EXPECT_EQ(current(), "200");  // n waits for the next Enter
    EXPECT_EQ(fake.line(row + 1), "n");
    key(kEnter);
    EXPECT_EQ(current(), "300");
    key(kEnter);
    EXPECT_EQ(fake.line(rows::first_message()), "NORVA");
    EXPECT_EQ(cursor.row, rows::message(1));
}

// Message-area rows typed and not yet entered stay marked when the area is redrawn: they
// are shown again below the messages, and the next Enter runs them.
TEST_F(EditFixture, MessageRowsWaitingForEnterAreShownBelowTheMessages) {
    start();
    const int data_row = rows::first_data() + 1;  // an empty data row above the top line
    struct Case {
        int first_row;
        const char* first;  // a failing command, or "" for the page key instead of Enter
        int second_row;
        const char* area;  // the message area after the first Enter (or page key)
    } cases[] = {
        {rows::message(2), "lw 0", rows::message(4), "lw 0\nWrong parameter\npo 200\n"},
        // the message of a data row's command goes over the waiting row's place
        {data_row, "lw 0", rows::message(1), "lw 0\nWrong parameter\npo 200\n"},
        // so do the messages of a command row above it
        {rows::message(1), "pfk 7 ?;lw 0", rows::message(2),
         "pfk 7 ?;lw 0\nF-keys     P=protected, U=unprotected\n 7 P '-page'  -14\n"
         "Wrong parameter\npo 200\n"},
        // a page key writes its message and redraws the area without an Enter
        {rows::first_data(), "", rows::message(2), "+14\nEOF\npo 200\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " on row " + std::to_string(c.first_row));
        fresh();
        start();
        at(c.second_row, 0);
        keys("po 200");
        if (c.first[0]) {
            at(c.first_row, 0);
            keys(c.first);
            key(kEnter);
        } else {
            key(key::kNpage);
        }
        EXPECT_EQ(area(), c.area);
        // the cursor on the free row below the waiting one
        EXPECT_EQ(fake.line(cursor.row - 1), "po 200");
        EXPECT_EQ(image.row_changed[cursor.row - 1], 1);
        EXPECT_EQ(cursor.col, 0);
        key(kEnter);
        EXPECT_EQ(current(), "200");
        EXPECT_EQ(area(), "po 200\n");
        key(kEnter);
        EXPECT_EQ(area(), "NORVA\n");
    }
}

// Text typed past the last column of a row without a record goes on at the start of the
// next row, and the rows are one line: Enter runs it as one command, and in input mode it
// becomes one record. Insert and Delete move the text across the rows; a message, a page
// key or a new window size that takes the rows off the screen keeps them together.
TEST_F(EditFixture, TextTypedOnPastTheEndOfARowIsOneLine) {
    const std::string g80(80, 'G');
    const std::string long_change = "c /gamma/" + g80 + "/ 1";
    const std::string d100 = std::string(50, 'd') + std::string(50, 'e');
    start();
    struct Case {
        const char* what;
        int input;  // 1: typed in input mode, taken as a record
        int row;
        std::string typed;
        std::string after;  // the records after Enter
    } cases[] = {
        {"a command", 0, rows::message(2), long_change,
         "100:alpha|200:beta|300:" + g80 + "|400:delta|500:epsilon|"},
        {"a command from an empty data row", 0, rows::first_data() + 2, long_change,
         "100:alpha|200:beta|300:" + g80 + "|400:delta|500:epsilon|"},
        {"input", 1, rows::message(1), d100,
         "100:alpha|200:beta|300:gamma|320:" + d100 + "|400:delta|500:epsilon|"},
        {"input on a data row", 1, rows::first_data() + 1, d100,
         "100:alpha|200:beta|300:gamma|320:" + d100 + "|400:delta|500:epsilon|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        start();
        if (c.input) {
            keys("i");
            key(kEnter);
            ASSERT_EQ(input_mode.active, 1);
        }
        at(c.row, 0);
        keys(c.typed);
        EXPECT_EQ(cursor.row, c.row + 1);  // the typing went on on the next row
        key(kEnter);
        EXPECT_EQ(taken().find("There is no such command"), std::string::npos);
        if (c.input) {
            // the echo, on two rows
            EXPECT_EQ(fake.line(rows::first_message()), d100.substr(0, 80));
            EXPECT_EQ(fake.line(rows::message(1)), d100.substr(80));
            key(kEnter);
            EXPECT_EQ(input_mode.active, 0);
        }
        EXPECT_EQ(records(), c.after);
    }
}

TEST_F(EditFixture, InsertAndDeleteMoveTextAcrossRowsThatAreOneLine) {
    const std::string a80(80, 'a');
    start();
    keys("i");
    key(kEnter);
    const int row = rows::message(2);  // the first free message-area row
    at(row, 0);
    keys(a80 + "bcd");
    // Insert on the first row pushes its last character onto the next row.
    at(row, 5);
    key(key::kIc);
    keys("XY");
    key(key::kIc);
    EXPECT_EQ(fake.line(row), "aaaaaXY" + std::string(73, 'a'));
    EXPECT_EQ(fake.line(row + 1), "aabcd");
    // Delete pulls the next row's first character back.
    at(row, 0);
    key(key::kDc);
    EXPECT_EQ(fake.line(row), "aaaaXY" + std::string(74, 'a'));
    EXPECT_EQ(fake.line(row + 1), "abcd");
    // Insert on a full row that does not go on: its last character starts the next row.
    at(row + 2, 0);
    keys(std::string(80, 'z'));
    at(row + 2, 0);
    key(key::kIc);
    keys("Q");
    key(key::kIc);
    EXPECT_EQ(fake.line(row + 2), "Q" + std::string(79, 'z'));
    EXPECT_EQ(fake.line(row + 3), "z");
    key(kEnter);
    key(kEnter);  // the second row was one line with the first: nothing left to take
    key(kEnter);
    EXPECT_EQ(input_mode.active, 0);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|320:aaaaXY" + std::string(74, 'a') +
                             "abcd|400:delta|500:epsilon|");
}

TEST_F(EditFixture, RowsThatAreOneLineStayOneWhenTheyWait) {
    const std::string g80(80, 'G');
    const std::string long_change = "c /gamma/" + g80 + "/ 9";
    for (int how : {0, 1, 2}) {  // a message, a page key, a new window size
        SCOPED_TRACE(how);
        fresh();
        start();
        at(rows::message(1), 0);
        keys(long_change);
        if (how == 0) {
            run("keyboard all");
            key(1);  // Ctrl-A: a message over the rows
            EXPECT_NE(area().find("not (yet) programmed"), std::string::npos);
        } else if (how == 1) {
            key(key::kPpage);  // to the top line: the change goes down from there
        } else {
            fake.resize(31, 90);
            ASSERT_TRUE(screen_reenter());
            draw(DrawLevel::requested);
        }
        key(kEnter);
        EXPECT_EQ(taken().find("There is no such command"), std::string::npos);
        EXPECT_EQ(records(), "100:alpha|200:beta|300:" + g80 + "|400:delta|500:epsilon|");
    }
}

// The rows below a command that leaves screen mode still run, in line mode: a prefix row,
// a commit, a command on a data row and one on a message-area row.
TEST_F(EditFixture, RowsBelowACommandThatLeavesScreenModeStillRun) {
    start();
    at(rows::first_data(), 0);
    keys("scope off");
    at(record_row(200), 0);
    keys("d");
    at(record_row(400), 7);
    keys("X");
    at(record_row(500) + 2, 0);  // an empty data row below the records
    keys("n");
    at(rows::message(3), 0);
    keys("n 2");
    key(kEnter);
    EXPECT_EQ(scope, 0);
    EXPECT_EQ(records(), "100:alpha|300:gamma|400:Xelta|500:epsilon|");
    EXPECT_EQ(current(), "500");                  // 400 committed, n, then n 2 to the end
    EXPECT_EQ(taken(), "n\nn 2\nEnd of data\n");  // echoed as lines
    for (int r = 0; r < kMaxLines; ++r) {
        EXPECT_EQ(image.row_changed[r], 0) << r;
        EXPECT_EQ(editing.row_has_copy[r], 0) << r;
    }
}

TEST_F(EditFixture, AnFkeyDefinedFromTheScreenRunsWhenPressed) {
    start();
    at(record_row(400), 7);
    keys("X");
    at(rows::first_message(), 0);
    keys("loc /eps/");  // a second changed row: dropped by the definition
    key(key::f(5));
    EXPECT_EQ(area(), "loc /eps/\nNORVA\nF-key now defined\n");
    EXPECT_STREQ(fkeys.text[5], "000400 Xelta");
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    EXPECT_EQ(fake.line(record_row(400)), "000400 delta");
    at(rows::first_message(), 0);
    keys("loc /eps/");
    key(key::f(5));
    EXPECT_STREQ(fkeys.text[5], "loc /eps/");
    key(kEnter);
    key(key::f(5));
    EXPECT_EQ(current(), "500");
    EXPECT_EQ(area(), "NORVA\nloc /eps/\n");
    key(key::f(6));
    EXPECT_EQ(area(), "NORVA\nF-key is not defined\n");
    // a protected key runs the typed command first
    at(rows::message(2), 0);
    keys("t");
    key(key::f(8));
    EXPECT_EQ(current(), "500");
    EXPECT_EQ(area(), "+14\nEOF\n");
}

TEST_F(EditFixture, ARowTooLongForAKeyIsRefusedAndStaysAsTyped) {
    start();
    ASSERT_EQ(run("pfk 5 set /t/;pfk 5 unlock"), 0);
    const int row = rows::first_data() + 1;  // an empty data row
    at(row, 0);
    keys(std::string(80, 'x'));
    key(key::f(5));
    EXPECT_EQ(fake.line(row), std::string(80, 'x'));
    EXPECT_STREQ(fkeys.text[5], "t");
    EXPECT_EQ(image.row_changed[row], 1);
    EXPECT_NE(area().find("Character string too long"), std::string::npos);
    EXPECT_EQ(fkeys.pending, 0);
}

// A line typed on over two rows is a key's text only whole: on 80 columns it is too long,
// even when its first row, taken alone, would fit.
TEST_F(EditFixture, ALineOverTwoRowsIsRefusedAsAKeyAndStaysAsTyped) {
    start();
    ASSERT_EQ(run("pfk 5 set /t/;pfk 5 unlock"), 0);
    const int row = rows::first_data() + 1;  // an empty data row, and the one below it
    at(row, 40);
    keys("top" + std::string(77, ' ') + "x");
    ASSERT_EQ(cursor.row, row + 1);
    key(key::f(5));
    EXPECT_STREQ(fkeys.text[5], "t");
    EXPECT_NE(area().find("Character string too long"), std::string::npos);
    EXPECT_EQ(fake.line(row), std::string(40, ' ') + "top");
    EXPECT_EQ(fake.line(row + 1), std::string(40, ' ') + "x");
    EXPECT_EQ(image.row_changed[row], 1);
    EXPECT_EQ(image.row_changed[row + 1], 1);
}

// A message-area row refused as a key's text keeps its text and its mark: it waits below
// the message for the next Enter.
TEST_F(EditFixture, AMessageRowTooLongForAKeyWaitsBelowTheMessage) {
    start();
    at(rows::message(2), 0);
    keys("t");
    key(kEnter);
    ASSERT_EQ(cursor.row, rows::message(1));  // the row below the echo
    std::string row = "l /" + std::string(76, 'x') + "/";
    keys(row);
    key(key::f(6));
    EXPECT_EQ(fkeys.defined[6], 0);
    EXPECT_EQ(area(), "t\nCharacter string too long\n" + row + "\n");
    EXPECT_EQ(image.row_changed[rows::message(2)], 1);
    EXPECT_EQ(cursor.row, rows::message(3));
    key(kEnter);
    EXPECT_EQ(area().rfind(row + "\n", 0), 0u);  // run as a command, with its echo
}

TEST_F(EditFixture, TheHexadecimalCurrentLineTakesNoTyping) {
    start({"hexa"});
    ASSERT_EQ(screen.hex_current_line, 1);
    const int current = rows::current_line();
    ASSERT_EQ(image.row_record[current], active_workfile->current);
    ASSERT_EQ(fake.line(current), "000300 67616D6D61");
    int beeps = fake.beeps;
    at(current, 7);
    keys("4");
    EXPECT_EQ(fake.beeps, beeps + 1);
    EXPECT_EQ(cursor.row, current);
    EXPECT_EQ(cursor.col, 7);
    key(key::kDc);
    EXPECT_EQ(fake.beeps, beeps + 2);
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
}

TEST_F(EditFixture, PageKeysStopAtBothEnds) {
    for (int i = 1; i <= 29; ++i) {
        std::string cmd = std::to_string(600 + i) + " line";
        ASSERT_EQ(run(cmd.c_str()), 0);
    }
    start();
    ASSERT_EQ(current(), "300");
    key(key::f(7));
    EXPECT_EQ(active_workfile->current, active_workfile->top);
    EXPECT_EQ(fake.line(rows::first_message()), "-14");
    key(key::f(8));
    key(key::f(8));
    EXPECT_EQ(current(), "623");
    EXPECT_EQ(fake.line(rows::first_message()), "+14");
    key(key::f(11));
    EXPECT_EQ(current(), "629");
    EXPECT_EQ(fake.line(rows::first_message()), "+7");
    EXPECT_EQ(fake.line(rows::message(1)), "EOF");
    key(key::f(10));
    EXPECT_EQ(current(), "622");
}

TEST_F(EditFixture, PageKeyInTheMiddleOfAnEditKeepsTheTypedText) {
    start();
    at(record_row(200), 7);
    keys("XX");
    key(key::kNpage);
    EXPECT_EQ(records(), "100:alpha|200:XXta|300:gamma|400:delta|500:epsilon|");
    key(key::kPpage);
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
    ASSERT_EQ(run("po 300"), 0);
    draw(DrawLevel::requested);
    at(record_row(200), 7);
    keys("YY");
    key(key::kNpage);
    key(kEnter);
    EXPECT_EQ(records(), "100:alpha|200:YYta|300:gamma|400:delta|500:epsilon|");
}

// A prefix typed over a key field waits with its record while a page key shows other
// records: it is back when the record is, and only then does Enter run it. Home drops it.
TEST_F(EditFixture, PageKeysKeepATypedPrefix) {
    for (int home : {0, 1}) {
        SCOPED_TRACE(home ? "Home" : "Enter");
        fresh();
        for (int i = 1; i <= 29; ++i) {
            std::string cmd = std::to_string(600 + i) + " line";
            ASSERT_EQ(run(cmd.c_str()), 0);
        }
        start();
        at(record_row(200), 0);
        keys("d");
        key(key::kNpage);
        ASSERT_EQ(records().find("200:"), 10u);
        key(home ? key::kHome : kEnter);
        EXPECT_EQ(records().find("200:"), 10u);  // not run while off the screen
        key(key::kPpage);
        ASSERT_EQ(current(), "300");
        EXPECT_EQ(fake.line(record_row(200)), home ? "000200 beta" : "d00200 beta");
        key(kEnter);
        EXPECT_EQ(records().find("200:"), home ? 10u : std::string::npos);
    }
}

// A cc block waits across a page key: its other end and the destination are typed on
// another page.
TEST_F(EditFixture, ACopyBlockWaitsAcrossPaging) {
    for (int i = 1; i <= 29; ++i) {
        std::string cmd = std::to_string(600 + i) + " line" + std::to_string(i);
        ASSERT_EQ(run(cmd.c_str()), 0);
    }
    start();
    at(record_row(200), 0);
    keys("cc");
    key(key::f(8));
    ASSERT_EQ(current(), "612");
    EXPECT_NE(area().find("cc waits for the other end of its block"), std::string::npos) << area();
    at(rows::current_line() - 6, 0);
    ASSERT_EQ(fake.line(rows::current_line() - 6), "000606 line6");
    keys("cc");
    at(rows::current_line(), 0);
    keys("p");
    key(kEnter);
    std::string texts;
    for (Record* r = active_workfile->top->next; r; r = r->next)
        texts += std::string(r->data(), static_cast<size_t>(r->length)) + "|";
    EXPECT_NE(
        texts.find("|line11|beta|gamma|delta|epsilon|line1|line2|line3|line4|line5|line6|line12|"),
        std::string::npos)
        << texts;
    EXPECT_EQ(active_workfile->count, 5 + 29 + 10);
}

// Records 601 to 629, and the two steps the waiting-prefix tests take: the row that shows a
// key, and growing a record into a block of its own (whose address may come back later).
struct WaitingPrefixFixture : EditFixture {
    void SetUp() override {
        EditFixture::SetUp();
        for (int i = 1; i <= 29; ++i) {
            std::string cmd = std::to_string(600 + i) + " line";
            ASSERT_EQ(run(cmd.c_str()), 0);
        }
    }
    int row_of(const std::string& k) {
        for (int r = rows::first_data(); r <= rows::last_data(); ++r)
            if (fake.line(r).rfind(k, 0) == 0) return r;
        return -1;
    }
    void grow(const std::string& k) {
        int r = row_of(k);
        ASSERT_GE(r, 0) << k;
        at(r, 11);
        key(key::kIc);
        keys("ABCDEFGHI");
        key(kEnter);
    }
};

// A prefix row waiting off the screen goes with its record when a prefix command on a
// shown row removes that record: the record's memory may come back as another record, which
// must not show the prefix, nor be deleted by the next Enter.
TEST_F(WaitingPrefixFixture, AWaitingPrefixGoesWithTheRecordAPrefixCommandRemoves) {
    start({"po 615"});
    grow("000620");
    at(row_of("000620"), 0);
    keys("d");
    key(key::kPpage);
    ASSERT_EQ(row_of("000620"), -1);
    at(row_of("000605"), 0);
    keys("d20 ");
    key(kEnter);
    ASSERT_EQ(records().find("620:"), std::string::npos);
    grow("000601");
    EXPECT_NE(records().find("601:lineABCDEFGHI|"), std::string::npos) << records();
    EXPECT_NE(records().find("628:"), std::string::npos);
}

// The same with a block of marked records around the record of the waiting row.
TEST_F(WaitingPrefixFixture, AWaitingPrefixGoesWithTheRecordABlockRemoves) {
    start({"po 610"});
    grow("000612");
    at(row_of("000611"), 0);
    keys("dd");
    key(kEnter);
    at(row_of("000612"), 0);
    keys("d");
    key(key::kNpage);
    ASSERT_EQ(row_of("000612"), -1);
    ASSERT_GE(row_of("000620"), 0);
    at(row_of("000620"), 0);
    keys("dd");
    key(kEnter);
    ASSERT_EQ(records().find("612:"), std::string::npos) << records();
    grow("000625");
    EXPECT_NE(records().find("625:lineABCDEFGHI|"), std::string::npos) << records();
}

// UNDO of DELETE ALL brings back the records, not the widths of a window that has changed
// since: the rows stay as wide as the window, and no part of a record goes unshown.
TEST_F(EditFixture, UndoOfDeleteAllKeepsTheWidthsOfTheWindow) {
    start({"600 " + std::string(150, 'w')});
    fake.resize(25, 120);
    ASSERT_TRUE(screen_reenter());
    draw(DrawLevel::requested);
    step_begin();
    ASSERT_EQ(run("delete all"), 0);
    step_end();
    fake.resize(25, 80);
    ASSERT_TRUE(screen_reenter());
    draw(DrawLevel::requested);
    const int pwwidth = active_workfile->pwwidth, lwwidth = active_workfile->lwwidth;
    step_begin();
    ASSERT_EQ(run("undo"), 0);
    step_end();
    EXPECT_EQ(active_workfile->pwwidth, pwwidth);
    EXPECT_EQ(active_workfile->lwwidth, lwwidth);
}

TEST_F(EditFixture, NewWindowSizeInTheMiddleOfAnEditKeepsTheTypedText) {
    start();
    at(record_row(200), 7);
    keys("QQ");
    fake.resize(30, 100);
    ASSERT_TRUE(screen_reenter());
    draw(DrawLevel::requested);
    EXPECT_EQ(records(), "100:alpha|200:QQta|300:gamma|400:delta|500:epsilon|");
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|");
}

// A window too small for the screen ends screen mode: the edits are kept as changes of
// their records, and no working copy is left behind for line mode to trip over.
// Off the screen no row names a record, however screen mode was left: a record that moves
// in line mode then has no row to be looked for in, and no row keeps the address of a
// record that line mode frees.
TEST_F(EditFixture, LeavingScreenModeLeavesNoRowNamingARecord) {
    struct Case {
        const char* how;
    } cases[] = {{"scope off typed"}, {"a window too small"}, {"screen_leave"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fresh();
        start();
        at(record_row(300), 8);
        keys("X");  // a row with a change of its record
        if (std::string(c.how) == "scope off typed") {
            at(rows::first_data(), 0);
            keys("scope off");
            dispatch_key(kEnter);  // the screen loop ends here: no redraw follows
        } else if (std::string(c.how) == "a window too small") {
            fake.resize(8, 60);
            EXPECT_EQ(screen_reenter(), 0);
        } else {
            screen_leave();
        }
        ASSERT_EQ(scope, 0);
        for (int r = 0; r < kMaxLines; ++r) {
            EXPECT_EQ(image.row_record[r], nullptr) << r;
            EXPECT_EQ(image.row_segment[r], 0) << r;
        }
        EXPECT_EQ(records(), "100:alpha|200:beta|300:gXmma|400:delta|500:epsilon|");
    }
}

// A command row that leaves screen mode and then grows the records below it: the prefix
// rows below still run on the records they showed, which moved as they grew.
TEST_F(EditFixture, RowsBelowACommandThatLeavesScreenModeFollowTheRecordsItGrows) {
    start();
    at(rows::first_data(), 0);
    keys("scope off;c /a/" + std::string(40, 'a') + "/ 3");
    at(record_row(300), 0);
    keys("d");
    dispatch_key(kEnter);  // the screen loop ends here: no redraw follows
    EXPECT_EQ(scope, 0);
    EXPECT_EQ(records().find("300:"), std::string::npos) << records();
    EXPECT_NE(records().find("400:delt" + std::string(40, 'a')), std::string::npos) << records();
    for (int r = 0; r < kMaxLines; ++r) EXPECT_EQ(image.row_record[r], nullptr) << r;
}

TEST_F(EditFixture, AWindowTooSmallKeepsTheEditsAsChanges) {
    start();
    at(record_row(300), 8);
    key(key::kIc);
    keys("INS");  // a working copy
    key(key::kIc);
    at(record_row(400), 8);
    keys("OVER");  // typed over only
    fake.resize(8, 60);
    EXPECT_EQ(screen_reenter(), 0);
    EXPECT_EQ(scope, 0);
    EXPECT_EQ(active_workfile->changed, 1);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gINSamma|400:dOVER|500:epsilon|");
    ASSERT_EQ(run("po 300;delete"), 0);
    fake.resize(25, 80);
    ASSERT_EQ(run("scope on"), 0);
    draw(DrawLevel::requested);
    key(key::kHome);
    EXPECT_EQ(records(), "100:alpha|200:beta|400:dOVER|500:epsilon|");
}

// Rows typed outside the records keep their text through a new window size, cut to the
// new width: a message-area row, and a free data row that the new layout gives to a record.
// Both wait in the message area, in their order.
TEST_F(EditFixture, NewWindowSizeKeepsRowsTypedOutsideTheRecords) {
    start();
    // above the top line; at 23 rows the top line's row
    at(top_line_row() - 1, 0);
    keys("po 200");
    at(rows::message(2), 0);
    keys("n 2");
    at(rows::message(2), 75);
    keys("zz");  // beyond the new width: the row's text goes on over two rows
    fake.resize(23, 70);
    ASSERT_TRUE(screen_reenter());
    draw(DrawLevel::requested);
    // below "NORVA": the rows in their order, the cursor under them
    EXPECT_EQ(area(), "NORVA\npo 200\nn 2\n     zz\n");
    EXPECT_EQ(cursor.row, rows::message(5));
    key(kEnter);
    EXPECT_EQ(current(), "200");  // the row runs whole, as it was typed
    EXPECT_EQ(area(), "n 2\n     zz\nCommand in error: N 2\n");
}

TEST_F(EditFixture, InputModeAddsTheTypedRowsAndEndsOnAnEmptyEnter) {
    start();
    at(rows::first_message(), 0);
    keys("i");
    key(kEnter);
    ASSERT_EQ(input_mode.active, 1);
    for (const char* line : {"one", "two"}) {
        keys(line);
        key(kEnter);
    }
    // the rows changed after the one taken lose their text, also one the echo goes over
    at(rows::first_data() + 1, 0);
    keys("four");
    at(rows::first_message(), 0);
    keys("gone");
    key(kEnter);
    EXPECT_EQ(area(), "four\n");
    // a row of the data area keeps its typed text through a new window size
    at(rows::first_data(), 0);
    keys("three");
    fake.resize(31, 90);
    ASSERT_TRUE(screen_reenter());
    draw(DrawLevel::requested);
    EXPECT_EQ(fake.line(rows::first_data()), "three");
    key(kEnter);
    key(kEnter);
    EXPECT_EQ(input_mode.active, 0);
    EXPECT_EQ(
        records(),
        "100:alpha|200:beta|300:gamma|310:one|320:two|330:four|340:three|400:delta|500:epsilon|");
}

// Input mode on the screen, with the lines it takes in and the numbers they get when it
// ends, is one step with its INPUT: UNDO takes it all back, never leaves lines without numbers.
TEST_F(EditFixture, InputModeOnTheScreenIsOneStep) {
    start();
    const std::string before = records();
    at(rows::first_message(), 0);
    keys("i");
    key(kEnter);
    for (const char* line : {"one", "two"}) {
        keys(line);
        key(kEnter);
    }
    key(kEnter);
    ASSERT_EQ(input_mode.active, 0);
    const std::string after = records();
    ASSERT_EQ(after, "100:alpha|200:beta|300:gamma|320:one|340:two|400:delta|500:epsilon|");
    EXPECT_EQ(undoable_steps(active_workfile), 1);
    for (const char* cmd : {"undo", "redo"}) {
        step_begin();
        EXPECT_EQ(run(cmd), 0) << cmd;
        step_end();
        EXPECT_EQ(records(), cmd[0] == 'u' ? before : after) << cmd;
    }
}

// In input mode the keys without a function there (F8, an undefined F5, the page keys)
// leave the cursor and the typed text as they are.
TEST_F(EditFixture, KeysIgnoredInInputModeLeaveTheCursorWhereItIs) {
    start();
    at(rows::first_message(), 0);
    keys("i");
    key(kEnter);
    ASSERT_EQ(input_mode.active, 1);
    keys("abc");
    const int row = rows::message(2);  // a row below the echo and its message
    for (int k : {key::f(8), key::f(5), key::kNpage, key::kPpage}) {
        SCOPED_TRACE(k);
        at(row, 3);
        key(k);
        EXPECT_EQ(cursor.row, row);
        EXPECT_EQ(cursor.col, 3);
        EXPECT_EQ(fake.row, row);
        EXPECT_EQ(fake.col, 3);
        EXPECT_EQ(input_mode.active, 1);
    }
    key(kEnter);
    key(kEnter);
    EXPECT_EQ(input_mode.active, 0);
    EXPECT_EQ(records(), "100:alpha|200:beta|300:gamma|320:abc|400:delta|500:epsilon|");
}

}  // namespace

namespace {

// Sequences that mix typing, inserting, deleting, paging, restoring and a new window
// size. Every one ends with Home (the records must be as they were, and no copy may be
// left: the sanitizer build checks for leaks) and again with Enter (the records given).
// A step "@current-1,7" puts the cursor on column 7 of the row above the current line's,
// in the layout of that moment (a new window size moves the current line).
class MixFixture : public EditFixture {
   protected:
    void play(const std::vector<std::string>& steps) {
        for (const std::string& s : steps) {
            if (s[0] == '@') {
                int offset = 0, col = 0;
                if (std::sscanf(s.c_str(), "@current%d,%d", &offset, &col) != 2) {
                    offset = 0;
                    ASSERT_EQ(std::sscanf(s.c_str(), "@current,%d", &col), 1) << s;
                }
                at(rows::current_line() + offset, col);
            } else if (s == "ins") {
                key(key::kIc);
            } else if (s == "del") {
                key(key::kDc);
            } else if (s == "bs") {
                key(key::kBackspace);
            } else if (s == "pgdn") {
                key(key::kNpage);
            } else if (s == "pgup") {
                key(key::kPpage);
            } else if (s == "resize") {
                fake.resize(31, 90);
                ASSERT_TRUE(screen_reenter());
                draw(DrawLevel::requested);
            } else {
                keys(s);
            }
        }
    }
};

TEST_F(MixFixture, EveryMixOfEditsHasAWayBack) {
    const char* original = "100:alpha|200:beta|300:gamma|400:delta|500:epsilon|";
    struct Case {
        std::vector<std::string> steps;
        const char* entered;
    } cases[] = {
        {{"@current-1,7", "XX", "ins", "YY", "ins", "@current+1,8", "del"},
         "100:alpha|200:XXYYta|300:gamma|400:dlta|500:epsilon|"},
        {{"@current-1,7", "XX", "@current-1,8", "del", "del", "ins", "Q"},
         "100:alpha|200:XQa|300:gamma|"
         "400:delta|500:epsilon|"},
        {{"@current,9", "ins", "mm", "pgdn", "pgup"},
         "100:alpha|200:beta|300:gammmma|400:delta|"
         "500:epsilon|"},
        {{"@current-2,7", "A", "resize", "@current-1,8", "B"},
         "100:Alpha|200:bBta|300:gamma|400:delta|"
         "500:epsilon|"},
        {{"@current+1,7", "ins", "d", "@current+1,30", "!", "bs", "bs", "resize", "pgdn"},
         "100:alpha|200:beta|300:gamma|400:ddelta                |500:epsilon|"},
        // the key field and the data of one record, then a redraw: the row stays a
        // prefix row and the data edit goes with it
        {{"@current-1,0", "d", "@current,8", "ins", "x"},
         "100:alpha|300:gxamma|400:delta|500:epsilon|"},
    };
    const std::string a73(73, 'a'), a7(7, 'a');
    const std::string two_rows =
        "100:X" + a73 + "Y" + a7 + "|200:beta|300:gamma|400:delta|500:epsilon|";
    // the second row of a long record makes its own copy of the record it shows (record 100
    // on its two rows above record 200's)
    Case long_record{{"@current-3,7", "ins", "X", "@current-2,8", "Y"}, two_rows.c_str()};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(long_record);
    for (const Case& c : all) {
        for (int enter : {0, 1}) {
            std::string trace;
            for (const std::string& s : c.steps) trace += s + " ";
            SCOPED_TRACE(trace + (enter ? "Enter" : "Home"));
            fresh();
            if (&c == &all.back()) {
                start({"100 " + std::string(80, 'a'), "po 300"});
            } else {
                start();
                EXPECT_EQ(records(), original);
            }
            std::string before = records();
            play(c.steps);
            key(enter ? kEnter : key::kHome);
            if (!enter) {
                EXPECT_EQ(records(), before);
            } else {
                EXPECT_EQ(records(), c.entered);
            }
            for (int r = 0; r < kMaxLines; ++r) {
                EXPECT_EQ(editing.row_has_copy[r], 0) << r;
                EXPECT_EQ(image.row_changed[r], 0) << r;
            }
        }
    }
}

}  // namespace
