// Checks of the generated message catalogue katalog[n][la]
// (la 0 = deutsch, 1 = udeutsch, 2 = english).

#include "services/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/messages.h"

namespace {

constexpr int kDeutsch = 0;
constexpr int kUdeutsch = 1;
constexpr int kEnglish = 2;

// The entries every build must have.
bool required(int n) { return n >= 1 && n <= 189 && n != 12 && n != 13 && n != 18 && n != 30; }

// Required entries and the editor's own additions from t190 on.
bool assigned(int n) { return required(n) || (n >= 190 && katalog[n][2] != nullptr); }

// The ASCII spelling of an ISO 8859-1 German text.
std::string transliterate(const std::string& latin1) {
    std::string out;
    for (char c : latin1) {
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
                out += c;
                break;
        }
    }
    return out;
}

bool is_ascii(const std::string& s) {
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
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        const std::size_t end = format.find_first_not_of("-+ #0123456789.", i + 1);
        if (end == std::string::npos) {
            found.push_back(format.substr(i));  // a dangling '%' shows up as a mismatch
            break;
        }
        found.push_back(format.substr(i, end - i + 1));
        i = end;
    }
    return found;
}

std::string leading_blanks(const std::string& s) { return s.substr(0, s.find_first_not_of(' ')); }

std::string trailing_space(const std::string& s) {
    const std::size_t last = s.find_last_not_of(" \n");
    return last == std::string::npos ? s : s.substr(last + 1);
}

TEST(Catalogue, AssignedEntriesHaveThreeVariantsOthersNone) {
    for (int n = 0; n < 256; ++n) {
        for (int la = 0; la < 3; ++la) {
            if (assigned(n)) {
                ASSERT_NE(katalog[n][la], nullptr) << "t" << n << " la " << la;
                EXPECT_STRNE(katalog[n][la], "") << "t" << n << " la " << la;
            } else {
                EXPECT_EQ(katalog[n][la], nullptr) << "t" << n << " la " << la;
            }
        }
    }
}

TEST(Catalogue, DeutschIsTheAsciiSpellingOfUdeutsch) {
    for (int n = 1; n < 256; ++n) {
        if (!assigned(n)) continue;
        const std::string deutsch = katalog[n][kDeutsch];
        const std::string udeutsch = katalog[n][kUdeutsch];
        EXPECT_TRUE(is_ascii(deutsch)) << "t" << n;
        EXPECT_TRUE(is_ascii(katalog[n][kEnglish])) << "t" << n;
        EXPECT_TRUE(is_ascii(transliterate(udeutsch))) << "t" << n << ": other non-ASCII byte";
        EXPECT_EQ(deutsch, transliterate(udeutsch)) << "t" << n;
    }
}

// The same arguments are passed whatever the language, so the conversions
// must match; t189 is the one entry whose German names the window width too.
TEST(Catalogue, VariantsTakeTheSameArguments) {
    for (int n = 1; n < 256; ++n) {
        if (!assigned(n)) continue;
        std::vector<std::string> german = conversions(katalog[n][kEnglish]);
        if (n == 189) german.push_back("%d");
        EXPECT_EQ(conversions(katalog[n][kDeutsch]), german) << "t" << n;
        EXPECT_EQ(conversions(katalog[n][kUdeutsch]), german) << "t" << n;
    }
}

// Leading blanks align listings and separate suffixes from a name; a final
// line end decides that a text goes straight to standard output.
TEST(Catalogue, VariantsShareLeadingBlanksAndLineEnds) {
    for (int n = 1; n < 256; ++n) {
        if (!assigned(n)) continue;
        const std::string english = katalog[n][kEnglish];
        for (int la : {kDeutsch, kUdeutsch}) {
            EXPECT_EQ(leading_blanks(katalog[n][la]), leading_blanks(english))
                << "t" << n << " la " << la;
            EXPECT_EQ(trailing_space(katalog[n][la]), trailing_space(english))
                << "t" << n << " la " << la;
        }
    }
}

TEST(Catalogue, ExactTexts) {
    struct Case {
        int entry;
        int la;
        const char* text;
    };
    const Case cases[] = {
        {1, kEnglish, "New data set, enter J or Y to create it:"},
        {1, kUdeutsch, "Neue Datei, gib J oder Y ein, um sie zu erstellen:"},
        {21, kDeutsch, "UG"},
        {21, kEnglish, "UP"},
        {25, kEnglish, "norva: Escape sequences instead of keys: %d\n "},
        {32, kUdeutsch, "vorigen (p)"},
        {37, kDeutsch, "Aenderungen nicht gesichert"},
        {37, kUdeutsch, "\xc4nderungen nicht gesichert"},
        {37, kEnglish, "Changes not saved"},
        {52, kEnglish, "Curses: -, Character: none, Escape: \\E%s, Function: %s"},
        {75, kUdeutsch, "F-Tasten   G=gesch\xfctzt, U=ungesch\xfctzt"},
        {104, kEnglish, "Command in error: %.59s"},
        {163, kUdeutsch, "%d Dateien geladen"},
        {164, kDeutsch, "%d Unterverzeichnisse uebergangen"},
        {164, kEnglish, "%d subdirectories skipped"},
        {179, kUdeutsch,
         "\xdc"
         "bersetzung in %sbuchstaben"},
        {180, kUdeutsch, "Gro\xdf"},
        {185, kDeutsch, "Die top line kannst du nicht %s"},
        {189, kUdeutsch, "%d. Exec-Zeile l\xe4nger als Fensterbreite %d"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(katalog[c.entry][c.la], nullptr) << "t" << c.entry;
        EXPECT_STREQ(katalog[c.entry][c.la], c.text) << "t" << c.entry << " la " << c.la;
    }
}

}  // namespace

namespace {

// The two LOAD reports with their singular wording for the count 1, in every language.
TEST(Catalogue, LoadReportsUseTheSingularForOne) {
    struct Case {
        int la;
        int count;
        const char* files;
        const char* subdirs;
    };
    const Case cases[] = {
        {kEnglish, 1, "1 file loaded", "1 subdirectory skipped"},
        {kDeutsch, 1, "1 Datei geladen", "1 Unterverzeichnis uebergangen"},
        {kUdeutsch, 1, "1 Datei geladen",
         "1 Unterverzeichnis \xfc"
         "bergangen"},
        {kEnglish, 2, "2 files loaded", "2 subdirectories skipped"},
        {kDeutsch, 0, "0 Dateien geladen", "0 Unterverzeichnisse uebergangen"},
        {kUdeutsch, 11, "11 Dateien geladen",
         "11 Unterverzeichnisse \xfc"
         "bergangen"},
        {kEnglish, 21, "21 files loaded", "21 subdirectories skipped"},
    };
    for (const Case& c : cases) {
        la = c.la;
        EXPECT_STREQ(format_files_loaded(c.count), c.files) << c.la << " " << c.count;
        EXPECT_STREQ(format_subdirs_skipped(c.count), c.subdirs) << c.la << " " << c.count;
    }
    la = kEnglish;
}

}  // namespace
