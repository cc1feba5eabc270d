// Function keys: the functions a text names, definitions from a screen row, and the
// texts PFK SET refuses because they do not fit a key.

#include "frontend/fkeys.h"

#include <gtest/gtest.h>

#include <string>

#include "main_fixture.h"

namespace {

// These tests feed texts to key_function, screen rows to fkey_define and PFK SET lines to run(),
// then read the result straight from the fkeys table, whose text, defined and locked entries are
// indexed by key number. Every test on this fixture starts from the state that fkeys_init leaves
// after the base set-up. The key_function test needs no fixture, since it only maps strings.
class FkeysTest : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        fkeys_init();
    }
};

// The quotes belong to the text, and case and blanks count: 'del' followed by a blank, or without
// its quotes, is an ordinary text and gives none.
TEST(KeyFunction, OnlyTheWholeTextNamesAFunction) {
    EXPECT_EQ(key_function("'del'"), KeyFunction::del);
    EXPECT_EQ(key_function("'cdown'"), KeyFunction::cdown);
    EXPECT_EQ(key_function("'+half'"), KeyFunction::plus_half);
    EXPECT_EQ(key_function("'pos1'"), KeyFunction::pos1);
    EXPECT_EQ(key_function("'undo'"), KeyFunction::undo);
    EXPECT_EQ(key_function("'redo'"), KeyFunction::redo);
    EXPECT_EQ(key_function("'UNDO'"), KeyFunction::none);
    EXPECT_EQ(key_function("'del' "), KeyFunction::none);
    EXPECT_EQ(key_function("'DEL'"), KeyFunction::none);
    EXPECT_EQ(key_function("del"), KeyFunction::none);
    EXPECT_EQ(key_function(""), KeyFunction::none);
}

TEST_F(FkeysTest, DefinitionFromARowTakesItsFirst80ColumnsWithoutTrailingBlanks) {
    struct Case {
        std::string row;
        bool ok;
        const char* text;  // the key's text afterwards
        int defined;
    };
    // 79 characters are the most a key holds. In the third row below, column 80 is the blank
    // before "tail", so the cut at 80 columns and the trimming leave exactly these 79.
    const std::string long79(79, 'x');
    const Case cases[] = {
        {"loc /abc/" + std::string(71, ' '), true, "loc /abc/", 1},
        {std::string(80, ' '), true, "", 0},
        {long79 + " tail beyond column 80", true, long79.c_str(), 1},
        {std::string(80, 'y'), false, "loc /abc/", 1},  // refused: the key keeps its text
    };
    ASSERT_TRUE(fkey_define(5, cases[0].row.c_str(), 80));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        EXPECT_EQ(fkey_define(5, k.row.c_str(), static_cast<int>(k.row.size())), k.ok);
        if (!k.ok) {
            EXPECT_EQ(taken(), "Character string too long\n");
            ASSERT_TRUE(fkey_define(5, cases[0].row.c_str(), 80));
        }
        if (k.ok) {
            EXPECT_STREQ(fkeys.text[5], k.text);
        }
        // An all-blank row is accepted but leaves the key undefined, hence 0 for the second case.
        EXPECT_EQ(fkeys.defined[5], k.defined);
        // A definition from a row leaves the key unprotected, whereas PFK SET locks it.
        EXPECT_EQ(fkeys.locked[5], 0);
    }
    // A row of a 40-column screen is taken whole.
    EXPECT_TRUE(fkey_define(6, "top                                     ", 40));
    EXPECT_STREQ(fkeys.text[6], "top");
}

TEST_F(FkeysTest, SetTextOver79CharactersIsRefusedAndTheKeyKeepsItsText) {
    ASSERT_EQ(run("pfk 4 set /old/"), 0);
    std::string cmd = "pfk 4 set /" + std::string(80, 'z') + "/";
    EXPECT_EQ(run(cmd.c_str()), 1);
    EXPECT_EQ(taken(), "Character string too long\n");
    EXPECT_STREQ(fkeys.text[4], "old");
    // With no closing slash the text runs to the end of the command. The three trailing blanks do
    // not count, so 79 characters remain and the text fits.
    cmd = "pfk 4 set /" + std::string(79, 'z') + "   ";
    EXPECT_EQ(run(cmd.c_str()), 0);
    EXPECT_EQ(std::string(fkeys.text[4]), std::string(79, 'z'));
    EXPECT_EQ(fkeys.locked[4], 1);
}

TEST_F(FkeysTest, StartUpKeysAreThePageFunctionsProtected) {
    for (int n = 1; n <= kFkeys; ++n) {
        bool page = n == 7 || n == 8 || n == 10 || n == 11;
        EXPECT_EQ(fkeys.defined[n], page ? 1 : 0) << n;
        EXPECT_EQ(fkeys.locked[n], page ? 1 : 0) << n;
    }
    // The stored text keeps its quotes, otherwise key_function would return none here.
    EXPECT_EQ(key_function(fkeys.text[7]), KeyFunction::minus_page);
    EXPECT_EQ(key_function(fkeys.text[11]), KeyFunction::plus_half);
}

}  // namespace
