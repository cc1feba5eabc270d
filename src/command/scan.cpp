#include "command/scan.h"

#include <cstring>

#include "command/cmd.h"
#include "command/variables.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/workfile.h"

static bool at_end(const char* p) { return *p == '\0'; }

ScannedNumber scan_number(char*& pos, int& end) {
    char* p = pos;
    while (*p == ' ') ++p;
    if (at_end(p)) {
        end = 1;
        return {kNoNumber, 0};
    }
    int32_t number = 0;
    if (is_digit(*p)) {
        int64_t v = 0;
        for (; is_digit(*p); ++p) {
            v = v * 10 + (*p - '0');
            if (v > INT32_MAX) return {kTooLarge, 0};
        }
        number = static_cast<int32_t>(v);
    } else if (*p == '&') {
        char* name = p + 1;
        char* q = name;
        while (is_letter(*q)) ++q;
        size_t n = static_cast<size_t>(q - name);
        if (n == 0 || n > 8) return {kSyntax, 0};
        upcase(name, n);
        if (int rc = var_number(name, n, number)) return {rc, 0};
        p = q;
    } else {
        pos = p;
        end = 0;
        return {kNoNumber, 0};
    }
    pos = skip_blanks(p, end);
    return {kScanOk, number};
}

ScannedColumns scan_columns(char*& pos, int& end) {
    char* p = pos;
    int e = end;
    ScannedNumber first = scan_number(p, e);
    if (first.outcome == kNoNumber) return {kNoColumns, 0, 0};
    if (first.outcome != kScanOk) return {first.outcome, 0, 0};
    if (first.value == 0) return {kColumnZero, 0, 0};
    int32_t second = 0;
    ScannedNumber next = scan_number(p, e);
    if (next.outcome == kScanOk) {
        if (next.value < first.value) return {kBeginAfterEnd, 0, 0};
        second = next.value;
    } else if (next.outcome != kNoNumber) {
        return {next.outcome, 0, 0};
    }
    pos = p;
    end = e;
    return {kScanOk, first.value, second};
}

// A symbolic letter counts only when it stands alone: followed by the end, a blank,
// ")", "*", a digit or the separator.
static bool symbolic_follower(char ch) {
    return ch == '\0' || ch == ' ' || ch == ')' || ch == '*' || is_digit(ch) || ch == cmdsep;
}

ScannedRecordNumber scan_record_number(char*& pos, int& end) {
    char* p = pos;
    ScannedRecordNumber got;
    RecordNumber& number = got.number;
    if (is_digit(*p)) {
        char* d = p;
        while (is_digit(*p)) ++p;
        size_t n = static_cast<size_t>(p - d);
        if (n > 8) return {1, {}};
        std::memset(number.text, '0', 8);
        std::memcpy(number.text + 8 - n, d, n);
        number.text[8] = '\0';
        number.kind = 1;
    } else if (*p == cmdsep && *p != '\0') {
        return {0, {}};
    } else if (*p == '*') {
        number.text[0] = '*';
        number.text[1] = '\0';
        number.kind = 3;
        ++p;
    } else if (is_letter(*p)) {
        char up = upper(*p);
        if (!std::strchr("TBFLPNS", up) || !symbolic_follower(p[1])) return {2, {}};
        *p = up;
        number.text[0] = up;
        number.text[1] = '\0';
        number.kind = 3;
        ++p;
    } else {
        return {1, {}};
    }
    got.outcome = 3;
    pos = skip_blanks(p, end);
    return got;
}

// Where scan_record_range finds no number: the end of the text, the separator, or the ")" that
// closes a SORT line range.
static bool no_number_here(const char* p) { return *p == '\0' || *p == cmdsep || *p == ')'; }

// Resolves a number of the range in the active workfile: fills the record and its key value,
// or returns the range outcome of the failure with what its message needs in range.
static int resolve(const RecordNumber& number, Record*& rec, int32_t& value, ScannedRange& range) {
    char key[9];
    int rc = lookup_record(active_workfile, number.kind, number.text, &rec, key);
    if (rc == kFound) {
        value = key_to_number(key);
        return 0;
    }
    if (rc == kNotFound) {
        std::memcpy(range.missing_key, number.text, 9);
        return 4;
    }
    if (rc == kNoSet) return 5;
    range.missing_neighbour = rc;
    return 6;
}

ScannedRange scan_record_range(int mode, char*& pos, int& end) {
    char* p = pos;
    int e = end;
    ScannedRange range;
    while (*p == ' ') ++p;
    if (no_number_here(p)) return range;
    ScannedRecordNumber first = scan_record_number(p, e);
    if (first.outcome != 3) {
        range.outcome = 2;
        return range;
    }
    ScannedRecordNumber second;
    if (e || no_number_here(p)) {
        if (mode == 1) return range;
        second.number.text[0] = '*';
        second.number.text[1] = '\0';
        second.number.kind = 3;
    } else {
        second = scan_record_number(p, e);
        if (second.outcome != 3) {
            range.outcome = 2;
            return range;
        }
    }
    Record* r1 = nullptr;
    Record* r2 = nullptr;
    int32_t v1 = 0, v2 = 0;
    if ((range.outcome = resolve(first.number, r1, v1, range)) != 0) return range;
    if ((range.outcome = resolve(second.number, r2, v2, range)) != 0) return range;
    range.first = r1;
    range.second = r2;
    range.first_value = v1;
    range.second_value = v2;
    pos = p;
    end = e;
    return range;
}

int scan_record_range_error(const ScannedRange& range, const char* start) {
    switch (range.outcome) {
        case 1:
            show_formatted(msg::operand_missing, start);
            break;
        case 4:
            show_formatted(msg::number_not_found, range.missing_key);
            break;
        case 5:
            show(msg::set_storage_unused);
            break;
        case 6:
            show_no_record(range.missing_neighbour);
            break;
        default:
            show_formatted(msg::command_in_error, start);
            break;
    }
    return 1;
}

std::optional<ScannedString> scan_string(char*& pos, int& end) {
    char* p = pos;
    ScannedString got;
    if (*p == '\0') {
        end = 1;
        return got;
    }
    char d = *p++;
    char* close = std::strchr(p, d);
    size_t n;
    char* after;
    if (close) {
        n = static_cast<size_t>(close - p);
        after = close + 1;
    } else {
        n = std::strlen(p);
        while (n > 0 && p[n - 1] == ' ') --n;
        after = p + std::strlen(p);
    }
    if (n > 255) {
        show(msg::string_too_long);
        return std::nullopt;
    }
    got.delimiter = d;
    std::memcpy(got.text, p, n);
    got.text[n] = '\0';
    got.length = static_cast<int>(n);
    if (active_workfile && active_workfile->upper_input) upcase(got.text, n);
    pos = skip_blanks(after, end);
    return got;
}

static int hexval(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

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

ScannedWorkfileName scan_workfile_name(char*& pos, int& end) {
    char* p = pos;
    ScannedWorkfileName got;
    if (!is_letter(*p)) {
        got.outcome = (*p == cmdsep && *p != '\0') ? 0 : 1;
        return got;
    }
    char* q = p;
    while (is_letter(*q) || is_digit(*q)) ++q;
    size_t n = static_cast<size_t>(q - p);
    if (n > 8) {
        show(msg::workfile_name_too_long);
        got.outcome = 3;
        return got;
    }
    upcase(p, n);
    std::memset(got.name, ' ', 8);
    std::memcpy(got.name, p, n);
    got.name[8] = '\0';
    got.outcome = 2;
    pos = skip_blanks(q, end);
    return got;
}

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
