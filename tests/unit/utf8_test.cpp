// UTF-8 text: one sequence decoded with the cells it takes, and ISO 8859-1 text converted.

#include "services/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "command/linecmds.h"
#include "main_fixture.h"

namespace {

// Whatever cannot be shown comes back as size 1, one cell and the first byte as its code, so a
// caller that advances by size handles the bytes one at a time. That holds even for the
// well-formed C1 control: C2 85 gives 0xC2, not 0x85. For a shown sequence the payload bits are
// joined: E6 97 A5 gives 6, 0x17 and 0x25, together 0x65E5. The overlong forms would otherwise
// both yield a slash, 0x2F.
TEST(Utf8, DecodesOneSequenceWithItsSizeCellsAndCodePoint) {
    struct Case {
        const char* what;
        std::string bytes;
        int size, cells;
        uint32_t code;
        bool shown;
    };
    const Case cases[] = {
        {"ASCII", "a", 1, 1, 'a', true},
        {"blank", " ", 1, 1, ' ', true},
        {"two bytes", "\xC3\xA9", 2, 1, 0xE9, true},
        {"three bytes", "\xE2\x82\xAC", 3, 1, 0x20AC, true},
        {"four bytes", "\xF0\x90\x8D\x88", 4, 1, 0x10348, true},
        {"wide", "\xE6\x97\xA5", 3, 2, 0x65E5, true},
        {"wide, four bytes", "\xF0\x9F\x98\x80", 4, 2, 0x1F600, true},
        {"combining acute", "\xCC\x81", 2, 0, 0x301, true},
        {"control", "\x09", 1, 1, 9, false},
        {"DEL", "\x7F", 1, 1, 0x7F, false},
        {"C1 control", "\xC2\x85", 1, 1, 0xC2, false},
        {"lone continuation", "\x80", 1, 1, 0x80, false},
        {"ISO 8859-1 e acute", "\xE9t", 1, 1, 0xE9, false},
        {"overlong slash", "\xC0\xAF", 1, 1, 0xC0, false},
        {"overlong three bytes", "\xE0\x80\xAF", 1, 1, 0xE0, false},
        {"surrogate", "\xED\xA0\x80", 1, 1, 0xED, false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 1, 1, 0xF4, false},
        {"cut two-byte", "\xC3", 1, 1, 0xC3, false},
        {"cut three-byte", "\xE6\x97", 1, 1, 0xE6, false},
        {"cut by a letter", "\xE6\x97x", 1, 1, 0xE6, false},
    };
    for (const Case& c : cases) {
        Utf8Char got =
            decode_utf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(got.size, c.size) << c.what;
        EXPECT_EQ(got.cells, c.cells) << c.what;
        EXPECT_EQ(got.code, c.code) << c.what;
        EXPECT_EQ(got.shown, c.shown) << c.what;
    }
}

// The screen joins a mark to the character before it only where its lead byte may start
// one: every code point that takes no cell must pass that filter, or it shows as dots
// (the vowel signs of Thai and Devanagari, from U+0800 on).
TEST(Utf8, EveryMarkPassesTheLeadByteFilter) {
    for (uint32_t code = 0x300; code <= 0x10FFFF; ++code) {
        // The check goes one way: a lead byte that passes the filter may also start characters
        // that take cells, but a mark whose lead byte fails is an error.
        if (code_cells(code) != 0) continue;
        // Builds the first byte as UTF-8 does, with two bytes below 0x800, three below 0x10000 and
        // four from there on. For U+0301, 0x301 >> 6 is 0x0C, which gives 0xCC; U+0E31 gives 0xE0.
        unsigned char lead = code < 0x800     ? static_cast<unsigned char>(0xC0 | (code >> 6))
                             : code < 0x10000 ? static_cast<unsigned char>(0xE0 | (code >> 12))
                                              : static_cast<unsigned char>(0xF0 | (code >> 18));
        EXPECT_TRUE(may_be_mark(lead)) << std::hex << "U+" << code;
    }
}

// Letter case and the hyphen do not matter, but the whole name has to match: "UTF-88" starts like
// a valid name and is refused. A null pointer counts as not UTF-8.
TEST(Utf8, CodesetNamesThatMeanUtf8) {
    for (const char* yes : {"UTF-8", "utf-8", "utf8", "UTF8"}) EXPECT_TRUE(codeset_is_utf8(yes));
    for (const char* no : {"ANSI_X3.4-1968", "ISO-8859-1", "UTF-16", "", "UTF-88"})
        EXPECT_FALSE(codeset_is_utf8(no)) << no;
    EXPECT_FALSE(codeset_is_utf8(nullptr));
}

TEST(Utf8, Latin1TextConvertedOnlyForAUtf8Terminal) {
    const char* german =
        "Gr\xFC\xDF"
        "e";
    std::string out;
    // Comparing two char pointers compares addresses, so the argument itself is expected back when
    // nothing needs converting. The converted result is wrapped in a std::string to compare its
    // contents.
    EXPECT_EQ(latin1_for_terminal(german, out), german);  // the default: not UTF-8
    text_encoding.utf8 = true;
    EXPECT_EQ(std::string(latin1_for_terminal(german, out)),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    const char* plain = "plain";
    EXPECT_EQ(latin1_for_terminal(plain, out), plain);
    // This test has no fixture to clean up after it, and the setting is global, so it is put back
    // here for the tests that follow.
    text_encoding = TextEncoding{};
}

class Utf8Lines : public MainFixture {
   protected:
    void TearDown() override {
        text_encoding = TextEncoding{};
        MainFixture::TearDown();
    }
    // The line that line mode shows for a record holding `text`.
    static std::string shown(const std::string& text) {
        // The record is not linked into the workfile, so nothing else frees it; it is released
        // once the line has been formatted. Returning buf copies the text into the string before
        // the array goes out of scope.
        Record* r = new_record(text.data(), static_cast<int32_t>(text.size()));
        std::memcpy(r->key, "00000100", 9);
        char buf[200];
        format_record_line(active_workfile, r, buf, sizeof buf);
        free_record(r);
        return buf;
    }
};

// Without UTF-8 each byte above ASCII gives a dot, so the wide character shows as three. The
// character after the number is the flag, a dot as soon as the text has one: in the last case that
// makes five dots for four bytes, and on a UTF-8 terminal the tab and the cut lead byte still set
// it.
TEST_F(Utf8Lines, LineModeShowsCharactersOnAUtf8TerminalAndDotsElsewhere) {
    struct Case {
        std::string text;
        const char* c_locale;
        const char* utf8;
    } cases[] = {
        {"plain", "000100 plain", "000100 plain"},
        {"caf\xC3\xA9 \xE6\x97\xA5", "000100.caf.. ...", "000100 caf\xC3\xA9 \xE6\x97\xA5"},
        {"a\xFF"
         "b",
         "000100.a.b", "000100.a.b"},
        {"\xC3\xA9\t\xC3", "000100.....", "000100.\xC3\xA9.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text_encoding.utf8 = false;
        EXPECT_EQ(shown(c.text), c.c_locale);
        text_encoding.utf8 = true;
        EXPECT_EQ(shown(c.text), c.utf8);
    }
}

// A line-mode window cuts a record between characters, never inside one.
TEST_F(Utf8Lines, TheWindowEndNeverCutsACharacter) {
    // The text has four characters but five bytes, and a window of 4 ends between the two bytes of
    // the last one. It is left out whole, with neither a dot nor the flag set.
    ASSERT_EQ(run("lwwidth 4"), 0);
    text_encoding.utf8 = true;
    EXPECT_EQ(shown("abc\xC3\xA9"), "000100 abc");
}

TEST_F(Utf8Lines, GermanHelpAndMessagesConvertedForAUtf8Terminal) {
    messages.language = 1;
    text_encoding.utf8 = true;
    ASSERT_EQ(run("help"), 0);
    std::string help = taken();
    EXPECT_NE(help.find("k\xC3\xBCrzesten"), std::string::npos) << help;
    EXPECT_STREQ(message_text(msg::data_set_not_opened),
                 "Datei nicht ge\xC3\xB6"
                 "ffnet (existiert nicht?)");
    // The same command is run again because the conversion depends on the setting at the time of
    // output; the single byte 0xFC must now come through unconverted.
    text_encoding.utf8 = false;
    ASSERT_EQ(run("help"), 0);
    EXPECT_NE(taken().find("k\xFCrzesten"), std::string::npos);
}

}  // namespace
