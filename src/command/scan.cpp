/*
 * Reads command operands: numbers, column pairs, record numbers and ranges, delimited strings and
 * workfile names. The scanners work on a copy of the position and leave most results in globals
 * that a later scan may overwrite, so callers must take them in time. The column and range scans
 * are built on the scans for single numbers, and a range is then resolved to records of the active
 * workfile. Outcomes come back as return codes or in number_scan_result, and separate functions
 * turn the codes into messages.
 */
#include "command/scan.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "command/cmd.h"
#include "command/variables.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/workfile.h"

int32_t scanned_number;
int32_t scanned_begin_column, scanned_end_column;
char number_text[9];
int number_kind;
int number_scan_result;
char scanned_string[256];
int scanned_string_length;
char string_delimiter;
char scanned_workfile_name[9];
char first_number_text[9], second_number_text[9];
int first_number_kind, second_number_kind;
Record* first_record;
Record* second_record;
int32_t first_number_value, second_number_value;
char missing_key[9];

static bool at_end(const char* p) { return *p == '\0'; }

// Reads digits, or the value of a numeric variable written as &name. On an error pos stays put;
// before any other character it moves over the leading blanks only, and at the end of the text
// only the end flag is set.
int scan_number(char*& pos, int& end) {
    char* p = pos;
    while (*p == ' ') ++p;
    if (at_end(p)) {
        end = 1;
        return kNoNumber;
    }
    if (is_digit(*p)) {
        int64_t v = 0;
        for (; is_digit(*p); ++p) {
            v = v * 10 + (*p - '0');
            // Testing after each digit keeps v far from the 64-bit limit however many digits
            // follow: 2147483647 passes, 2147483648 is refused.
            if (v > INT32_MAX) return kTooLarge;
        }
        scanned_number = static_cast<int32_t>(v);
    } else if (*p == '&') {
        char* name = p + 1;
        char* q = name;
        while (is_letter(*q)) ++q;
        size_t n = static_cast<size_t>(q - name);
        if (n == 0 || n > 8) return kSyntax;
        upcase(name, n);
        int32_t value = 0;
        // The codes of var_number are scan codes too, so they go unchanged to the caller and on to
        // scan_error.
        if (int rc = var_number(name, n, value)) return rc;
        scanned_number = value;
        p = q;
    } else {
        pos = p;
        end = 0;
        return kNoNumber;
    }
    pos = skip_blanks(p, end);
    return kScanOk;
}

// Reads a begin column and an optional end column. pos, end and the two column globals change only
// when the whole operand is good.
int scan_columns(char*& pos, int& end) {
    char* p = pos;
    int e = end;
    int rc = scan_number(p, e);
    if (rc == kNoNumber) return kNoColumns;
    if (rc != kScanOk) return rc;
    if (scanned_number == 0) return kColumnZero;
    int32_t first = scanned_number;
    int32_t second = 0;
    rc = scan_number(p, e);
    if (rc == kScanOk) {
        // Equal columns are allowed, but 5 3 is refused. An explicit end column 0 is refused here
        // as well, because first is at least 1; 0 thus remains free to mean that no end column was
        // given.
        if (scanned_number < first) return kBeginAfterEnd;
        second = scanned_number;
    } else if (rc != kNoNumber) {
        return rc;
    }
    scanned_begin_column = first;
    scanned_end_column = second;
    pos = p;
    end = e;
    return kScanOk;
}

// A symbolic letter counts only when it stands alone: followed by the end, a blank,
// ")", "*", a digit or the separator.
static bool symbolic_follower(char ch) {
    return ch == '\0' || ch == ' ' || ch == ')' || ch == '*' || is_digit(ch) || ch == cmdsep;
}

// Leaves 3 in number_scan_result when a number was read, 0 at the separator, 2 for a letter that
// is no symbolic number and 1 for anything else, more than 8 digits included. pos moves only with
// outcome 3.
void scan_record_number(char*& pos, int& end) {
    char* p = pos;
    if (is_digit(*p)) {
        char* d = p;
        while (is_digit(*p)) ++p;
        size_t n = static_cast<size_t>(p - d);
        if (n > 8) {
            number_scan_result = 1;
            return;
        }
        // Zeros on the left bring the number to a fixed width of eight: 120 becomes 00000120.
        std::memset(number_text, '0', 8);
        std::memcpy(number_text + 8 - n, d, n);
        number_text[8] = '\0';
        number_kind = 1;
    } else if (*p == cmdsep && *p != '\0') {
        number_scan_result = 0;
        return;
    } else if (*p == '*') {
        number_text[0] = '*';
        number_text[1] = '\0';
        number_kind = 3;
        ++p;
    } else if (is_letter(*p)) {
        char up = upper(*p);
        // TOP is refused because a letter follows the T, while T5 is read as T and leaves the 5
        // for the next scan.
        if (!std::strchr("TBFLPNS", up) || !symbolic_follower(p[1])) {
            number_scan_result = 2;
            return;
        }
        *p = up;
        number_text[0] = up;
        number_text[1] = '\0';
        number_kind = 3;
        ++p;
    } else {
        number_scan_result = 1;
        return;
    }
    number_scan_result = 3;
    pos = skip_blanks(p, end);
}

