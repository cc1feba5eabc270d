// The operand scanners: tables of command texts and what each scanner makes of them.

#include "command/scan.h"

#include <cstring>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "store/numbers.h"

namespace {

// MAIN with records 100, 200, 300; the current line is 200; messages are captured.
class ScanTest : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        const char* keys[] = {"00000100", "00000200", "00000300"};
        for (const char* k : keys) {
            Record* r = new_record("x", 1);
            // Copies the eight digits together with the closing zero byte.
            std::memcpy(r->key, k, 9);
            link_records_after(active_workfile, active_workfile->last, r, r, 1);
        }
        // The top line stands before the first record, so two steps lead to record 200, which has
        // a neighbour on both sides.
        active_workfile->current = active_workfile->top->next->next;
    }
};

// What a scanner left behind, copied so that a later scan can't change it.
struct Scanned {
    int rc;
    std::string rest;  // the text from the position after the scan
    int end;
};

// Runs one scanner on a writable copy of the text, since scanners capitalise names in place. The
// scanner gets the position and the end mark by reference and its result becomes rc. Texts over
// 1023 bytes would be cut.
template <typename F>
Scanned scan(const char* input, F f) {
    // All calls of one instantiation share this buffer, which is why the rest is returned as a
    // string and not as a pointer.
    static char buf[1024];
    std::snprintf(buf, sizeof buf, "%s", input);
    char* p = buf;
    int end = 0;
    int rc = f(p, end);
    return {rc, p, end};
}

TEST_F(ScanTest, ScanNumber) {
    // Blanks around a number are skipped, and end is 1 when nothing follows; a separator counts as
    // something, so "007;top" gives 0. A failing scan leaves the position at the start, even
    // before the blanks in "   ". The name in &nosuch is capitalised all the same.
    struct Case {
        const char* text;
        int rc;
        int32_t value;
        const char* rest;
        int end;
    } cases[] = {
        {"12", 0, 12, "", 1},
        {"  7  x", 0, 7, "x", 0},
        {"007;top", 0, 7, ";top", 0},
        {"2147483647", 0, 2147483647, "", 1},
        {"2147483648", kTooLarge, 0, "2147483648", 0},
        {"99999999999999999999", kTooLarge, 0, "99999999999999999999", 0},
        {"   ", kNoNumber, 0, "   ", 1},
        {"", kNoNumber, 0, "", 1},
        {"-5", kNoNumber, 0, "-5", 0},
        {"x", kNoNumber, 0, "x", 0},
        {"&", kSyntax, 0, "&", 0},
        {"& w", kSyntax, 0, "& w", 0},
        {"&abcdefghi", kSyntax, 0, "&abcdefghi", 0},
        {"&nosuch", kVarUndefined, 0, "&NOSUCH", 0},
    };
    for (const auto& k : cases) {
        // Set back so that the value of the case before can't pass for a result.
        scanned_number = 0;
        Scanned s = scan(k.text, scan_number);
        EXPECT_EQ(s.rc, k.rc) << k.text;
        if (k.rc == 0) {
            EXPECT_EQ(scanned_number, k.value) << k.text;
        }
        EXPECT_EQ(s.rest, k.rest) << k.text;
        EXPECT_EQ(s.end, k.end) << k.text;
    }
}

TEST_F(ScanTest, ScanNumberReadsParameterVariables) {
    // An array and not a literal, because the interpreter takes a writable text.
    char def[] = "&col+n;&col=17;&txt+s;&txt=/ab/";
    ASSERT_EQ(run_command_line(def), 0);
    scanned_number = 0;
    Scanned s = scan("&col x", scan_number);
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(scanned_number, 17);
    EXPECT_EQ(s.rest, "x");
    s = scan("&COL", scan_columns);
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(scanned_begin_column, 17);
    // A variable can stand for either column: here 5 is the begin and 17 the end.
    EXPECT_EQ(scan("5 &col", scan_columns).rc, 0);
    EXPECT_EQ(scanned_end_column, 17);
    // The order is checked on the variable's value: 20 is larger than 17.
    EXPECT_EQ(scan("20 &col", scan_columns).rc, kBeginAfterEnd);
    EXPECT_EQ(scan("&txt", scan_number).rc, kVarNotNumeric);
    // A variable is found by its whole name only; the beginning of COL is not enough.
    EXPECT_EQ(scan("&co", scan_number).rc, kVarUndefined);
    char del[] = "&col-;&txt-";
    ASSERT_EQ(run_command_line(del), 0);
}

