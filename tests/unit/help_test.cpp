// HELP: the help blocks against the command table, the topic lookup with its leading
// parts and placeholders, the operand errors and the three languages.

#include "services/help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/interpreter.h"
#include "main_fixture.h"
#include "services/helptext.h"
#include "services/messages.h"

namespace {

// The help texts are tested at two levels. The plain tests cut a HelpBlock, one flat array of
// lines of equal width without separators, into lines and topics, and hold these against
// command_table and lookup_command. The HelpTest cases run HELP as a command, or call the lookup
// directly, and examine the messages shown. The first level thus proves that the texts agree with
// the abbreviation rule, the second that HELP finds and shows them.
std::string line_of(const HelpBlock& b, int i) {
    return std::string(b.text + static_cast<size_t>(i) * static_cast<size_t>(b.width),
                       static_cast<size_t>(b.width));
}

// For a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
// is erased.
std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The body lines keep their full width, because some checks depend on what stands in the last
// columns.
struct Topic {
    std::string name;  // "" for the overview
    std::vector<std::string> body;
};

// A '#' in the first column opens a topic and the rest of that line is its name; the lines up to
// the next '#' are its body. A bare '#' gives a topic with an empty name, and lines before the
// first '#' are dropped.
std::vector<Topic> topics(const HelpBlock& b) {
    std::vector<Topic> out;
    for (int i = 0; i < b.lines; ++i) {
        std::string line = line_of(b, i);
        if (line[0] == '#')
            out.push_back({trimmed(line.substr(1)), {}});
        else if (!out.empty())
            out.back().body.push_back(line);
    }
    return out;
}

// The pointer leads into the vector passed in, so it is valid only while that vector lives
// unchanged.
const Topic* find_exact(const std::vector<Topic>& ts, const std::string& name) {
    for (const Topic& t : ts)
        if (t.name == name) return &t;
    return nullptr;
}

// The topic that HELP shows for a word: the first whose name begins with it.
const Topic* find_help(const std::vector<Topic>& ts, const std::string& word) {
    // The order of the block decides between several matches. A name shorter than the word cannot
    // match, since compare then sees only the shorter name.
    for (const Topic& t : ts)
        if (!t.name.empty() && t.name.compare(0, word.size(), word) == 0) return &t;
    return nullptr;
}

bool is_placeholder(const Topic& t, const std::string& text) {
    return t.body.size() == 1 && trimmed(t.body[0]) == text;
}

// The mark must stand at both ends of the full-width line. The test of the left end comes first:
// it succeeds only if the line has at least 18 characters, so size() - 18 cannot wrap below zero.
bool is_no_command(const Topic& t) {
    return !t.body.empty() && t.body[0].compare(0, 18, "!!! no command !!!") == 0 &&
           t.body[0].compare(t.body[0].size() - 18, 18, "!!! no command !!!") == 0;
}

std::string entry_name(int i) { return trimmed(std::string(command_table[i].name, 8)); }
bool is_command(int i) {
    // Reserved names share the handler cmd_notyet and need no topic.
    if (command_table[i].handler == cmd_notyet) return false;
    for (char ch : entry_name(i))
        if (ch < 'A' || ch > 'Z') return false;  // SORx only catches SO and SOR
    return true;
}

// The command word written as the help texts write it: its shortest abbreviation in
// capitals, the rest in small letters.
std::string abbreviated(int i) {
    std::string name = entry_name(i);
    // The leading part grows until the lookup gives this very entry. For LOAD, L and LO reach
    // LOCATE and LOA is the first to reach LOAD, which gives "LOAd". The loop relies on the full
    // name reaching its own entry at the latest.
    size_t n = 1;
    while (lookup_command(name.c_str(), n) != i) ++n;
    for (size_t k = n; k < name.size(); ++k) name[k] = lower(name[k]);
    return name;
}

const HelpBlock* const kBlocks[] = {&help_english, &help_german, &help_german_ascii};

TEST(HelpText, EveryCommandHasItsTopicWithItsAbbreviation) {
    for (const HelpBlock* b : kBlocks) {
        std::vector<Topic> ts = topics(*b);
        ASSERT_FALSE(ts.empty());
        ASSERT_EQ(ts[0].name, "");  // the overview comes first
        // A blank at the start, between lines and at the end lets the search for " word " find
        // whole words at the edges of a line too.
        const std::string overview = " " + [&] {
            std::string all;
            for (const std::string& l : ts[0].body) all += l + " ";
            return all;
        }();
        // The signs are checked by themselves because is_command accepts only names made of A to
        // Z.
        for (const char* sign : {"+", "-", "_", "&"}) {
            EXPECT_NE(find_exact(ts, sign), nullptr) << sign;
            EXPECT_NE(overview.find(std::string(" ") + sign + " "), std::string::npos) << sign;
        }
        for (int i = 0; i < kCommands; ++i) {
            if (!is_command(i)) continue;
            const std::string name = entry_name(i);
            const Topic* t = find_exact(ts, name);
            ASSERT_NE(t, nullptr) << "no topic for " << name;
            ASSERT_FALSE(t->body.empty()) << name;
            const std::string word = abbreviated(i);
            const std::string& first = t->body[0];
            // The blank after the word is compared as well, so a syntax line with a wrong split
            // between capitals and small letters, or with a longer word, fails.
            EXPECT_EQ(first.compare(0, word.size() + 1, word + " "), 0)
                << name << ": the syntax line must begin with " << word << "\n"
                << first;
            // Trailing blanks are trimmed first, so the length tells how far right the title ends:
            // column 78 or beyond.
            EXPECT_GE(trimmed(first).size(), 78u) << name << ": title not right-aligned";
            EXPECT_NE(overview.find(" " + word + " "), std::string::npos)
                << name << ": " << word << " missing in the overview";
        }
    }
}

TEST(HelpText, BlocksHaveTheSameTopicsAndTheNoCommandTopics) {
    std::vector<Topic> en = topics(help_english);
    std::vector<Topic> de = topics(help_german);
    ASSERT_EQ(en.size(), de.size());
    // The order must agree as well as the names, since the next test pairs English and German
    // topics by index.
    for (size_t i = 0; i < en.size(); ++i) EXPECT_EQ(en[i].name, de[i].name);
    for (const char* name : {"FUNCTION", "INFO", "SYMBOLIC"}) {
        EXPECT_TRUE(is_no_command(*find_exact(en, name))) << name;
        EXPECT_TRUE(is_no_command(*find_exact(de, name))) << name;
    }
    // The block closes with a bare '#', which topics() returns as a last topic without name or
    // body.
    EXPECT_EQ(trimmed(line_of(help_english, help_english.lines - 1)), "#");
}

// A leading part of a command's name shows that command's topic exactly when, as a
// command word, it reaches that command; any other leading part shows a placeholder
// ("Wrong parameter"), a topic that is no command, or nothing.
TEST(HelpText, LeadingPartsReachTheTopicOfTheCommandTheyReach) {
    std::vector<Topic> ts = topics(help_english);
    std::vector<Topic> de = topics(help_german);
    for (const Topic& t : ts) {
        if (t.name.empty() || !is_letter(t.name[0])) continue;
        for (size_t n = 1; n <= t.name.size(); ++n) {
            const std::string word = t.name.substr(0, n);
            const Topic* shown = find_help(ts, word);
            // A match is certain, as the word is a leading part of t's own name; an earlier topic
            // may still win.
            ASSERT_NE(shown, nullptr) << word;
            int idx = lookup_command(word.c_str(), n);
            // SO shows why both conditions are needed: it reaches the entry SORx, which is_command
            // rejects, so HELP SO has to show a placeholder.
            if (idx >= 0 && is_command(idx)) {
                EXPECT_EQ(shown->name, entry_name(idx)) << "HELP " << word;
            } else {
                EXPECT_TRUE(is_placeholder(*shown, "Wrong parameter") || is_no_command(*shown))
                    << "HELP " << word << " shows " << shown->name;
            }
        }
    }
    for (size_t i = 0; i < ts.size(); ++i) {
        if (is_placeholder(ts[i], "Wrong parameter")) {
            // \xFC is the u umlaut in Latin-1.
            EXPECT_TRUE(is_placeholder(de[i], "Ung\xFCltiger Parameter")) << ts[i].name;
        }
    }
}

TEST(HelpText, GermanBlocksAreLatin1AndAscii) {
    bool umlaut = false;
    for (int i = 0; i < help_german.lines; ++i)
        for (char ch : line_of(help_german, i)) umlaut |= ch == '\xFC';
    EXPECT_TRUE(umlaut);
    // The ASCII block spells umlauts with two letters, yet must keep the same number of lines.
    EXPECT_EQ(help_german_ascii.lines, help_german.lines);
    for (int i = 0; i < help_german_ascii.lines; ++i)
        for (char ch : line_of(help_german_ascii, i))
            ASSERT_TRUE(ch >= ' ' && ch <= '~') << "line " << i;
    for (int i = 0; i < help_english.lines; ++i)
        for (char ch : line_of(help_english, i)) ASSERT_TRUE(ch >= ' ' && ch <= '~');
}

class HelpTest : public MainFixture {
   protected:
    // The messages of one command, without their trailing blanks.
    std::vector<std::string> help(const char* cmd, int expected = 0) {
        EXPECT_EQ(run(cmd), expected) << cmd;
        std::vector<std::string> out;
        for (const std::string& m : shown) {
            out.push_back(trimmed(m));
        }
        // The untrimmed messages are kept for the width checks, and shown is emptied so that the
        // next command starts with none.
        all = shown;
        shown.clear();
        return out;
    }
    Lines all;
};

// When the line holds no blank, find gives npos and substr returns the whole line.
std::string first_word(const std::vector<std::string>& lines) {
    if (lines.empty()) return "";
    return lines[0].substr(0, lines[0].find(' '));
}

TEST_F(HelpTest, TopicsByLeadingParts) {
    struct Case {
        const char* cmd;
        const char* first;  // first word of the first line shown
    };
    // The expected words carry the capitals of the shortest abbreviation, which tells neighbours
    // apart: "help dele" must give DElete, not DELETEL.
    const Case cases[] = {
        {"help l", "Locate"},
        {"HELP LO", "Locate"},
        {"help loa", "LOAd"},
        {"help lOaD", "LOAd"},
        {"help fu", "!!!"},
        {"help sort", "SORT"},
        {"help deletel", "DELETEL"},
        {"help delete", "DElete"},
        {"help dele", "DElete"},
        {"help _", "_"},
        {"help +", "+"},
        {"help -", "-"},
        {"help &", "&name"},
        {"h pf", "PFk"},
        {"help tabs", "TABSet"},
        {"help q", "Quit"},
        {"help workfile", "WOrkfile"},
        {"help  x  ", "X"},
    };
    for (const Case& c : cases) EXPECT_EQ(first_word(help(c.cmd)), c.first) << c.cmd;
    // These placeholders are topics of the block, so HELP succeeds with result 0. The same message
    // for an unknown word such as xyz comes with result 1.
    for (const char* placeholder : {"help f", "help fi", "help sor", "help so", "help s", "help k",
                                    "help p", "help rn", "help se", "help ta"})
        EXPECT_EQ(help(placeholder), std::vector<std::string>{"Wrong parameter"}) << placeholder;
}

TEST_F(HelpTest, OverviewAndLinesOfEightyColumns) {
    for (const char* cmd : {"help", "HELP   ", "help;", "help ;  "}) {
        std::vector<std::string> lines = help(cmd);
        ASSERT_GT(lines.size(), 8u) << cmd;
        EXPECT_NE(lines[0].find("shortest abbreviation"), std::string::npos) << cmd;
        for (const std::string& m : all) EXPECT_EQ(m.size(), 80u) << cmd;
    }
    // The command after the separator runs.
    run("input /a/");
    shown.clear();
    help("help top;top");
    // INPUT left the current line on the new record, so finding it on the top line proves that TOP
    // ran.
    EXPECT_EQ(active_workfile->current, active_workfile->top);
}

TEST_F(HelpTest, RefusedOperands) {
    struct Case {
        const char* cmd;
        const char* message;
    };
    // An operand that names no topic gets "Wrong parameter". A word or sign with something more
    // behind it gets the command quoted, with the word in capitals and the rest as typed: "help l
    // x" becomes "HELP L x".
    const Case cases[] = {
        {"help xyz", "Wrong parameter"},
        {"help ?", "Wrong parameter"},
        {"help 3", "Wrong parameter"},
        {"help abcdefghi", "Wrong parameter"},
        {"help deletelx", "Wrong parameter"},
        {"help l3", "Command in error: HELP L3"},
        {"help l x", "Command in error: HELP L x"},
        {"help +x", "Command in error: HELP +x"},
        {"help *", "Wrong parameter"},
        {"help sorx", "Wrong parameter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help(c.cmd, 1), std::vector<std::string>{c.message}) << c.cmd;
    // A refused HELP ends the line.
    run("input /a/");
    shown.clear();
    help("help xyz;top", 1);
    EXPECT_NE(active_workfile->current, active_workfile->top);
}

TEST_F(HelpTest, TheLanguageChoosesTheText) {
    EXPECT_EQ(first_word(help("help bottom")), "Bottom");
    // Language 1 selects the Latin-1 German block, 0 the German one in plain ASCII and 2 English.
    messages.language = 1;
    std::vector<std::string> u = help("help");
    std::vector<std::string> fi = help("help fi");
    EXPECT_EQ(fi, std::vector<std::string>{"Ung\xFCltiger Parameter"});
    messages.language = 0;
    std::vector<std::string> d = help("help");
    EXPECT_EQ(help("help fi"), std::vector<std::string>{"Ungueltiger Parameter"});
    ASSERT_EQ(u.size(), d.size());
    bool differs = false;
    for (size_t i = 0; i < u.size(); ++i) {
        for (char ch : d[i]) EXPECT_TRUE(ch >= ' ' && ch <= '~') << d[i];
        differs |= u[i] != d[i];
    }
    EXPECT_TRUE(differs);
    for (const std::string& m : all) EXPECT_EQ(m.size(), 80u);
    messages.language = 2;
}

// The lookup compares the key over its own length: "#LOCATE " is the whole topic name.
TEST_F(HelpTest, TheLookupComparesOverTheKeysLength) {
    // The blank in the key marks the end of the name; without it "#DELETE" would also match the
    // start of "#DELETEL". The result is 0 when a topic was shown and 1 when none matched.
    EXPECT_EQ(show_english_help("#LOCATE ", 8), 0);
    EXPECT_EQ(first_word(shown), "Locate");
    shown.clear();
    EXPECT_EQ(show_english_help("#LOCATEX", 8), 1);
    EXPECT_EQ(show_english_help("#NOSUCH", 7), 1);
    EXPECT_EQ(show_german_help("#DELETE ", 8), 0);
    // shown was emptied before the two failed lookups, so this also proves that they showed
    // nothing.
    EXPECT_EQ(first_word(shown), "DElete");
    EXPECT_TRUE(taken().find("DELETEL") == std::string::npos);
}

}  // namespace
