// CHANGE on one record: how CHANGE and REPLACE keep a record's shown length when a change
// reaches into its trailing blanks, and a record that moves as it grows.

#include "edit/change.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main_fixture.h"
#include "store/record.h"

namespace {

struct LengthCase {
    const char* what;
    int32_t length, c, old, new_length, filled, want;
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
        EXPECT_EQ(length_after(k.length, k.c, k.old, k.new_length, k.filled), k.want) << k.what;
}

// CHANGE on records whose shown length is shorter than their filled bytes (as LOAD
// leaves lines with trailing blanks): the data follows the matching rule over `filled`,
// the shown length never loses text before the occurrence.
class ChangeRecord : public MainFixture {
   protected:
    Record* make(const std::string& data, int32_t length) {
        Record* r = new_record(data.data(), static_cast<int32_t>(data.size()));
        r->length = length;
        link_records_after(active_workfile, active_workfile->top, r, r, 1);
        return r;
    }
    static ChangeOps ops(const std::string& from, const std::string& to, bool all) {
        ChangeOps o{};
        std::memcpy(o.search_text, from.data(), from.size());
        std::memcpy(o.replacement_text, to.data(), to.size());
        o.search_length = static_cast<int32_t>(from.size());
        o.replacement_length = static_cast<int32_t>(to.size());
        o.range_first = 1;
        o.all_occurrences = all;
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
        int32_t made = change_record(ops(k.from, k.to, k.all), active_workfile, r);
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
    active_workfile->current = r;
    ASSERT_EQ(change_record(ops("a", std::string(200, 'b'), true), active_workfile, r), 4);
    EXPECT_EQ(r->filled, 800);
    EXPECT_EQ(active_workfile->current, r);
    EXPECT_EQ(active_workfile->top->next, r);
    EXPECT_EQ(active_workfile->last, r);
}

}  // namespace
