// Checks of the generated message catalogue message_catalogue[n][language]
// (messages.language 0 = German in ASCII ("deutsch"), 1 = German in ISO 8859-1 ("udeutsch"), 2 =
// English).

#include "services/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/messages.h"

namespace {

// These serve both as the second index of message_catalogue and as values of messages.language.
constexpr int kGermanAscii = 0;
constexpr int kGermanLatin1 = 1;
constexpr int kEnglish = 2;

// The entries every build must have.
bool required(int n) { return n >= 1 && n <= 189 && n != 12 && n != 13 && n != 18 && n != 30; }

// Required entries and the editor's own additions from t190 on.
bool assigned(int n) { return required(n) || (n >= 190 && message_catalogue[n][2] != nullptr); }

// The ASCII spelling of an ISO 8859-1 German text.
std::string transliterate(const std::string& latin1) {
    std::string out;
    for (char c : latin1) {
        // The cast matters where char is signed: 0xE4 would otherwise be negative and match no
        // case.
        switch (static_cast<unsigned char>(c)) {
            case 0xE4:
                out += "ae";
                break;
            case 0xF6:
                out += "oe";
                break;
            case 0xFC:
                out += "ue";
                break;
            case 0xC4:
                out += "Ae";
                break;
            case 0xD6:
                out += "Oe";
                break;
            case 0xDC:
                out += "Ue";
                break;
            case 0xDF:
                out += "ss";
                break;
            default:
                // Bytes other than the seven German letters pass through unchanged, so a stray
                // non-ASCII byte survives for is_ascii to find.
                out += c;
                break;
        }
    }
    return out;
}

bool is_ascii(const std::string& s) {
    // An empty string counts as ASCII, since no byte fails the test.
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The printf conversions of a format in order, e.g. {"%d", "%.59s"}.
std::vector<std::string> conversions(const std::string& format) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // "%%" prints a percent sign and takes no argument, so both characters are skipped and
        // nothing is recorded.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        // Skips flags, width and precision; the next character ends the conversion. In "Command in
        // error: %.59s" the '%' is at 18 and the 's' at 22, so 5 characters, "%.59s", are
        // recorded.
        const std::size_t end = format.find_first_not_of("-+ #0123456789.", i + 1);
        if (end == std::string::npos) {
            found.push_back(format.substr(i));  // a dangling '%' shows up as a mismatch
            break;
        }
        found.push_back(format.substr(i, end - i + 1));
        // The loop's own increment then moves past the conversion letter.
        i = end;
    }
    return found;
}

// A text of blanks alone comes back whole, because find_first_not_of gives npos and substr then
// takes everything. Line ends do not count as blanks here.
std::string leading_blanks(const std::string& s) { return s.substr(0, s.find_first_not_of(' ')); }

std::string trailing_space(const std::string& s) {
    const std::size_t last = s.find_last_not_of(" \n");
    // A text with nothing but blanks and line ends is returned whole. For t25 in English, which
    // ends in "%d\n ", the result is "\n ".
    return last == std::string::npos ? s : s.substr(last + 1);
}

TEST(Catalogue, AssignedEntriesHaveThreeVariantsOthersNone) {
    // Starts at 0 so that the unused entry 0 and the gaps 12, 13, 18 and 30 are checked to be null
    // in all three languages. From 190 on the English text decides, so a German text without an
    // English one fails too.
    for (int n = 0; n < 512; ++n) {
        for (int language = 0; language < 3; ++language) {
            if (assigned(n)) {
                ASSERT_NE(message_catalogue[n][language], nullptr)
                    << "t" << n << " la " << language;
                EXPECT_STRNE(message_catalogue[n][language], "") << "t" << n << " la " << language;
            } else {
                EXPECT_EQ(message_catalogue[n][language], nullptr)
                    << "t" << n << " la " << language;
            }
        }
    }
}

TEST(Catalogue, TheAsciiGermanIsTheTransliteratedLatin1German) {
    for (int n = 1; n < 512; ++n) {
        // Unassigned entries hold null pointers, from which a std::string must not be built.
        if (!assigned(n)) continue;
        const std::string german_ascii = message_catalogue[n][kGermanAscii];
        const std::string german_latin1 = message_catalogue[n][kGermanLatin1];
        EXPECT_TRUE(is_ascii(german_ascii)) << "t" << n;
        EXPECT_TRUE(is_ascii(message_catalogue[n][kEnglish])) << "t" << n;
        // Checked apart from the comparison below so that a Latin-1 byte without an ASCII spelling
        // is reported as such.
        EXPECT_TRUE(is_ascii(transliterate(german_latin1))) << "t" << n << ": other non-ASCII byte";
        // Only this direction is unambiguous: "Neue" contains "ue" without standing for an umlaut,
        // so the ASCII text could not be turned back by rule.
        EXPECT_EQ(german_ascii, transliterate(german_latin1)) << "t" << n;
    }
}

