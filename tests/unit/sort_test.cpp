// SORT's two comparisons (whole records and fields), the numbers it reads, and the sort
// itself: the records come out in the comparison's order, relinked and renumbered.

#include "edit/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "store/numbers.h"
#include "store/record.h"

namespace {

// A record outside any workfile, freed at the end of the test.
struct Rec {
    Record* r;
    explicit Rec(const std::string& s) : r(new_record(s.data(), static_cast<int32_t>(s.size()))) {}
    ~Rec() { free_record(r); }
};

int sign(int v) { return (v > 0) - (v < 0); }

TEST(SortNumber, Table) {
    struct {
        std::string text;
        double want;
    } cases[] = {
        {"12", 12},
        {"  12.5x", 12.5},
        {"-3", -3},
        {"+.5", 0.5},
        {"1e3", 1000},
        {"1.5E-2kg", 0.015},
        {"7e", 7},
        {"7e+", 7},
        {"7e+x", 7},
        {"abc", 0},
        {"", 0},
        {".", 0},
        {"-", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"3,5", 3},
        {"12 34", 12},
        // The number is read from at most the field's first 99 bytes.
        {std::string(98, ' ') + "12", 1},
        {std::string(97, ' ') + "12", 12},
    };
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(sort_number(c.text.data(), static_cast<int32_t>(c.text.size())), c.want)
            << "'" << c.text << "'";
    // Never beyond the bytes given.
    EXPECT_DOUBLE_EQ(sort_number("123", 2), 12);
    // A whole record skips any number of leading blanks.
    Rec far(std::string(200, ' ') + "42");
    EXPECT_DOUBLE_EQ(record_number(far.r), 42);
}

// The whole-record letters of sort_settings: case, numeric and the direction.
void letters(bool descending, bool nocase, bool numeric) {
    sort_settings.field_count = 0;
    sort_settings.whole_ignore_case = nocase;
    sort_settings.whole_numeric = numeric;
    sort_settings.whole_greater_result = descending ? -1 : 1;
    sort_settings.whole_smaller_result = -sort_settings.whole_greater_result;
}

TEST(CompareWholeRecords, Table) {
    struct {
        const char *a, *b;
        bool d, i, n;
        int want;
    } cases[] = {
        {"alpha", "beta", false, false, false, -1},
        {"beta", "alpha", false, false, false, 1},
        {"same", "same", false, false, false, 0},
        {"a", "a ", false, false, false, -1},  // the shorter first
        {"a", "a ", true, false, false, 1},    // D reverses the length rule too
        {"B", "a", false, false, false, -1},   // capitals before small letters
        {"B", "a", false, true, false, 1},     // I: B as b
        {"ABC", "abc", false, true, false, 0},
        {"[", "a", false, true, false, -1},      // only A-Z fold: [ stays below a
        {"\xe4", "A", false, false, false, -1},  // bytes 128-255 before ASCII
        {"\xff", " ", false, false, false, -1},
        {"\x80", "\xff", false, false, false, -1},
        {"\xc4", "\xe4", false, true, false, -1},             // national letters do not fold
        {"abcdefgh1", "abcdefgh2", false, false, false, -1},  // beyond eight bytes
        {"10", "9", false, false, true, 1},
        {"abc", "9", false, false, true, -1},  // no number is 0
        {"  5", "5", false, false, true, 0},
        {"-1", "abc", false, false, true, -1},
        {"10", "9", true, false, true, -1},
        {"1e2", "99", false, false, true, 1},
    };
    for (auto& c : cases) {
        letters(c.d, c.i, c.n);
        Rec a(c.a), b(c.b);
        EXPECT_EQ(sign(compare_whole_records(a.r, b.r)), c.want) << c.a << " / " << c.b;
        EXPECT_EQ(sign(compare_whole_records(b.r, a.r)), -c.want) << c.b << " / " << c.a;
    }
}

SortField field(int32_t begin, int32_t len, bool descending = false, bool nocase = false,
                bool numeric = false) {
    return {begin, len, descending ? -1 : 1, descending ? 1 : -1, nocase, numeric};
}

TEST(CompareByFields, Table) {
    struct {
        std::vector<SortField> fields;
        const char *a, *b;
        int want;
    } cases[] = {
        {{field(1, 3)}, "abcX", "abcY", 0},  // only the field counts
        {{field(4, 1)}, "abcX", "abcY", -1},
        {{field(2, 2)}, "xab", "yab", 0},
        {{field(1, 3)}, "ab", "abc", -1},  // ends before the last column: shorter first
        {{field(1, 5)}, "abc", "ab", 1},
        {{field(1, 2)}, "abX", "abYY", 0},  // both reach the last column: equal
        {{field(3, 5)}, "ab", "a", 1},      // neither reaches the field: whole lengths
        {{field(3, 5)}, "ab", "xy", 0},
        {{field(1, 5, true)}, "abc", "ab", -1},  // D reverses the length rule
        {{field(1, 1, false, true)}, "B", "a", 1},
        {{field(1, 1)}, "B", "a", -1},
        {{field(1, 1)}, "\xe4", "A", -1},
        {{field(5, 3, false, false, true)}, "x", "xxxx-1", 1},  // too short: value 0
        {{field(1, 2, false, false, true)}, "10abc", "9 abc", 1},
        {{field(1, 2, false, false, true)}, "099", "10", -1},  // reads "09" and "10"
        {{field(1, 1), field(2, 1, true)}, "ab", "ac", 1},     // second field descending
        {{field(2, 1), field(1, 1)}, "ba", "ab", -1},          // the order given decides
        {{field(1, 1), field(3, 1, false, false, true)}, "a 2", "a10", 1},
    };
    for (auto& c : cases) {
        letters(false, false, false);
        sort_settings.field_count = static_cast<int>(c.fields.size());
        std::copy(c.fields.begin(), c.fields.end(), sort_settings.fields);
        Rec a(c.a), b(c.b);
        EXPECT_EQ(sign(compare_by_fields(a.r, b.r)), c.want) << c.a << " / " << c.b;
        EXPECT_EQ(sign(compare_by_fields(b.r, a.r)), -c.want) << c.b << " / " << c.a;
    }
}

// SORT through the interpreter on records built to defeat shortcuts: bytes of both signs,
// both cases, blanks, digits, prefixes shared over 8, 16 and 28 bytes, and lengths around
// every multiple of eight.
class SortCommand : public MainFixture {
   protected:
    void SetUp() override { MainFixture::SetUp(); }
    void fill(const std::vector<std::string>& lines) {
        Record* a = active_workfile->last;
        for (const std::string& s : lines) {
            Record* r = new_record(s.data(), static_cast<int32_t>(s.size()));
            ASSERT_NE(r, nullptr);
            link_records_after(active_workfile, active_workfile->last, r, r, 1);
        }
        number_inserted(active_workfile, a, nullptr, static_cast<int32_t>(lines.size()));
        active_workfile->current = active_workfile->last;
    }
    static std::vector<std::string> random_lines(int n, unsigned seed) {
        std::mt19937 rng(seed);
        const char alphabet[] = "aAbBzZ 019.-e\x80\xe4\xff";
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            const char* prefixes[] = {"", "", "prefix__", "prefix__prefix__",
                                      "prefix__AAAAAAAAAAAAAAAAAAAA"};
            std::string s = prefixes[rng() % 5];
            for (size_t k = rng() % 9; k > 0; --k) s += alphabet[rng() % (sizeof alphabet - 1)];
            out.push_back(s);
        }
        return out;
    }
    std::vector<Record*> records(Record* from, Record* to) {
        std::vector<Record*> v;
        for (Record* r = from;; r = r->next) {
            v.push_back(r);
            if (r == to) break;
        }
        return v;
    }
    // Links both ways, last, count and strictly increasing keys.
    void check_list() {
        int32_t n = 0;
        Record* p = active_workfile->top;
        for (Record* r = active_workfile->top->next; r; p = r, r = r->next, ++n) {
            ASSERT_EQ(r->prev, p);
            if (p != active_workfile->top) {
                ASSERT_LT(std::string(p->key), std::string(r->key));
            }
        }
        EXPECT_EQ(active_workfile->last, p);
        EXPECT_EQ(active_workfile->count, n);
    }
    static std::vector<std::string> texts(const std::vector<Record*>& v) {
        std::vector<std::string> out;
        for (Record* r : v) out.emplace_back(r->data(), r->filled);
        return out;
    }
};

