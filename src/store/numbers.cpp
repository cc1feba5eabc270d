#include "store/numbers.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "services/msg.h"
#include "store/history.h"
#include "store/record_index.h"

Numbering numbering;

namespace {
// The steps that new records may get, from the smallest.
constexpr int kStepTable[10] = {0, 1, 2, 5, 10, 20, 50, 100, 200, 500};

// Recalculates the preferred step and the appending steps from REKEY's increment.
void follow_rekey_step() {
    Numbering& n = numbering;
    int q = n.rekey_step / 5;
    if (q < 1) q = 1;
    n.step_index = 1;
    for (int i = 9; i >= 1; --i) {
        if (kStepTable[i] <= q) {
            n.step_index = i;
            break;
        }
    }
    n.preferred_step = kStepTable[n.step_index];
    int j = 0;
    for (int i = 0; i < 10 && kStepTable[i] < n.rekey_step; ++i)
        n.append_step_table[j++] = kStepTable[i];
    n.append_step_index = j;
    n.append_step_table[j++] = n.rekey_step;
    while (j < 11) n.append_step_table[j++] = 0;
}
}  // namespace

const char max_key_for_digits[9][9] = {"        ", "00000009", "00000099", "00000999", "00009999",
                                       "00099999", "00999999", "09999999", "99999999"};

void set_rekey(int32_t first, int32_t step) {
    numbering.rekey_first = first;
    numbering.rekey_step = step;
    follow_rekey_step();
}

void set_rekey_off(int off) { numbering.rekey_off = off; }

