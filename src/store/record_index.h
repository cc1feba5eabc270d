// Finding a record by its number without walking the list from the top.
//
// Each workfile that has been searched keeps samples of its records, about one in every
// kSampleGap, in list order. Keys rise along the list, so a binary search over the samples'
// keys (read from the records themselves, which every renumbering keeps current) gives the
// last sample below the number looked for, and a short walk from there finds the record. A
// walk that crosses a long stretch without samples samples it on its way, so the first
// search after a LOAD pays one walk and the later ones a few steps.
//
// The samples are pointers into the list: the list primitives tell the index of every
// record that leaves a list or moves to another address, and of runs put in another order.
// A lookup is exact as long as every sample is a record of the list: the walk starts at a
// sample whose key is below the number and goes forward, as the walk from the top would;
// samples out of order would only make the walk longer.
// Records linked into a list need no word; they only lengthen the walk between two
// samples until a walk samples them. Whatever goes wrong (no memory for a sample) drops
// samples, never a record: a workfile without samples is searched from its top line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Record;
struct Workfile;

// A walk samples every kSampleGap-th record it passes.
constexpr int32_t kSampleGap = 128;

// The samples of one workfile.
struct RecordSamples {
    const Workfile* workfile = nullptr;  // whose records they are
    std::vector<Record*> records = {};   // sampled records in list order, never the top line
    std::vector<uintptr_t> slots = {};   // their addresses hashed (0 free, 1 removed), or empty
    size_t slots_taken = 0;              // slots that are not free: sampled and removed ones
};

// The samples of every workfile searched since it was made or emptied.
struct RecordIndex {
    std::vector<RecordSamples> workfiles = {};  // one entry per workfile, in no order
};
extern RecordIndex record_index;

// The first record after the top line of w whose key is not below `key` (eight digits;
// keys compare as strings), or null when there is none: the record a walk from the top
// would stop at.
Record* record_index_find(Workfile* w, const char* key);

// Records f..l of w (n of them, linked) are about to leave its list or to be linked in
// another order: they are sampled no more.
void record_index_forget_run(const Workfile* w, const Record* f, const Record* l, int32_t n);

// The record that lived at `from` now lives at `to`, in the same place of its list.
void record_index_moved(uintptr_t from, Record* to);

// w was made, emptied or freed: it has no samples.
void record_index_forget(const Workfile* w);
