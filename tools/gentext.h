// What the two data generators, gencat (the message catalogue) and genhelp (the help
// texts), share: the German letters of their UTF-8 sources, C++ string literals, and an
// output file that is written whole or not at all.
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace gentext {

// One of the seven German special letters: its UTF-8 second byte (the first byte is
// always C3), its ISO 8859-1 byte and its ASCII transliteration.
struct Letter {
    unsigned char utf8_second;
    unsigned char latin1;
    const char* ascii;
};

inline constexpr std::array<Letter, 7> kLetters{{
    {0xA4, 0xE4, "ae"},  // ä
    {0xB6, 0xF6, "oe"},  // ö
    {0xBC, 0xFC, "ue"},  // ü
    {0x84, 0xC4, "Ae"},  // Ä
    {0x96, 0xD6, "Oe"},  // Ö
    {0x9C, 0xDC, "Ue"},  // Ü
    {0x9F, 0xDF, "ss"},  // ß
}};

// The fault for a German text with another non-ASCII character.
inline constexpr const char* kOnlyGermanLetters =
    "German text may contain no other non-ASCII characters than "
    "\xC3\xA4 \xC3\xB6 \xC3\xBC \xC3\x84 \xC3\x96 \xC3\x9C \xC3\x9F (in UTF-8)";

// Appends the UTF-8 German text to latin1 (the seven letters as single bytes) and to
// ascii (the letters transliterated); ASCII stays as it is. False at any other non-ASCII
// character.
inline bool convert_german(const std::string& utf8, std::string& latin1, std::string& ascii) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            latin1 += static_cast<char>(byte);
            ascii += static_cast<char>(byte);
            continue;
        }
        const Letter* letter = nullptr;
        if (byte == 0xC3 && i + 1 < utf8.size()) {
            const auto second = static_cast<unsigned char>(utf8[i + 1]);
            for (const Letter& l : kLetters) {
                if (l.utf8_second == second) letter = &l;
            }
        }
        if (letter == nullptr) return false;
        latin1 += static_cast<char>(letter->latin1);
        ascii += letter->ascii;
        ++i;
    }
    return true;
}

// Writes s as a C++ string literal. Printable ASCII stays readable; every other byte
// becomes a three-digit octal escape, which can never run into the following character.
inline std::string literal(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned>(byte));
            out += buf;
        }
    }
    return out + '"';
}

// Writes to output + ".tmp" and renames it, so that an interrupted run never leaves a
// half-written file that a build would take as up to date. Faults are reported on
// standard error, prefixed with the tool's name.
inline bool write_file(const char* tool, const std::string& output, const std::string& text) {
    const std::string tmp = output + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << tool << ": cannot write " << tmp << '\n';
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), output.c_str()) != 0) {
        std::cerr << tool << ": cannot rename " << tmp << " to " << output << '\n';
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace gentext
