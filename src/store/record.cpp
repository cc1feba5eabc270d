#include "store/record.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "store/workfile.h"

int dataend = 0;
int zzaend = 0;
int wfaend = 0;
Record* lauf = nullptr;
Record* lalt = nullptr;

Record* recnew(const char* text, int32_t len, int32_t capacity) {
    if (capacity < len) capacity = len;
    void* p = std::malloc(sizeof(Record) + static_cast<size_t>(capacity));
    if (!p) return nullptr;
    Record* r = new (p) Record;
    r->next = r->prev = nullptr;
    r->capacity = capacity;
    r->filled = r->length = len;
    r->key[0] = '\0';
    r->mark = ' ';
    if (len > 0) std::memcpy(r->data(), text, static_cast<size_t>(len));
    return r;
}

void recfree(Record* r) { std::free(r); }

static void relink_moved(Workfile* w, Record* old, Record* r) {
    if (r->prev) r->prev->next = r;
    if (r->next)
        r->next->prev = r;
    else if (w && w->last == old)
        w->last = r;
    if (!w) return;
    if (w->current == old) w->current = r;
    if (w->set_line == old) w->set_line = r;
    if (w->screen_first == old) w->screen_first = r;
    if (w->screen_last == old) w->screen_last = r;
    if (w->prev_current == old) w->prev_current = r;
}

bool vergro(Workfile* w, int32_t n) {
    lalt = lauf;
    Record* old = lauf;
    size_t size = sizeof(Record) + static_cast<size_t>(old->capacity) + static_cast<size_t>(n);
    void* p = std::realloc(old, size);
    if (!p) return false;
    Record* r = static_cast<Record*>(p);
    r->capacity += n;
    lauf = r;
    if (r != old) relink_moved(w, old, r);
    return true;
}

bool vergro(int32_t n) { return vergro(wakt, n); }

Record* recensure(Workfile* w, Record* r, int32_t need) {
    if (need <= r->capacity) return r;
    Record* keep = lauf;
    Record* keepalt = lalt;
    lauf = r;
    if (!vergro(w, need - r->capacity)) {
        lauf = keep;
        lalt = keepalt;
        return nullptr;
    }
    Record* grown = lauf;
    lauf = (keep == r) ? grown : keep;
    return grown;
}
