#include "store/numbers.h"

#include <cstdio>
#include <cstring>

int incr = 20;
int incrtab[10] = {0, 1, 2, 5, 10, 20, 50, 100, 200, 500};
int incrt = 5;
int incrtab2[11] = {0, 1, 2, 5, 10, 20, 50, 100, 200, 500, 0};
int incrt2 = 7;
int rekbase = 100;
int rekincr = 100;
int rekoff = 0;
const char snumgs[9][9] = {"        ", "00000009", "00000099", "00000999", "00009999",
                           "00099999", "00999999", "09999999", "99999999"};

int32_t keyval(const char* key) {
    int32_t v = 0;
    for (int i = 0; i < 8 && key[i] >= '0' && key[i] <= '9'; ++i) v = v * 10 + (key[i] - '0');
    return v;
}

void setkey(Record* r, int32_t n) {
    // Keys never pass eight digits: callers stop at kMaxKey.
    uint32_t v = n < 0 ? 0u : static_cast<uint32_t>(n > kMaxKey ? kMaxKey : n);
    for (int i = 7; i >= 0; --i, v /= 10) r->key[i] = static_cast<char>('0' + v % 10);
    r->key[8] = '\0';
}

// Provisional: appends with step 100 or numbers between neighbours with step 1.
int numein(Workfile*, Record* a, Record* s, int32_t n) {
    int32_t base = keyval(a->key);
    int32_t step = s ? 1 : 100;
    if (!s) base -= base % step;
    Record* r = a->next;
    for (int32_t i = 1; i <= n && r; ++i, r = r->next) setkey(r, base + i * step);
    return 0;
}

int parrek(Workfile*, Record*, int32_t) { return 83; }

int crenum(Workfile* w, int kind, const char* num, Record** found, char* keyout) {
    Record* r = nullptr;
    if (kind == 1) {
        for (r = w->top->next; r && std::strcmp(r->key, num) < 0;) r = r->next;
        if (!r || std::strcmp(r->key, num) != 0) return kNotFound;
    } else {
        switch (num[0]) {
            case 'T': r = w->top; break;
            case 'B':
            case 'L': r = w->last; break;
            case 'F':
                r = w->top->next;
                if (!r) return kNoNext;
                break;
            case '*': r = w->current; break;
            case 'N':
                r = w->current->next;
                if (!r) return kNoNext;
                break;
            case 'P':
                r = w->current->prev;
                if (!r) return kNoPrevious;
                break;
            case 'S':
                if (w->set_state != 1 && w->set_state != 2) return kNoSet;
                r = w->set_line;
                break;
            default: return kNotFound;
        }
    }
    *found = r;
    std::memcpy(keyout, r->key, 9);
    return kFound;
}
