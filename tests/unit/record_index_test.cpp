// Finding records by number through the samples gives what a walk from the top line gives,
// whatever the edits before: records inserted, copied, moved, deleted, sorted, renumbered,
// grown to a new address and replaced by working copies, in more than one workfile.

#include "store/record_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "store/numbers.h"
#include "store/workfile.h"

namespace {

class RecordIndexTest : public MainFixture {
   protected:
    std::mt19937 random{20};

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

    // Appends n records after the last one and numbers them.
    static void append(Workfile* w, int n) {
        Record* first = nullptr;
        Record* last = nullptr;
        for (int i = 0; i < n; ++i) {
            std::string text = "record " + std::to_string(i);
            Record* r = new_record(text.data(), static_cast<int32_t>(text.size()));
            if (last) {
                last->next = r;
                r->prev = last;
            } else {
                first = r;
            }
            last = r;
        }
        Record* a = w->last;
        link_records_after(w, a, first, last, n);
        number_inserted(w, a, nullptr, n);
    }

    static std::vector<Record*> records(const Workfile* w) {
        std::vector<Record*> all;
        for (Record* r = w->top->next; r; r = r->next) all.push_back(r);
        return all;
    }

    // The key of a record at a random place, or a number that may belong to none.
    std::string some_key(const std::vector<Record*>& all) {
        if (all.empty() || pick(0, 3) == 0) {
            char k[9];
            std::snprintf(k, sizeof k, "%08d",
                          pick(0, 2) == 0 ? pick(0, kMaxKey) : pick(0, 400000));
            return k;
        }
        return all[static_cast<size_t>(pick(0, static_cast<int>(all.size()) - 1))]->key;
    }

    // A record at a random place, often one of the samples.
    Record* some_record(const Workfile* w, const std::vector<Record*>& all) {
        for (const RecordSamples& s : record_index.workfiles)
            if (s.workfile == w && !s.records.empty() && pick(0, 1))
                return s
                    .records[static_cast<size_t>(pick(0, static_cast<int>(s.records.size()) - 1))];
        return all[static_cast<size_t>(pick(0, static_cast<int>(all.size()) - 1))];
    }

    // Two keys of w that name a run of at most `most` records, the first one first.
    std::pair<std::string, std::string> some_run(const std::vector<Record*>& all, int most) {
        int n = static_cast<int>(all.size());
        int f = pick(0, n - 1);
        int l = std::min(n - 1, f + pick(0, most - 1));
        return {all[static_cast<size_t>(f)]->key, all[static_cast<size_t>(l)]->key};
    }

    void command(const std::string& text) {
        run(text.c_str());
        taken();
    }

    // One edit of the active workfile, chosen at random; returns what it did.
    std::string edit() {
        Workfile* w = active_workfile;
        std::vector<Record*> all = records(w);
        if (all.size() < 200) {
            append(w, 1500);
            return "append";
        }
        switch (pick(0, 10)) {
            case 0:
                command(some_key(all) + ";i /an added line/");
                return "input";
            case 1: {
                auto [a, b] = some_run(all, 300);
                command(some_key(all) + ";co " + a + " " + b);
                return "copy " + a + " " + b;
            }
            case 2: {
                auto [a, b] = some_run(all, 300);
                command(some_key(all) + ";m " + a + " " + b);
                return "move " + a + " " + b;
            }
            case 3: {
                auto [a, b] = some_run(all, pick(0, 20) == 0 ? 100000 : 300);
                command("dl " + a + " " + b);
                return "dl " + a + " " + b;
            }
            case 4: {
                std::string k = some_key(all);
                command(std::to_string(std::stoi(k)) + " a numbered line");
                return "numbered line " + k;
            }
            case 5: {  // a record that grows moves to a block of its own
                Record* r = some_record(w, all);
                ensure_record_room(w, r, r->capacity + pick(1, 200));
                return "grow";
            }
            case 6: {  // a working copy takes a record's place, and sometimes gives it back
                Record* r = some_record(w, all);
                Record* copy = new_record(r->data(), r->filled);
                std::memcpy(copy->key, r->key, sizeof copy->key);
                replace_record(w, r, copy);
                if (pick(0, 1)) {
                    replace_record(w, copy, r);
                    free_record(copy);
                } else {
                    free_record(r);
                }
                return "working copy";
            }
            case 7: {
                auto [a, b] = some_run(all, pick(0, 5) == 0 ? 100000 : 400);
                command("sort (" + a + " " + b + ")");
                return "sort " + a + " " + b;
            }
            case 8:
                command(pick(0, 1) ? "rekey 10 10" : "rekey");
                return "rekey";
            case 9:
                if (pick(0, 3) == 0) {
                    command("de all");
                    return "delete all";
                }
                command(w == main_workfile ? "wf other" : "wf");
                return "switch workfile";
            default: {
                auto [a, b] = some_run(all, 300);
                command(w == main_workfile ? "wf other;co " + a + " " + b + " main"
                                           : "wf;b;co " + a + " " + b + " other");
                return "copy between workfiles";
            }
        }
    }

    // Looks up every key of w and numbers between them, through lookup_record and through
    // a walk from the top line.
    void check(Workfile* w, const std::string& what) {
        std::vector<Record*> all = records(w);
        for (size_t i = 0; i < all.size(); ++i) {
            if (i > 0) {
                ASSERT_LT(std::strcmp(all[i - 1]->key, all[i]->key), 0) << what;
            }
            Record* found = nullptr;
            char got[9] = "";
            ASSERT_EQ(lookup_record(w, 1, all[i]->key, &found, got), kFound)
                << all[i]->key << " after " << what;
            ASSERT_EQ(found, all[i]) << all[i]->key << " after " << what;
        }
        for (int i = 0; i < 20; ++i) {
            std::string key = some_key(all);
            Record* walked = w->top->next;
            while (walked && std::strcmp(walked->key, key.c_str()) < 0) walked = walked->next;
            ASSERT_EQ(record_index_find(w, key.c_str()), walked) << key << " after " << what;
        }
    }
};

TEST_F(RecordIndexTest, LookupsAgreeWithAWalkAfterRandomEdits) {
    append(main_workfile, 3000);
    for (int step = 0; step < 600; ++step) {
        std::string what = "step " + std::to_string(step) + ": " + edit();
        for (Workfile* w = main_workfile; w; w = w->next) ASSERT_NO_FATAL_FAILURE(check(w, what));
    }
}

}  // namespace
