// The screen over a terminal in memory: entering screen mode and its checks, the layout,
// the rendering of records, the message area, the keys and the screen commands.
#include "frontend/screen.h"

#include <cstring>
#include <string>

#include "app/startup.h"
#include "command/inputmode.h"
#include "fake_terminal.h"
#include "frontend/keyboard.h"
#include "frontend/screenloop.h"
#include "main_fixture.h"
#include "screen_rows.h"
#include "services/ask.h"
#include "services/ending.h"
#include "services/messages.h"
#include "store/redraw.h"

// Runs the screen code against a FakeTerminal, so a test can queue keys, change the window size
// and read back what was drawn. A typical test enters screen mode through enter, changes the
// workfile with run or typed keys, calls redraw, then compares fake.line (the terminal) or
// image_row (the program's own image). The screen, the cursor, the layout and the flags for
// quitting and resizing are globals, so SetUp and TearDown put them back around the tests. Row
// numbers come from the rows functions and follow the layout last computed, so they hold only
// after enter has succeeded.
class ScreenFixture : public MainFixture {
   protected:
    // The screen state is reset before the base fixture starts, and the switches of this fixture
    // are set after that. With the tty check skipped, enter_screen_mode can succeed although the
    // terminal is only an object in memory.
    void SetUp() override {
        screen_reset();
        MainFixture::SetUp();
        screen.skip_tty_check = true;
        screen.escape_key_count = 0;
    }
    // The order matters: screen mode is left while term still points to the fake, and only then is
    // the pointer cleared, because the fake dies with the fixture. The test of scope covers tests
    // that left the screen themselves or ended early at a failed ASSERT. The two request flags are
    // set by single tests and would otherwise reach the next one.
    void TearDown() override {
        if (scope) screen_leave();
        term = nullptr;
        screen.skip_tty_check = false;
        screen_reset();
        screen.escape_key_count = 0;
        quit_requested = 0;
        resume_requests.end = 0;
        MainFixture::TearDown();
    }
    // Enters screen mode on a lines x cols terminal, as start-up does.
    bool enter(int lines, int cols, bool first = true) {
        fake.resize(lines, cols);
        term = &fake;
        // A refusal returns before the layout is computed, so the layout still has its earlier
        // values then. Passing false for first leaves out init_active_widths, as a return to the
        // screen needs: widths already in use must adapt to the new window and not start afresh.
        if (!enter_screen_mode()) return false;
        if (first) init_active_widths();
        compute_layout();
        return true;
    }
    // Draws at the given level and then refreshes the fake. Tests that follow a key press pass
    // screen.redraw_level instead of the default, which checks that the level the key asked for is
    // enough to show its result.
    void redraw(DrawLevel kind = DrawLevel::requested) {
        draw_screen(kind);
        fake.refresh();
    }
    // Numbered lines: "100 text" makes record 00000100.
    void lines(std::initializer_list<const char*> cmds) {
        // A failed ASSERT in a helper ends only the helper, so the test itself goes on after it.
        // The command is added to the failure text to tell which one it was.
        for (const char* c : cmds) ASSERT_EQ(run(c), 0) << c;
    }
    // Dispatches exactly one key; whatever that key leaves for replay stays there until press_all
    // is called.
    void press(int k) { dispatch_key(k); }
    void press_all() {
        bool from;
        // Both sources are drained: the keys put back for replay and the keys queued in the fake.
        // Looking at the fake's queue alone could stop while characters of a rejected escape
        // sequence are still waiting.
        while (keyboard.replay_count > 0 || !fake.keys.empty()) {
            int k = next_key(from);
            if (k == key::kErr) break;
            dispatch_key(k);
        }
    }
    // The initial size is only a start value; enter resizes the fake before it is used.
    FakeTerminal fake{25, 80};
};

// The rows add up to the window: data rows, one ruler, message rows and one status line, as in 15
// + 1 + 8 + 1 = 25. The number of data rows is odd, so that one row is the middle; a row left over
// goes to the message area, which has 7 or 8 rows. A page is one less than the data rows, here 14,
// and half a page is 7. The cursor field widens with the digits it needs: 5 columns from 74 in 80,
// 6 from 93 in 100, 7 from 392 in 400, with one column free behind it.
TEST_F(ScreenFixture, GeometryForOddEvenAndLargeWindows) {
    struct Case {
        int lines, cols, data_row_count, current_line_row, message_first_row, message_row_count,
            status_row, page, half, cursor_field_column;
    } cases[] = {
        {25, 80, 15, 7, 16, 8, 24, 14, 7, 74},
        {24, 80, 15, 7, 16, 7, 23, 14, 7, 74},
        {10, 40, 1, 0, 2, 7, 9, 0, 0, 34},
        {11, 40, 1, 0, 2, 8, 10, 0, 0, 34},
        {150, 400, 141, 70, 142, 7, 149, 140, 70, 392},
        {50, 100, 41, 20, 42, 7, 49, 40, 20, 93},
    };
    for (const Case& t : cases) {
        ASSERT_TRUE(enter(t.lines, t.cols)) << t.lines << "x" << t.cols;
        EXPECT_EQ(layout.data_row_count, t.data_row_count);
        EXPECT_EQ(layout.current_line_row, t.current_line_row);
        EXPECT_EQ(layout.message_first_row, t.message_first_row);
        EXPECT_EQ(layout.message_row_count, t.message_row_count);
        EXPECT_EQ(layout.status_row, t.status_row);
        EXPECT_EQ(layout.page_step, t.page);
        EXPECT_EQ(layout.half_page_step, t.half);
        EXPECT_EQ(layout.cursor_field_column, t.cursor_field_column) << t.lines << "x" << t.cols;
        EXPECT_EQ(screen.message_rows_used, 2);
        EXPECT_EQ(std::string(image_row(rows::message(1)), 5), "NORVA");
        // Each size must be entered from line mode, as a new start of the screen.
        screen_leave();
    }
}