// Where scan_record_range finds no number: the end of the text, the separator, or the ")" that
// closes a SORT line range.
static bool no_number_here(const char* p) { return *p == '\0' || *p == cmdsep || *p == ')'; }

// Resolves the operand in number_text/number_kind; fills the record and its key value.
static int resolve(Record*& rec, int32_t& value) {
    char key[9];
    int rc = lookup_record(active_workfile, number_kind, number_text, &rec, key);
    if (rc == kFound) {
        value = key_to_number(key);
        return 0;
    }
    if (rc == kNotFound) {
        // The text is saved because number_text is overwritten by the next scan; nine bytes
        // include the terminating zero.
        std::memcpy(missing_key, number_text, 9);
        return 4;
    }
    if (rc == kNoSet) return 5;
    // The word for the missing neighbour waits in the report buffer until scan_record_range_error
    // shows it, so that buffer must not be reused in between.
    std::snprintf(messages.report_buffer, sizeof messages.report_buffer, "%s",
                  message_text(rc == kNoPrevious ? msg::previous : msg::next));
    return 6;
}

// Scans both operands before looking up either, so a syntax error in the second is reported ahead
// of a missing first record. The order of the two records is not compared.
int scan_record_range(int mode, char*& pos, int& end) {
    char* p = pos;
    int e = end;
    while (*p == ' ') ++p;
    if (no_number_here(p)) return 1;
    scan_record_number(p, e);
    if (number_scan_result != 3) return 2;
    std::memcpy(first_number_text, number_text, 9);
    first_number_kind = number_kind;
    if (e || no_number_here(p)) {
        // In mode 1 a lone number ends with code 1, but its text and kind are already in
        // first_number_text and first_number_kind.
        if (mode == 1) return 1;
        second_number_text[0] = '*';
        second_number_text[1] = '\0';
        second_number_kind = 3;
    } else {
        scan_record_number(p, e);
        if (number_scan_result != 3) return 2;
        std::memcpy(second_number_text, number_text, 9);
        second_number_kind = number_kind;
    }
    Record* r1 = nullptr;
    Record* r2 = nullptr;
    int32_t v1 = 0, v2 = 0;
    // resolve takes its operand from number_text and number_kind, which may hold the second number
    // by now, so the first is put back.
    std::memcpy(number_text, first_number_text, 9);
    number_kind = first_number_kind;
    if (int rc = resolve(r1, v1)) return rc;
    std::memcpy(number_text, second_number_text, 9);
    number_kind = second_number_kind;
    if (int rc = resolve(r2, v2)) return rc;
    // The records and values are stored only after both lookups succeeded; a failed range leaves
    // the previous ones standing.
    first_record = r1;
    second_record = r2;
    first_number_value = v1;
    second_number_value = v2;
    pos = p;
    end = e;
    return 0;
}

int scan_record_range_error(int code, const char* start) {
    switch (code) {
        case 1:
            show_formatted(msg::operand_missing, start);
            break;
        case 4:
            show_formatted(msg::number_not_found, missing_key);
            break;
        case 5:
            show(msg::set_storage_unused);
            break;
        case 6:
            show_formatted(msg::no_such_record, messages.report_buffer);
            break;
        default:
            show_formatted(msg::command_in_error, start);
            break;
    }
    return 1;
}

