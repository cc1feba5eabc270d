#include "store/record_index.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "store/workfile.h"

RecordIndex record_index;

namespace {

constexpr uintptr_t kFree = 0;
constexpr uintptr_t kRemoved = 1;  // no record lives at 1: records are aligned

// The set of sampled addresses: open addressing with linear probing in a table of a
// power of two slots, at most half of them taken.
size_t first_slot(uintptr_t p, size_t mask) {
    uint64_t h = static_cast<uint64_t>(p >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29)) & mask;
}

bool is_sampled(const RecordSamples& s, uintptr_t p) {
    if (s.slots.empty()) return false;
    size_t mask = s.slots.size() - 1;
    for (size_t i = first_slot(p, mask);; i = (i + 1) & mask) {
        if (s.slots[i] == p) return true;
        if (s.slots[i] == kFree) return false;
    }
}

void put_slot(std::vector<uintptr_t>& slots, uintptr_t p) {
    size_t mask = slots.size() - 1;
    size_t i = first_slot(p, mask);
    while (slots[i] != kFree && slots[i] != kRemoved) i = (i + 1) & mask;
    slots[i] = p;
}

// Makes room for `more` addresses; may throw std::bad_alloc (the set is then unchanged).
void reserve_slots(RecordSamples& s, size_t more) {
    size_t need = s.slots_taken + more;
    if (!s.slots.empty() && 2 * need <= s.slots.size()) return;
    size_t live = s.records.size() + more;
    size_t size = 64;
    while (size < 4 * live) size *= 2;
    std::vector<uintptr_t> fresh(size, kFree);
    for (const Record* r : s.records) put_slot(fresh, reinterpret_cast<uintptr_t>(r));
    s.slots.swap(fresh);
    s.slots_taken = s.records.size();
}

void add_slot(RecordSamples& s, uintptr_t p) {
    put_slot(s.slots, p);
    ++s.slots_taken;
}

void remove_slot(RecordSamples& s, uintptr_t p) {
    size_t mask = s.slots.size() - 1;
    for (size_t i = first_slot(p, mask);; i = (i + 1) & mask) {
        if (s.slots[i] == p) {
            s.slots[i] = kRemoved;
            return;
        }
        if (s.slots[i] == kFree) return;
    }
}

void drop_all(RecordSamples& s) {
    std::vector<Record*>().swap(s.records);
    std::vector<uintptr_t>().swap(s.slots);
    s.slots_taken = 0;
}

RecordSamples* samples_of(const Workfile* w) {
    for (RecordSamples& s : record_index.workfiles)
        if (s.workfile == w) return &s;
    return nullptr;
}

// The position of the sampled record at address p, whose key is `key`: a binary search by
// key that never reads the record at p (it may be freed), a scan of them all if the keys
// do not lead there; -1 when p is not among them.
long position_of(const RecordSamples& s, uintptr_t p, const char* key) {
    size_t lo = 0, hi = s.records.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        const Record* m = s.records[mid];
        if (reinterpret_cast<uintptr_t>(m) == p) return static_cast<long>(mid);
        if (std::strcmp(m->key, key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (size_t i = 0; i < s.records.size(); ++i)
        if (reinterpret_cast<uintptr_t>(s.records[i]) == p) return static_cast<long>(i);
    return -1;
}

bool has_number(const Record* r) {
    for (int i = 0; i < 8; ++i)
        if (r->key[i] < '0' || r->key[i] > '9') return false;
    return true;
}

// Adds the records `found` (in list order, all between the samples before and at `at`)
// as samples before position `at`.
void add_samples(RecordSamples& s, size_t at, const std::vector<Record*>& found) {
    reserve_slots(s, found.size());
    s.records.insert(s.records.begin() + static_cast<long>(at), found.begin(), found.end());
    for (Record* r : found) add_slot(s, reinterpret_cast<uintptr_t>(r));
}

}  // namespace

Record* record_index_find(Workfile* w, const char* key) {
    RecordSamples* s = samples_of(w);
    if (!s) {
        try {
            record_index.workfiles.push_back(RecordSamples{w});
            s = &record_index.workfiles.back();
        } catch (const std::bad_alloc&) {
            s = nullptr;  // searched without samples
        }
    }
    // The last sample below key, and the one after it, where the walk must stop.
    size_t lo = 0, hi = s ? s->records.size() : 0;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (std::strcmp(s->records[mid]->key, key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    Record* r = lo > 0 ? s->records[lo - 1] : w->top->next;
    const Record* bound = s && lo < s->records.size() ? s->records[lo] : nullptr;
    std::vector<Record*> found;
    bool sampling = s != nullptr;
    int32_t steps = 0;
    try {
        for (; r && std::strcmp(r->key, key) < 0; r = r->next) {
            if (r == bound) sampling = false;  // keys out of order: no sample could be placed
            if (++steps == kSampleGap) {
                steps = 0;
                if (sampling && has_number(r)) found.push_back(r);
            }
        }
        if (sampling && !found.empty()) add_samples(*s, lo, found);
    } catch (const std::bad_alloc&) {
        for (; r && std::strcmp(r->key, key) < 0;) r = r->next;
        drop_all(*s);
    }
    return r;
}

void record_index_forget_run(const Workfile* w, const Record* f, const Record* l, int32_t n) {
    RecordSamples* s = samples_of(w);
    if (!s || s->records.empty()) return;
    // A run of half the workfile costs more to look through than the walk that samples
    // the workfile again.
    if (n >= w->count / 2) {
        drop_all(*s);
        return;
    }
    const Record* first = nullptr;
    const Record* last = nullptr;
    size_t count = 0;
    for (const Record* r = f; r; r = r->next) {
        if (is_sampled(*s, reinterpret_cast<uintptr_t>(r))) {
            if (!first) first = r;
            last = r;
            ++count;
        }
        if (r == l) break;
    }
    if (count == 0) return;
    long at = position_of(*s, reinterpret_cast<uintptr_t>(first), first->key);
    size_t end = static_cast<size_t>(at) + count;
    // The samples of a run lie side by side; anything else means they are not what the
    // list holds, and none is kept.
    if (at < 0 || end > s->records.size() || s->records[end - 1] != last) {
        drop_all(*s);
        return;
    }
    for (size_t i = static_cast<size_t>(at); i < end; ++i)
        remove_slot(*s, reinterpret_cast<uintptr_t>(s->records[i]));
    s->records.erase(s->records.begin() + at, s->records.begin() + static_cast<long>(end));
}

void record_index_moved(uintptr_t from, Record* to) {
    for (RecordSamples& s : record_index.workfiles) {
        if (!is_sampled(s, from)) continue;
        long at = position_of(s, from, to->key);
        if (at < 0) {  // the two disagree: no sample is kept
            drop_all(s);
            return;
        }
        try {
            reserve_slots(s, 1);
            remove_slot(s, from);
            add_slot(s, reinterpret_cast<uintptr_t>(to));
            s.records[static_cast<size_t>(at)] = to;
        } catch (const std::bad_alloc&) {
            drop_all(s);
        }
        return;
    }
}

void record_index_forget(const Workfile* w) {
    auto& all = record_index.workfiles;
    all.erase(std::remove_if(all.begin(), all.end(),
                             [w](const RecordSamples& s) { return s.workfile == w; }),
              all.end());
}