// The accepted sizes are 10 to 150 lines and 40 to 400 columns, both ends included; the cases lie
// one outside each end. The window of 9 x 39 breaks two limits and shows that the lines are judged
// before the columns. The texts are compared to the letter.
TEST_F(ScreenFixture, WindowsOutsideTheLimitsGiveLineModeWithTheirMessage) {
    struct Case {
        int lines, cols;
        const char* message;
    } cases[] = {
        {151, 80, "Line mode, because window has more than 150 lines\n"},
        {80, 401, "Line mode, because window has more than 400 columns\n"},
        {9, 80, "Line mode, because windows has fewer than 10 lines\n"},
        {25, 39, "Line mode, because windows has fewer than 40 columns\n"},
        {9, 39, "Line mode, because windows has fewer than 10 lines\n"},
    };
    for (const Case& t : cases) {
        // Empties the collected output, so that the comparison below sees only the message of this
        // case.
        taken();
        EXPECT_FALSE(enter(t.lines, t.cols));
        EXPECT_EQ(taken(), t.message);
        EXPECT_EQ(scope, 0);
        EXPECT_FALSE(fake.started);  // curses was ended again
    }
    // The size fits here, so the refusal can come only from the terminal type.
    fake.usable = false;
    EXPECT_FALSE(enter(25, 80));
    EXPECT_EQ(taken(), "Line mode because of wrong terminal type\n");
}

// The commands run before enter, in line mode, so the first drawing has to build everything from
// the workfile. With the top line current, the rows above it have no record to show.
TEST_F(ScreenFixture, StartScreenShowsTopLineRecordsRulerPromptAndStatus) {
    lines({"100 first", "200 second"});
    run("t");
    std::strcpy(active_workfile->file_name, "notes.txt");
    ASSERT_TRUE(enter(25, 80));
    redraw();
    const int top = rows::current_line();  // the top line is the current line
    EXPECT_EQ(fake.line(top), "MAIN     NORVA 15I TOP LINE");
    EXPECT_EQ(fake.line(top + 1), "000100 first");
    EXPECT_EQ(fake.line(top + 2), "000200 second");
    EXPECT_EQ(fake.line(top + 3), "");
    // The key field takes 7 columns, six digits and a flag column, so the scale starts in column 7
    // and 73 columns of text remain in a window of 80.
    EXPECT_EQ(fake.line(rows::ruler()).substr(0, 27), "       ....;....1....;....2");
    EXPECT_EQ(fake.line(rows::ruler()).size(), 80u);
    EXPECT_EQ(fake.line(rows::message(1)), "NORVA");
    // The cursor field counts from 1: the cursor waits on message row 2, which is row 16 + 2 = 18
    // from zero and is shown as 19, in column 1. The count of 2 leaves out the top line.
    EXPECT_EQ(fake.line(rows::status()),
              "    MAIN          notes.txt                                             2 19/ 1");
    EXPECT_EQ(fake.bold[top], std::string(80, '#'));  // the current line in standout
    EXPECT_EQ(fake.bold[top + 1], std::string(80, ' '));
    // Segments are numbered from 1 within their record; 0 marks a row without a record.
    EXPECT_EQ(image.row_segment[top], 1);
    EXPECT_EQ(image.row_record[top + 1], active_workfile->top->next);
    EXPECT_EQ(image.row_segment[top + 3], 0);
    EXPECT_EQ(active_workfile->screen_first, active_workfile->top);
    EXPECT_EQ(active_workfile->screen_last, active_workfile->last);
    // Eight digits fill columns 65 to 72, column 73 stays blank and the cursor field starts in 74.
    // The count is set directly, so the redraw must be requested by hand.
    active_workfile->count = 12345678;  // all eight digits, still ending before the cursor field
    request_redraw(Redraw::count | Redraw::data);
    redraw();
    EXPECT_EQ(fake.line(rows::status()).substr(65), "12345678 19/ 1");
    // Only two records are linked, so the count must agree with the chain again before the fixture
    // is taken down.
    active_workfile->count = 2;
}

// The ruler text is built once for wide windows, and the drawing shifts it by the width of the key
// field. With a key size of 0 one blank column is left before the scale.
TEST_F(ScreenFixture, RulerHasItsTensAndStartsBehindTheKeyField) {
    ASSERT_TRUE(enter(25, 80));
    EXPECT_EQ(std::string(image.ruler_text, 20), "....;....1....;....2");
    // A tens number begins on the column it names: index 99 is column 100 and holds the first
    // digit of 10. In the same way index 249 holds the 2 of 25.
    EXPECT_EQ(std::string(image.ruler_text + 95, 11), "....10...;.");
    EXPECT_EQ(std::string(image.ruler_text + 245, 11), "....25...;.");
    run("skey 0");
    redraw(DrawLevel::requested);
    EXPECT_EQ(fake.line(rows::ruler()).substr(0, 12), " ....;....1.");  // from column 1 now
}

