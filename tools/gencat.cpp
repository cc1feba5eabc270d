// gencat: turns the message catalogue source (data/messages.txt) into the C++
// table message_catalogue[512][3] and a header with the enum msg::Id of the entry names.
//
// Usage: gencat <messages.txt> <output.cpp> <output.h>
//
// Source format, one item per line:
//   # comment            (ignored, as are blank lines)
//   tN name              starts entry N; the name (lower case letters, digits and
//                        underscores, beginning with a letter) is unique
//   en "..."             English text, ASCII only
//   de "..."             German text, UTF-8; besides ASCII only ä ö ü Ä Ö Ü ß
// Inside the quotes \n is a line feed, \" a quote and \\ a backslash; any
// other character stands for itself.
//
// For every entry the table holds three variants, indexed by the language:
//   0  German in plain ASCII, derived from the German text by ä->ae, ö->oe,
//      ü->ue, Ä->Ae, Ö->Oe, Ü->Ue, ß->ss
//   1  German in ISO 8859-1 (the seven letters as single bytes)
//   2  English
// Unassigned numbers hold nullptr in all three slots.
//
// The source is checked strictly; every fault is reported as FILE:LINE: reason
// and makes gencat exit with status 1, so that the build stops.

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "gentext.h"

namespace {

constexpr int kEntries = 512;  // entry numbers 0..511; 0 is never assigned

// t1..t189 (but for four gaps) must all be present; t190 and above are the
// editor's own additions and may be present.
bool required(int n) { return n >= 1 && n <= 189 && n != 12 && n != 13 && n != 18 && n != 30; }
bool allowed(int n) { return required(n) || (n >= 190 && n < kEntries); }

struct Entry {
    int line = 0;  // line of the "tN" item, 0 while the number is unused
    std::string name;
    bool has_en = false;
    bool has_de = false;
    std::string english;
    std::string latin1;  // German, ISO 8859-1
    std::string ascii;   // German, transliterated
};

class Generator {
   public:
    explicit Generator(std::string path) : path_(std::move(path)) {}

    bool parse(std::istream& in);
    bool write(const std::string& output) const;
    bool write_header(const std::string& output) const;

   private:
    bool fail(int line, const std::string& reason) const {
        std::cerr << path_ << ':' << line << ": " << reason << '\n';
        return false;
    }
    bool parse_line(const std::string& text, int line);
    bool parse_number(const std::string& text, int line);
    bool parse_variant(const std::string& text, int line);
    std::optional<std::string> unquote(const std::string& text, std::size_t pos, int line) const;
    bool finish_entry() const;
    bool convert_german(const std::string& utf8, int line, Entry& entry) const;

    std::string path_;
    std::array<Entry, kEntries> entries_{};
    int current_ = 0;  // entry that en/de lines belong to, 0 before the first "tN"
};

bool Generator::parse(std::istream& in) {
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!parse_line(text, line)) return false;
    }
    if (!finish_entry()) return false;
    for (int n = 1; n < kEntries; ++n) {
        if (required(n) && entries_[n].line == 0)
            return fail(line, "entry t" + std::to_string(n) + " missing");
    }
    return true;
}

bool Generator::parse_line(const std::string& text, int line) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return fail(line, "control character in line (write line feeds as \\n)");
    }
    if (text.empty() || text[0] == '#') return true;
    if (text[0] == 't') return parse_number(text, line);
    if (text.compare(0, 2, "en") == 0 || text.compare(0, 2, "de") == 0)
        return parse_variant(text, line);
    return fail(line, "expected tN, en \"...\", de \"...\" or a # comment");
}

bool valid_name(const std::string& name) {
    if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

bool Generator::parse_number(const std::string& text, int line) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos) return fail(line, "entry " + text + " has no name");
    const std::string name = text.substr(blank + 1);
    if (!valid_name(name))
        return fail(line, "bad name '" + name + "' (lower case letters, digits and underscores)");
    for (const Entry& e : entries_) {
        if (e.name == name)
            return fail(line, "name " + name + " already used at line " + std::to_string(e.line));
    }
    const std::string digits = text.substr(1, blank - 1);
    if (digits.empty() || digits.size() > 3 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return fail(line, "bad entry name '" + text + "' (expected t1 to t511)");
    const int n = std::stoi(digits);
    if (!allowed(n)) return fail(line, "entry " + text + " is not assigned");
    if (entries_[n].line != 0)
        return fail(
            line, "entry " + text + " already defined at line " + std::to_string(entries_[n].line));
    if (!finish_entry()) return false;
    entries_[n].line = line;
    entries_[n].name = name;
    current_ = n;
    return true;
}

