// The record store: the shape of a new workfile, the pointer rules of inserting,
// removing, clearing and growing records, and records carved from chunks.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "store/record.h"
#include "store/redraw.h"
#include "store/signalhold.h"
#include "store/workfile.h"

namespace {

// Exercises the store functions on real linked records and checks the list, the pointers into it
// and the settings after each step. A test usually fills the active workfile through append, calls
// a store function, then compares the result through texts, which also verifies the links and the
// count. The top record is the head of the list: it is not counted, and it is where pointers rest
// when no record is left for them. The globals active_workfile, main_workfile and work_record are
// shared with the store, so their values must be set before a call that reads them. Separate tests
// cover signals held back during store work, and memory given back after a clear.
class StoreTest : public MainFixture {
   protected:
    // Appends records with the given texts after the last record.
    std::vector<Record*> append(const std::vector<std::string>& texts) {
        std::vector<Record*> made;
        for (const std::string& t : texts) {
            Record* r = new_record(t.data(), static_cast<int32_t>(t.size()));
            // A single record is passed as both ends of the chain. The last pointer is read anew
            // on each pass, so the texts end up in the order given and the returned index n is the
            // n-th text.
            link_records_after(active_workfile, active_workfile->last, r, r, 1);
            made.push_back(r);
        }
        return made;
    }
    // The texts in forward order, after checking that the backward walk and count agree.
    static std::vector<std::string> texts(const Workfile* w) {
        std::vector<std::string> fwd;
        int n = 0;
        // Starting from the top record makes the first record's back link part of the check, and
        // on an empty list it makes last equal to top.
        const Record* prev = w->top;
        for (const Record* r = w->top->next; r; prev = r, r = r->next) {
            // These checks use EXPECT because gtest's ASSERT macros return without a value, which
            // a function with a result cannot do.
            EXPECT_EQ(r->prev, prev);
            // The rule for every record is 0 <= length <= filled <= capacity. The text is the
            // first length bytes, so bytes between length and filled do not show up in the result.
            EXPECT_LE(0, r->length);
            EXPECT_LE(r->length, r->filled);
            EXPECT_LE(r->filled, r->capacity);
            fwd.emplace_back(r->data(), static_cast<size_t>(r->length));
            ++n;
        }
        EXPECT_EQ(w->last, prev);
        EXPECT_EQ(w->count, n);
        int back = 0;
        // The backward walk ends on the top record, not on null, and leaves it out of the number
        // just as count does.
        for (const Record* r = w->last; r != w->top; r = r->prev) ++back;
        EXPECT_EQ(back, n);
        return fwd;
    }
};

using Texts = Lines;

TEST_F(StoreTest, NewWorkfileIsTopLineOnly) {
    Workfile* w = active_workfile;
    Record* t = w->top;
    EXPECT_EQ(w->count, 0);
    EXPECT_EQ(w->last, t);
    EXPECT_EQ(w->current, t);
    // With no records, the pointers rest on the top line; only the SET line uses null for none.
    EXPECT_EQ(w->screen_first, t);
    EXPECT_EQ(w->screen_last, t);
    EXPECT_EQ(w->set_line, nullptr);
    EXPECT_EQ(t->prev, nullptr);
    EXPECT_EQ(t->next, nullptr);
    // Names are padded with blanks to eight characters, and the top line carries the workfile's
    // name as its key.
    EXPECT_STREQ(t->key, "MAIN    ");
    EXPECT_STREQ(w->name, "MAIN    ");
    // The top line is made with room to spare: 20 of its 40 bytes are filled.
    EXPECT_EQ(t->capacity, 40);
    EXPECT_EQ(t->filled, 20);
    EXPECT_EQ(t->length, 20);
    EXPECT_EQ(std::string(t->data(), 20), " NORVA 15I TOP LINE ");
    EXPECT_EQ(w->key_width, 6);
    EXPECT_EQ(w->wrap, 1);
    EXPECT_EQ(w->zone_begin, 1);
    EXPECT_EQ(w->zone_end, 0);
    EXPECT_EQ(w->pwwidth, 73);
    EXPECT_EQ(w->lwwidth, 73);
    EXPECT_EQ(w->changed, 0);
}

TEST_F(StoreTest, InsertLinksChainAndRaisesFlags) {
    append({"a", "d"});
    Record* a = active_workfile->top->next;
    Record* r1 = new_record("b", 1);
    Record* r2 = new_record("c", 1);
    // The caller joins the chain's inner links itself; the insertion is given only its two ends
    // and the number of records, here 2.
    r1->next = r2;
    r2->prev = r1;
    // append inserts through the same function, so the flags are lowered here; otherwise the
    // checks below could pass on what append had raised.
    active_workfile->changed = 0;
    clear_redraw(Redraw::data | Redraw::count);
    link_records_after(active_workfile, a, r1, r2, 2);
    EXPECT_EQ(texts(active_workfile), (Texts{"a", "b", "c", "d"}));
    EXPECT_EQ(active_workfile->changed, 1);
    EXPECT_TRUE(redraw_requested(Redraw::data));
    EXPECT_TRUE(redraw_requested(Redraw::count));
    // After the last record the workfile's last moves on.
    Record* e = new_record("e", 1);
    link_records_after(active_workfile, active_workfile->last, e, e, 1);
    EXPECT_EQ(active_workfile->last, e);
    EXPECT_EQ(texts(active_workfile), (Texts{"a", "b", "c", "d", "e"}));
}

TEST_F(StoreTest, RemoveMovesCurrentToPredecessor) {
    std::vector<Record*> r = append({"a", "b", "c", "d"});
    // The current record is c, the end of the run b to c. Its direct predecessor b goes too, so
    // current has to land on a, the record before the whole run.
    active_workfile->current = r[2];
    remove_records(active_workfile, r[1], r[2], 2);
    EXPECT_EQ(texts(active_workfile), (Texts{"a", "d"}));
    EXPECT_EQ(active_workfile->current, r[0]);
}

TEST_F(StoreTest, RemoveAtEndMovesLast) {
    std::vector<Record*> r = append({"a", "b", "c"});
    // The run b to c reaches the end of the list, so last must step back to a.
    remove_records(active_workfile, r[1], r[2], 2);
    EXPECT_EQ(active_workfile->last, r[0]);
    EXPECT_EQ(texts(active_workfile), (Texts{"a"}));
    // Removing every record leaves top, last and current on the top line.
    remove_records(active_workfile, r[0], r[0], 1);
    EXPECT_EQ(active_workfile->last, active_workfile->top);
    EXPECT_EQ(active_workfile->current, active_workfile->top);
    EXPECT_EQ(active_workfile->top->next, nullptr);
    EXPECT_EQ(active_workfile->count, 0);
}

TEST_F(StoreTest, RemovingTheSetLineKeepsItsPredecessor) {
    struct Case {
        const char* what;
        int first, last;  // removed run, indexes into a..e
        int set;          // index of the SET line
        int expect_set;   // index of the expected SET line afterwards, -1 = top line
        int expect_state;
    };
    // Indexes 0 to 4 stand for a to e. In the first row b, c and d go while c is the SET line, so
    // it moves to a, index 0. In the third row the run starts at a, so only the top line is left
    // before it. The state turns from 1 to 2 when the SET line was in the run and stays 1 when it
    // was not.
    const Case cases[] = {
        {"set line inside the run", 1, 3, 2, 0, 2},
        {"set line first of the run", 1, 2, 1, 0, 2},
        {"run from the first record", 0, 1, 1, -1, 2},
        {"set line outside the run", 1, 2, 4, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest calls these two only around the whole test, so each case rebuilds the workfile
        // itself. Taking down first keeps the calls paired, because gtest's own TearDown still
        // follows the last case.
        TearDown();
        SetUp();
        std::vector<Record*> r = append({"a", "b", "c", "d", "e"});
        active_workfile->set_line = r[c.set];
        active_workfile->set_state = 1;
        remove_records(active_workfile, r[c.first], r[c.last], c.last - c.first + 1);
        // The expected index lies outside the removed run, so the pointer taken from r names a
        // record that is still in the list.
        Record* want = c.expect_set < 0 ? active_workfile->top : r[c.expect_set];
        EXPECT_EQ(active_workfile->set_line, want);
        EXPECT_EQ(active_workfile->set_state, c.expect_state);
    }
}

TEST_F(StoreTest, RemoveNeverLeavesPointersOnFreedRecords) {
    std::vector<Record*> r = append({"a", "b", "c", "d"});
    active_workfile->screen_first = r[1];
    // The end of the screen is on c, whose predecessor b is removed as well, so it must move two
    // records back to a.
    active_workfile->screen_last = r[2];
    work_record = r[2];
    remove_records(active_workfile, r[1], r[2], 2);
    EXPECT_EQ(active_workfile->screen_first, r[0]);
    EXPECT_EQ(active_workfile->screen_last, r[0]);
    EXPECT_EQ(work_record, r[0]);
    // work_record is a global, so it is cleared instead of being left on a record of this test's
    // workfile.
    work_record = nullptr;
}

TEST_F(StoreTest, UnlinkKeepsRecordsForMove) {
    std::vector<Record*> r = append({"a", "b", "c"});
    // Unlike remove_records, this leaves the record allocated, so r[1] may still be read and
    // linked in again.
    unlink_records(active_workfile, r[1], r[1], 1);
    EXPECT_EQ(texts(active_workfile), (Texts{"a", "c"}));
    // With both links null the record is a chain of one, ready to be inserted elsewhere.
    EXPECT_EQ(r[1]->next, nullptr);
    EXPECT_EQ(r[1]->prev, nullptr);
    link_records_after(active_workfile, r[2], r[1], r[1], 1);
    EXPECT_EQ(texts(active_workfile), (Texts{"a", "c", "b"}));
}

TEST_F(StoreTest, ReplaceMovesEveryPointerToTheNewRecordAndBack) {
    std::vector<Record*> r = append({"a", "b"});
    // The two passes cover the first record, whose neighbour before is the top line, and the last
    // one, where the workfile's last pointer has to move too.
    for (Record* old : r) {
        SCOPED_TRACE(std::string(old->data(), 1));
        active_workfile->current = active_workfile->set_line = active_workfile->screen_first =
            active_workfile->screen_last = old;
        Record* c = new_record("copy", 4);
        replace_record(active_workfile, old, c);
        EXPECT_EQ(texts(active_workfile),
                  old == r[0] ? (Texts{"copy", "b"}) : (Texts{"a", "copy"}));
        for (Record* p : {active_workfile->current, active_workfile->set_line,
                          active_workfile->screen_first, active_workfile->screen_last})
            EXPECT_EQ(p, c);
        // last follows only when the replaced record was the last: in the first pass it stays on
        // b, in the second it becomes the copy.
        EXPECT_EQ(active_workfile->last, r[1] == old ? c : r[1]);
        // The old record is unlinked but not freed by the replacement, which is what allows it to
        // be put back. The copy is then out of the list and the test has to free it.
        replace_record(active_workfile, c, old);
        free_record(c);
        EXPECT_EQ(texts(active_workfile), (Texts{"a", "b"}));
        EXPECT_EQ(active_workfile->current, old);
        EXPECT_EQ(active_workfile->last, r[1]);
    }
}

TEST_F(StoreTest, GrowRecordKeepsEveryPointerOnTheGrownRecord) {
    // The values index the where array below, so both must keep the same order.
    enum Target { kCurrent, kSet, kScreenFirst, kScreenLast, kLast };
    for (Target t : {kCurrent, kSet, kScreenFirst, kScreenLast, kLast}) {
        SCOPED_TRACE(static_cast<int>(t));
        TearDown();
        SetUp();
        std::vector<Record*> r = append({"a", "bb", "c"});
        // Only the kLast case grows the end record "c"; the others grow "bb", which has a record
        // on either side.
        Record* g = (t == kLast) ? r[2] : r[1];
        active_workfile->current = active_workfile->top;
        active_workfile->set_line = nullptr;
        if (t == kCurrent) active_workfile->current = g;
        if (t == kSet) {
            active_workfile->set_line = g;
            active_workfile->set_state = 1;
        }
        if (t == kScreenFirst) active_workfile->screen_first = g;
        if (t == kScreenLast) active_workfile->screen_last = g;
        // grow_record has no record argument: it works on work_record and leaves the possibly new
        // address there. The former address is kept in work_record_old_address, to be compared but
        // not read through.
        work_record = g;
        // A large growth makes a move of the block likely; the rules hold either way.
        ASSERT_TRUE(grow_record(1 << 20));
        Record* n = work_record;
        EXPECT_EQ(work_record_old_address, g);
        // The argument is added to the old capacity, it is not the new total: "bb" goes from 2 to
        // 1048578 bytes and "c" from 1 to 1048577.
        EXPECT_EQ(n->capacity, static_cast<int32_t>(g == r[2] ? 1 : 2) + (1 << 20));
        // Writing behind the filled bytes shows that the new room can be used. For "bb" the three
        // bytes go to offsets 2 to 4, and filled and length rise together to 5, so length does not
        // pass filled.
        std::memcpy(n->data() + n->filled, "xyz", 3);
        n->filled = n->length = n->filled + 3;
        // The table holds the addresses of the workfile's pointers, so the entry for t gives the
        // value after the growth.
        Record* const* where[] = {&active_workfile->current, &active_workfile->set_line,
                                  &active_workfile->screen_first, &active_workfile->screen_last,
                                  &active_workfile->last};
        EXPECT_EQ(*where[t], n);
        if (t == kLast) {
            EXPECT_EQ(texts(active_workfile), (Texts{"a", "bb", "cxyz"}));
        } else {
            EXPECT_EQ(texts(active_workfile), (Texts{"a", "bbxyz", "c"}));
        }
    }
}

TEST_F(StoreTest, EnsureRecordRoomGrowsOnlyWhenNeeded) {
    std::vector<Record*> r = append({"abc"});
    // The size asked for here is a total. A capacity of 3 already holds 3 bytes, so the same
    // record comes back.
    EXPECT_EQ(ensure_record_room(active_workfile, r[0], 3), r[0]);
    active_workfile->current = r[0];
    // The record may move, so callers go on with the returned address; r[0] is not used after this
    // call.
    Record* g = ensure_record_room(active_workfile, r[0], 100000);
    ASSERT_NE(g, nullptr);
    EXPECT_GE(g->capacity, 100000);
    EXPECT_EQ(active_workfile->current, g);
    EXPECT_EQ(active_workfile->top->next, g);
    EXPECT_EQ(std::string(g->data(), 3), "abc");
}

TEST_F(StoreTest, ClearResetsEverySetting) {
    append({"a", "b"});
    Workfile* w = active_workfile;
    // Each setting is moved away from its starting value first, so that a reset can be told from a
    // value that was never touched.
    w->key_width = 3;
    w->zone_begin = 5;
    w->zone_end = 9;
    w->wrap = 0;
    w->width = 80;
    w->changed = 1;
    w->file_name_set = 1;
    std::strcpy(w->file_name, "notes.txt");
    w->set_state = 1;
    // The SET line is put on a record that the clear removes, so the pointer has to become null
    // and must not stay behind.
    w->set_line = w->last;
    ASSERT_TRUE(clear_workfile(w));
    EXPECT_EQ(w->count, 0);
    EXPECT_EQ(w->top->next, nullptr);
    EXPECT_EQ(w->last, w->top);
    EXPECT_EQ(w->current, w->top);
    EXPECT_EQ(w->set_state, 0);
    EXPECT_EQ(w->set_line, nullptr);
    EXPECT_EQ(w->key_width, 6);
    EXPECT_EQ(w->zone_begin, 1);
    EXPECT_EQ(w->zone_end, 0);
    EXPECT_EQ(w->wrap, 1);
    EXPECT_EQ(w->width, 0);
    EXPECT_EQ(w->changed, 0);
    EXPECT_EQ(w->file_name_set, 0);
    EXPECT_STREQ(w->file_name, "");
    EXPECT_STREQ(w->top->key, "MAIN    ");
    EXPECT_TRUE(redraw_requested(Redraw::status));
}

TEST_F(StoreTest, ClearingAnotherWorkfileKeepsTheActiveOne) {
    Workfile* x = create_workfile("X       ");
    ASSERT_NE(x, nullptr);
    // A new workfile becomes the active one, so the append below fills x and not the main
    // workfile.
    EXPECT_EQ(active_workfile, x);
    append({"in x"});
    // Making main active again sets up the case under test: x is cleared while another workfile is
    // in use.
    active_workfile = main_workfile;
    ASSERT_TRUE(clear_workfile(x));
    EXPECT_EQ(active_workfile, main_workfile);
    EXPECT_EQ(x->count, 0);
    EXPECT_STREQ(x->top->key, "X       ");
}

TEST_F(StoreTest, WorkfileListKeepsOrder) {
    Workfile* a = create_workfile("A       ");
    Workfile* b = create_workfile("B       ");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(main_workfile->next, a);
    EXPECT_EQ(a->prev, main_workfile);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(find_workfile("B       "), b);
    EXPECT_EQ(find_workfile("C       "), nullptr);
    // Deleting the middle workfile must join its neighbours in both directions and leave main as
    // the active one.
    delete_workfile(a);
    EXPECT_EQ(active_workfile, main_workfile);
    EXPECT_EQ(main_workfile->next, b);
    EXPECT_EQ(b->prev, main_workfile);
}

// What a bounded walk writes: the texts it reached, and whether it calls the list whole.
std::pair<Texts, bool> walked(const Workfile* w) {
    Texts got;
    // The callback returns true for each record, so the cases below differ only in the state of
    // the list.
    bool whole = walk_bounded(w, [&got](const Record* r) {
        got.emplace_back(r->data(), static_cast<size_t>(r->length));
        return true;
    });
    return {got, whole};
}

TEST_F(StoreTest, BoundedWalkStopsOnABrokenList) {
    std::vector<Record*> r = append({"a", "b", "c", "d"});
    EXPECT_EQ(walked(active_workfile), std::make_pair(Texts{"a", "b", "c", "d"}, true));
    {  // a cycle: the last record leads back to the second
        // The back link of b still names a, not d, so the list is broken at this step and b must
        // not be reported twice.
        r[3]->next = r[1];
        EXPECT_EQ(walked(active_workfile), std::make_pair(Texts{"a", "b", "c", "d"}, false));
        // Each damage is undone before the next case, so that every case shows one fault alone and
        // the fixture takes down a sound list.
        r[3]->next = nullptr;
    }
    {  // a cycle through the top line with sound back links: only the count ends it
        r[3]->next = active_workfile->top;
        // With this link the top line looks like a proper successor of d, so comparing back links
        // finds nothing wrong.
        active_workfile->top->prev = r[3];
        EXPECT_EQ(walked(active_workfile), std::make_pair(Texts{"a", "b", "c", "d"}, false));
        active_workfile->top->prev = nullptr;
        r[3]->next = nullptr;
    }
    {  // a back link that names another record: the walk stops before it
        Record* keep = r[2]->prev;
        // c now names a as its predecessor although it was reached from b, so the result ends with
        // b.
        r[2]->prev = r[0];
        EXPECT_EQ(walked(active_workfile), std::make_pair(Texts{"a", "b"}, false));
        r[2]->prev = keep;
    }
    {  // a list cut short: fewer records than the count
        r[1]->next = nullptr;
        EXPECT_EQ(walked(active_workfile), std::make_pair(Texts{"a", "b"}, false));
        r[1]->next = r[2];
    }
    {  // a count that is too small
        // Three records use up the count while c still has a successor, so the list is not called
        // whole.
        active_workfile->count = 3;
        EXPECT_EQ(walked(active_workfile), std::make_pair(Texts{"a", "b", "c"}, false));
        active_workfile->count = 4;
    }
    // The full check of links and count confirms that every repair above was complete.
    EXPECT_EQ(texts(active_workfile), (Texts{"a", "b", "c", "d"}));
}

int handled = 0;
extern "C" void count_usr1(int sig) {
    // While a hold is in force the handler must leave without doing its work; the signal is noted
    // and handled when the outermost hold ends.
    if (signal_deferred(sig)) return;
    ++handled;
}

TEST(SignalHold, ASignalWaitsForTheOutermostHold) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = count_usr1;
    sigemptyset(&sa.sa_mask);
    // The former action is saved here and put back at the end, so other tests in the process do
    // not run with this handler.
    sigaction(SIGUSR1, &sa, &old);
    handled = 0;
    {
        SignalHold outer;
        {
            SignalHold inner;
            // raise does not return before the handler has run, so the counter can be checked
            // straight after it.
            raise(SIGUSR1);
            raise(SIGUSR1);  // the same signal twice is one pending signal, as the kernel keeps it
        }
        // The end of the inner hold must not release the signal, because the outer one is still in
        // force.
        EXPECT_EQ(handled, 0);
    }
    EXPECT_EQ(handled, 1);
    // With no hold left the handler counts at once, which takes the number from 1 to 2.
    raise(SIGUSR1);
    EXPECT_EQ(handled, 2);
    sigaction(SIGUSR1, &old, nullptr);
}

// Records come from shared chunks; growing one moves it to a block of its own and every
// pointer to it follows. Freeing records in any order must be safe (AddressSanitizer
// watches the freed parts of a chunk).
TEST_F(StoreTest, GrowingAndFreeingChunkRecords) {
    std::vector<Record*> recs;
    for (int i = 0; i < 20000; ++i) {
        std::string t = "record " + std::to_string(i);
        Record* r = new_record(t.data(), static_cast<int32_t>(t.size()));
        ASSERT_NE(r, nullptr);
        link_records_after(active_workfile, active_workfile->last, r, r, 1);
        recs.push_back(r);
    }
    // Several pointers share one record, so a single growth has to move them all along with the
    // links of both neighbours.
    active_workfile->current = recs[5];
    active_workfile->set_line = recs[5];
    active_workfile->screen_first = recs[5];
    work_record = recs[5];
    ASSERT_TRUE(grow_record(100));
    Record* grown = work_record;
    EXPECT_EQ(active_workfile->current, grown);
    EXPECT_EQ(active_workfile->set_line, grown);
    EXPECT_EQ(active_workfile->screen_first, grown);
    EXPECT_EQ(recs[4]->next, grown);
    EXPECT_EQ(recs[6]->prev, grown);
    // The old address in recs[5] may no longer be read, so the former capacity is taken from
    // recs[7], whose text "record 7" is just as long: 8 + 100 gives 108.
    EXPECT_EQ(grown->capacity, recs[7]->capacity + 100);
    EXPECT_EQ(std::string(grown->data(), grown->length), "record 5");
    work_record = active_workfile->last;
    ASSERT_TRUE(grow_record(10));
    EXPECT_EQ(active_workfile->last, work_record);
    // The top line is a record too and may move; then both the workfile's top and the first
    // record's back link must follow.
    work_record = active_workfile->top;
    ASSERT_TRUE(grow_record(300));
    EXPECT_EQ(active_workfile->top, work_record);
    EXPECT_EQ(active_workfile->top->next->prev, active_workfile->top);
    // Free every other record, then the rest; new records must still be sound.
    active_workfile->current = active_workfile->top;
    for (Record* r = active_workfile->top->next; r;) {
        // The successor is read before r is freed. Going on from the record after it removes the
        // first, third, fifth and so on, which leaves 10000 of the 20000.
        Record* keep = r->next;
        remove_records(active_workfile, r, r, 1);
        r = keep ? keep->next : nullptr;
    }
    EXPECT_EQ(active_workfile->count, 10000);
    remove_records(active_workfile, active_workfile->top->next, active_workfile->last,
                   active_workfile->count);
    EXPECT_EQ(active_workfile->last, active_workfile->top);
    // No text is given, only a capacity of 1 MiB; filling all of it shows that the whole room
    // belongs to the record.
    Record* big = new_record(nullptr, 0, 1 << 20);
    ASSERT_NE(big, nullptr);
    std::memset(big->data(), 'x', 1 << 20);
    free_record(big);
    Record* r = new_record("again", 5);
    ASSERT_NE(r, nullptr);
    free_record(r);
}

// The resident memory of the process in KiB, or -1 when /proc does not tell it.
long resident_kib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    // The value stays -1 when the file can be opened but has no VmRSS line.
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

// DELETE ALL after every record grew (moved to a block of its own, its chunk emptied)
// leaves the process with about the memory it had before the records were made, however
// often it is repeated.
TEST_F(StoreTest, DeleteAllGivesTheMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed memory in quarantine";
#endif
    const int kRecords = 400000;
    const std::string text(60, 'x');
    // Memory is measured once before all cycles, so whatever a cycle fails to give back adds up
    // and shows in the later ones.
    long before = resident_kib();
    if (before < 0) GTEST_SKIP() << "no /proc/self/status";
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        Workfile* w = active_workfile;
        for (int i = 0; i < kRecords; ++i) {
            Record* r = new_record(text.data(), static_cast<int32_t>(text.size()));
            ASSERT_NE(r, nullptr);
            link_records_after(w, w->last, r, r, 1);
        }
        for (Record* r = w->top->next; r; r = r->next) {
            // Asking for 8 bytes more than the capacity forces every record to grow, from 60 to 68
            // bytes. The result is stored in r because the loop steps on through r->next, which
            // has to come from the grown record.
            r = ensure_record_room(w, r, r->capacity + 8);
            ASSERT_NE(r, nullptr);
        }
        // This is the highest point: 400000 grown texts of 68 bytes alone take 27200000 bytes,
        // about 26 MiB, and the record heads come on top.
        long peak = resident_kib();
        ASSERT_TRUE(clear_workfile(w));
        long after = resident_kib();
        // Records of 60 bytes and more: at least 40 MiB were in use.
        ASSERT_GT(peak - before, 40 * 1024);
        // Less than a tenth of the growth may remain, so a peak 50 MiB above the start allows
        // under 5 MiB.
        EXPECT_LT(after - before, (peak - before) / 10) << before << " " << peak << " " << after;
    }
}

// A growth that the 32-bit capacity cannot hold is refused like a shortage of memory: the
// record stays as it was, linked where it was.
TEST_F(StoreTest, GrowthBeyondTheLargestCapacityIsRefused) {
    Record* r = new_record("abc", 3);
    ASSERT_NE(r, nullptr);
    link_records_after(active_workfile, active_workfile->top, r, r, 1);
    // The capacity is 3, so INT32_MAX - 2 is the smallest growth that overflows: the sum is
    // 2147483648, one more than the limit. The negative amount must be refused as well.
    for (int32_t n : {INT32_MAX, INT32_MAX - 2, -1}) {
        SCOPED_TRACE(n);
        work_record = r;
        EXPECT_FALSE(grow_record(n));
        // After a refusal work_record still names the same record, so the caller can go on using
        // it.
        EXPECT_EQ(work_record, r);
        EXPECT_EQ(active_workfile->top->next, r);
        EXPECT_EQ(r->capacity, 3);
        EXPECT_EQ(std::string(r->data(), r->filled), "abc");
    }
}

}  // namespace
