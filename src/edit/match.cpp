#include "edit/match.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "command/cmd.h"
#include "store/record.h"

namespace {

// The len bytes at p equal the pattern, letters folded when nocase.
bool equal_at(const char* p, const char* pat, size_t len, bool nocase) {
    if (!nocase) return std::memcmp(p, pat, len) == 0;
    for (size_t i = 0; i < len; ++i)
        if (lower(p[i]) != lower(pat[i])) return false;
    return true;
}

// One byte of the pattern as a candidate filter: a byte b passes when (b | bit) == want.
// A letter compared without case takes bit 0x20, which lets through exactly its two cases.
struct Anchor {
    unsigned char bit;
    unsigned char want;
    Anchor(char ch, bool nocase) {
        bit = (nocase && is_letter(ch)) ? 0x20 : 0;
        want = static_cast<unsigned char>(static_cast<unsigned char>(ch) | bit);
    }
    bool pass(char ch) const { return (static_cast<unsigned char>(ch) | bit) == want; }
};

// Tries the candidates i..i+count-1 one by one.
const char* scan_plain(const char* hay, size_t from, size_t count, const char* pat, size_t len,
                       bool nocase, const Anchor& first, const Anchor& last) {
    for (size_t i = from; i < from + count; ++i)
        if (first.pass(hay[i]) && last.pass(hay[i + len - 1]) &&
            equal_at(hay + i, pat, len, nocase))
            return hay + i;
    return nullptr;
}

// The candidates are filtered 16 at a time by the pattern's first and last bytes, and
// only the survivors are compared in full: one call costs a few vector steps per record,
// with no set-up per call. Nothing is read outside the searched bytes.
const char* find(const char* hay, size_t n, const char* pat, size_t len, bool nocase) {
    size_t cands = n - len + 1;
    Anchor first(pat[0], nocase), last(pat[len - 1], nocase);
#if defined(__SSE2__)
    if (cands >= 16) {
        const __m128i fbit = _mm_set1_epi8(static_cast<char>(first.bit));
        const __m128i fwant = _mm_set1_epi8(static_cast<char>(first.want));
        const __m128i lbit = _mm_set1_epi8(static_cast<char>(last.bit));
        const __m128i lwant = _mm_set1_epi8(static_cast<char>(last.want));
        for (size_t i = 0;;) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + len - 1));
            __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, fbit), fwant),
                                        _mm_cmpeq_epi8(_mm_or_si128(b, lbit), lwant));
            for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(hit)); m; m &= m - 1) {
                const char* p = hay + i + static_cast<unsigned>(__builtin_ctz(m));
                if (equal_at(p, pat, len, nocase)) return p;
            }
            if (i + 16 == cands) return nullptr;
            // The last block overlaps the one before; a candidate tried twice fails twice.
            i = (i + 32 <= cands) ? i + 16 : cands - 16;
        }
    }
#endif
    return scan_plain(hay, 0, cands, pat, len, nocase, first, last);
}

}  // namespace

int32_t match_at(const char* data, int32_t filled, int32_t a, int32_t e, const char* pat,
                 int32_t len, bool nocase) {
    int64_t end = (e == 0 || filled <= e) ? filled : e;
    if (a < 1 || len <= 0 || end - a - len + 2 <= 0) return -1;
    const char* hay = data + (a - 1);
    size_t n = static_cast<size_t>(end - a + 1);
    const char* hit;
    if (len == 1 && !nocase)
        hit = static_cast<const char*>(std::memchr(hay, pat[0], n));
    else
        hit = find(hay, n, pat, static_cast<size_t>(len), nocase);
    return hit ? static_cast<int32_t>(hit - data) : -1;
}

int32_t match_record(const Record* r, int32_t a, int32_t e, const char* pat, int32_t len,
                     bool nocase) {
    return match_at(r->data(), r->filled, a, e, pat, len, nocase);
}
