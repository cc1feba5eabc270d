// The record matching rule that LOCATE, CHANGE and SSPLIT share, and how CHANGE and
// REPLACE keep a record's shown length when a change reaches into its trailing blanks.

#include "edit/match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "edit/change.h"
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

struct LengthCase {
    const char* what;
    int32_t length, c, old, neu, filled, want;
};

TEST(ShownLength, FollowsAChange) {
    const LengthCase cases[] = {
        {"inside the shown text it moves with it", 6, 1, 2, 4, 8, 8},
        {"a removal inside shrinks it", 6, 1, 2, 0, 4, 4},
        {"ends exactly at the shown end", 6, 4, 2, 1, 5, 5},
        {"into the trailing blanks: bytes before stay, new text shows", 4, 3, 3, 1, 7, 4},
        {"into the trailing blanks, shorter than what stood shown", 5, 2, 4, 1, 6, 3},
        {"wholly in the trailing blanks: the new text shows", 3, 5, 1, 2, 9, 7},
        {"wholly in the trailing blanks, removed: nothing shown changes", 3, 5, 1, 0, 7, 3},
        {"never beyond filled", 3, 5, 2, 2, 6, 6},
    };
    for (const LengthCase& k : cases)
        EXPECT_EQ(length_after(k.length, k.c, k.old, k.neu, k.filled), k.want) << k.what;
}

// CHANGE on records whose shown length is shorter than their filled bytes (as LOAD
// leaves lines with trailing blanks): the data follows the matching rule over `filled`,
// the shown length never loses text before the occurrence.
class ChangeRecord : public MainFixture {
   protected:
    Record* make(const std::string& data, int32_t length) {
        Record* r = recnew(data.data(), static_cast<int32_t>(data.size()));
        r->length = length;
        reclink_after(wakt, wakt->top, r, r, 1);
        return r;
    }
    static ChangeOps ops(const std::string& from, const std::string& to, bool all) {
        ChangeOps o{};
        std::memcpy(o.suchk, from.data(), from.size());
        std::memcpy(o.aendk, to.data(), to.size());
        o.chl1 = static_cast<int32_t>(from.size());
        o.chl2 = static_cast<int32_t>(to.size());
        o.ssp1 = 1;
        o.chall = all;
        return o;
    }
};

TEST_F(ChangeRecord, TrailingBlanks) {
    struct {
        const char* what;
        std::string data;
        int32_t length;
        std::string from, to;
        bool all;
        int32_t made;
        std::string after;
        int32_t length_after;
    } cases[] = {
        {"shown text", "abcab   ", 5, "b", "XY", true, 2, "aXYcaXY   ", 7},
        {"in the blanks beyond the shown end", "ab    ", 2, "  ", "x", false, 1, "abx  ", 3},
        {"straddling the shown end", "ab    ", 2, "b ", "", false, 1, "a   ", 1},
        {"every blank pair, A", "ab    ", 2, "  ", "-", true, 2, "ab--", 4},
    };
    for (auto& k : cases) {
        Record* r = make(k.data, k.length);
        int32_t made = change_record(ops(k.from, k.to, k.all), wakt, r);
        EXPECT_EQ(made, k.made) << k.what;
        EXPECT_EQ(std::string(r->data(), r->filled), k.after) << k.what;
        EXPECT_EQ(r->length, k.length_after) << k.what;
        EXPECT_LE(r->length, r->filled) << k.what;
        EXPECT_LE(r->filled, r->capacity) << k.what;
    }
}

// A record that has to grow may move; the workfile's pointers follow it.
TEST_F(ChangeRecord, GrowingRecordMoves) {
    Record* r = make("aaaa", 4);
    wakt->current = r;
    ASSERT_EQ(change_record(ops("a", std::string(200, 'b'), true), wakt, r), 4);
    EXPECT_EQ(r->filled, 800);
    EXPECT_EQ(wakt->current, r);
    EXPECT_EQ(wakt->top->next, r);
    EXPECT_EQ(wakt->last, r);
}

}  // namespace

// Strings longer than 255 bytes can only come from a wide screen row or a stored text,
// never from an 80-column line: they are refused whole, never cut, and nothing changes.
class LongStrings : public MainFixture {};

TEST_F(LongStrings, RefusedWithoutChange) {
    run("100 abc");
    run("200 def");
    run("100");
    wakt->changed = 0;
    const std::string x255(255, 'x'), x256(256, 'x');
    const std::string refused[] = {
        "l /" + x256 + "/",   "l 1 5 /" + x256,     "nl /" + x256 + "/",
        "c /" + x256 + "/a/", "c /a/" + x256 + "/", "c /a/" + x256,
        "ss /" + x256 + "/",  "con /" + x256 + "/", "r 1 /" + x256 + "/",
    };
    for (const std::string& cmd : refused) {
        shown.clear();
        EXPECT_EQ(run(cmd.c_str()), 1) << cmd.substr(0, 8);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "Character string too long") << cmd.substr(0, 8);
        EXPECT_EQ(wakt->count, 2);
        EXPECT_EQ(std::string(wakt->current->data(), wakt->current->filled), "abc");
        EXPECT_EQ(wakt->changed, 0);
    }
    // No target was ever stored: a bare LOCATE still has none.
    EXPECT_EQ(run("l"), 1);
    EXPECT_EQ(shown.back(), "Parameter missing");
    // 255 bytes are accepted and shown cut at 51 in the failure message.
    EXPECT_EQ(run(("l /" + x255 + "/").c_str()), 1);
    EXPECT_EQ(shown.back(), "Character string not found: " + std::string(51, 'x'));
    EXPECT_EQ(run(("r 1 /" + x255 + "/").c_str()), 0);
    EXPECT_EQ(wakt->current->filled, 255);
}

// SSPLIT needs a new record; without storage it fails and the line stays whole.
TEST_F(LongStrings, SsplitWithoutStorage) {
    run("100 abcdef");
    run("100");
    rec_fail_after(1);
    EXPECT_EQ(run("ss /c/"), 1);
    rec_fail_after(0);
    EXPECT_EQ(shown.back(), "No storage available");
    EXPECT_EQ(wakt->count, 1);
    EXPECT_EQ(std::string(wakt->current->data(), wakt->current->filled), "abcdef");
}
