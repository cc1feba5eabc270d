// The screen on a UTF-8 terminal, over a terminal in memory whose cells hold characters:
// records shown as characters (wide ones in two cells, combining marks in the cell of
// their character, "." for bytes that are none), and typing, Insert, Delete, the cursor
// keys and Home acting on characters.
#include <cstring>
#include <string>

#include "command/inputmode.h"
#include "fake_terminal.h"
#include "frontend/editing.h"
#include "frontend/keyboard.h"
#include "frontend/screen.h"
#include "main_fixture.h"
#include "screen_rows.h"
#include "services/messages.h"
#include "services/utf8.h"

namespace {

constexpr int kEnter = 10;
constexpr int kData = 7;  // the first data column (key field 0-5, flag 6)

// The tests call start() to put one record on a fresh screen, place the cursor themselves, and
// feed bytes or keys through type() and press(). Both end in drain(), which dispatches until no
// key is left. Results are read from two sides: data() and flag() read the fake terminal, record()
// reads the workfile. The two may differ between typing and Enter, and several tests depend on
// that.
class Utf8Screen : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        screen.skip_tty_check = true;
        text_encoding.utf8 = true;
    }
    // start() calls this as well, at times before any screen was entered, hence the test of scope.
    // The global term points at fake, a member of the fixture, so it is cleared before the fixture
    // and its terminal go away.
    void TearDown() override {
        edit_restore();
        edit_reset();
        if (scope) screen_leave();
        term = nullptr;
        screen.skip_tty_check = false;
        screen_reset();
        MainFixture::TearDown();
    }
    // Record 100 holds `text` and is the current line; `more` runs before the screen starts.
    void start(const std::string& text, std::initializer_list<const char*> more = {}) {
        // Tearing down and setting up again lets one test call start() in a loop, with each table
        // row getting its own workfile and screen. An ASSERT in here returns from start() alone;
        // the calling test goes on after it.
        TearDown();
        SetUp();
        Record* r = new_record(text.data(), static_cast<int32_t>(text.size()));
        ASSERT_NE(r, nullptr);
        // Nine bytes are the eight digits and the closing zero. The key field has room for six
        // characters, so the row begins with 000100.
        std::memcpy(r->key, "00000100", 9);
        link_records_after(active_workfile, active_workfile->top, r, r, 1);
        active_workfile->current = r;
        // These commands run before the screen is entered, so a setting such as lwwidth 10 already
        // holds when the layout is computed and the first picture drawn.
        for (const char* c : more) ASSERT_EQ(run(c), 0) << c;
        fake.resize(25, 80);
        term = &fake;
        ASSERT_TRUE(enter_screen_mode());
        compute_layout();
        draw(DrawLevel::requested);
        taken();
    }
    void draw(DrawLevel kind) {
        draw_screen(kind);
        fake.refresh();
    }
    // Types the bytes of text as the terminal sends them, then a key, each followed by the
    // redraw the screen loop would do.
    void type(const std::string& text) {
        // The whole text is queued before the first key is read, so the later bytes of a character
        // are already waiting when its lead byte is taken. Pushing and draining byte by byte would
        // test a different case.
        fake.type(text);
        drain();
    }
    void press(int k) {
        fake.keys.push_back(k);
        drain();
    }
    void drain() {
        bool from = false;
        // Replayed keys are counted in keyboard and do not stand in the terminal's queue, so an
        // empty queue alone does not mean that the work is done.
        while (!fake.keys.empty() || keyboard.replay_count > 0) {
            dispatch_key(next_key(from));
            // The level is read after the dispatch, since handling the key decides how much must
            // be drawn again.
            draw(screen.redraw_level);
        }
    }
    // The characters of row r from the first data column on, trailing blanks removed.
    std::string data(int r) const {
        // The cells are joined as strings, so the second cell of a wide character has to add
        // nothing: the expected texts have no gap after one. The loop relies on the 80 columns
        // that start() sets, and a record's own trailing blanks cannot be told from empty cells.
        std::string s;
        for (int c = kData; c < 80; ++c)
            s += fake.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    char flag(int r) const { return fake.grid[static_cast<size_t>(r)][kData - 1]; }
    // Takes the first record of the workfile, which is the one start() linked after top. Its bytes
    // are copied by length, so what the screen shows has no influence on the result.
    static std::string record() {
        Record* r = active_workfile->top->next;
        return std::string(r->data(), static_cast<size_t>(r->length));
    }
    FakeTerminal fake{25, 80};
};

