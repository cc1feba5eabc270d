/*
 * Decides whether text is UTF-8, decodes and measures single characters, and converts ISO 8859-1.
 * decode_utf8 takes the length from the lead byte, gathers the continuation bytes, rejects
 * malformed values and then asks code_cells for the width, which searches sorted range tables.
 * text_encoding must be set before latin1_for_terminal is called, because it returns its input
 * unconverted while the flag is false.
 */
#include "services/utf8.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>

TextEncoding text_encoding;

bool codeset_is_utf8(const char* name) {
    return name && (strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "utf8") == 0);
}

bool locale_is_utf8() {
    // nl_langinfo reports the locale now in effect, so setlocale must come first; until then a
    // program runs in the "C" locale.
    if (!std::setlocale(LC_CTYPE, "")) return false;
    return codeset_is_utf8(nl_langinfo(CODESET));
}

int utf8_sequence_size(unsigned char lead) {
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, and bytes above 0xF4 only codes
    // beyond U+10FFFF, so they get 0 like the continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

namespace {

struct Range {
    uint32_t first, last;
};

// Combining marks and other characters that take no cell of their own.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x0816, 0x082D}, {0x0859, 0x085B}, {0x08D3, 0x0902},
    {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0981, 0x0981}, {0x09BC, 0x09BC}, {0x09C1, 0x09C4}, {0x09CD, 0x09CD},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// Characters that take two cells (East Asian wide and full-width forms, emoji).
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x3247},   {0x3250, 0x4DBF},   {0x4E00, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18AFF},
    {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

// Binary search over the half-open span [lo, hi). The table must be ascending without overlaps;
// both ends of a range belong to it.
template <size_t N>
bool in_ranges(const Range (&table)[N], uint32_t code) {
    size_t lo = 0, hi = N;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (code > table[mid].last)
            lo = mid + 1;
        else if (code < table[mid].first)
            hi = mid;
        else
            return true;
    }
    return false;
}

}  // namespace

int code_cells(uint32_t code) {
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return -1;
    if (code < 0x300) return 1;
    // The large blocks first: the ideographs and the Hangul syllables are wide.
    if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7A3)) return 2;
    // Must come before the wide table: U+3099 is a mark, yet it lies inside the wide range U+3041
    // to U+3247 and would otherwise take two cells.
    if (in_ranges(kZeroWidth, code)) return 0;
    if (code < 0x1100) return 1;  // nothing below is wide
    if (in_ranges(kWide, code)) return 2;
    return 1;
}

Utf8Char decode_utf8(const unsigned char* s, size_t n) {
    Utf8Char c;
    if (n == 0) return c;
    c.code = s[0];
    if (s[0] < 0x80) {
        c.shown = code_cells(c.code) == 1;
        return c;
    }
    int size = utf8_sequence_size(s[0]);
    // A sequence cut off by the end of the buffer counts as an invalid byte.
    if (size == 0 || n < static_cast<size_t>(size)) return c;
    // The mask keeps the lead's payload bits. For E2 82 AC, size 3 gives mask 0x0F and code 2,
    // then 0x82, then 0x20AC.
    uint32_t code = s[0] & (0x7F >> size);
    for (int i = 1; i < size; ++i) {
        if ((s[i] & 0xC0) != 0x80) return c;
        code = (code << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF are not characters.
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[size] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return c;
    int cells = code_cells(code);
    if (cells < 0) return c;
    // The result is filled in only after every check, so each earlier return for a bad sequence
    // leaves size 1 and shown false, and a caller can go on at the next byte.
    c.size = size;
    c.cells = cells;
    c.code = code;
    c.shown = true;
    return c;
}

std::string latin1_to_utf8(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            // The top two bits go into the lead byte and the low six into the next: 0xE4 becomes
            // C3 A4.
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

const char* latin1_for_terminal(const char* text, std::string& out) {
    if (!text_encoding.utf8) return text;
    bool plain = true;
    for (const char* p = text; *p && plain; ++p) plain = static_cast<unsigned char>(*p) < 0x80;
    if (plain) return text;
    // The returned pointer lives in out, so it holds only until out is changed or destroyed.
    out = latin1_to_utf8(text);
    return out.c_str();
}