// The first character, whatever it is, becomes the delimiter. At the end of the text the result is
// an empty string with a zero delimiter, which still counts as success.
int scan_string(char*& pos, int& end) {
    char* p = pos;
    if (*p == '\0') {
        scanned_string[0] = '\0';
        scanned_string_length = 0;
        string_delimiter = '\0';
        end = 1;
        return 0;
    }
    char d = *p++;
    char* close = std::strchr(p, d);
    size_t n;
    char* after;
    if (close) {
        n = static_cast<size_t>(close - p);
        after = close + 1;
    } else {
        // Without a closing delimiter the string takes the rest of the text, separators included,
        // less the trailing blanks: /ab and two blanks give ab with length 2.
        n = std::strlen(p);
        while (n > 0 && p[n - 1] == ' ') --n;
        after = p + std::strlen(p);
    }
    // 255 characters leave room for the terminating zero in scanned_string.
    if (n > 255) return refuse(msg::string_too_long);
    string_delimiter = d;
    std::memcpy(scanned_string, p, n);
    scanned_string[n] = '\0';
    scanned_string_length = static_cast<int>(n);
    if (active_workfile && active_workfile->upper_input) upcase(scanned_string, n);
    pos = skip_blanks(after, end);
    return 0;
}

static int hexval(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Working in place is possible because byte i / 2 is written only after characters i and i + 1
// were read: C1 gives 12 * 16 + 1 = 193. A wrong character further on returns 1 with the earlier
// pairs already converted.
int hex_to_bytes(char* s, int len) {
    if (len % 2 != 0) return refuse(msg::odd_number_of_hex_characters);
    for (int i = 0; i < len; i += 2) {
        int hi = hexval(s[i]);
        int lo = hexval(s[i + 1]);
        if (hi < 0 || lo < 0) return refuse(msg::wrong_hex_character);
        s[i / 2] = static_cast<char>(hi * 16 + lo);
    }
    s[len / 2] = '\0';
    return 0;
}

// Outcome 2 means a name was read, 0 the separator, 1 no leading letter, and 3 a name that is too
// long, with the message already shown. Note that 3 is a failure here but success in
// scan_record_number.
void scan_workfile_name(char*& pos, int& end) {
    char* p = pos;
    if (!is_letter(*p)) {
        number_scan_result = (*p == cmdsep && *p != '\0') ? 0 : 1;
        return;
    }
    char* q = p;
    while (is_letter(*q) || is_digit(*q)) ++q;
    size_t n = static_cast<size_t>(q - p);
    if (n > 8) {
        show(msg::workfile_name_too_long);
        number_scan_result = 3;
        return;
    }
    upcase(p, n);
    // Blanks fill the name to a fixed width of eight: ab1 becomes AB1 and five blanks.
    std::memset(scanned_workfile_name, ' ', 8);
    std::memcpy(scanned_workfile_name, p, n);
    scanned_workfile_name[8] = '\0';
    number_scan_result = 2;
    pos = skip_blanks(q, end);
}

// Returns the length of the item and leaves pos on the comma or the end. The caller must step over
// the comma, or the next call returns 0.
int scan_env_item(char*& pos) {
    char* p = pos;
    while (*p != '\0' && *p != ',') ++p;
    int n = static_cast<int>(p - pos);
    pos = p;
    return n;
}

int scan_error(int code, const char* start) {
    switch (code) {
        case kTooLarge:
            show(msg::number_too_large);
            break;
        case kColumnZero:
            show(msg::no_column_0);
            break;
        case kBeginAfterEnd:
            show(msg::begin_column_after_end);
            break;
        case kVarUndefined:
            show(msg::variable_not_defined);
            break;
        case kVarNotNumeric:
            show(msg::variable_not_numerical);
            break;
        // kSyntax ends up here, and so do kNoColumns and kNoNumber if a caller passes them on.
        default:
            show_formatted(msg::command_in_error, start);
            break;
    }
    return 1;
}

int lookup_record_error(int outcome, const char* key) {
    switch (outcome) {
        case kNotFound:
            show_formatted(msg::number_not_found, key);
            break;
        case kNoSet:
            show(msg::set_storage_unused);
            break;
        case kNoPrevious:
        case kNoNext:
            show_no_record(outcome);
            break;
        default:
            break;
    }
    return 1;
}

// The texts are emptied through their first byte alone; the bytes behind it keep their old
// contents.
void scan_reset() {
    scanned_number = scanned_begin_column = scanned_end_column = 0;
    number_kind = number_scan_result = scanned_string_length = first_number_kind =
        second_number_kind = 0;
    first_number_value = second_number_value = 0;
    string_delimiter = '\0';
    for (char* s :
         {number_text, scanned_workfile_name, first_number_text, second_number_text, missing_key})
        s[0] = '\0';
    scanned_string[0] = '\0';
    first_record = second_record = nullptr;
}
