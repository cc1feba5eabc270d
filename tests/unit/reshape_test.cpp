// Line reshaping at the limits of a record: a joined line that no record could hold.

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <string>

#include "main_fixture.h"
#include "store/record.h"

namespace {

// A record of almost 2^31 bytes whose data pages are never written: it costs the pages
// that are read, not its size. It lives outside the record store and is unlinked by hand.
class HugeRecord : public MainFixture {
   protected:
    static constexpr int32_t kHuge = INT32_MAX - 50000;
    void* block = nullptr;
    size_t bytes = sizeof(Record) + static_cast<size_t>(kHuge);
    Record* huge = nullptr;

    void SetUp() override {
        MainFixture::SetUp();
        block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(block, MAP_FAILED);
        huge = new (block) Record{};
        huge->capacity = huge->filled = huge->length = kHuge;
        huge->key[0] = '\0';
        huge->mark = ' ';
        huge->data()[kHuge - 1] = 'x';  // the last byte is not a blank
    }
    void TearDown() override {
        for (Record* r = active_workfile->top; r; r = r->next)
            if (r == huge) unlink_records(active_workfile, huge, huge, 1);
        if (block) munmap(block, bytes);
        MainFixture::TearDown();
    }
    // Links the huge record after the last record, numbered after it.
    void append_huge() {
        link_records_after(active_workfile, active_workfile->last, huge, huge, 1);
        std::snprintf(huge->key, sizeof huge->key, "%08d", 99999000);
    }
};

// CONCAT 99999 would need 99998 + almost 2^31 bytes: refused for lack of storage, the
// current line unchanged, nothing written beyond it.
TEST_F(HugeRecord, ConcatBeyondTheRecordLimitIsRefused) {
    run("100 abc");
    append_huge();
    Record* cur = active_workfile->top->next;
    active_workfile->current = cur;
    active_workfile->changed = 0;
    EXPECT_EQ(run("con 99999"), 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "No storage available");
    EXPECT_EQ(active_workfile->current, cur);
    EXPECT_EQ(std::string(cur->data(), cur->filled), "abc");
    EXPECT_EQ(cur->next, huge);
    EXPECT_EQ(active_workfile->count, 2);
    EXPECT_EQ(active_workfile->changed, 0);
}

}  // namespace

class SsplitTest : public MainFixture {};

// SSPLIT needs a new record; without storage it fails and the line stays whole.
TEST_F(SsplitTest, FailsWithoutStorage) {
    run("100 abcdef");
    run("100");
    record_fail_after(1);
    EXPECT_EQ(run("ss /c/"), 1);
    record_fail_after(0);
    EXPECT_EQ(shown.back(), "No storage available");
    EXPECT_EQ(active_workfile->count, 1);
    EXPECT_EQ(std::string(active_workfile->current->data(), active_workfile->current->filled),
              "abcdef");
}