TEST_F(ScanTest, ScanColumns) {
    // An end column of 0 means that none was given, so "5 0" can't be accepted and is reported as
    // begin after end. Equal columns are valid. If the second number is wrong, the position goes
    // back before the first, as in "5 3".
    struct Case {
        const char* text;
        int rc;
        int32_t a, e;
        const char* rest;
    } cases[] = {
        {"5", 0, 5, 0, ""},
        {"5 9 /x/", 0, 5, 9, "/x/"},
        {"5 5", 0, 5, 5, ""},
        {"5 /x/", 0, 5, 0, "/x/"},
        {"/x/", kNoColumns, 0, 0, "/x/"},
        {"", kNoColumns, 0, 0, ""},
        {"0", kColumnZero, 0, 0, "0"},
        {"5 3", kBeginAfterEnd, 0, 0, "5 3"},
        {"5 0", kBeginAfterEnd, 0, 0, "5 0"},
        {"3000000000", kTooLarge, 0, 0, "3000000000"},
        {"5 3000000000", kTooLarge, 0, 0, "5 3000000000"},
        {"5 &", kSyntax, 0, 0, "5 &"},
        {"&q 3", kVarUndefined, 0, 0, "&Q 3"},
    };
    for (const auto& k : cases) {
        // With -1 in both, the expected 0 for a missing end column proves that the scanner itself
        // stores it.
        scanned_begin_column = scanned_end_column = -1;
        Scanned s = scan(k.text, scan_columns);
        EXPECT_EQ(s.rc, k.rc) << k.text;
        if (k.rc == 0) {
            EXPECT_EQ(scanned_begin_column, k.a) << k.text;
            EXPECT_EQ(scanned_end_column, k.e) << k.text;
        }
        EXPECT_EQ(s.rest, k.rest) << k.text;
    }
}

TEST_F(ScanTest, ScanRecordNumber) {
    // Result 3 is a number or a symbol, 2 other letters, 0 a separator and 1 anything else, nine
    // digits and an empty text included. Digits are filled with zeros to eight places, so 007
    // gives 00000007 with kind 1. A symbol is one letter with no letter behind it: "t5" gives T
    // and leaves 5, but "top" and "nx" are no symbols.
    struct Case {
        const char* text;
        int number_scan_result;
        const char* number_text;  // checked when number_scan_result is 3
        int number_kind;
        const char* rest;
        int end;
    } cases[] = {
        {"12345678", 3, "12345678", 1, "", 1},
        {"007 x", 3, "00000007", 1, "x", 0},
        {"123456789", 1, "", 0, "123456789", 0},
        {";x", 0, "", 0, ";x", 0},
        {"*", 3, "*", 3, "", 1},
        {"f*", 3, "F", 3, "*", 0},
        {"t5", 3, "T", 3, "5", 0},
        {"b )", 3, "B", 3, ")", 0},
        {"s;n", 3, "S", 3, ";n", 0},
        {"l", 3, "L", 3, "", 1},
        {"p  n", 3, "P", 3, "n", 0},
        {"top", 2, "", 0, "top", 0},
        {"x", 2, "", 0, "x", 0},
        {"nx", 2, "", 0, "nx", 0},
        {"?", 1, "", 0, "?", 0},
        {"", 1, "", 0, "", 0},
    };
    for (const auto& k : cases) {
        number_scan_result = -1;
        // The scanner returns nothing and reports through number_scan_result, so the lambda hands
        // that on as the result.
        Scanned s = scan(k.text, [](char*& p, int& e) {
            scan_record_number(p, e);
            return number_scan_result;
        });
        EXPECT_EQ(s.rc, k.number_scan_result) << k.text;
        if (k.number_scan_result == 3) {
            EXPECT_STREQ(number_text, k.number_text) << k.text;
            EXPECT_EQ(number_kind, k.number_kind) << k.text;
        }
        EXPECT_EQ(s.rest, k.rest) << k.text;
        EXPECT_EQ(s.end, k.end) << k.text;
    }
}

