// UTF-8 text: the decision, taken once at start-up, whether the terminal's encoding is
// UTF-8, one sequence decoded with the cells it takes on the screen, and ISO 8859-1 text
// (the German messages and help) converted for such a terminal. Pure functions apart from
// the decision.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The encoding of the terminal, as the locale gives it.
struct TextEncoding {
    bool utf8 = false;  // LC_CTYPE's codeset is UTF-8: text is shown and typed as characters
};
extern TextEncoding text_encoding;

// Sets the locale's LC_CTYPE from the environment and returns whether its codeset is UTF-8
// ("UTF-8" or "utf8", in any case).
bool locale_is_utf8();
// True for a codeset name that means UTF-8.
bool codeset_is_utf8(const char* name);

// One sequence at the start of s[0..n).
struct Utf8Char {
    int size = 1;        // bytes taken: 1 to 4 for a valid sequence, 1 for an invalid byte
    int cells = 1;       // screen cells: 0 (a combining mark), 1 or 2 (a wide character)
    uint32_t code = 0;   // the code point (the byte itself when not valid)
    bool shown = false;  // a valid, printable character; false: one "." cell per byte
};
Utf8Char decode_utf8(const unsigned char* s, size_t n);

// The cells a printable code point takes: 0 for a combining mark, 2 for a wide
// character, 1 otherwise; -1 for a control character.
int code_cells(uint32_t code);

// The bytes a lead byte announces: 2 to 4, or 0 for a byte that cannot start a sequence
// of more than one byte.
int utf8_sequence_size(unsigned char lead);

// False when a sequence with this lead byte cannot be a combining mark: every mark lies
// from U+0300 on, and none from U+4000 to U+EFFF or from U+10000 to U+DFFFF (the vowel
// signs of the scripts from U+0800 to U+0FFF are marks).
inline bool may_be_mark(unsigned char lead) {
    return lead >= 0xCC && !(lead >= 0xE4 && lead <= 0xEE) && !(lead >= 0xF0 && lead <= 0xF2) &&
           lead <= 0xF3;
}

// ISO 8859-1 text in UTF-8.
std::string latin1_to_utf8(const char* text);
// text as the terminal shows it: converted from ISO 8859-1 when the terminal is UTF-8,
// else unchanged (the returned pointer is text itself or into `out`).
const char* latin1_for_terminal(const char* text, std::string& out);
