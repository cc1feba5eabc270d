#include "command/scan.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "command/cmd.h"
#include "command/variables.h"
#include "services/messages.h"
#include "store/numbers.h"
#include "store/workfile.h"

int32_t zahl;
int32_t spaa, spae;
char numc[9];
int numt;
int prmt;
char kette[256];
int kettel;
char deli;
char ch8[9];
char numc1[9], numc2[9];
int numt1, numt2;
Record* nump1;
Record* nump2;
int32_t numi1, numi2;
char schluessel[9];

static bool at_end(const char* p) { return *p == '\0'; }

int getzhl(char*& pos, int& end) {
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
            if (v > INT32_MAX) return kTooLarge;
        }
        zahl = static_cast<int32_t>(v);
    } else if (*p == '&') {
        char* name = p + 1;
        char* q = name;
        while (is_letter(*q)) ++q;
        size_t n = static_cast<size_t>(q - name);
        if (n == 0 || n > 8) return kSyntax;
        upcase(name, n);
        int32_t value = 0;
        if (int rc = var_number(name, n, value)) return rc;
        zahl = value;
        p = q;
    } else {
        pos = p;
        end = 0;
        return kNoNumber;
    }
    pos = skip_blanks(p, end);
    return kScanOk;
}

int getciv(char*& pos, int& end) {
    char* p = pos;
    int e = end;
    int rc = getzhl(p, e);
    if (rc == kNoNumber) return kNoColumns;
    if (rc != kScanOk) return rc;
    if (zahl == 0) return kColumnZero;
    int32_t first = zahl;
    int32_t second = 0;
    rc = getzhl(p, e);
    if (rc == kScanOk) {
        if (zahl < first) return kBeginAfterEnd;
        second = zahl;
    } else if (rc != kNoNumber) {
        return rc;
    }
    spaa = first;
    spae = second;
    pos = p;
    end = e;
    return kScanOk;
}

// A symbolic letter counts only when it stands alone: followed by the end, a blank,
// ")", "*", a digit or the separator.
static bool symbolic_follower(char ch) {
    return ch == '\0' || ch == ' ' || ch == ')' || ch == '*' || is_digit(ch) || ch == cmdsep;
}

void getnum(char*& pos, int& end) {
    char* p = pos;
    if (is_digit(*p)) {
        char* d = p;
        while (is_digit(*p)) ++p;
        size_t n = static_cast<size_t>(p - d);
        if (n > 8) {
            prmt = 1;
            return;
        }
        std::memset(numc, '0', 8);
        std::memcpy(numc + 8 - n, d, n);
        numc[8] = '\0';
        numt = 1;
    } else if (*p == cmdsep && *p != '\0') {
        prmt = 0;
        return;
    } else if (*p == '*') {
        numc[0] = '*';
        numc[1] = '\0';
        numt = 3;
        ++p;
    } else if (is_letter(*p)) {
        char up = upper(*p);
        if (!std::strchr("TBFLPNS", up) || !symbolic_follower(p[1])) {
            prmt = 2;
            return;
        }
        *p = up;
        numc[0] = up;
        numc[1] = '\0';
        numt = 3;
        ++p;
    } else {
        prmt = 1;
        return;
    }
    prmt = 3;
    pos = skip_blanks(p, end);
}

// Where getniv finds no number: the end of the text, the separator, or the ")" that
// closes a SORT line range.
static bool no_number_here(const char* p) { return *p == '\0' || *p == cmdsep || *p == ')'; }

// Resolves the operand in numc/numt; fills the record and its key value.
static int resolve(Record*& rec, int32_t& value) {
    char key[9];
    int rc = lookup_record(active_workfile, numt, numc, &rec, key);
    if (rc == kFound) {
        value = key_to_number(key);
        return 0;
    }
    if (rc == kNotFound) {
        std::memcpy(schluessel, numc, 9);
        return 4;
    }
    if (rc == kNoSet) return 5;
    std::snprintf(meldung, sizeof meldung, "%s", tx(rc == kNoPrevious ? msg::previous : msg::next));
    return 6;
}

int getniv(int mode, char*& pos, int& end) {
    char* p = pos;
    int e = end;
    while (*p == ' ') ++p;
    if (no_number_here(p)) return 1;
    getnum(p, e);
    if (prmt != 3) return 2;
    std::memcpy(numc1, numc, 9);
    numt1 = numt;
    if (e || no_number_here(p)) {
        if (mode == 1) return 1;
        numc2[0] = '*';
        numc2[1] = '\0';
        numt2 = 3;
    } else {
        getnum(p, e);
        if (prmt != 3) return 2;
        std::memcpy(numc2, numc, 9);
        numt2 = numt;
    }
    Record* r1 = nullptr;
    Record* r2 = nullptr;
    int32_t v1 = 0, v2 = 0;
    std::memcpy(numc, numc1, 9);
    numt = numt1;
    if (int rc = resolve(r1, v1)) return rc;
    std::memcpy(numc, numc2, 9);
    numt = numt2;
    if (int rc = resolve(r2, v2)) return rc;
    nump1 = r1;
    nump2 = r2;
    numi1 = v1;
    numi2 = v2;
    pos = p;
    end = e;
    return 0;
}

int getniv_error(int code, const char* start) {
    switch (code) {
        case 1:
            showf(msg::operand_missing, start);
            break;
        case 4:
            showf(msg::number_not_found, schluessel);
            break;
        case 5:
            show(msg::set_storage_unused);
            break;
        case 6:
            showf(msg::no_such_record, meldung);
            break;
        default:
            showf(msg::command_in_error, start);
            break;
    }
    return 1;
}

int getket(char*& pos, int& end) {
    char* p = pos;
    if (*p == '\0') {
        kette[0] = '\0';
        kettel = 0;
        deli = '\0';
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
        n = std::strlen(p);
        while (n > 0 && p[n - 1] == ' ') --n;
        after = p + std::strlen(p);
    }
    if (n > 255) return refuse(msg::string_too_long);
    deli = d;
    std::memcpy(kette, p, n);
    kette[n] = '\0';
    kettel = static_cast<int>(n);
    if (active_workfile && active_workfile->upper_input) upcase(kette, n);
    pos = skip_blanks(after, end);
    return 0;
}

static int hexval(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

int hexasc(char* s, int len) {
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

void getwfn(char*& pos, int& end) {
    char* p = pos;
    if (!is_letter(*p)) {
        prmt = (*p == cmdsep && *p != '\0') ? 0 : 1;
        return;
    }
    char* q = p;
    while (is_letter(*q) || is_digit(*q)) ++q;
    size_t n = static_cast<size_t>(q - p);
    if (n > 8) {
        show(msg::workfile_name_too_long);
        prmt = 3;
        return;
    }
    upcase(p, n);
    std::memset(ch8, ' ', 8);
    std::memcpy(ch8, p, n);
    ch8[8] = '\0';
    prmt = 2;
    pos = skip_blanks(q, end);
}

int getumg(char*& pos) {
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
            showf(msg::command_in_error, start);
            break;
    }
    return 1;
}

int crenum_error(int outcome, const char* key) {
    switch (outcome) {
        case kNotFound:
            showf(msg::number_not_found, key);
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

void scan_reset() {
    zahl = spaa = spae = 0;
    numt = prmt = kettel = numt1 = numt2 = 0;
    numi1 = numi2 = 0;
    deli = '\0';
    for (char* s : {numc, ch8, numc1, numc2, schluessel}) s[0] = '\0';
    kette[0] = '\0';
    nump1 = nump2 = nullptr;
}