bool Generator::parse_variant(const std::string& text, int line) {
    const bool english = text[0] == 'e';
    const std::string key = text.substr(0, 2);
    if (current_ == 0) return fail(line, key + " text before the first entry name");
    std::size_t pos = 2;
    if (pos >= text.size() || text[pos] != ' ')
        return fail(line, "expected a blank and a quoted text after " + key);
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const auto value = unquote(text, pos, line);
    if (!value) return false;
    if (value->empty()) return fail(line, "empty text");

    Entry& entry = entries_[current_];
    const std::string name = "t" + std::to_string(current_);
    if (english) {
        if (entry.has_en) return fail(line, name + " has a second en text");
        for (char c : *value) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return fail(line, "English text must be ASCII");
        }
        entry.english = *value;
        entry.has_en = true;
    } else {
        if (entry.has_de) return fail(line, name + " has a second de text");
        if (!convert_german(*value, line, entry)) return false;
        entry.has_de = true;
    }
    return true;
}

// Reads the quoted text that starts at text[pos] and resolves its escapes.
// Nothing may follow the closing quote.
std::optional<std::string> Generator::unquote(const std::string& text, std::size_t pos,
                                              int line) const {
    if (pos >= text.size() || text[pos] != '"') {
        fail(line, "expected a text in double quotes");
        return std::nullopt;
    }
    std::string value;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            if (pos + 1 != text.size()) {
                fail(line, "characters after the closing quote");
                return std::nullopt;
            }
            return value;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++pos == text.size()) break;
        switch (text[pos]) {
            case 'n':
                value += '\n';
                break;
            case '"':
                value += '"';
                break;
            case '\\':
                value += '\\';
                break;
            default:
                fail(line, std::string("unknown escape \\") + text[pos] +
                               " (only \\n, \\\" and \\\\ exist)");
                return std::nullopt;
        }
    }
    fail(line, "closing quote missing");
    return std::nullopt;
}

// An entry is complete once both texts are there; checked when the next
// entry starts and at the end of the file.
bool Generator::finish_entry() const {
    if (current_ == 0) return true;
    const Entry& entry = entries_[current_];
    const std::string name = "t" + std::to_string(current_);
    if (!entry.has_en) return fail(entry.line, name + " has no en text");
    if (!entry.has_de) return fail(entry.line, name + " has no de text");
    return true;
}

bool Generator::convert_german(const std::string& utf8, int line, Entry& entry) const {
    if (!gentext::convert_german(utf8, entry.latin1, entry.ascii))
        return fail(line, gentext::kOnlyGermanLetters);
    return true;
}

bool Generator::write(const std::string& output) const {
    std::ostringstream code;
    code << "// Generated by gencat from data/messages.txt; do not edit.\n"
            "#include \"services/catalogue.h\"\n"
            "\n"
            "// [n][language]: language 0 = deutsch (ASCII), 1 = udeutsch (ISO 8859-1), 2 = english.\n"
            "const char* const message_catalogue[512][3] = {\n";
    for (int n = 0; n < kEntries; ++n) {
        code << "    // t" << n << '\n';
        if (entries_[n].line == 0) {
            code << "    {nullptr, nullptr, nullptr},\n";
            continue;
        }
        const Entry& e = entries_[n];
        code << "    {" << gentext::literal(e.ascii) << ",\n"
             << "     " << gentext::literal(e.latin1) << ",\n"
             << "     " << gentext::literal(e.english) << "},\n";
    }
    code << "};\n";
    return gentext::write_file("gencat", output, code.str());
}

// The enum of the entry names, each with its English text beside it.
bool Generator::write_header(const std::string& output) const {
    std::ostringstream code;
    code << "// Generated by gencat from data/messages.txt; do not edit.\n"
            "#pragma once\n"
            "\n"
            "// The catalogue entries by name: show(msg::no_storage) shows entry t184.\n"
            "namespace msg {\n"
            "enum Id : int {\n";
    for (int n = 0; n < kEntries; ++n) {
        const Entry& e = entries_[n];
        if (e.line == 0) continue;
        code << "    " << e.name << " = " << n << ",  // " << gentext::literal(e.english) << '\n';
    }
    code << "};\n"
            "}  // namespace msg\n";
    return gentext::write_file("gencat", output, code.str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gencat <messages.txt> <output.cpp> <output.h>\n";
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "gencat: cannot open " << argv[1] << '\n';
        return 1;
    }
    Generator generator(argv[1]);
    if (!generator.parse(in)) return 1;
    if (!generator.write(argv[2])) return 1;
    if (!generator.write_header(argv[3])) return 1;
    return 0;
}