TEST_F(ScanTest, ScanRecordNumberCapitalisesSymbolInText) {
    char buf[] = "n 5";
    char* p = buf;
    int end = 0;
    scan_record_number(p, end);
    // The whole buffer is compared, since the capital letter lies before the position the scan
    // moved to.
    EXPECT_STREQ(buf, "N 5");
}

TEST_F(ScanTest, ScanRecordRange) {
    Record* r100 = active_workfile->top->next;
    Record* r200 = r100->next;
    Record* r300 = r200->next;
    struct Case {
        // Mode 1 needs two numbers. Mode 0 accepts one and takes the current line as the second,
        // so "100" and "p;" both give records 100 to 200. Of the failures, 1 is a missing number,
        // 2 a text that is none, 4 a number without a record and 5 an S with nothing set.
        int mode;
        const char* text;
        int rc;
        Record* first;
        Record* second;
        const char* rest;
    } cases[] = {
        {1, "100 300) x", 0, r100, r300, ") x"},
        {1, "f b", 0, r100, r300, ""},
        {0, "100", 0, r100, r200, ""},
        {0, "p;", 0, r100, r200, ";"},
        {1, "100", 1, nullptr, nullptr, "100"},
        {1, "100 )", 1, nullptr, nullptr, "100 )"},
        {1, ";", 1, nullptr, nullptr, ";"},
        {1, "", 1, nullptr, nullptr, ""},
        {1, "100 top", 2, nullptr, nullptr, "100 top"},
        {1, "123456789 1", 2, nullptr, nullptr, "123456789 1"},
        {1, "100 150", 4, nullptr, nullptr, "100 150"},
        {1, "s 300", 5, nullptr, nullptr, "s 300"},
    };
    for (const auto& k : cases) {
        // Cleared so that a range found by an earlier case can't satisfy this one.
        first_record = second_record = nullptr;
        Scanned s = scan(k.text, [&](char*& p, int& e) { return scan_record_range(k.mode, p, e); });
        EXPECT_EQ(s.rc, k.rc) << k.text;
        if (k.rc == 0) {
            EXPECT_EQ(first_record, k.first) << k.text;
            EXPECT_EQ(second_record, k.second) << k.text;
            EXPECT_EQ(first_number_value, key_to_number(k.first->key)) << k.text;
            EXPECT_EQ(second_number_value, key_to_number(k.second->key)) << k.text;
        } else {
            // Compared without regard to case, because a symbol may have been capitalised before
            // the scan failed.
            EXPECT_STRCASEEQ(s.rest.c_str(), k.rest) << k.text;
        }
    }
    // Scanned once more, as other cases have run since this one in the table.
    scan("100 150", [](char*& p, int& e) { return scan_record_range(1, p, e); });
    EXPECT_STREQ(missing_key, "00000150");
}

TEST_F(ScanTest, ScanRecordRangeNeighbourMissing) {
    active_workfile->current = active_workfile->last;
    Scanned s = scan("100 n", [](char*& p, int& e) { return scan_record_range(1, p, e); });
    // The same result stands for both directions; the word in report_buffer tells which neighbour
    // is missing.
    EXPECT_EQ(s.rc, 6);
    EXPECT_STREQ(messages.report_buffer, "next");
    // Nothing comes before the top line, so P has no record to name.
    active_workfile->current = active_workfile->top;
    s = scan("p 300", [](char*& p, int& e) { return scan_record_range(1, p, e); });
    EXPECT_EQ(s.rc, 6);
    EXPECT_STREQ(messages.report_buffer, "previous");
}

