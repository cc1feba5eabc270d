// Record numbers: number_inserted/renumber_locally for inserted records, lookup_record for
// operands, REKEY.

#include "store/numbers.h"

#include <cstring>
#include <string>
#include <vector>

#include "main_fixture.h"

namespace {

using Keys = std::vector<int32_t>;

// Builds a workfile by hand on the one MainFixture provides, so each test controls the numbers
// exactly: build appends records with chosen keys, insert links unnumbered ones and has them
// numbered, and keys reads the outcome back. All of them work on active_workfile, whose chain
// MainFixture::TearDown frees.
class NumbersTest : public MainFixture {
   protected:
    void TearDown() override { MainFixture::TearDown(); }
    // Appends records with the given numbers.
    void build(const Keys& keys) {
        for (int32_t k : keys) {
            Record* r = new_record("x", 1);
            set_key(r, k);
            // The last record is read again in each round, so the keys end up in the order given;
            // a single record is both first and last of the chain it links.
            link_records_after(active_workfile, active_workfile->last, r, r, 1);
        }
    }
    Record* nth(int i) {  // 0 = the top line
        // i must not exceed the number of records, since nothing checks for the end of the chain
        // before following next.
        Record* r = active_workfile->top;
        while (i-- > 0) r = r->next;
        return r;
    }
    // Links n new records after record `after` (0 = the top line), numbers them with
    // number_inserted and returns its result.
    int insert(int after, int32_t n) {
        Record* a = nth(after);
        // Taken before linking, because afterwards a->next is the first new record. It is null
        // when the records are appended.
        Record* s = a->next;
        Record* first = new_record("new", 3);
        Record* last = first;
        // The first record exists already, so n must be at least 1; the loop joins the others in
        // both directions before the whole chain is linked in.
        for (int32_t i = 1; i < n; ++i) {
            Record* r = new_record("new", 3);
            r->prev = last;
            last->next = r;
            last = r;
        }
        link_records_after(active_workfile, a, first, last, n);
        return number_inserted(active_workfile, a, s, n);
    }
    Keys keys() {
        Keys out;
        // Starts behind the top line, whose key is the workfile name and not a number.
        for (Record* r = active_workfile->top->next; r; r = r->next)
            out.push_back(key_to_number(r->key));
        return out;
    }
};

// Between two records the step shrinks with the gap: three after 100 take 120, 140, 160, but five
// steps of 20 would reach 200, so they go by 10. Appending goes to the next hundreds, 250 giving
// 300 and 400.
TEST_F(NumbersTest, NumberInsertedTable) {
    struct Case {
        const char* what;
        Keys before;
        int after;  // index of the record the new ones follow (0 = top line)
        int32_t n;
        // 0 when the old records keep their numbers, 83 when some had to change. With 2 new
        // records after 100 in 100, 102, 150, 170, 400, the new ones get 120 and 140, the next
        // three move to 160, 180 and 200, and 400 stays because it is already higher.
        int rc;
        Keys expect;
    } cases[] = {
        {"one between", {100, 200}, 1, 1, 0, {100, 120, 200}},
        {"three between", {100, 200}, 1, 3, 0, {100, 120, 140, 160, 200}},
        {"five between: step 10", {100, 200}, 1, 5, 0, {100, 110, 120, 130, 140, 150, 200}},
        {"nine between: step 5",
         {100, 200},
         1,
         9,
         0,
         {100, 105, 110, 115, 120, 125, 130, 135, 140, 145, 200}},
        {"step 2", {100, 160}, 1, 20, 0, {100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120,
                                          122, 124, 126, 128, 130, 132, 134, 136, 138, 140, 160}},
        {"step 1", {100, 105}, 1, 3, 0, {100, 101, 102, 103, 105}},
        {"one in a gap of two", {100, 102}, 1, 1, 0, {100, 101, 102}},
        {"renumbering", {100, 102, 150, 170, 400}, 1, 2, 83, {100, 120, 140, 160, 180, 200, 400}},
        {"renumbering stops at once", {100, 102, 300}, 1, 2, 83, {100, 120, 140, 160, 300}},
        {"before the first", {100, 200}, 0, 1, 0, {20, 100, 200}},
        {"append", {100, 250}, 2, 1, 0, {100, 250, 300}},
        {"append two", {100, 250}, 2, 2, 0, {100, 250, 300, 400}},
        {"append to empty", {}, 0, 3, 0, {100, 200, 300}},
        {"append near the end", {99999950}, 1, 1, 0, {99999950, 99999960}},
        {"append after the last number renumbers all", {50, 99999999}, 2, 1, 83, {20, 40, 60}},
        {"renumbering that would pass the last number renumbers all",
         {99999998, 99999999},
         1,
         1,
         83,
         {20, 40, 60}},
        {"renumbering that reaches the last number renumbers all",
         {99999900, 99999901, 99999902, 99999903, 99999904, 99999905},
         1,
         1,
         83,
         {20, 40, 60, 80, 100, 120, 140}},
    };
    for (const auto& k : cases) {
        // Only the top line survives from one case to the next; last and current must go back to
        // it, as they would otherwise point to freed records, and build appends after last.
        free_record_chain(active_workfile->top->next);
        active_workfile->top->next = nullptr;
        active_workfile->last = active_workfile->current = active_workfile->top;
        active_workfile->count = 0;
        build(k.before);
        EXPECT_EQ(insert(k.after, k.n), k.rc) << k.what;
        EXPECT_EQ(keys(), k.expect) << k.what;
    }
}

// A local renumbering that would have to pass 99999999 renumbers the whole workfile
// instead: the keys stay eight digits, unique and increasing, so every record can still
// be named by its number.
TEST_F(NumbersTest, RenumberLocallyNeverPassesEightDigits) {
    Keys high;
    // The keys end at 99998995. With steps of 20 the 40 new records would reach 99998800 and the
    // 199 behind them 100002780, never catching up with an old key, so local renumbering cannot
    // succeed.
    for (int32_t i = 0; i < 200; ++i) high.push_back(99998000 + 5 * i);
    build(high);
    EXPECT_EQ(insert(1, 40), 83);
    Keys got = keys();
    ASSERT_EQ(got.size(), high.size() + 40);
    // Strictly increasing also proves that no number occurs twice.
    for (size_t i = 1; i < got.size(); ++i) EXPECT_LT(got[i - 1], got[i]) << i;
    EXPECT_LE(got.back(), kMaxKey);
    for (Record* r = active_workfile->top->next; r; r = r->next) EXPECT_EQ(std::strlen(r->key), 8u);
}

// Appending and then filling a gap must both leave the neighbours' numbers alone, also when the
// second insertion follows the first.
TEST_F(NumbersTest, NumberInsertedTouchesOnlyTheNewRecords) {
    build({100, 200, 300});
    insert(3, 2);
    EXPECT_EQ(keys(), (Keys{100, 200, 300, 400, 500}));
    insert(1, 1);
    EXPECT_EQ(keys(), (Keys{100, 120, 200, 300, 400, 500}));
}

// Text that is no number, such as a workfile name, blanks or an empty key, yields 0.
TEST_F(NumbersTest, KeyToNumber) {
    EXPECT_EQ(key_to_number("00000120"), 120);
    EXPECT_EQ(key_to_number("MAIN    "), 0);
    EXPECT_EQ(key_to_number("        "), 0);
    EXPECT_EQ(key_to_number(""), 0);
    EXPECT_EQ(key_to_number("99999999"), 99999999);
}

TEST_F(NumbersTest, LookupRecord) {
    build({100, 200, 300});
    Record* r100 = nth(1);
    Record* r200 = nth(2);
    Record* r300 = nth(3);
    // A current line in the middle gives *, N and P three different answers.
    active_workfile->current = r200;
    struct Case {
        // 1 looks for a number that must match exactly, 3 takes a letter or * naming a position.
        int kind;
        const char* num;
        int rc;
        Record* found;
    } cases[] = {
        {1, "00000200", kFound, r200},
        {1, "00000150", kNotFound, nullptr},
        {1, "00000400", kNotFound, nullptr},
        {1, "00000050", kNotFound, nullptr},
        {3, "T", kFound, active_workfile->top},
        {3, "B", kFound, r300},
        {3, "L", kFound, r300},
        {3, "F", kFound, r100},
        {3, "*", kFound, r200},
        {3, "N", kFound, r300},
        {3, "P", kFound, r100},
        {3, "S", kNoSet, nullptr},
    };
    for (const auto& k : cases) {
        Record* found = nullptr;
        char key[9] = "";
        EXPECT_EQ(lookup_record(active_workfile, k.kind, k.num, &found, key), k.rc) << k.num;
        // The outputs are compared only after a hit; k.found is null in the other cases.
        if (k.rc == kFound) {
            EXPECT_EQ(found, k.found) << k.num;
            EXPECT_STREQ(key, k.found->key) << k.num;
        }
    }
}

// In an empty workfile F and N find no next record, while B falls back to the top line. Once a
// record exists, P from the first one also reaches the top line.
TEST_F(NumbersTest, LookupRecordAtTheEnds) {
    Record* found = nullptr;
    char key[9];
    EXPECT_EQ(lookup_record(active_workfile, 3, "F", &found, key), kNoNext);
    EXPECT_EQ(lookup_record(active_workfile, 3, "N", &found, key), kNoNext);
    EXPECT_EQ(lookup_record(active_workfile, 3, "P", &found, key), kNoPrevious);
    ASSERT_EQ(lookup_record(active_workfile, 3, "B", &found, key), kFound);
    EXPECT_EQ(found, active_workfile->top);
    EXPECT_STREQ(key, "MAIN    ");
    build({100});
    active_workfile->current = nth(1);
    ASSERT_EQ(lookup_record(active_workfile, 3, "P", &found, key), kFound);
    EXPECT_EQ(found, active_workfile->top);
    EXPECT_EQ(lookup_record(active_workfile, 3, "N", &found, key), kNoNext);
    // Both fields are set by hand to make S usable; the SET line may be the top line itself.
    active_workfile->set_state = 2;
    active_workfile->set_line = active_workfile->top;
    ASSERT_EQ(lookup_record(active_workfile, 3, "S", &found, key), kFound);
    EXPECT_EQ(found, active_workfile->top);
}

}  // namespace
