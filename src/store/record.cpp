#include "store/record.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(p, n) ((void)(p), (void)(n))
#define ASAN_UNPOISON_MEMORY_REGION(p, n) ((void)(p), (void)(n))
#endif

#include "store/signalhold.h"
#include "store/workfile.h"

Record* work_record = nullptr;
void (*record_moved)(uintptr_t from, Record* to) = nullptr;
Record* work_record_old_address = nullptr;

// Records are carved from chunks of 2 MiB, aligned to their size, so that a record costs its
// fields and data and nothing more: a file of ten million lines must not pay a malloc header
// per line. A chunk counts its live records and goes back to the system when the last one is
// freed. Large records, and records that grow_record grows, get a block of their own. Chunks ask
// for huge pages: loading a big file then takes one page fault per chunk, not 512.
namespace {

constexpr uintptr_t kChunkSize = uintptr_t{1} << 21;
constexpr size_t kOwnBlock = kChunkSize / 4;  // records larger than this are malloc'ed alone

struct Chunk {
    size_t used;  // bytes carved so far, this header included
    size_t live;  // records carved and not yet freed
};
constexpr size_t kHeader = (sizeof(Chunk) + 15) & ~size_t{15};

std::unordered_set<uintptr_t> chunks;  // base addresses of the live chunks
Chunk* bump = nullptr;                 // the chunk new records are carved from
std::atomic<long> fail_countdown{0};

size_t record_bytes(int32_t capacity) {
    return (sizeof(Record) + static_cast<size_t>(capacity) + 7) & ~size_t{7};
}

Chunk* chunk_of(const Record* r) {
    uintptr_t base = reinterpret_cast<uintptr_t>(r) & ~(kChunkSize - 1);
    return chunks.count(base) ? reinterpret_cast<Chunk*>(base) : nullptr;
}

void release_chunk(Chunk* c) {
    chunks.erase(reinterpret_cast<uintptr_t>(c));
    std::free(c);
}

// A fresh chunk, nothing carved from it yet; null when memory is exhausted.
Chunk* fresh_chunk() {
    void* p = std::aligned_alloc(kChunkSize, kChunkSize);
    if (!p) return nullptr;
    madvise(p, kChunkSize, MADV_HUGEPAGE);
    Chunk* c = static_cast<Chunk*>(p);
    c->used = kHeader;
    c->live = 0;
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + kHeader, kChunkSize - kHeader);
    return c;
}

// Carves `bytes` from chunk c, which has room for them.
void* carve_from(Chunk* c, size_t bytes) {
    char* r = reinterpret_cast<char*>(c) + c->used;
    ASAN_UNPOISON_MEMORY_REGION(r, bytes);
    c->used += bytes;
    ++c->live;
    return r;
}

bool has_room(const Chunk* c, size_t bytes) { return c && c->used + bytes <= kChunkSize; }

void* carve(size_t bytes) {
    if (!has_room(bump, bytes)) {
        Chunk* c = fresh_chunk();
        if (!c) return nullptr;
        try {
            chunks.insert(reinterpret_cast<uintptr_t>(c));
        } catch (const std::bad_alloc&) {
            std::free(c);
            return nullptr;
        }
        bump = c;
    }
    return carve_from(bump, bytes);
}

// True when the allocation a test asked to fail is this one.
bool fails_now() {
    return fail_countdown.load(std::memory_order_relaxed) > 0 &&
           fail_countdown.fetch_sub(1, std::memory_order_relaxed) == 1;
}

// The fields of a fresh record at p, and its text.
Record* make_record(void* p, const char* text, int32_t len, int32_t capacity) {
    Record* r = new (p) Record;
    r->next = r->prev = nullptr;
    r->capacity = capacity;
    r->filled = r->length = len;
    r->key[0] = '\0';
    r->mark = ' ';
    if (len > 0) std::memcpy(r->data(), text, static_cast<size_t>(len));
    return r;
}

}  // namespace

void record_fail_after(long n) { fail_countdown = n; }

Record* new_record(const char* text, int32_t len, int32_t capacity) {
    if (fails_now()) return nullptr;
    if (capacity < len) capacity = len;
    size_t bytes = record_bytes(capacity);
    void* p = bytes > kOwnBlock ? std::malloc(bytes) : carve(bytes);
    if (!p) return nullptr;
    return make_record(p, text, len, capacity);
}