// The key field shows the last six of the eight key digits, followed by a flag column. The flag is
// '*' when digits other than zero were cut off and '.' when bytes of the text were replaced for
// display; otherwise it is blank.
TEST_F(ScreenFixture, KeysFlagsAndSubstitutedBytes) {
    lines({"100 plain", "1234567 big"});
    run("t");
    ASSERT_TRUE(enter(25, 80));
    // The record is built and linked by hand to get a tab and a byte above 127 into the text. Both
    // appear as '.', and the flag column gets a '.' as well, hence "000300.a.b.".
    Record* tab = new_record("a\tb\xc4", 4);
    // Nine bytes: the eight digits and the terminating null, since the key is also read as a C
    // string.
    std::memcpy(tab->key, "00000300", 9);
    // The chain to insert is given by its first and last record, here the same one, with its
    // length of 1.
    link_records_after(active_workfile, active_workfile->last, tab, tab, 1);
    active_workfile->current = active_workfile->top;
    redraw();
    const int top = rows::current_line();
    EXPECT_EQ(fake.line(top + 1), "000100 plain");
    EXPECT_EQ(fake.line(top + 2), "234567*big");
    EXPECT_EQ(fake.line(top + 3), "000300.a.b.");
    EXPECT_EQ(std::memcmp(tab->data(), "a\tb\xc4", 4), 0);  // the record is unchanged
    // A pending mark takes the place of the key digits. It is written straight into the record, so
    // no command has requested the redraw that follows.
    active_workfile->top->next->mark = 'D';
    request_redraw(Redraw::data);
    redraw();
    EXPECT_EQ(fake.line(top + 1), "dd     plain");
}

