// genhelp: turns the two help texts (data/help_en.txt, data/help_de.txt) into the C++
// blocks that HELP shows.
//
// Usage: genhelp <help_en.txt> <help_de.txt> <output.cpp>
//
// Source format: every line up to the first line that is "#" alone is a comment. From
// there on every line is one help line of at most 78 characters (trailing blanks are
// dropped, the generator pads each line to 78). A line that begins with "#" is a topic
// line: "#" and the topic name (1 to 8 capitals, or one of + - _ &), nothing else. The
// first help line, "#" alone, opens the overview; the last line must be "#" alone and
// closes the last topic. Both texts must have the same topics in the same order.
// The English text is ASCII; the German text is UTF-8 and may contain, besides ASCII,
// only ä ö ü Ä Ö Ü ß.
//
// Three blocks are written, each a run of lines of one width without line ends:
//   help_english        English, 78 columns
//   help_german         German in ISO 8859-1, 78 columns
//   help_german_ascii   German in ASCII (ä->ae, ö->oe, ü->ue, Ä->Ae, Ö->Oe, Ü->Ue, ß->ss),
//                       80 columns: each line is shown in 80 columns, and a transliterated
//                       line grows within them
// A German line whose text would not fit into 80 columns once transliterated is refused,
// so that no help text is lost.
//
// Every fault is reported as FILE:LINE: reason and makes genhelp exit with status 1.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gentext.h"

namespace {

constexpr std::size_t kWidth = 78;       // columns of a help line
constexpr std::size_t kShownWidth = 80;  // columns of a shown line
constexpr std::size_t kMaxTopicName = 8;

struct Line {
    int source_line;
    std::string latin1;  // the line in single-byte characters (ASCII for English)
    std::string ascii;   // transliterated (German only)
};

class Text {
   public:
    Text(std::string path, bool german) : path_(std::move(path)), german_(german) {}

    bool read();
    const std::vector<Line>& lines() const { return lines_; }
    // Topic names with their source lines, in order; "" is the overview.
    const std::vector<std::pair<std::string, int>>& topics() const { return topics_; }
    bool fail(int line, const std::string& reason) const {
        std::cerr << path_ << ':' << line << ": " << reason << '\n';
        return false;
    }

   private:
    bool convert(const std::string& utf8, int n, Line& line) const;
    bool check_topic(const std::string& text, int n);

    std::string path_;
    bool german_;
    std::vector<Line> lines_;
    std::vector<std::pair<std::string, int>> topics_;
};

bool Text::read() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        std::cerr << "genhelp: cannot open " << path_ << '\n';
        return false;
    }
    std::string text;
    int n = 0;
    bool started = false;
    while (std::getline(in, text)) {
        ++n;
        std::size_t end = text.find_last_not_of(' ');
        text.erase(end == std::string::npos ? 0 : end + 1);
        if (!started) {
            if (text != "#") continue;
            started = true;
        }
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F)
                return fail(n, "control character in line (tabs are not allowed either)");
        }
        Line line{n, {}, {}};
        if (!convert(text, n, line)) return false;
        if (line.latin1.size() > kWidth)
            return fail(n, "line longer than " + std::to_string(kWidth) + " characters");
        if (german_ && line.ascii.size() > kShownWidth)
            return fail(n, "line does not fit into " + std::to_string(kShownWidth) +
                               " columns once its umlauts are written as two letters");
        if (!text.empty() && text[0] == '#' && !check_topic(text, n)) return false;
        lines_.push_back(std::move(line));
    }
    if (!started) return fail(n, "no line \"#\" alone that opens the overview");
    if (lines_.size() < 2 || lines_.back().latin1 != "#")
        return fail(n, "the last line must be \"#\" alone");
    topics_.pop_back();  // the closing "#" opens no topic
    return true;
}

bool Text::check_topic(const std::string& text, int n) {
    const std::string name = text.substr(1);
    if (name.empty()) {  // the overview or the closing line; check_overview checks which
        topics_.emplace_back("", n);
        return true;
    }
    const bool sign = name.size() == 1 && name.find_first_of("+-_&") == 0;
    bool capitals = name.size() <= kMaxTopicName;
    for (char c : name) capitals = capitals && c >= 'A' && c <= 'Z';
    if (!sign && !capitals)
        return fail(n, "a topic line is \"#\" and 1 to 8 capitals or one of + - _ &");
    topics_.emplace_back(name, n);
    return true;
}

bool Text::convert(const std::string& utf8, int n, Line& line) const {
    for (char c : utf8) {
        if (!german_ && static_cast<unsigned char>(c) >= 0x80)
            return fail(n, "the English text must be ASCII");
    }
    if (!gentext::convert_german(utf8, line.latin1, line.ascii))
        return fail(n, gentext::kOnlyGermanLetters);
    return true;
}

// The overview and the closing line may be "#" alone; every other "#" alone is a fault.
bool check_overview(const Text& text) {
    const auto& topics = text.topics();
    if (topics.empty() || !topics[0].first.empty())
        return text.fail(0, "the first help line must be \"#\" alone");
    for (std::size_t i = 1; i < topics.size(); ++i) {
        if (topics[i].first.empty())
            return text.fail(topics[i].second,
                             "\"#\" alone only opens the overview and "
                             "closes the last topic");
    }
    return true;
}

bool same_topics(const Text& en, const Text& de) {
    const auto& a = en.topics();
    const auto& b = de.topics();
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        if (i >= b.size())
            return en.fail(a[i].second, "topic #" + a[i].first + " missing in the German text");
        if (i >= a.size())
            return de.fail(b[i].second, "topic #" + b[i].first + " missing in the English text");
        if (a[i].first != b[i].first)
            return de.fail(b[i].second, "topic #" + b[i].first + " where the English text has #" +
                                            a[i].first + " (the order must be the same)");
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (a[i].first == a[j].first)
                return en.fail(a[i].second, "topic #" + a[i].first + " given twice");
        }
    }
    return true;
}

void write_block(std::ostringstream& code, const char* name, const std::vector<Line>& lines,
                 bool ascii, std::size_t width) {
    code << "const HelpBlock " << name << "{\n";
    for (const Line& line : lines) {
        std::string s = ascii ? line.ascii : line.latin1;
        s.resize(width, ' ');
        code << "    " << gentext::literal(s) << "\n";
    }
    code << "    , " << lines.size() << ", " << width << "};\n\n";
}

bool write(const std::string& output, const Text& en, const Text& de) {
    std::ostringstream code;
    code << "// Generated by genhelp from data/help_en.txt and data/help_de.txt; do not "
            "edit.\n"
            "#include \"services/helptext.h\"\n\n";
    write_block(code, "help_english", en.lines(), false, kWidth);
    write_block(code, "help_german", de.lines(), false, kWidth);
    write_block(code, "help_german_ascii", de.lines(), true, kShownWidth);

    return gentext::write_file("genhelp", output, code.str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: genhelp <help_en.txt> <help_de.txt> <output.cpp>\n";
        return 1;
    }
    Text en(argv[1], false);
    Text de(argv[2], true);
    if (!en.read() || !de.read()) return 1;
    if (!check_overview(en) || !check_overview(de) || !same_topics(en, de)) return 1;
    return write(argv[3], en, de) ? 0 : 1;
}
