// UTF-8 text: one sequence decoded with the cells it takes, and ISO 8859-1 text converted.

#include "services/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    EXPECT_EQ(latin1_for_terminal(german, out), german);  // the default: not UTF-8
    text_encoding.utf8 = true;
    EXPECT_EQ(std::string(latin1_for_terminal(german, out)),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    const char* plain = "plain";
    EXPECT_EQ(latin1_for_terminal(plain, out), plain);
    text_encoding = TextEncoding{};
}

}  // namespace