TEST_F(ScreenFixture, LongRecordsTakeSeveralRowsAboveAndBelow) {
    std::string text(200, 'x');
    // The running alphabet makes the rows differ: 73 is no multiple of 26, so a segment drawn from
    // the wrong offset would not match.
    for (int i = 0; i < 200; ++i) text[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(enter(25, 80));
    ASSERT_EQ(run(("100 " + text).c_str()), 0);
    ASSERT_EQ(run("200 after"), 0);
    run("t");
    run("+");  // the long record is the current line
    redraw();
    const int current = rows::current_line();
    // The 200 characters split into 73 + 73 + 54. Only the first row has the key; the others leave
    // its 7 columns blank.
    EXPECT_EQ(fake.line(current), "000100 " + text.substr(0, 73));
    EXPECT_EQ(fake.line(current + 1), "       " + text.substr(73, 73));
    EXPECT_EQ(fake.line(current + 2), "       " + text.substr(146));
    EXPECT_EQ(fake.line(current + 3), "000200 after");
    EXPECT_EQ(image.row_segment[current + 2], 3);
    // Above the current line it is drawn bottom-up: near the top only its last rows fit.
    for (int i = 3; i <= 9; ++i)
        ASSERT_EQ(run((std::to_string(i) + "00 r" + std::to_string(i)).c_str()), 0);
    run("t");
    // Seven rows lie above the current line. The records 700 down to 300 take rows 6 to 2, 200
    // takes row 1, and row 0 is left for the third segment of the long record.
    run("+ 8");  // the record 00000800 is current: six records and the long one above it
    redraw();
    EXPECT_EQ(fake.line(current), "000800 r8");
    EXPECT_EQ(fake.line(rows::first_data() + 1), "000200 after");
    EXPECT_EQ(fake.line(rows::first_data()), "       " + text.substr(146));
    EXPECT_EQ(image.row_segment[rows::first_data()], 3);
    // The first record on the screen counts as shown even when only its last segment fits.
    EXPECT_EQ(active_workfile->screen_first, active_workfile->top->next);
}

// The record has 12 full segments of 73 characters. In a window of 25 lines the current line is
// row 7 and the cut is row 13, so segments 1 to 7 are shown and row 14 stays empty, although the
// record 200 would follow.
TEST_F(ScreenFixture, CurrentLineIsCutTwoRowsAboveTheRuler) {
    ASSERT_TRUE(enter(25, 80));
    ASSERT_EQ(run(("100 " + std::string(73 * 12, 'q')).c_str()), 0);
    ASSERT_EQ(run("200 below"), 0);
    run("-");
    redraw();
    // The current line's row up to two rows above the ruler shows the first segments of 12.
    const int cut = rows::ruler() - 2;
    EXPECT_EQ(image.row_segment[cut], cut - rows::current_line() + 1);
    // Makes sure that the record really is longer than the rows it gets, or the test would prove
    // nothing about the cut.
    EXPECT_LT(cut - rows::current_line() + 1, 12);
    EXPECT_EQ(image.row_segment[cut + 1], 0);  // nothing follows a cut current line
    EXPECT_EQ(fake.line(cut + 1), "");
}

// The command is a switch. In hexadecimal each byte takes two columns and nothing is replaced, so
// the flag column is blank; in normal display the byte above 127 gives "." in both places.
TEST_F(ScreenFixture, HexaShowsTheCurrentLineInHexadecimal) {
    ASSERT_TRUE(enter(25, 80));
    ASSERT_EQ(run("100 A\xc4"), 0);
    ASSERT_EQ(run("hexa"), 0);
    redraw();
    EXPECT_EQ(fake.line(rows::current_line()), "000100 41C4");
    // A refused parameter must leave the switch as it was: the next hexa turns the display off,
    // which it would not do if this call had switched too.
    EXPECT_EQ(run("hexa x"), 1);
    EXPECT_EQ(taken(), "");
    ASSERT_EQ(run("hexa"), 0);
    redraw();
    EXPECT_EQ(fake.line(rows::current_line()), "000100.A.");
}

// The area has rows 0 to 7 here. "NORVA" is on row 1, messages 1 to 5 take rows 2 to 6, and the
// sixth lands on row 7. Filling the last row makes show_message read keys until Enter, after which
// the area counts as unused.
TEST_F(ScreenFixture, MessageAreaFillsUpThenWaitsForTheNewlineKey) {
    ASSERT_TRUE(enter(25, 80));
    redraw();
    // Below "NORVA": five messages, and a sixth on the last row fills the area.
    for (int i = 1; i <= 5; ++i) show_message(("message " + std::to_string(i)).c_str());
    EXPECT_EQ(fake.line(rows::message(2)), "message 1");
    EXPECT_EQ(fake.line(rows::message(6)), "message 5");
    // The keys must be queued before the call, because show_message reads them itself before it
    // returns.
    fake.type("x y");  // ignored by the wait
    fake.keys.push_back(10);
    show_message("message 6");
    EXPECT_TRUE(fake.keys.empty());
    EXPECT_EQ(fake.line(rows::last_message()), "message 6");
    EXPECT_EQ(fake.line(rows::status()).substr(0, 3), "   ");
    EXPECT_EQ(screen.message_rows_used, 0);
    // 100 characters need two rows of 80 columns, 80 + 20, and both are counted as used.
    show_message(std::string(100, 'm').c_str());  // two rows, from the first one again
    EXPECT_EQ(fake.line(rows::first_message()), std::string(80, 'm'));
    EXPECT_EQ(fake.line(rows::message(1)), std::string(20, 'm'));
    EXPECT_EQ(screen.message_rows_used, 2);
}

// With quit_requested set, the wait ends without an Enter key. The "q" goes on the first row of
// the restarted area, which is why one row is in use afterwards, and the end is only requested,
// not carried out within show_message.
TEST_F(ScreenFixture, InterruptDuringTheWaitShowsQAndAsksForEnd) {
    ASSERT_TRUE(enter(25, 80));
    redraw();
    screen.message_rows_used =
        rows::last_message() - rows::first_message();  // the last row is next
    quit_requested = 1;
    fake.keys.push_back('a');
    show_message("last row");
    EXPECT_EQ(fake.line(rows::first_message()), "q");
    EXPECT_EQ(resume_requests.end, 1);
    EXPECT_EQ(screen.message_rows_used, 1);
}

// Left and right run through the screen as one long line, so a step past an edge changes the row
// as well, and (0, 0) is joined to the last column of the status line. Up and down keep the
// column. Moves ask only for the cursor fields to be redrawn.
TEST_F(ScreenFixture, CursorWrapsOverTheWholeScreen) {
    ASSERT_TRUE(enter(25, 80));
    // The top row of the screen, the status line at its bottom, the last column, and a row
    // between them.
    const int top = rows::first_data(), bottom = rows::status(), last = screen_cols - 1;
    const int mid = rows::current_line();
    struct Case {
        int row, col, k, row2, col2;
    } cases[] = {
        {top, 0, key::kLeft, bottom, last},  {bottom, last, key::kRight, top, 0},
        {mid, 0, key::kLeft, mid - 1, last}, {mid, last, key::kRight, mid + 1, 0},
        {top, 7, key::kUp, bottom, 7},       {bottom, 7, key::kDown, top, 7},
        {mid, 3, key::kDown, mid + 1, 3},    {mid, 3, key::kRight, mid, 4},
    };
    for (const Case& t : cases) {
        // The cursor is placed anew for every case, so that no case depends on the move before it.
        cursor.row = t.row;
        cursor.col = t.col;
        press(t.k);
        EXPECT_EQ(cursor.row, t.row2) << t.row << "," << t.col << " key " << t.k;
        EXPECT_EQ(cursor.col, t.col2) << t.row << "," << t.col << " key " << t.k;
        EXPECT_EQ(screen.redraw_level, DrawLevel::cursor_fields);
    }
    cursor.row = rows::status();
    cursor.col = 5;
    redraw(DrawLevel::cursor_fields);
    // Column 1 of the status line shows 'X' while the cursor is on that line; with the cursor in
    // the message area it is blank.
    EXPECT_EQ(fake.grid[rows::status()][1], 'X');
    EXPECT_EQ(fake.line(rows::status()).substr(74), "25/ 6");
}

// The sequences are given without their leading Escape. State 1 means decoded, 0 that more
// characters are needed and -1 that no sequence can be made of them: "[22" is still open, while
// "[22~" is refused. The final character belongs to the code, so "[139q" is Insert but "[139z" is
// nothing. The numbers before "~" have gaps: 15 is F5, 16 is refused and 17 is F6.
TEST_F(ScreenFixture, EscapeSequencesDecode) {
    struct Case {
        const char* seq;
        int state;
        EscAction action;
        int fkey;
        bool counted;
    } cases[] = {
        {"[A", 1, EscAction::kUp, 0, true},          {"OD", 1, EscAction::kLeft, 0, true},
        {"[H", 1, EscAction::kRestore, 0, true},     {"[P", 1, EscAction::kDelete, 0, true},
        {"[E", 1, EscAction::kEnd, 0, true},         {"Ow", 1, EscAction::kFkey, 1, false},
        {"[M", 1, EscAction::kFkey, 12, false},      {"[5~", 1, EscAction::kPageUp, 0, false},
        {"[6z", 1, EscAction::kPageDown, 0, false},  {"[2~", 1, EscAction::kInsert, 0, false},
        {"[11~", 1, EscAction::kFkey, 1, false},     {"[15~", 1, EscAction::kFkey, 5, false},
        {"[17~", 1, EscAction::kFkey, 6, false},     {"[21~", 1, EscAction::kFkey, 10, false},
        {"[24~", 1, EscAction::kFkey, 12, false},    {"[224z", 1, EscAction::kFkey, 1, false},
        {"[233q", 1, EscAction::kFkey, 10, false},   {"[193z", 1, EscAction::kFkey, 12, false},
        {"[139q", 1, EscAction::kInsert, 0, false},  {"[150q", 1, EscAction::kPageUp, 0, false},
        {"[214z", 1, EscAction::kRestore, 0, false}, {"[222z", 1, EscAction::kPageDown, 0, false},
        {"[220z", 1, EscAction::kEnd, 0, false},     {"x", -1, EscAction::kUp, 0, false},
        {"[16~", -1, EscAction::kUp, 0, false},      {"[22~", -1, EscAction::kUp, 0, false},
        {"[1~", -1, EscAction::kUp, 0, false},       {"[139z", -1, EscAction::kUp, 0, false},
        {"[214q", -1, EscAction::kUp, 0, false},     {"[5x", -1, EscAction::kUp, 0, false},
        {"[25~", -1, EscAction::kUp, 0, false},      {"[", 0, EscAction::kUp, 0, false},
        {"[22", 0, EscAction::kUp, 0, false},        {"[224", 0, EscAction::kUp, 0, false},
    };
    for (const Case& t : cases) {
        int c[8];
        int n = 0;
        // The cast keeps bytes above 127 from turning negative where char is signed.
        for (const char* p = t.seq; *p; ++p) c[n++] = static_cast<unsigned char>(*p);
        EscResult r = decode_escape(c, n);
        EXPECT_EQ(r.state, t.state) << t.seq;
        // For the states 0 and -1 the other columns of the table are only fillers and are not
        // compared.
        if (r.state != 1 || t.state != 1) continue;
        EXPECT_EQ(r.action, t.action) << t.seq;
        EXPECT_EQ(r.fkey, t.fkey) << t.seq;
        EXPECT_EQ(r.counted, t.counted) << t.seq;
    }
}

// A decoded sequence acts as its key. One that cannot be decoded gives its characters back as
// typed text, without the Escape, and leaves the count of escape keys alone.
TEST_F(ScreenFixture, EscapeKeysActOrAreTypedAsCharacters) {
    ASSERT_TRUE(enter(25, 80));
    redraw();
    cursor.row = rows::message(2);
    cursor.col = 0;
    fake.type("\033[A");
    press_all();
    EXPECT_EQ(cursor.row, rows::message(1));  // up onto "NORVA"
    EXPECT_EQ(screen.escape_key_count, 1);
    fake.type("\033x");  // not a sequence: the x is typed, the Escape dropped
    press_all();
    EXPECT_EQ(fake.line(rows::message(1)), "xORVA");
    EXPECT_EQ(cursor.col, 1);
    // The four characters after the Escape overwrite "ORVA" from column 1 on, and the 'x' typed
    // before stays.
    fake.type("\033[16~");
    press_all();
    EXPECT_EQ(fake.line(rows::message(1)), "x[16~");
    EXPECT_EQ(screen.escape_key_count, 1);
}

// Rows without a record are edited in the image and on the terminal alike, and the row is marked
// as changed, which is how Enter can tell a typed line from an untouched one.
TEST_F(ScreenFixture, TypingDeleteBackspaceAndInsertOnRowsWithoutRecords) {
    ASSERT_TRUE(enter(25, 80));
    redraw();
    const int row = rows::message(3);  // a free message-area row
    cursor.row = row;
    cursor.col = 0;
    fake.type("abcd");
    press_all();
    EXPECT_EQ(fake.line(row), "abcd");
    EXPECT_EQ(std::string(image_row(row), 4), "abcd");
    EXPECT_EQ(image.row_changed[row], 1);
    EXPECT_EQ(cursor.col, 4);
    cursor.col = 1;
    // Delete pulls the rest of the row to the left, fills the last column with a blank and leaves
    // the cursor where it is.
    press(key::kDc);
    EXPECT_EQ(fake.line(row), "acd");
    EXPECT_EQ(image_row(row)[79], ' ');
    EXPECT_EQ(cursor.col, 1);
    // The key switches insert mode on and, pressed again, off; column 13 of the status line shows
    // '^' meanwhile. In this mode 'X' at column 1 pushes "cd" to the right instead of replacing
    // the 'c'.
    press(key::kIc);
    EXPECT_EQ(cursor.insert_mode, 1);
    EXPECT_EQ(fake.grid[rows::status()][13], '^');
    EXPECT_EQ(screen.redraw_level, DrawLevel::cursor);
    press('X');
    EXPECT_EQ(fake.line(row), "aXcd");
    press(key::kIc);
    EXPECT_EQ(fake.grid[rows::status()][13], ' ');
    // Backspace at column 0 removes the last character of the row above.
    image_row(row)[79] = 'z';
    cursor.row = row + 1;
    cursor.col = 0;
    press(key::kBackspace);
    // Runs any keys that Backspace has left for replay; press alone handles only the one key.
    press_all();
    EXPECT_EQ(cursor.row, row);
    EXPECT_EQ(cursor.col, 79);
    EXPECT_EQ(image_row(row)[79], ' ');
    // The status line takes nothing.
    cursor.row = rows::status();
    press('a');
    press(key::kDc);
    // One beep for the letter and one for Delete.
    EXPECT_EQ(fake.beeps, 2);
}

// The typed row is taken as a command line with two commands: "t" goes to the top and "+ 9" runs
// past the two records there are. The area is started again for it, with the echo on row 0, the
// message on row 1 and the cursor on row 2 for the next command.
TEST_F(ScreenFixture, EnterRunsCommandsTypedOnMessageRows) {
    lines({"100 one", "200 two"});
    ASSERT_TRUE(enter(25, 80));
    redraw();
    cursor.row = rows::message(2);
    cursor.col = 0;
    fake.type("t;+ 9");
    fake.keys.push_back(10);
    press_all();
    // the echo on the first row
    EXPECT_EQ(std::string(image_row(rows::first_message()), 5), "t;+ 9");
    EXPECT_EQ(std::string(image_row(rows::message(1)), 11), "End of data");
    redraw(screen.redraw_level);
    EXPECT_EQ(fake.line(rows::message(1)), "End of data");
    EXPECT_EQ(cursor.row, rows::message(2));
    // An Enter without changes: "NORVA" on the first row, the cursor below it.
    press(10);
    redraw(screen.redraw_level);
    EXPECT_EQ(fake.line(rows::first_message()), "NORVA");
    EXPECT_EQ(cursor.row, rows::message(1));
}

// Without "keyb all" a key that has no function is ignored silently. That the first report stands
// on row 2, directly below "NORVA", shows that the two earlier presses wrote no message.
TEST_F(ScreenFixture, KeyboardAllReportsKeysWithoutFunction) {
    ASSERT_TRUE(enter(25, 80));
    redraw();
    press(1);
    press(key::kEnd);
    EXPECT_EQ(taken(), "");
    ASSERT_EQ(run("keyb all"), 0);
    press(1);
    press(key::kEnd);
    EXPECT_EQ(fake.line(rows::message(2)), "Key value 1 not (yet) programmed");
    EXPECT_EQ(fake.line(rows::message(3)), "Key 'End' not supported");
    EXPECT_EQ(run("keyboard ?"), 0);
    EXPECT_EQ(fake.line(rows::message(4)), "ALL");
}

TEST_F(ScreenFixture, KeyboardTestDescribesKeysAndEscapeSequences) {
    ASSERT_TRUE(enter(25, 80));
    redraw();
    // The command reads the key itself, so the key has to be queued before run is called.
    fake.type("\033[15~\n");
    ASSERT_EQ(run("keyboard test"), 0);
    EXPECT_EQ(fake.line(rows::message(2)), "Press key:");
    EXPECT_EQ(fake.line(rows::message(3)),
              "Curses: -, Character: none, Escape: \\E[15~, Function: F5");
    fake.keys.push_back(key::f(14));
    run("keyb t");
    EXPECT_EQ(fake.line(rows::message(5)),
              "Curses: F(14), Character: none, Escape: ?, Function: F14");
    fake.keys.push_back(key::kLeft);
    run("keyb t");
    // Each test takes two rows, the prompt and the description, so the third description reaches
    // row 7, the last of the area.
    EXPECT_EQ(fake.line(rows::last_message()),
              "Curses: LEFT, Character: none, Escape: ?, Function: Cursor left");
}

// Line mode that a window outside the limits forced ends at the next line read after the
// window has its size changed to one that fits; line mode chosen with SCOPE OFF stays.
TEST_F(ScreenFixture, AWindowThatFitsAgainTakesTheScreenBack) {
    struct Case {
        int lines, cols;
    } cases[] = {{9, 80}, {25, 39}, {151, 80}, {80, 401}};
    // One case for each limit, since line mode forced by any of them has to be undone in the same
    // way.
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.lines) + "x" + std::to_string(t.cols));
        ASSERT_FALSE(enter(t.lines, t.cols, false));
        EXPECT_EQ(screen_after_resize(), 0);  // no new size yet
        fake.resize(9, 39);
        window_resized = 1;
        taken();
        EXPECT_EQ(screen_after_resize(), 0);  // still outside: said again
        EXPECT_EQ(taken(), "Line mode, because windows has fewer than 10 lines\n");
        // The size fits now, but the call before has used up window_resized. The screen comes back
        // only after the flag is set again, not because the terminal happens to report a good
        // size.
        fake.resize(25, 80);
        EXPECT_EQ(screen_after_resize(), 0);  // no new size since
        window_resized = 1;
        EXPECT_EQ(screen_after_resize(), 1);
        EXPECT_EQ(rows::status(), fake.lines() - 1);  // laid out for the new size
        EXPECT_TRUE(redraw_requested(Redraw::status));
        screen_leave();
    }
    // The window shrinks in screen mode and grows again.
    ASSERT_TRUE(enter(25, 80, false));
    fake.resize(8, 60);
    // Entering again in a window of 8 lines fails and leaves line mode forced by the size, so the
    // later growth may undo it.
    EXPECT_EQ(screen_reenter(), 0);
    fake.resize(30, 90);
    window_resized = 1;
    EXPECT_EQ(screen_after_resize(), 1);
    EXPECT_EQ(rows::status(), fake.lines() - 1);
    // SCOPE OFF and an unknown terminal type are not undone by a new size.
    EXPECT_EQ(run("scope off"), 0);
    window_resized = 1;
    EXPECT_EQ(screen_after_resize(), 0);
    fake.usable = false;
    EXPECT_FALSE(enter(25, 80, false));
    // The terminal would be accepted now and its size fits, yet the earlier refusal was not about
    // the size, so the resize changes nothing.
    fake.usable = true;
    window_resized = 1;
    EXPECT_EQ(screen_after_resize(), 0);
    EXPECT_EQ(scope, 0);
}

