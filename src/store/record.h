// Records: one line of a workfile, held in a single heap block (fields, then data).
#pragma once
#include <cstdint>
#include <vector>

struct Workfile;

struct Record {
    Record* next;      // following record; null at the last record
    Record* prev;      // preceding record; null only at the top line
    int32_t capacity;  // bytes of data space behind the fields
    int32_t filled;    // bytes of data present, trailing blanks included
    int32_t length;    // length as shown and written (filled without trailing blanks after LOAD V)
    char key[9];       // record number as eight digits; the workfile name for the top line
    char mark;         // ' ' normally; a prefix command waiting on the screen: 'D' for dd,
                       // others in frontend/prefix.h (never written to a file)
    uint16_t step;     // serial of the open undo step that made it; 0 = none (store/history.h)

    char* data() { return reinterpret_cast<char*>(this + 1); }
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }
};

// A walk over many records calls this for each record it reaches: records made one after
// another (LOAD) lie one after another in their chunk, so fetching ahead in memory turns
// the walk from one wait per record into a stream. A hint only: it never faults.
inline void prefetch_ahead(const Record* r, bool forward = true) {
    constexpr uintptr_t kAhead = 1024;
    uintptr_t at = reinterpret_cast<uintptr_t>(r);
    __builtin_prefetch(reinterpret_cast<const void*>(forward ? at + kAhead : at - kAhead));
}

// The record being worked on and the address it had before grow_record moved it.
extern Record* work_record;
extern Record* work_record_old_address;

// Allocates a record with `capacity` data bytes, copies `len` bytes of `text` into it
// (filled = length = len), key empty, mark blank, links null. Returns null when memory
// is exhausted; the caller then refuses the command with "No storage available".
Record* new_record(const char* text, int32_t len, int32_t capacity);
inline Record* new_record(const char* text, int32_t len) { return new_record(text, len, len); }
void free_record(Record* r);
// Links c behind last in a chain being built forward (c becomes first when there is none).
void append_record(Record*& first, Record*& last, Record* c);
// Copies of the k records from f (text, trailing blanks, length; marks blank), linked
// forward; null when memory runs out (nothing is left allocated then).
Record* copy_records(const Record* f, int32_t k, Record*& last);
// Gives the memory that freed records leave behind back to the system; for the end of a
// bulk free (DELETE ALL, a removed workfile or a removal of kBulkRecords records or more),
// after which the process holds little more than its live records.
void release_free_memory();
constexpr int32_t kBulkRecords = 1 << 16;
// For tests of memory shortage: the n-th following new_record returns null (0 = never).
// RecordPool::new_record counts too, on every thread.
void record_fail_after(long n);

// Records made on a worker thread (LOAD on several cores): the pool carves them from chunks
// of its own, exactly as new_record does, without touching the store's shared state. Its
// records may enter a workfile only after the main thread has adopted the pool; a pool
// that is not adopted frees all it carved when it is released or destroyed.
class RecordPool {
   public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    RecordPool(RecordPool&& other) noexcept;
    ~RecordPool() { release(); }
    // As ::new_record(text, len); callable on any thread, one thread per pool at a time.
    Record* new_record(const char* text, int32_t len);
    // Main thread: the pool's chunks and blocks become the store's, so that free_record and
    // grow_record treat its records like any other. False, with the pool as it was, when
    // memory is exhausted.
    bool adopt();
    // Frees everything carved and never adopted.
    void release();

   private:
    std::vector<void*> chunks_;  // chunks carved from, in the order they were taken
    std::vector<void*> blocks_;  // records too large for a chunk, allocated alone
    void* bump_ = nullptr;       // the chunk being carved from
};

// Grows the record in `work_record` by n data bytes, keeping its contents and re-linking it in
// workfile `w` (neighbours, last, current, SET line, screen pointers). Returns false, with
// the record untouched, when memory is exhausted.
bool grow_record(Workfile* w, int32_t n);
bool grow_record(int32_t n);  // in the active workfile

// Every pointer into a record besides the list links, in one place: work_record and the top
// line, last record, current line, SET line and screen pointers of workfile w (may be
// null) that hold the address `from` are set to `to`. grow_record, unlink_records and the screen's
// working copies keep the pointers right through it. (An address, not a pointer: the
// record that lived there may be freed already.)
void repoint(Workfile* w, uintptr_t from, Record* to);
inline void repoint(Workfile* w, const Record* from, Record* to) {
    repoint(w, reinterpret_cast<uintptr_t>(from), to);
}

// Told of every record that grow_record moved to a new address (null: nobody is told), after
// the pointers of repoint follow it: the screen's rows that show the record follow it too.
extern void (*record_moved)(uintptr_t from, Record* to);

// Makes sure record r of workfile w can hold `need` data bytes; returns the (possibly
// moved) record, or null when memory is exhausted (r is then untouched).
Record* ensure_record_room(Workfile* w, Record* r, int32_t need);