TEST_F(SortCommand, ResultIsOrderedByTheComparison) {
    const char* operands[] = {"",
                              "a",
                              "d",
                              "i",
                              "n",
                              "d i",
                              "d n",
                              "1 3",
                              "d 2 4 i 7 3",
                              "n 1 4",
                              "9 8",
                              "i 1:2, d 5:9",
                              "a (1 1, 3 2) d 8 4",
                              "d (2 1) 1 1"};
    unsigned seed = 1;
    for (const char* ops : operands) {
        SCOPED_TRACE(ops);
        run("de all");
        fill(random_lines(3000, seed++));
        std::vector<std::string> before =
            texts(records(active_workfile->top->next, active_workfile->last));
        std::string cmd = std::string("sort ") + ops;
        ASSERT_EQ(run(cmd.c_str()), 0);
        ASSERT_EQ(shown.back(), "Sorted");
        check_list();
        std::vector<Record*> after = records(active_workfile->top->next, active_workfile->last);
        EXPECT_EQ(active_workfile->current, active_workfile->last);
        auto cmp = sort_settings.field_count ? compare_by_fields : compare_whole_records;
        for (size_t i = 1; i < after.size(); ++i)
            ASSERT_LE(cmp(after[i - 1], after[i]), 0) << "at " << i;
        std::vector<std::string> got = texts(after);
        std::sort(before.begin(), before.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, before);  // the same records, none lost or copied twice
    }
}