// Parameters may be shortened as long as they stay unique: "o" fits both ON and OFF, "of" only
// OFF. Without a parameter the command turns the screen on, with a fresh message area of two used
// rows.
TEST_F(ScreenFixture, ScopeLeavesAndEntersScreenMode) {
    ASSERT_TRUE(enter(25, 80));
    EXPECT_EQ(run("scope ?"), 0);
    EXPECT_EQ(fake.line(rows::message(2)), "ON");
    EXPECT_EQ(run("scope o"), 1);
    EXPECT_EQ(fake.line(rows::message(3)), "Parameter ambiguous");
    // Drops earlier output, so that the "OFF" below is known to come from the line mode part of
    // this command line.
    taken();
    EXPECT_EQ(run("scope of;scope ?"), 0);  // the rest of the line runs in line mode
    EXPECT_EQ(taken(), "OFF\n");
    EXPECT_EQ(scope, 0);
    EXPECT_FALSE(fake.started);
    EXPECT_EQ(run("scope"), 0);
    EXPECT_EQ(scope, 1);
    EXPECT_TRUE(redraw_requested(Redraw::status));
    EXPECT_EQ(screen.message_rows_used, 2);
    EXPECT_EQ(run("scope offf"), 1);
    EXPECT_EQ(fake.line(rows::message(2)), "Command in error: SCOPE offf");
}

