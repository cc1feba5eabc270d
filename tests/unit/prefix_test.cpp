// The prefix area: the key-field reader over a table of typed key fields, the deletions it
// leads to (one record, n records with EOF, blocks between two marks), and the commands
// that insert, duplicate, shift, copy and move.

#include "frontend/prefix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main_fixture.h"

namespace {

TEST(ReadPrefix, KeyFieldsAsTyped) {
    struct Case {
        const char* row;  // the row from column 0; the key field is its first kw columns
        int kw;
        PrefixKind kind;
        int n;  // for delete_n, and for the other commands but none
        bool counted;
    };
    using K = PrefixKind;
    const Case cases[] = {
        {"000100 text", 6, K::none, 0, false},        // the number as drawn
        {"d00100 text", 6, K::delete_one, 0, false},  // d over the first digit: one record
        {"0d0100 text", 6, K::delete_one, 0, false},
        {"00010d text", 6, K::delete_one, 0, false},  // d on the last key position
        {"D     text", 6, K::delete_one, 0, false},
        {"d 0100", 6, K::delete_one, 0, false},  // d, a blank, digits and blanks
        {"d 01x0", 6, K::none, 0, false},
        {"d3 100", 6, K::delete_n, 3, true},  // d3 and a blank
        {"d3 1 0", 6, K::delete_n, 3, true},
        {"d3 1x0", 6, K::none, 0, false},
        {"d12 00", 6, K::delete_n, 12, true},
        {"d0 100", 6, K::delete_n, 0, true},
        {"d20100", 6, K::delete_one, 0, false},  // d2 without the blank: digits to the end
        {"d3x100", 6, K::delete_one, 0, false},  // digits, then another character
        {"dd0100", 6, K::block_mark, 0, false},
        {"Dd    ", 6, K::block_mark, 0, false},
        {"0dd 10", 6, K::block_mark, 0, false},
        {"dd01x0", 6, K::none, 0, false},
        {"dx0100", 6, K::delete_one, 0, false},  // any other character after the d
        {"d%    ", 6, K::delete_one, 0, false},
        {"%00100", 6, K::none, 0, false},  // no prefix letter: the row runs as a command line
        {"t00100", 6, K::none, 0, false},
        {"  d   ", 6, K::delete_one, 0, false},  // leading blanks are skipped
        {"      ", 6, K::none, 0, false},        // a blank on the last key position
        {"00    ", 6, K::none, 0, false},
        {"123456 text", 6, K::none, 0, false},  // digits over the whole field
        {"d", 1, K::delete_one, 0, false},
        {"1", 1, K::none, 0, false},
        {"dd", 2, K::block_mark, 0, false},
        {"d5 00000", 8, K::delete_n, 5, true},
        {"d9999990", 8, K::delete_one, 0, false},
        {"d999999 ", 8, K::delete_n, 999999, true},
        {"dtext", 0, K::none, 0, false},  // no key field
        // Insert: i or a, with the digits of the number behind it; a count needs a blank.
        {"i00100", 6, K::insert, 1, false},
        {"I 1200", 6, K::insert, 1, false},  // i and a blank over 001200
        {"i3 200", 6, K::insert, 3, true},
        {"i31200", 6, K::insert, 1, false},  // i3 without the blank: digits to the end
        {"0i3 00", 6, K::insert, 3, true},
        {"a00100", 6, K::insert, 1, false},
        {"A12 00", 6, K::insert, 12, true},
        {"i0 100", 6, K::insert, 0, true},
        {"i", 1, K::insert, 1, false},
        // Duplicate: " and "n, "" a block end.
        {"\"00100", 6, K::duplicate, 1, false},
        {"\"2 100", 6, K::duplicate, 2, true},
        {"\"\"0100", 6, K::duplicate_block, 1, false},
        {"00\"\"00", 6, K::duplicate_block, 1, false},
        // Copy and move, alone or as block ends, and their destinations.
        {"c00100", 6, K::copy, 1, false},
        {"C 0100", 6, K::copy, 1, false},
        {"cc0100", 6, K::copy_block, 1, false},
        {"cC    ", 6, K::copy_block, 1, false},
        {"m00100", 6, K::move, 1, false},
        {"mm0100", 6, K::move_block, 1, false},
        {"f00100", 6, K::after, 1, false},
        {"P00100", 6, K::before, 1, false},
        {"f2 100", 6, K::after, 2, true},  // read, and refused when it runs
        {"ff0100", 6, K::none, 0, false},  // no doubled form: a command line
        // Shift by one column, or by the count.
        {">00100", 6, K::shift_right, 1, false},
        {">2 100", 6, K::shift_right, 2, true},
        {"<00100", 6, K::shift_left, 1, false},
        {"<10 00", 6, K::shift_left, 10, true},
        // Anything else after these letters runs the row as a command line, as a command
        // typed over the key field always did.
        {"copy 0 text", 6, K::none, 0, false},
        {"po 500 text", 6, K::none, 0, false},
        {"i /x/ text", 6, K::none, 0, false},
        {"cc01x0", 6, K::none, 0, false},
        {"i3x100", 6, K::none, 0, false},
        {"i3 1x0", 6, K::none, 0, false},
        {">>0100", 6, K::none, 0, false},
        {"c%0100", 6, K::none, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.row) + " kw " + std::to_string(k.kw));
        PrefixCommand p = read_prefix(k.row, k.kw);
        EXPECT_EQ(p.kind, k.kind);
        if (k.kind != K::none && k.kind != K::delete_one && k.kind != K::block_mark) {
            EXPECT_EQ(p.n, k.n);
            EXPECT_EQ(p.counted, k.counted);
        }
    }
}