// The same arguments are passed whatever the language, so the conversions
// must match; t189 is the one entry whose German names the window width too.
TEST(Catalogue, VariantsTakeTheSameArguments) {
    for (int n = 1; n < 512; ++n) {
        if (!assigned(n)) continue;
        // Despite its name this starts as the English list; it is what both German variants are
        // expected to yield. Order, width and precision count, so "%s" does not match "%.59s".
        std::vector<std::string> german = conversions(message_catalogue[n][kEnglish]);
        // The German t189 yields {"%d", "%d"} and the English only the first. The extra conversion
        // has to come last, since printf ignores surplus arguments at the end but cannot skip one
        // in the middle.
        if (n == 189) german.push_back("%d");
        EXPECT_EQ(conversions(message_catalogue[n][kGermanAscii]), german) << "t" << n;
        EXPECT_EQ(conversions(message_catalogue[n][kGermanLatin1]), german) << "t" << n;
    }
}

// Leading blanks align listings and separate suffixes from a name; a final
// line end decides that a text goes straight to standard output.
TEST(Catalogue, VariantsShareLeadingBlanksAndLineEnds) {
    for (int n = 1; n < 512; ++n) {
        if (!assigned(n)) continue;
        const std::string english = message_catalogue[n][kEnglish];
        // English is the reference, so only the two German variants are compared with it.
        for (int language : {kGermanAscii, kGermanLatin1}) {
            EXPECT_EQ(leading_blanks(message_catalogue[n][language]), leading_blanks(english))
                << "t" << n << " la " << language;
            EXPECT_EQ(trailing_space(message_catalogue[n][language]), trailing_space(english))
                << "t" << n << " la " << language;
        }
    }
}

TEST(Catalogue, ExactTexts) {
    struct Case {
        int entry;
        int language;
        const char* text;
    };
    // A hex escape swallows all hex digits after it, so "\xdc" stands in a literal of its own
    // before "bersetzung", whose 'b' and 'e' are hex digits. "\xc4nderungen" needs no split
    // because 'n' is not one.
    const Case cases[] = {
        {1, kEnglish, "New data set, enter J or Y to create it:"},
        {1, kGermanLatin1, "Neue Datei, gib J oder Y ein, um sie zu erstellen:"},
        {21, kGermanAscii, "UG"},
        {21, kEnglish, "UP"},
        {25, kEnglish, "norva: Escape sequences instead of keys: %d\n "},
        {32, kGermanLatin1, "vorigen (p)"},
        {37, kGermanAscii, "Aenderungen nicht gesichert"},
        {37, kGermanLatin1, "\xc4nderungen nicht gesichert"},
        {37, kEnglish, "Changes not saved"},
        {52, kEnglish, "Curses: -, Character: none, Escape: \\E%s, Function: %s"},
        {75, kGermanLatin1, "F-Tasten   G=gesch\xfctzt, U=ungesch\xfctzt"},
        {104, kEnglish, "Command in error: %.59s"},
        {163, kGermanLatin1, "%d Dateien geladen"},
        {164, kGermanAscii, "%d Unterverzeichnisse uebergangen"},
        {164, kEnglish, "%d subdirectories skipped"},
        {179, kGermanLatin1,
         "\xdc"
         "bersetzung in %sbuchstaben"},
        {180, kGermanLatin1, "Gro\xdf"},
        {185, kGermanAscii, "Die top line kannst du nicht %s"},
        {189, kGermanLatin1, "%d. Exec-Zeile l\xe4nger als Fensterbreite %d"},
    };
    for (const Case& c : cases) {
        // Ends the test at a missing entry; a wrong text is only recorded and the remaining cases
        // still run.
        ASSERT_NE(message_catalogue[c.entry][c.language], nullptr) << "t" << c.entry;
        EXPECT_STREQ(message_catalogue[c.entry][c.language], c.text)
            << "t" << c.entry << " la " << c.language;
    }
}

}  // namespace

namespace {

// The two LOAD reports with their singular wording for the count 1, in every language.
TEST(Catalogue, LoadReportsUseTheSingularForOne) {
    struct Case {
        int language;
        int count;
        const char* files;
        const char* subdirs;
    };
    // The counts 0, 2, 11 and 21 all take the plural; 11 and 21 would expose a rule that looked
    // only at the last digit.
    const Case cases[] = {
        {kEnglish, 1, "1 file loaded", "1 subdirectory skipped"},
        {kGermanAscii, 1, "1 Datei geladen", "1 Unterverzeichnis uebergangen"},
        {kGermanLatin1, 1, "1 Datei geladen",
         "1 Unterverzeichnis \xfc"
         "bergangen"},
        {kEnglish, 2, "2 files loaded", "2 subdirectories skipped"},
        {kGermanAscii, 0, "0 Dateien geladen", "0 Unterverzeichnisse uebergangen"},
        {kGermanLatin1, 11, "11 Dateien geladen",
         "11 Unterverzeichnisse \xfc"
         "bergangen"},
        {kEnglish, 21, "21 files loaded", "21 subdirectories skipped"},
    };
    for (const Case& c : cases) {
        // The format functions are given only the count, so the language has to be set in this
        // global before the calls.
        messages.language = c.language;
        EXPECT_STREQ(format_files_loaded(c.count), c.files) << c.language << " " << c.count;
        EXPECT_STREQ(format_subdirs_skipped(c.count), c.subdirs) << c.language << " " << c.count;
    }
    // The global outlives this test, so it is left at English for those that follow. The checks in
    // the loop are non-fatal, so a failed one does not skip this line.
    messages.language = kEnglish;
}

}  // namespace