// The text width is the window less the 7 columns of the key field: 73 at first, 93 in the window
// of 100. The workfile that is not active must be adapted too, and a logical width set by hand
// must survive.
TEST_F(ScreenFixture, NewWidthIsFollowedByWidthsThatFollowedTheWindow) {
    ASSERT_TRUE(enter(25, 80));
    ASSERT_EQ(run("work other"), 0);
    ASSERT_EQ(run("lw 50"), 0);
    screen_leave();
    ASSERT_TRUE(enter(25, 100, false));
    EXPECT_EQ(main_workfile->pwwidth, 93);
    EXPECT_EQ(main_workfile->lwwidth, 93);  // followed the window
    EXPECT_EQ(active_workfile->pwwidth, 93);
    EXPECT_EQ(active_workfile->lwwidth, 50);  // set by hand: kept
}

// A key of 8 digits takes two more columns than one of 6, and the logical width of 1 must not
// shrink by them to less than one column. The key field is then 9 columns wide, so the text stands
// in column 9.
TEST_F(ScreenFixture, WiderKeyFieldKeepsALogicalWidthOfOneColumn) {
    lines({"100 abc", "100"});
    ASSERT_TRUE(enter(25, 80));
    ASSERT_EQ(run("lw 1;skey 8"), 0);
    EXPECT_EQ(active_workfile->lwwidth, 1);
    redraw();
    const int current = rows::current_line();
    EXPECT_EQ(fake.line(current), "00000100 a");  // the current line, one column a row
    EXPECT_EQ(fake.line(current + 1), "         b");
    EXPECT_EQ(fake.line(current + 2), "         c");
}

