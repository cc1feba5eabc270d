/*
 * Carries out the & statements, which show, define, set and delete parameter variables, and looks
 * up numeric ones for the number scanner. cmd_variable reads the name, then lets the next
 * character choose the statement. Each statement checks its operands before it changes the shared
 * table, and on success moves the command position through done. An entry is spread over parallel
 * arrays, so one index must mean the same variable in all of them.
 */
#include "command/variables.h"

#include <cstdio>
#include <cstring>

#include "command/cmd.h"
#include "command/scan.h"
#include "services/messages.h"

Variables variables;
const char var_type_letters[3] = {' ', 'N', 'S'};

namespace {

// These values are stored in variables.types and also index var_type_letters, so the three must
// agree.
constexpr int kNumeric = 1;
constexpr int kString = 2;

// Comparing the lengths first keeps AB from matching ABC. Case matters, so the name must already
// be in capitals.
int find_var(const char* name, size_t len) {
    for (int i = 0; i < variables.count; ++i)
        if (std::strlen(variables.names[i]) == len &&
            std::memcmp(variables.names[i], name, len) == 0)
            return i;
    return -1;
}

// What a statement names: one variable (name, len) or all of them.
struct Target {
    // Points into the command text, where no zero ends the name, so len must go with it.
    const char* name = nullptr;
    size_t len = 0;
    bool all = false;
};

// Reads the name after "&" (capitalised in place) or "*"; false on a syntax error.
bool read_target(char*& p, Target& t) {
    if (*p == '*') {
        t.all = true;
        ++p;
        return true;
    }
    char* w = p;
    while (is_letter(*p)) ++p;
    size_t n = static_cast<size_t>(p - w);
    if (n == 0 || n > kVarNameLen) return false;
    upcase(w, n);
    t.name = w;
    t.len = n;
    return true;
}

// Skips blanks; true when the statement may end here (end of text or separator).
bool at_end(char*& p, int& end) {
    p = skip_blanks(p, end);
    return end || *p == cmdsep;
}

// Moves the interpreter behind the statement.
int done(Cmd& c, char* p, int end) {
    c.pos = p;
    c.end = end;
    return 0;
}

void show_var(int i) {
    if (variables.types[i] == kNumeric)
        std::snprintf(messages.report_buffer, kMsgSize, "%c &%-8s=%d", var_type_letters[kNumeric],
                      variables.names[i], variables.numbers[i]);
    else
        std::snprintf(messages.report_buffer, kMsgSize, "%c &%-8s=/%s/", var_type_letters[kString],
                      variables.names[i], variables.strings[i]);
    show_message(messages.report_buffer);
}

// The ? is optional, so &AB and &AB? give the same line. With * an empty table shows nothing and
// still succeeds.
int show_stmt(Cmd& c, const Target& t, char* p) {
    int end = 0;
    if (*p == '?') ++p;
    if (!at_end(p, end)) return cmd_error(c);
    if (t.all) {
        for (int i = 0; i < variables.count; ++i) show_var(i);
        return done(c, p, end);
    }
    int i = find_var(t.name, t.len);
    if (i < 0) return refuse(msg::variable_not_defined);
    show_var(i);
    return done(c, p, end);
}

int delete_stmt(Cmd& c, const Target& t, char* p) {
    int end = 0;
    // With * no name is looked up; the 0 merely gets past the test for an unknown variable.
    int i = t.all ? 0 : find_var(t.name, t.len);
    if (i < 0) return refuse(msg::variable_not_defined);
    ++p;
    if (!at_end(p, end)) return cmd_error(c);
    if (t.all) {
        if (variables.count > 1)
            variables.count = 1;  // the first entry stays; an empty table stays empty
        return done(c, p, end);
    }
    // Closing the gap keeps the definition order. Deleting entry 1 of 4 copies entry 2 to 1 and 3
    // to 2, and the count drops to 3.
    for (int k = i; k + 1 < variables.count; ++k) {
        std::memcpy(variables.names[k], variables.names[k + 1], sizeof variables.names[k]);
        variables.types[k] = variables.types[k + 1];
        variables.numbers[k] = variables.numbers[k + 1];
        std::memcpy(variables.strings[k], variables.strings[k + 1], sizeof variables.strings[k]);
    }
    --variables.count;
    return done(c, p, end);
}

// The type word after "+": a leading part of NUMBER or STRING; 0 when it is neither.
int read_type(char*& p) {
    char* w = p;
    while (is_letter(*p)) ++p;
    size_t n = static_cast<size_t>(p - w);
    // Both type words have six letters, so N or NUM passes and NUMBERS fails. The empty word must
    // be caught here, since strncmp over 0 characters would report a match with NUMBER.
    if (n == 0 || n > 6) return 0;
    upcase(w, n);
    if (std::strncmp(w, "NUMBER", n) == 0) return kNumeric;
    if (std::strncmp(w, "STRING", n) == 0) return kString;
    return 0;
}

int define_stmt(Cmd& c, const Target& t, char* p) {
    if (t.all) return cmd_error(c);
    if (find_var(t.name, t.len) >= 0) return refuse(msg::variable_already_defined);
    ++p;
    int type = read_type(p);
    int end = 0;
    if (type == 0 || !at_end(p, end)) return cmd_error(c);
    // count is also the index of the next free slot, so a full table has to be refused before the
    // writes below.
    if (variables.count >= kMaxVars) return refuse(msg::too_many_variables);
    std::memcpy(variables.names[variables.count], t.name, t.len);
    variables.names[variables.count][t.len] = '\0';
    variables.types[variables.count] = type;
    // The slot may still hold the value of a deleted variable, so number and string are both
    // reset.
    variables.numbers[variables.count] = 0;
    variables.strings[variables.count][0] = '\0';
    ++variables.count;
    return done(c, p, end);
}

// True when nothing but blanks (and, for numbers, the separator) follows "=".
bool value_missing(const char* p, bool sep_ends) {
    while (*p == ' ') ++p;
    return *p == '\0' || (sep_ends && *p == cmdsep);
}

int set_number(Cmd& c, int i, char* p) {
    if (value_missing(p, true)) return refuse(msg::parameter_missing);
    int end = 0;
    ScannedNumber number = scan_number(p, end);
    if (number.outcome == kNoNumber) return cmd_error(c);
    if (number.outcome != kScanOk) return scan_error(number.outcome, c.start);
    // Text left over behind the number is refused before the store, so the variable keeps its old
    // value.
    if (!at_end(p, end)) return cmd_error(c);
    variables.numbers[i] = number.value;
    return done(c, p, end);
}

int set_string(Cmd& c, int i, char* p) {
    // Unlike for numbers, a separator does not count as a missing value, because it may be the
    // string's delimiter.
    if (value_missing(p, false)) return refuse(msg::parameter_missing);
    int end = 0;
    std::optional<ScannedString> value = scan_string(p, end);
    if (!value) return 1;  // "Character string too long" is shown
    // scan_string accepts up to 255 characters, but a variable holds 100, so the length is tested
    // again before the copy.
    if (value->length > kVarStringLen) return refuse(msg::string_too_long);
    if (!at_end(p, end)) return cmd_error(c);
    std::memcpy(variables.strings[i], value->text, static_cast<size_t>(value->length));
    variables.strings[i][value->length] = '\0';
    return done(c, p, end);
}

// The type given at definition decides how the value is read; setting a variable never changes its
// type.
int set_stmt(Cmd& c, const Target& t, char* p) {
    if (t.all) return cmd_error(c);
    int i = find_var(t.name, t.len);
    if (i < 0) return refuse(msg::variable_not_defined);
    ++p;
    return variables.types[i] == kNumeric ? set_number(c, i, p) : set_string(c, i, p);
}

}  // namespace

// Expects c.pos on the &. Blanks may stand between the name and the character that selects the
// statement; a name with nothing behind it is shown.
int cmd_variable(Cmd& c) {
    char* p = c.pos + 1;  // behind the "&"
    Target t;
    if (!read_target(p, t)) return cmd_error(c);
    int end = 0;
    p = skip_blanks(p, end);
    if (end || *p == cmdsep || *p == '?') return show_stmt(c, t, p);
    switch (*p) {
        case '-':
            return delete_stmt(c, t, p);
        case '+':
            return define_stmt(c, t, p);
        case '=':
            return set_stmt(c, t, p);
        default:
            return cmd_error(c);
    }
}

// value is written only when 0 is returned. The other results are scan codes, which scan_number
// hands on as its own.
int var_number(const char* name, size_t len, int32_t& value) {
    int i = find_var(name, len);
    if (i < 0) return kVarUndefined;
    if (variables.types[i] != kNumeric) return kVarNotNumeric;
    value = variables.numbers[i];
    return 0;
}
