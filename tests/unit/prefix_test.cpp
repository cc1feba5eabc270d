// The prefix area: the key-field reader over a table of typed key fields, and the
// deletions it leads to (one record, n records with EOF, blocks between two marks).

#include "frontend/prefix.h"

#include <gtest/gtest.h>

#include <string>

#include "main_fixture.h"

namespace {

TEST(ReadPrefix, KeyFieldsAsTyped) {
    struct Case {
        const char* row;  // the row from column 0; the key field is its first kw columns
        int kw;
        PrefixKind kind;
        int n;
    };
    using K = PrefixKind;
    const Case cases[] = {
        {"000100 text", 6, K::none, 0},        // the number as drawn
        {"d00100 text", 6, K::delete_one, 0},  // d over the first digit: one record
        {"0d0100 text", 6, K::delete_one, 0},
        {"00010d text", 6, K::delete_one, 0},  // d on the last key position
        {"D     text", 6, K::delete_one, 0},
        {"d 0100", 6, K::delete_one, 0},  // d, a blank, digits and blanks
        {"d 01x0", 6, K::none, 0},
        {"d3 100", 6, K::delete_n, 3},  // d3 and a blank
        {"d3 1 0", 6, K::delete_n, 3},
        {"d3 1x0", 6, K::none, 0},
        {"d12 00", 6, K::delete_n, 12},
        {"d0 100", 6, K::delete_n, 0},
        {"d20100", 6, K::delete_one, 0},  // d2 without the blank: digits to the end
        {"d3x100", 6, K::delete_one, 0},  // digits, then another character
        {"dd0100", 6, K::block_mark, 0},
        {"Dd    ", 6, K::block_mark, 0},
        {"0dd 10", 6, K::block_mark, 0},
        {"dd01x0", 6, K::none, 0},
        {"dx0100", 6, K::delete_one, 0},  // any other character after the d
        {"d%    ", 6, K::delete_one, 0},
        {"%00100", 6, K::none, 0},  // no d: the row runs as a command line
        {"i00100", 6, K::none, 0},
        {"\"00100", 6, K::none, 0},
        {"  d   ", 6, K::delete_one, 0},  // leading blanks are skipped
        {"      ", 6, K::none, 0},        // a blank on the last key position
        {"00    ", 6, K::none, 0},
        {"123456 text", 6, K::none, 0},  // digits over the whole field
        {"d", 1, K::delete_one, 0},
        {"1", 1, K::none, 0},
        {"dd", 2, K::block_mark, 0},
        {"d5 00000", 8, K::delete_n, 5},
        {"d9999990", 8, K::delete_one, 0},
        {"d999999 ", 8, K::delete_n, 999999},
        {"dtext", 0, K::none, 0},  // no key field
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.row) + " kw " + std::to_string(k.kw));
        PrefixCommand p = read_prefix(k.row, k.kw);
        EXPECT_EQ(p.kind, k.kind);
        if (k.kind == K::delete_n) {
            EXPECT_EQ(p.n, k.n);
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