// A page is 14 records in this window. From the top line it leads to the 14th record, 1400; the
// next page finds only six more and stops at the last, 2000. One page back from there is the 6th
// record, 600.
TEST_F(ScreenFixture, PageKeysMoveTheCurrentLineByAPage) {
    for (int i = 1; i <= 20; ++i) ASSERT_EQ(run((std::to_string(i) + "00 r").c_str()), 0);
    ASSERT_TRUE(enter(25, 80));
    run("t");
    press(key::kNpage);
    EXPECT_EQ(std::string(active_workfile->current->key), "00001400");
    EXPECT_EQ(fake.line(rows::first_message()), "+14");
    press(key::kNpage);
    EXPECT_EQ(active_workfile->current, active_workfile->last);
    EXPECT_EQ(fake.line(rows::message(1)), "EOF");
    press(key::kPpage);
    EXPECT_EQ(std::string(active_workfile->current->key), "00000600");
    EXPECT_EQ(screen.redraw_level, DrawLevel::requested);
}

TEST_F(ScreenFixture, TheLoopTurnsCtrlCIntoQuit) {
    ASSERT_TRUE(enter(25, 80));
    quit_requested = 1;
    fake.keys.push_back(key::kErr);
    // EXPECT_EXIT runs the loop in a child process, so the exit does not end the test program, and
    // the quit flag and the queued key are prepared before it.
    EXPECT_EXIT(screen_mode_loop(), testing::ExitedWithCode(0), "");
}

