// The record matching rule that LOCATE, CHANGE and SSPLIT share.

#include "edit/match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "store/record.h"

namespace {

// Searches in a buffer of exactly the record's size, so that the sanitizer build catches
// any read outside the searched bytes.
int32_t match(const std::string& data, int32_t a, int32_t e, const std::string& pat,
              bool nocase = false) {
    std::vector<char> hay(data.begin(), data.end());
    return match_at(hay.data(), static_cast<int32_t>(hay.size()), a, e, pat.data(),
                    static_cast<int32_t>(pat.size()), nocase);
}

struct Case {
    const char* what;
    std::string data;
    int32_t a, e;
    std::string pat;
    bool nocase;
    int32_t want;  // 0-based offset, -1 = not contained
};

TEST(MatchRule, Table) {
    const Case cases[] = {
        {"first occurrence wins", "banana", 1, 0, "an", false, 1},
        {"begin column skips an earlier one", "banana", 3, 0, "an", false, 3},
        {"occurrence must lie wholly in the range", "banana", 3, 4, "an", false, -1},
        {"range end is the last column of the occurrence", "banana", 2, 3, "an", false, 1},
        {"end column beyond the record", "abcabc", 4, 50, "abc", false, 3},
        {"record of 9 bytes searched up to column 9", "xxxxxxabc", 5, 10, "abc", false, 6},
        {"record shorter than the begin column", "abc", 4, 0, "c", false, -1},
        {"record shorter than begin + len - 1", "abcd", 3, 0, "cde", false, -1},
        {"empty record", "", 1, 0, "a", false, -1},
        {"target as long as the record", "abc", 1, 0, "abc", false, 0},
        {"target longer than the range", "abcdef", 2, 3, "bcd", false, -1},
        {"single byte", "xyzzy", 1, 0, "z", false, 2},
        {"single byte, case folded", "xyZzy", 1, 0, "z", true, 2},
        {"case-sensitive by default", "ABC", 1, 0, "abc", false, -1},
        {"I: ASCII letters equal their other case", "xaBc", 1, 0, "AbC", true, 1},
        {"I: an umlaut is not its capital", "\xe4x", 1, 0, "\xc4x", true, -1},
        {"I: @ is not a backquote", "a`", 1, 0, "A@", true, -1},
        {"I: [ is not {", "{", 1, 0, "[", true, -1},
        {"zero bytes in the target", std::string("a\0b\0c", 5), 1, 0, std::string("b\0c", 3), false,
         2},
        {"blank target", "a b", 1, 0, " ", false, 1},
        {"trailing blanks are searched", "ab  ", 1, 0, "b  ", false, 1},
        {"last candidate", std::string(40, 'x') + "yz", 1, 0, "yz", false, 40},
        {"range end cuts a long record", std::string(40, 'x') + "yz", 1, 41, "yz", false, -1},
        {"begin column near the end of int", "abc", 2147483647, 0, "ab", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match(c.data, c.a, c.e, c.pat, c.nocase), c.want) << c.what;
}

// The plain definition of the rule: every candidate column from left to right.
int32_t reference(const std::string& d, int32_t a, int32_t e, const std::string& p, bool nocase) {
    int64_t end = (e == 0 || static_cast<int32_t>(d.size()) <= e) ? d.size() : e;
    auto fold = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch; };
    for (int64_t c = a; c <= end - static_cast<int64_t>(p.size()) + 1; ++c) {
        bool same = true;
        for (size_t i = 0; i < p.size() && same; ++i) {
            char x = d[c - 1 + i], y = p[i];
            same = nocase ? fold(x) == fold(y) : x == y;
        }
        if (same) return static_cast<int32_t>(c - 1);
    }
    return -1;
}

// Records of every length up to 100 over a small alphabet, so that occurrences fall at
// every position, at the block edges of the fast path and in its last overlapping block.
TEST(MatchRule, AgreesWithTheDefinition) {
    std::mt19937 rng(7);
    const char alphabet[] = "aAbB \xe4\xc4";
    auto pick = [&] { return alphabet[rng() % (sizeof alphabet - 1)]; };
    for (int round = 0; round < 20000; ++round) {
        std::string d(rng() % 101, ' ');
        for (char& ch : d) ch = pick();
        std::string p(1 + rng() % 5, ' ');
        for (char& ch : p) ch = pick();
        int32_t a = 1 + static_cast<int32_t>(rng() % 8);
        int32_t e = (rng() % 3 == 0) ? 0 : a + static_cast<int32_t>(rng() % 100);
        bool nocase = rng() % 2;
        ASSERT_EQ(match(d, a, e, p, nocase), reference(d, a, e, p, nocase))
            << "data '" << d << "' a " << a << " e " << e << " pat '" << p << "' I " << nocase;
    }
}

}  // namespace