TEST_F(ScanTest, ScanString) {
    // The first character is the delimiter, even a letter. Blanks between delimiters count, and so
    // does a semicolon: "/a;b/;top" gives "a;b" and leaves ";top". Without a closing delimiter the
    // string runs to the end of the text and loses its trailing blanks.
    struct Case {
        const char* text;
        const char* scanned_string;
        char string_delimiter;
        const char* rest;
        int end;
    } cases[] = {
        {"/abc/", "abc", '/', "", 1},     {"xabcx", "abc", 'x', "", 1},
        {".abc.  3", "abc", '.', "3", 0}, {"/abc  ", "abc", '/', "", 1},
        {"//", "", '/', "", 1},           {"/a;b/;top", "a;b", '/', ";top", 0},
        {"/ a b /", " a b ", '/', "", 1},
    };
    for (const auto& k : cases) {
        Scanned s = scan(k.text, scan_string);
        EXPECT_EQ(s.rc, 0) << k.text;
        EXPECT_STREQ(scanned_string, k.scanned_string) << k.text;
        EXPECT_EQ(scanned_string_length, static_cast<int>(std::strlen(k.scanned_string))) << k.text;
        EXPECT_EQ(string_delimiter, k.string_delimiter) << k.text;
        EXPECT_EQ(s.rest, k.rest) << k.text;
        EXPECT_EQ(s.end, k.end) << k.text;
    }
}

TEST_F(ScanTest, ScanStringCaseUAndLimit) {
    active_workfile->upper_input = 1;
    scan("/abc XyZ/", scan_string);
    EXPECT_STREQ(scanned_string, "ABC XYZ");
    active_workfile->upper_input = 0;

    // 255 characters is the longest string accepted, and it passes without a message.
    std::string at_limit = "/" + std::string(255, 'a') + "/";
    Scanned s = scan(at_limit.c_str(), scan_string);
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(scanned_string_length, 255);
    EXPECT_TRUE(shown.empty());

    // The second text has no closing delimiter, so the limit must also hold for a string that ends
    // with the text.
    for (std::string over : {"/" + std::string(256, 'b') + "/", "/" + std::string(300, 'b')}) {
        shown.clear();
        s = scan(over.c_str(), scan_string);
        EXPECT_EQ(s.rc, 1);
        EXPECT_EQ(s.rest, over);                // nothing moved
        EXPECT_EQ(scanned_string_length, 255);  // the previous string is kept
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], "Character string too long");
    }
}

TEST_F(ScanTest, HexToBytes) {
    char s1[] = "4A4b";
    EXPECT_EQ(hex_to_bytes(s1, 4), 0);
    EXPECT_EQ(std::string(s1, 2), "\x4A\x4B");
    // The bytes overwrite the digits: four digits become two bytes, with a zero byte behind them.
    EXPECT_EQ(s1[2], '\0');

    char s2[] = "00ff";
    EXPECT_EQ(hex_to_bytes(s2, 4), 0);
    // A zero byte is a valid result, so the converted text can't be measured with strlen.
    EXPECT_EQ(s2[0], '\0');
    // Plain char may be signed, in which case the byte would compare as -1 and not as 255.
    EXPECT_EQ(static_cast<unsigned char>(s2[1]), 0xFF);

    char s3[] = "4A4";
    EXPECT_EQ(hex_to_bytes(s3, 3), 1);
    char s4[] = "4G";
    EXPECT_EQ(hex_to_bytes(s4, 2), 1);
    char s5[] = "";
    EXPECT_EQ(hex_to_bytes(s5, 0), 0);
    // Two messages from five calls: converting an empty text succeeds and shows nothing.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Odd number of hex characters", "Wrong hex character"}));
}

TEST_F(ScanTest, ScanWorkfileName) {
    // Result 2 is a name, capitalised and filled with blanks to eight characters; 3 is a name that
    // is too long, 1 a text that doesn't begin with a letter and 0 a separator. Only a name moves
    // the position.
    struct Case {
        const char* text;
        int number_scan_result;
        const char* scanned_workfile_name;
        const char* rest;
        int end;
    } cases[] = {
        {"wf9", 2, "WF9     ", "", 1},
        {"abcdefgh x", 2, "ABCDEFGH", "x", 0},
        {"two;top", 2, "TWO     ", ";top", 0},
        {"toolongname", 3, "", "toolongname", 0},
        {";", 0, "", ";", 0},
        {"1abc", 1, "", "1abc", 0},
        {"*", 1, "", "*", 0},
    };
    for (const auto& k : cases) {
        shown.clear();
        Scanned s = scan(k.text, [](char*& p, int& e) {
            scan_workfile_name(p, e);
            return number_scan_result;
        });
        EXPECT_EQ(s.rc, k.number_scan_result) << k.text;
        if (k.number_scan_result == 2) {
            EXPECT_STREQ(scanned_workfile_name, k.scanned_workfile_name) << k.text;
        }
        EXPECT_EQ(s.rest, k.rest) << k.text;
        EXPECT_EQ(s.end, k.end) << k.text;
        // The scanner shows a message itself only for a name that is too long.
        EXPECT_EQ(shown.size(), k.number_scan_result == 3 ? 1u : 0u) << k.text;
    }
}