class PrefixTest : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        for (const char* line : {"100 a", "200 b", "300 c", "400 d", "500 e"}) run(line);
        prefix_state.block_mark_set = 0;
    }
    static Record* rec(const char* key8) {
        for (Record* r = active_workfile->top->next; r; r = r->next)
            if (std::string(r->key) == key8) return r;
        return nullptr;
    }
    static std::string keys() {
        std::string s;
        for (Record* r = active_workfile->top->next; r; r = r->next)
            s += std::string(r->key, 5, 3) + " ";
        return s;
    }
};

TEST_F(PrefixTest, DeletingRecordsMovesTheCurrentLineToThePredecessor) {
    active_workfile->changed = 0;
    prefix_delete(active_workfile, rec("00000200"));
    EXPECT_EQ(keys(), "100 300 400 500 ");
    EXPECT_EQ(active_workfile->current, rec("00000100"));
    EXPECT_EQ(active_workfile->count, 4);
    EXPECT_EQ(active_workfile->changed, 1);

    EXPECT_EQ(prefix_delete_n(active_workfile, rec("00000300"), 2), 2);
    EXPECT_EQ(keys(), "100 500 ");
    EXPECT_EQ(taken(), "");
    EXPECT_EQ(prefix_delete_n(active_workfile, rec("00000500"), 0), 0);
    EXPECT_EQ(active_workfile->current, rec("00000100"));
    EXPECT_EQ(active_workfile->count, 2);
}

TEST_F(PrefixTest, DeletingMoreRecordsThanRemainShowsEof) {
    run("po 400;set");
    EXPECT_EQ(prefix_delete_n(active_workfile, rec("00000400"), 9), 2);
    EXPECT_EQ(taken(), "EOF\n");
    EXPECT_EQ(keys(), "100 200 300 ");
    EXPECT_EQ(active_workfile->last, rec("00000300"));
    EXPECT_EQ(active_workfile->current, rec("00000300"));
    EXPECT_EQ(active_workfile->set_state, 2);  // the SET line went with them
    EXPECT_EQ(active_workfile->set_line, rec("00000300"));
}

TEST_F(PrefixTest, BlocksBetweenTwoMarksAreDeletedAndALoneMarkStays) {
    prefix_mark(rec("00000200"));
    EXPECT_EQ(prefix_state.block_mark_set, 1);
    prefix_delete_blocks(active_workfile);  // one mark: nothing to delete yet
    EXPECT_EQ(keys(), "100 200 300 400 500 ");
    EXPECT_EQ(rec("00000200")->mark, 'D');
    prefix_mark(rec("00000300"));
    prefix_mark(rec("00000500"));
    prefix_delete_blocks(active_workfile);
    EXPECT_EQ(prefix_state.block_mark_set, 0);
    EXPECT_EQ(keys(), "100 400 500 ");
    EXPECT_EQ(active_workfile->current, rec("00000100"));
    EXPECT_EQ(rec("00000500")->mark, 'D');
    EXPECT_EQ(active_workfile->count, 3);
}

}  // namespace

// The shift moves the data and nothing else; a shift that would lose a character that is
// not blank (on the left, or past a fixed width on the right) changes nothing.
TEST_F(PrefixTest, ShiftMovesTheDataAndRefusesToLoseText) {
    struct Case {
        const char* text;
        int32_t n;
        bool right;
        int32_t width;  // WIDTH: 0 for variable records
        bool done;
        const char* after;
    } cases[] = {
        {"abc", 2, true, 0, true, "  abc"},
        {"  abc", 2, false, 0, true, "abc"},
        {"  abc", 3, false, 0, false, "  abc"},  // the a would go
        {" abc", 1, false, 0, true, "abc"},
        {"abc", 1, false, 0, false, "abc"},
        {"   ", 5, false, 0, true, ""},  // only blanks: the record empties
        {"", 3, true, 0, true, ""},      // no text to shift
        {"abc", 2, true, 5, true, "  abc"},
        {"abc", 3, true, 5, false, "abc"},   // the c would pass the width
        {"ab  ", 2, true, 4, true, "  ab"},  // only blanks pass the width: they go
        {"abc", 0, true, 0, false, "abc"},   // a count of 0 is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " by " + std::to_string(c.n));
        Record* r = rec("00000300");
        Record* fresh = new_record(c.text, static_cast<int32_t>(std::strlen(c.text)));
        ASSERT_NE(fresh, nullptr);
        std::memcpy(fresh->key, r->key, sizeof r->key);
        replace_record(active_workfile, r, fresh);
        free_record(r);
        active_workfile->width = c.width;
        active_workfile->changed = 0;
        taken();
        EXPECT_EQ(prefix_shift(active_workfile, fresh, c.n, c.right), c.done);
        r = rec("00000300");
        EXPECT_EQ(std::string(r->data(), static_cast<size_t>(r->length)), c.after);
        EXPECT_LE(r->length, r->filled);
        EXPECT_EQ(active_workfile->changed, c.done && std::strlen(c.text) > 0 ? 1 : 0);
        EXPECT_EQ(taken().empty(), c.done);
    }
}