TEST_F(ScreenFixture, ResizeDuringTheEndQuestionAsksAgainAfterTheNewScreen) {
    ASSERT_TRUE(enter(25, 80));
    // An unsaved change makes quit ask its question, and that question reads the queued resize
    // key. The command then returns 1 and leaves the end as a request, to be taken up once the
    // screen has been entered again.
    active_workfile->changed = 1;
    fake.keys.push_back(key::kResize);
    EXPECT_EQ(run("quit"), 1);
    EXPECT_EQ(resume_requests.end, 1);
    EXPECT_EQ(window_resized, 1);
    fake.resize(30, 100);
    ASSERT_EQ(screen_reenter(), 1);
    EXPECT_EQ(rows::status(), fake.lines() - 1);
    EXPECT_EQ(active_workfile->pwwidth, 93);
    resume_requests.end = 0;
    active_workfile->changed = 0;
}

// In input mode there is no key field on the ruler, so the scale starts in column 0, and column 14
// of the status line shows 'I'. Enter on a typed row stores its text as a record, here with the
// key 00000100; both marks go when the mode ends.
TEST_F(ScreenFixture, InputModeShowsItsMarkAndTheWholeRuler) {
    ASSERT_TRUE(enter(25, 80));
    ASSERT_EQ(run("input"), 1);  // "Input", and nothing after it on the line
    redraw();
    EXPECT_EQ(fake.grid[rows::status()][14], 'I');
    EXPECT_EQ(fake.line(rows::ruler()).substr(0, 10), "....;....1");
    cursor.row = rows::message(2);
    cursor.col = 0;
    fake.type("typed");
    fake.keys.push_back(10);
    press_all();
    EXPECT_EQ(std::string(active_workfile->current->data(), 5), "typed");
    press(10);  // an Enter without changes ends input mode
    EXPECT_EQ(input_mode.active, 0);
    redraw(screen.redraw_level);
    EXPECT_EQ(fake.grid[rows::status()][14], ' ');
    EXPECT_EQ(fake.line(rows::ruler()).substr(0, 10), "       ...");
    EXPECT_EQ(std::string(active_workfile->current->key), "00000100");
}

// The hooks are set by entering screen mode. Taking the terminal back checks the window again, as
// entering does, and a window that no longer fits ends in line mode with the usual message.
TEST_F(ScreenFixture, ScreenTakenBackInAWindowTooSmallGoesOnInLineMode) {
    ASSERT_TRUE(enter(25, 80));
    ASSERT_TRUE(screen_hooks.suspend && screen_hooks.resume);
    screen_hooks.suspend();  // as CALL gives the terminal to a command
    fake.resize(8, 80);      // the window shrank while the command ran
    taken();
    screen_hooks.resume();
    EXPECT_EQ(scope, 0);
    EXPECT_FALSE(fake.started);
    show(msg::parameter_missing);  // messages are lines again
    EXPECT_EQ(taken(), "Line mode, because windows has fewer than 10 lines\nParameter missing\n");
}

TEST_F(ScreenFixture, NewWindowSizeDuringTheWaitRedrawsTheScreen) {
    ASSERT_TRUE(enter(25, 80));
    redraw();
    // the next message goes on the last row and fills the area
    screen.message_rows_used = rows::last_message() - rows::first_message();
    // The fake has its new size before the key that reports it is read, so the wait can lay out
    // the new screen at once. The message area starts afresh there, which is why the next message
    // stands on row 2.
    fake.resize(30, 100);
    fake.keys.push_back(key::kResize);
    show_message("fills the area");
    ASSERT_EQ(scope, 1);
    EXPECT_EQ(rows::status(), fake.lines() - 1);
    // the new screen is drawn
    EXPECT_EQ(fake.line(rows::current_line()), "MAIN     NORVA 15I TOP LINE");
    EXPECT_EQ(fake.line(rows::status()).substr(0, 8), "    MAIN");
    show_message("goes on");
    EXPECT_EQ(fake.line(rows::message(2)), "goes on");
}

// The name starts in column 18 and is cut to 8 characters in a window of 40, which leaves room for
// the count ending in column 32 and the cursor field from column 34. In 80 columns all 35
// characters of the same name fit.
TEST_F(ScreenFixture, FileNameStopsBeforeTheCountOnANarrowStatusLine) {
    ASSERT_TRUE(enter(10, 40));
    std::strcpy(active_workfile->file_name, "aaaaaaaaaa/bbbbbbbbbbbbbbb/file.txt");
    request_redraw(Redraw::status);
    redraw();
    EXPECT_EQ(fake.line(rows::status()), "    MAIN          aaaaaaaa      0  5/ 1");
    screen_leave();
    ASSERT_TRUE(enter(25, 80, false));
    redraw();
    EXPECT_EQ(fake.line(rows::status()).substr(18, 36), "aaaaaaaaaa/bbbbbbbbbbbbbbb/file.txt ");
}