TEST_F(ScanTest, ScanEnvItem) {
    char buf[] = "ab c,de,";
    char* p = buf;
    // The length includes the blank inside the item. The scan stops at the comma, which the caller
    // has to step over.
    EXPECT_EQ(scan_env_item(p), 4);
    EXPECT_EQ(*p, ',');
    ++p;
    EXPECT_EQ(scan_env_item(p), 2);
    ++p;
    // Behind the last comma the item is empty, so its length is 0 and the position stays on the
    // closing zero byte.
    EXPECT_EQ(scan_env_item(p), 0);
    EXPECT_EQ(*p, '\0');
}

TEST_F(ScanTest, ErrorMessages) {
    const char* start = "ZONE 5 &";
    int codes[] = {kTooLarge, kColumnZero, kBeginAfterEnd, kSyntax, kVarUndefined, kVarNotNumeric};
    // The result is 1 for every code. Only the syntax error repeats the command text given as
    // start.
    for (int code : codes) EXPECT_EQ(scan_error(code, start), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Number too large", "There is no column 0",
                         "Begin column larger than end column", "Command in error: ZONE 5 &",
                         "Parameter variable not defined", "Parameter variable not numerical"}));
    shown.clear();
    // Of these four messages only the first contains the key, so the others get an empty one.
    lookup_record_error(kNotFound, "00000150");
    lookup_record_error(kNoSet, "");
    lookup_record_error(kNoPrevious, "");
    lookup_record_error(kNoNext, "");
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Number 00000150 not found", "SET storage still unused",
                                        "There is no previous record", "There is no next record"}));
}

}  // namespace

// Strings longer than 255 bytes can only come from a wide screen row or a stored text,
// never from an 80-column line: they are refused whole, never cut, and nothing changes.
class LongStrings : public MainFixture {};

TEST_F(LongStrings, RefusedWithoutChange) {
    run("100 abc");
    run("200 def");
    run("100");
    // Entering the records may have set the mark; from here on it would show a change made by a
    // refused command.
    active_workfile->changed = 0;
    const std::string x255(255, 'x'), x256(256, 'x');
    // The refused commands below put the long string in the first and the second place, behind
    // columns, and with or without a closing delimiter.
    const std::string refused[] = {
        "l /" + x256 + "/",   "l 1 5 /" + x256,     "nl /" + x256 + "/",
        "c /" + x256 + "/a/", "c /a/" + x256 + "/", "c /a/" + x256,
        "ss /" + x256 + "/",  "con /" + x256 + "/", "r 1 /" + x256 + "/",
    };
    for (const std::string& cmd : refused) {
        shown.clear();
        EXPECT_EQ(run(cmd.c_str()), 1) << cmd.substr(0, 8);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "Character string too long") << cmd.substr(0, 8);
        EXPECT_EQ(active_workfile->count, 2);
        EXPECT_EQ(std::string(active_workfile->current->data(), active_workfile->current->filled),
                  "abc");
        EXPECT_EQ(active_workfile->changed, 0);
    }
    // No target was ever stored: a bare LOCATE still has none.
    EXPECT_EQ(run("l"), 1);
    EXPECT_EQ(shown.back(), "Parameter missing");
    // 255 bytes are accepted and shown cut at 51 in the failure message.
    EXPECT_EQ(run(("l /" + x255 + "/").c_str()), 1);
    EXPECT_EQ(shown.back(), "Character string not found: " + std::string(51, 'x'));
    EXPECT_EQ(run(("r 1 /" + x255 + "/").c_str()), 0);
    // The record grows from 3 to 255 bytes, so the longest accepted string is stored uncut.
    EXPECT_EQ(active_workfile->current->filled, 255);
}