RecordPool::RecordPool(RecordPool&& other) noexcept
    : chunks_(std::move(other.chunks_)), blocks_(std::move(other.blocks_)), bump_(other.bump_) {
    other.chunks_.clear();
    other.blocks_.clear();
    other.bump_ = nullptr;
}

Record* RecordPool::new_record(const char* text, int32_t len) {
    if (fails_now()) return nullptr;
    size_t bytes = record_bytes(len);
    void* p;
    try {
        if (bytes > kOwnBlock) {
            blocks_.reserve(blocks_.size() + 1);
            p = std::malloc(bytes);
            if (!p) return nullptr;
            blocks_.push_back(p);
        } else {
            Chunk* c = static_cast<Chunk*>(bump_);
            if (!has_room(c, bytes)) {
                chunks_.reserve(chunks_.size() + 1);
                c = fresh_chunk();
                if (!c) return nullptr;
                chunks_.push_back(c);
                bump_ = c;
            }
            p = carve_from(c, bytes);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return make_record(p, text, len, len);
}

bool RecordPool::adopt() {
    size_t done = 0;
    try {
        for (; done < chunks_.size(); ++done)
            chunks.insert(reinterpret_cast<uintptr_t>(chunks_[done]));
    } catch (const std::bad_alloc&) {
        for (size_t i = 0; i < done; ++i) chunks.erase(reinterpret_cast<uintptr_t>(chunks_[i]));
        return false;
    }
    chunks_.clear();
    blocks_.clear();
    bump_ = nullptr;
    return true;
}

void RecordPool::release() {
    for (void* b : blocks_) std::free(b);
    for (void* c : chunks_) std::free(c);
    chunks_.clear();
    blocks_.clear();
    bump_ = nullptr;
}

void free_record(Record* r) {
    if (!r) return;
    Chunk* c = chunk_of(r);
    if (!c) {
        std::free(r);
        return;
    }
    ASAN_POISON_MEMORY_REGION(r, record_bytes(r->capacity));
    if (--c->live > 0) return;
    if (c == bump) {
        c->used = kHeader;  // empty again: carve from its start
        return;
    }
    release_chunk(c);
}

void repoint(Workfile* w, uintptr_t from, Record* to) {
    auto move = [from, to](Record*& p) {
        if (reinterpret_cast<uintptr_t>(p) == from) p = to;
    };
    move(work_record);
    if (!w) return;
    move(w->top);
    move(w->last);
    move(w->current);
    move(w->set_line);
    move(w->screen_first);
    move(w->screen_last);
}

// Points every reference to the record that lived at `old` to its new address r.
static void relink_moved(Workfile* w, uintptr_t old, Record* r) {
    if (r->prev) r->prev->next = r;
    if (r->next) r->next->prev = r;
    repoint(w, old, r);
    if (record_moved) record_moved(old, r);
}

// A grown record leaves its chunk for a block of its own, which later growth can realloc.
bool grow_record(Workfile* w, int32_t n) {
    SignalHold hold;  // from the move of the block until every pointer follows it
    work_record_old_address = work_record;
    Record* old = work_record;
    if (n < 0 || n > INT32_MAX - old->capacity) return false;  // capacity is 32 bits
    uintptr_t oldaddr = reinterpret_cast<uintptr_t>(old);
    bool in_chunk = chunk_of(old) != nullptr;
    size_t size = sizeof(Record) + static_cast<size_t>(old->capacity) + static_cast<size_t>(n);
    Record* r;
    if (in_chunk) {
        r = static_cast<Record*>(std::malloc(size));
        if (!r) return false;
        std::memcpy(static_cast<void*>(r), old, sizeof(Record) + static_cast<size_t>(old->filled));
    } else {
        r = static_cast<Record*>(std::realloc(old, size));
        if (!r) return false;
    }
    r->capacity += n;
    work_record = r;
    if (reinterpret_cast<uintptr_t>(r) != oldaddr) relink_moved(w, oldaddr, r);
    if (in_chunk) free_record(old);
    return true;
}

bool grow_record(int32_t n) { return grow_record(active_workfile, n); }

Record* ensure_record_room(Workfile* w, Record* r, int32_t need) {
    if (need <= r->capacity) return r;
    Record* keep = work_record;
    Record* kept_old_address = work_record_old_address;
    work_record = r;
    if (!grow_record(w, need - r->capacity)) {
        work_record = keep;
        work_record_old_address = kept_old_address;
        return nullptr;
    }
    Record* grown = work_record;
    work_record = (keep == r) ? grown : keep;
    return grown;
}