// A byte that belongs to no character that can be shown gives one dot and sets the flag column to
// a dot too; a mark with nothing before it gives two, one for each of its bytes. Some literals are
// split, as in "\x9F" "e", because a hex escape takes in every hex digit that follows and would
// swallow the letter.
TEST_F(Utf8Screen, RecordsShowTheirCharacters) {
    struct Case {
        const char* what;
        std::string text;
        const char* lwwidth;  // or null
        std::string row1, row2;
        char flag;
    } cases[] = {
        {"ASCII", "plain text", nullptr, "plain text", "", ' '},
        {"two-byte",
         "caf\xC3\xA9, na\xC3\xAFve, Gr\xC3\xBC\xC3\x9F"
         "e",
         nullptr,
         "caf\xC3\xA9, na\xC3\xAFve, Gr\xC3\xBC\xC3\x9F"
         "e",
         "", ' '},
        {"three-byte", "\xE2\x82\xAC 5", nullptr, "\xE2\x82\xAC 5", "", ' '},
        {"wide", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E!", nullptr,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E!", "", ' '},
        {"combining", "e\xCC\x81t\xC3\xA9", nullptr, "e\xCC\x81t\xC3\xA9", "", ' '},
        {"combining first", "\xCC\x81x", nullptr, "..x", "", '.'},
        {"invalid",
         "a\xFF"
         "b\xE9",
         nullptr, "a.b.", "", '.'},
        {"cut", "ab\xE6\x97", nullptr, "ab..", "", '.'},
        {"control", "a\tb", nullptr, "a.b", "", '.'},
        // a wide character that the row's end would cut begins the next row
        {"wide at the end", "abcdefghi\xE6\x97\xA5x", "lwwidth 10", "abcdefghi", "\xE6\x97\xA5x",
         ' '},
        {"two-byte at the end", "abcdefghi\xC3\xA9x", "lwwidth 10", "abcdefghi\xC3\xA9", "x", ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With lwwidth 10, nine letters leave one cell: the two-byte letter needs one and stays,
        // the wide character needs two and moves down. Without lwwidth, row2 is empty and checks
        // that nothing spills into the next row.
        if (c.lwwidth)
            start(c.text, {c.lwwidth});
        else
            start(c.text);
        EXPECT_EQ(data(rows::current_line()), c.row1);
        EXPECT_EQ(data(rows::current_line() + 1), c.row2);
        EXPECT_EQ(flag(rows::current_line()), c.flag);
    }
}

// Typing replaces a whole character, not a number of cells or bytes, so the rest of the row shifts
// when the widths differ: a wide character over the b of "beta" moves "eta" one cell to the right.
// Beyond the end, the gap is filled with blanks: "beta" ends at offset 3, typing at offset 8 adds
// four blanks, and the cursor ends at offset 9.
TEST_F(Utf8Screen, TypingInsertDeleteAndTheCursorActOnCharacters) {
    const std::string nichi = "\xE6\x97\xA5", hon = "\xE6\x9C\xAC", go = "\xE8\xAA\x9E";
    const std::string e_acute = "\xC3\xA9";
    struct Case {
        const char* what;
        std::string text;
        int col;
        std::string keys;  // typed bytes; Insert and Delete as named below
        int special;       // a key before the typed bytes (0: none)
        std::string after;
        int cursor_col;  // after the keys
    } cases[] = {
        {"e acute over a letter", "alpha", kData, e_acute, 0, e_acute + "lpha", kData + 1},
        {"a letter over e acute", "caf" + e_acute + "!", kData + 3, "e", 0, "cafe!", kData + 4},
        {"wide over a letter", "beta", kData, nichi, 0, nichi + "eta", kData + 2},
        {"a letter over a wide one", nichi + hon + go, kData + 2, "x", 0, nichi + "x" + go,
         kData + 3},
        {"over the right half: the whole character", nichi + hon, kData + 1, "x", 0, "x" + hon,
         kData + 1},
        {"over a combining pair", "e\xCC\x81t", kData, "a", 0, "at", kData + 1},
        {"beyond the end", "beta", kData + 8, e_acute, 0, "beta    " + e_acute, kData + 9},
        {"insert", "beta", kData + 1, e_acute, key::kIc, "b" + e_acute + "eta", kData + 2},
        {"insert before a wide one", nichi + hon, kData + 2, "x", key::kIc, nichi + "x" + hon,
         kData + 3},
        {"delete a wide one", nichi + hon + go, kData + 2, "", key::kDc, nichi + go, kData + 2},
        {"delete on a right half", nichi + hon, kData + 1, "", key::kDc, hon, kData},
        {"delete e acute", "caf" + e_acute + "s", kData + 3, "", key::kDc, "cafs", kData + 3},
        {"right steps over a wide one", nichi + hon, kData, "", key::kRight, nichi + hon,
         kData + 2},
        {"left steps onto its first cell", nichi + hon, kData + 2, "", key::kLeft, nichi + hon,
         kData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.text);
        cursor.row = rows::current_line();
        cursor.col = c.col;
        // Insert has to come before the typed bytes to affect them. In the Delete and arrow cases
        // keys is empty, so this press is the whole action.
        if (c.special) press(c.special);
        type(c.keys);
        EXPECT_EQ(cursor.col, c.cursor_col);
        EXPECT_EQ(cursor.row, rows::current_line());
        EXPECT_EQ(data(rows::current_line()), c.after);  // the row shows what FILE will write
        press(kEnter);
        EXPECT_EQ(record(), c.after);
    }
}

// A refused sequence costs one beep however many bytes it has, and leaves text and cursor position
// usable. After the lone lead byte 0xC3 the x is still taken as a key of its own and replaces the
// a, giving "xbc".
TEST_F(Utf8Screen, KeysThatAreNoCharacterOnlyBeep) {
    struct Case {
        const char* what;
        std::string keys;
        int beeps;
        const char* record;  // after Enter
    } cases[] = {
        {"a lone continuation byte", "\x80", 1, "abc"},
        {"an ISO 8859-1 byte", "\xE9", 1, "abc"},
        {"a cut sequence, then a letter", "\xC3x", 1, "xbc"},
        {"a combining mark alone", "\xCC\x81", 1, "abc"},
        {"a C1 control", "\xC2\x85", 1, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("abc");
        cursor.row = rows::current_line();
        cursor.col = kData;
        // The fake terminal lives through all rows of the table, so its beep counter is compared
        // with the value before typing.
        int before = fake.beeps;
        type(c.keys);
        EXPECT_EQ(fake.beeps - before, c.beeps);
        press(kEnter);
        EXPECT_EQ(record(), c.record);
    }
}

// The two typed characters replace c and a, and the row grows from four cells to five. No Enter is
// pressed, so the record still holds the old text, and Home has to bring the row back to it.
TEST_F(Utf8Screen, HomeTakesTypedCharactersBack) {
    start("caf\xC3\xA9");
    cursor.row = rows::current_line();
    cursor.col = kData;
    type("\xC3\xA9\xE6\x97\xA5");
    EXPECT_EQ(data(rows::current_line()),
              "\xC3\xA9\xE6\x97\xA5"
              "f\xC3\xA9");
    press(key::kHome);
    EXPECT_EQ(data(rows::current_line()), "caf\xC3\xA9");
    EXPECT_EQ(record(), "caf\xC3\xA9");
}

TEST_F(Utf8Screen, ACharacterTypedOnPastTheRowEndGoesOnTheNextRow) {
    start("abcdefghi", {"lwwidth 10"});
    cursor.row = rows::current_line();
    // Offset 9 is the last of the ten cells. The x fills it, the wide character takes the first
    // two cells of the next row and y the third, which leaves the cursor at offset 3 there.
    cursor.col = kData + 9;
    type("x\xE6\x97\xA5y");
    EXPECT_EQ(data(rows::current_line()), "abcdefghix");
    EXPECT_EQ(data(rows::current_line() + 1), "\xE6\x97\xA5y");
    EXPECT_EQ(cursor.row, rows::current_line() + 1);
    EXPECT_EQ(cursor.col, kData + 3);
}

TEST_F(Utf8Screen, CommandsTypedWithCharactersRunAsTyped) {
    start("na\xC3\xAFve");
    cursor.row = rows::message(2);
    cursor.col = 0;
    // The two bytes between the slashes must reach the command unchanged to match the same two
    // bytes in the record, where a single i replaces both.
    type("c /\xC3\xAF/i/");
    EXPECT_EQ(fake.text(rows::message(2)), "c /\xC3\xAF/i/");
    press(kEnter);
    EXPECT_EQ(record(), "naive");
}

TEST_F(Utf8Screen, AFreeLineTakenOffByAMessageComesBackWithItsCharacters) {
    start("x");
    const std::string typed = "l /\xC3\xA9\xE6\x97\xA5/";
    cursor.row = rows::message(2);
    cursor.col = 0;
    type(typed);
    show(msg::wrong_parameter);  // written over the typed row: the row waits below it
    draw(DrawLevel::message_area);
    EXPECT_EQ(fake.text(rows::message(2)), "Wrong parameter");
    EXPECT_EQ(fake.text(rows::message(3)), typed);
    // The closing slash is in column 6 because the wide character fills columns 4 and 5. Counted
    // in bytes it would be at 8.
    EXPECT_EQ(image_row(rows::message(3))[6], '/');  // one cell for each character
    EXPECT_EQ(image.row_changed[rows::message(3)], 1);
}

TEST_F(Utf8Screen, TheStatusLineShowsTheFileNameAsCharacters) {
    start("x");
    std::strcpy(active_workfile->file_name,
                "gr\xC3\xBC\xC3\x9F"
                "e.txt");
    // The name was written straight into the workfile, so the status line has to be asked for
    // explicitly.
    request_redraw(Redraw::status);
    draw(DrawLevel::requested);
    std::string status = fake.text(rows::status());
    EXPECT_NE(status.find("gr\xC3\xBC\xC3\x9F"
                          "e.txt "),
              std::string::npos)
        << status;
    // The name starts in column 18 and has nine characters in eleven bytes. If bytes were counted,
    // column 27 would still belong to it.
    EXPECT_EQ(image_row(rows::status())[18 + 9], ' ');  // nine cells for nine characters
}

TEST_F(Utf8Screen, GermanMessagesShowTheirUmlauts) {
    start("x");
    // Language 1 is the catalogue's ISO 8859-1 German, so the umlaut is one byte there and must be
    // converted on its way to the screen.
    messages.language = 1;
    show(msg::data_set_not_opened);
    draw(DrawLevel::cursor);
    bool found = false;
    for (int r = rows::first_message(); r <= rows::last_message(); ++r)
        found = found || fake.text(r) ==
                             "Datei nicht ge\xC3\xB6"
                             "ffnet (existiert nicht?)";
    EXPECT_TRUE(found);
}

TEST_F(Utf8Screen, BytesOfOtherLocalesAreUnchanged) {
    start("caf\xC3\xA9");
    // The record stays as it is and is drawn again under the other setting: both bytes of the last
    // letter become dots, and so does the flag, which is why the comparison starts one column
    // before the data.
    text_encoding.utf8 = false;
    request_redraw(Redraw::data);
    draw(DrawLevel::requested);
    EXPECT_EQ(fake.line(rows::current_line()).substr(kData - 1), ".caf..");
    messages.language = 1;
    EXPECT_STREQ(message_text(msg::data_set_not_opened),
                 "Datei nicht ge\xF6"
                 "ffnet (existiert nicht?)");
}

}  // namespace

// A new window size lays free text out again: a wide character that no longer fits at a
// row's end goes to the next row, and the cell it leaves empty is no blank of the text.
TEST_F(Utf8Screen, AWideCharacterMovedByANewWindowSizeAddsNoBlank) {
    start("x");
    cursor.row = rows::message(2);
    cursor.col = 0;
    type("i");
    press(kEnter);
    ASSERT_TRUE(input_mode.active);
    // The 78 letters and the first wide character take 80 cells, exactly one row of the old width.
    // At 79 columns a single cell is left after the letters, too small for it.
    const std::string typed = std::string(78, 'a') + "\xE6\x97\xA5\xE6\x9C\xAC\xE6\x9C\xAC";
    type(typed);
    fake.resize(25, 79);
    ASSERT_TRUE(screen_reenter());
    draw(DrawLevel::requested);
    press(kEnter);
    press(kEnter);
    // The first record is the "x" from start(); the typed one follows it. An extra blank after the
    // letters would show up in this comparison.
    Record* r = active_workfile->top->next->next;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->data(), static_cast<size_t>(r->length)), typed);
}
