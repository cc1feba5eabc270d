#include "store/record.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

#include "store/history.h"
#include "store/record_index.h"
#include "store/signalhold.h"
#include "store/workfile.h"

Record* work_record = nullptr;
void (*record_moved)(uintptr_t from, Record* to) = nullptr;
Record* work_record_old_address = nullptr;

// Records are carved from chunks of 2 MiB, aligned to their size, so that a record costs its
// fields and data and nothing more: a file of ten million lines must not pay a malloc header
// per line. A chunk counts its live records and goes back to the system (it is mapped on its
// own, not taken from the heap) when the last one is freed. A record that grows moves to a new
// place in a chunk, so that DELETE ALL after a CHANGE frees whole chunks again; large records
// get a block of their own, which later growth can realloc. Chunks ask for huge pages: loading
// a big file then takes one page fault per chunk, not 512.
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

// A chunk of its own mapping, aligned to its size: twice the size is mapped and what lies
// outside the aligned chunk is given back at once.
void* map_chunk() {
    void* p =
        mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(p);
    uintptr_t base = (start + kChunkSize - 1) & ~(kChunkSize - 1);
    if (base > start) munmap(p, base - start);
    if (start + 2 * kChunkSize > base + kChunkSize)
        munmap(reinterpret_cast<void*>(base + kChunkSize), start + kChunkSize - base);
    return reinterpret_cast<void*>(base);
}

void unmap_chunk(void* p) {
    ASAN_UNPOISON_MEMORY_REGION(p, kChunkSize);  // the next mapping there may be anything
    munmap(p, kChunkSize);
}

void release_chunk(Chunk* c) {
    chunks.erase(reinterpret_cast<uintptr_t>(c));
    unmap_chunk(c);
}

// A fresh chunk of its own mapping, nothing carved from it yet; null when memory is exhausted.
Chunk* fresh_chunk() {
    void* p = map_chunk();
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
            unmap_chunk(c);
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

// The fields of a fresh record at p, and its text; `step` tags it for the undo history.
Record* make_record(void* p, const char* text, int32_t len, int32_t capacity, uint16_t step) {
    Record* r = new (p) Record;
    r->next = r->prev = nullptr;
    r->capacity = capacity;
    r->filled = r->length = len;
    r->key[0] = '\0';
    r->mark = ' ';
    r->step = step;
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
    return make_record(p, text, len, capacity, history_tag());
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
    // Worker threads do not touch the history's state: an untagged record counts as older
    // than the step, so a change in the same step copies it, which is exact as well.
    return make_record(p, text, len, len, 0);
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
    for (void* c : chunks_) unmap_chunk(c);
    chunks_.clear();
    blocks_.clear();
    bump_ = nullptr;
}

void append_record(Record*& first, Record*& last, Record* c) {
    if (last) {
        last->next = c;
        c->prev = last;
    } else {
        first = c;
    }
    last = c;
}

Record* copy_records(const Record* f, int32_t k, Record*& last) {
    Record* first = nullptr;
    last = nullptr;
    const Record* r = f;
    for (int32_t i = 0; i < k; ++i, r = r->next) {
        Record* c = new_record(r->data(), r->filled);
        if (!c) {
            free_record_chain(first);
            return nullptr;
        }
        c->length = r->length;
        append_record(first, last, c);
    }
    return first;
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

void release_free_memory() {
#if defined(__GLIBC__)
    // Chunks go back as they empty; what large records and the commands' own blocks
    // leave in the heap lies among blocks still in use, so the heap's end is seldom free:
    // the free pages inside it are handed back too.
    malloc_trim(0);
#endif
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
    record_index_moved(old, r);
    if (record_moved) record_moved(old, r);
}

// A grown record moves to a new place in a chunk, or, when it is large, to a block of its
// own, which later growth can realloc. While an undo step is open the old block is not
// freed but handed to the history (unless the step made it and its journal entry can follow
// the move): see store/history.h.
bool grow_record(Workfile* w, int32_t n) {
    SignalHold hold;  // from the move of the block until every pointer follows it
    work_record_old_address = work_record;
    Record* old = work_record;
    if (n < 0 || n > INT32_MAX - old->capacity) return false;  // capacity is 32 bits
    uintptr_t oldaddr = reinterpret_cast<uintptr_t>(old);
    bool in_chunk = chunk_of(old) != nullptr;
    bool recording = w && history_state.depth > 0;
    size_t size = sizeof(Record) + static_cast<size_t>(old->capacity) + static_cast<size_t>(n);
    Record* r;
    if (in_chunk || recording) {
        size_t bytes = record_bytes(old->capacity + n);
        r = static_cast<Record*>(bytes > kOwnBlock ? std::malloc(size) : carve(bytes));
        if (!r) return false;
        std::memcpy(static_cast<void*>(r), old, sizeof(Record) + static_cast<size_t>(old->filled));
    } else {
        r = static_cast<Record*>(std::realloc(old, size));
        if (!r) return false;
    }
    r->capacity += n;
    if (recording) r->step = history_tag();
    work_record = r;
    if (reinterpret_cast<uintptr_t>(r) != oldaddr) relink_moved(w, oldaddr, r);
    if (recording) {
        bool followed = made_in_step(old) && follow_growth(w, old, r);
        if (!followed && take_replaced(w, old, r)) return true;
        free_record(old);
        return true;
    }
    if (in_chunk) free_record(old);
    return true;
}

bool grow_record(int32_t n) { return grow_record(active_workfile, n); }

Record* ensure_record_room(Workfile* w, Record* r, int32_t need) {
    // A change outside any step (a command run on its own): the history could not take
    // it back, and it must not keep a record that is changed or freed now.
    if (w && w->history && history_state.depth <= 0) forget_history(w);
    if (wants_copy(w, r)) {
        // The first change in this step of a record older than it: a copy takes its place
        // and the history keeps the record as it was.
        Record* c = new_record(r->data(), r->filled, need > r->capacity ? need : r->capacity);
        if (!c) return nullptr;
        c->length = r->length;
        std::memcpy(c->key, r->key, sizeof c->key);
        c->mark = r->mark;
        replace_record(w, r, c);
        if (record_moved) record_moved(reinterpret_cast<uintptr_t>(r), c);
        if (!take_replaced(w, r, c)) free_record(r);
        return c;
    }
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