// Records are relinked, never copied: the same blocks come back in the new order.
TEST_F(SortCommand, RelinksWithoutCopying) {
    fill({"gamma", "alpha", "beta"});
    std::vector<Record*> blocks = records(active_workfile->top->next, active_workfile->last);
    ASSERT_EQ(run("sort"), 0);
    std::vector<Record*> now = records(active_workfile->top->next, active_workfile->last);
    EXPECT_EQ(now, (std::vector<Record*>{blocks[1], blocks[2], blocks[0]}));
    EXPECT_EQ(texts(now), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_STREQ(now[0]->key, "00000100");
    EXPECT_STREQ(now[2]->key, "00000300");
    EXPECT_EQ(active_workfile->current, blocks[0]);
    EXPECT_EQ(active_workfile->changed, 1);
}

// A line range sorts only its records and numbers them between its neighbours.
TEST_F(SortCommand, LineRange) {
    fill({"z", "d", "c", "b", "a", "y"});  // 100 .. 600
    ASSERT_EQ(run("sort (200 500)"), 0);
    EXPECT_EQ(texts(records(active_workfile->top->next, active_workfile->last)),
              (std::vector<std::string>{"z", "a", "b", "c", "d", "y"}));
    check_list();
    EXPECT_EQ(std::string(active_workfile->current->data(), 1), "d");
    EXPECT_EQ(std::string(active_workfile->current->next->key), "00000600");
    EXPECT_EQ(std::string(active_workfile->top->next->key), "00000100");
}

// Every refused SORT leaves the workfile exactly as it was.
TEST_F(SortCommand, RefusedLeavesWorkfileAlone) {
    fill({"c", "b", "a"});
    active_workfile->changed = 0;
    std::vector<Record*> blocks = records(active_workfile->top->next, active_workfile->last);
    const char* refused[] = {
        "sort 1 5 3 4", "sort 5 0",     "sort 5:3",           "sort 0 5",    "sort 1",
        "sort 1 5 d",   "sort (t 100)", "sort (300 100)",     "sort (100",   "sort (100 300 x",
        "sort 1 2)",    "sort x",       "sort 99999999999 1", "sort ((1 2))"};
    for (const char* cmd : refused) {
        EXPECT_EQ(run(cmd), 1) << cmd;
        EXPECT_EQ(records(active_workfile->top->next, active_workfile->last), blocks) << cmd;
        EXPECT_EQ(active_workfile->changed, 0) << cmd;
    }
}

TEST_F(SortCommand, HundredFields) {
    fill({"b", "a"});
    std::string cmd = "sort";
    for (int i = 1; i <= 100; ++i) cmd += " " + std::to_string(i) + " 1";
    EXPECT_EQ(run(cmd.c_str()), 0);
    EXPECT_EQ(sort_settings.field_count, 100);
    EXPECT_EQ(run((cmd + " 101 1").c_str()), 1);
    EXPECT_EQ(shown.back(), "More than 100 sort fields");
}

}  // namespace