namespace {
// The four digits of every number below 10,000: a key is written as two table entries,
// without a division for each digit (renumbering writes millions of them).
struct FourDigits {
    char digits[10000][4];
    constexpr FourDigits() : digits() {
        for (int i = 0; i < 10000; ++i) {
            digits[i][0] = static_cast<char>('0' + i / 1000);
            digits[i][1] = static_cast<char>('0' + i / 100 % 10);
            digits[i][2] = static_cast<char>('0' + i / 10 % 10);
            digits[i][3] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr FourDigits kFourDigits;

// The number of a record's key, as key_to_number gives it; eight digits, the common case,
// are read at once.
int32_t number_of(const Record* r) {
    if constexpr (std::endian::native != std::endian::little) return key_to_number(r->key);
    uint64_t v;
    std::memcpy(&v, r->key, 8);
    if (((v & 0xF0F0F0F0F0F0F0F0ull) |
         (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) != 0x3333333333333333ull)
        return key_to_number(r->key);
    // The bytes in memory order are the digits from the highest: pairs, then fours, then
    // all eight.
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
        32;
    return static_cast<int32_t>(v);
}
}  // namespace

int32_t key_to_number(const char* key) {
    int32_t v = 0;
    for (int i = 0; i < 8 && key[i] >= '0' && key[i] <= '9'; ++i) v = v * 10 + (key[i] - '0');
    return v;
}

void set_key(Record* r, int32_t n) {
    // Keys never pass eight digits: callers stop at kMaxKey.
    uint32_t v = n < 0 ? 0u : static_cast<uint32_t>(n > kMaxKey ? kMaxKey : n);
    std::memcpy(r->key, kFourDigits.digits[v / 10000], 4);
    std::memcpy(r->key + 4, kFourDigits.digits[v % 10000], 4);
    r->key[8] = '\0';
}

Record* number_run(Record* r, int32_t n, int64_t first, int64_t step) {
    int64_t v = first;
    for (int32_t i = 0; i < n && r; ++i, r = r->next, v += step)
        set_key(r, static_cast<int32_t>(v > kMaxKey ? kMaxKey : v));
    return r;
}

// number_run for records of workfile w: the undo history keeps their old keys in the same
// walk.
static Record* number_run(Workfile* w, Record* r, int32_t n, int64_t first, int64_t step) {
    int64_t v = first;
    uint64_t* kept = nullptr;
    bool asked = false;
    for (int32_t i = 0; i < n && r; ++i, r = r->next, v += step) {
        keep_key_in_run(w, r, n - i, kept, asked);
        set_key(r, static_cast<int32_t>(v > kMaxKey ? kMaxKey : v));
    }
    return r;
}

// The step for n records between the numbers a and b, or 0 when none fits.
static int64_t step_between(int64_t a, int64_t b, int32_t n) {
    int64_t g = b - a;
    int64_t d = (4 * g) / 5;  // only the lower four fifths of the gap are used
    if (d > n * static_cast<int64_t>(numbering.preferred_step)) return numbering.preferred_step;
    for (int i = numbering.step_index - 1; i >= 2; --i)
        if (d > n * static_cast<int64_t>(kStepTable[i])) return kStepTable[i];
    if (g > n) return 1;
    return 0;
}

// No appending step fits behind a: renumber the whole workfile with the widest step that
// lets every record fit.
static int renumber_all(Workfile* w, Record* a, int32_t n) {
    int64_t c = w->count;  // every link operation, input mode's too, keeps it up to date
    int64_t q = kMaxKey / (c > 0 ? c : 1);
    if (q == 0) {
        number_run(w, a->next, n, key_to_number(a->key) + 1, 1);
        return msg::more_than_100_million_records;
    }
    const int64_t steps[] = {numbering.preferred_step, 100, 10, 5, 2, 1};
    int64_t step = 1;
    for (int64_t s : steps) {
        if (s > 0 && q >= s) {
            step = s;
            break;
        }
    }
    number_run(w, w->top->next, static_cast<int32_t>(c), step, step);
    return msg::renumbered;
}

std::optional<KeyRun> numbers_for_inserted(const Record* a, const Record* s, int32_t n) {
    if (n <= 0) return std::nullopt;
    int64_t av = key_to_number(a->key);
    if (s) {
        int64_t step = step_between(av, key_to_number(s->key), n);
        if (step == 0) return std::nullopt;
        return KeyRun{av + step, step};
    }
    for (int i = numbering.append_step_index; i >= 1; --i) {
        int64_t step = numbering.append_step_table[i];
        if (step <= 0) continue;
        int64_t base = av - av % step;
        if (step <= (kMaxKey - base) / n) return KeyRun{base + step, step};
    }
    return std::nullopt;
}

int number_inserted(Workfile* w, Record* a, Record* s, int32_t n) {
    if (n <= 0) return 0;
    if (std::optional<KeyRun> run = numbers_for_inserted(a, s, n)) {
        number_run(w, a->next, n, run->first, run->step);
        return 0;
    }
    return s ? renumber_locally(w, a->next, n) : renumber_all(w, a, n);
}

// How many records from r does renumber_locally move up to m, m + the preferred step, ...
// until one already lies at or above the number it would get? -1 when one of them would
// need a number above kMaxKey.
static int32_t ripple_length(Record* r, int64_t m) {
    int32_t k = 0;
    for (; r && number_of(r) < m; r = r->next, m += numbering.preferred_step, ++k)
        if (m > kMaxKey) return -1;
    return k;
}

int renumber_locally(Workfile* w, Record* f, int32_t n) {
    int64_t a = f->prev ? key_to_number(f->prev->key) : 0;
    int64_t m = (a / numbering.preferred_step + 1) * numbering.preferred_step;
    // Numbers near the top of the range: capping them would give several records the
    // same key, so the whole workfile is renumbered instead. The new records need only
    // their last number checked; renumber_all gives them new numbers in either case.
    if (m + static_cast<int64_t>(n - 1) * numbering.preferred_step > kMaxKey)
        return renumber_all(w, f->prev, n);
    Record* r = number_run(w, f, n, m, numbering.preferred_step);
    m += static_cast<int64_t>(n) * numbering.preferred_step;
    int32_t k = ripple_length(r, m);
    if (k < 0) return renumber_all(w, f->prev, n);
    // The records behind the new ones move up until one already lies at or above m.
    number_run(w, r, k, m, numbering.preferred_step);
    return msg::renumbered;
}

int lookup_record(Workfile* w, int kind, const char* num, Record** found, char* keyout) {
    Record* r = nullptr;
    if (kind == 1) {
        r = record_index_find(w, num);
        if (!r || std::strcmp(r->key, num) != 0) return kNotFound;
    } else {
        switch (num[0]) {
            case 'T':
                r = w->top;
                break;
            case 'B':
            case 'L':
                r = w->last;
                break;
            case 'F':
                r = w->top->next;
                if (!r) return kNoNext;
                break;
            case '*':
                r = w->current;
                break;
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
            default:
                return kNotFound;
        }
    }
    *found = r;
    std::memcpy(keyout, r->key, 9);
    return kFound;
}
