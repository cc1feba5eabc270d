#include "command/linecmds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "command/cmd.h"
#include "command/inputmode.h"
#include "command/operands.h"
#include "command/scan.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "services/utf8.h"
#include "store/numbers.h"
#include "store/redraw.h"
#include "store/signalhold.h"
#include "store/workfile.h"

namespace {

// A record-number operand as scan_record_number read it.
struct Operand {
    char num[9];
    int kind;  // 1 digits, 3 symbolic
};

// Reads one record number at c.pos; returns scan_record_number's outcome (3 = read).
int read_number(Cmd& c, Operand& op) {
    ScannedRecordNumber got = scan_record_number(c.pos, c.end);
    if (got.outcome == 3) {
        std::memcpy(op.num, got.number.text, 9);
        op.kind = got.number.kind;
    }
    return got.outcome;
}

void star(Operand& op) {
    op.num[0] = '*';
    op.num[1] = '\0';
    op.kind = 3;
}

bool more_operands(const Cmd& c) { return !at_command_end(c); }

// Resolves op in w; shows the message and returns 1 when no record answers to it.
int resolve(Workfile* w, const Operand& op, Record*& r) {
    char key[9];
    int rc = lookup_record(w, op.kind, op.num, &r, key);
    return rc == kFound ? 0 : lookup_record_error(rc, op.num);
}

// The records from f to l in list order: their number, or 0 when l does not follow f.
// `inside` tells whether x is one of them before l.
int32_t run_length(const Record* f, const Record* l, const Record* x, bool& inside) {
    int32_t k = 1;
    inside = false;
    for (const Record* r = f; r != l; r = r->next, ++k) {
        if (r == x) inside = true;
        if (!r->next) return 0;
    }
    return k;
}

int32_t run_length(const Record* f, const Record* l) {
    bool inside;
    return run_length(f, l, nullptr, inside);
}

// The records num1 [num2] of DL, MOVE and COUNT, resolved in the active workfile.
struct Pair {
    Record* r1;
    Record* r2;  // r1 without num2, or the current line with second_is_current
    bool two;    // num2 was given
};

// Reads and resolves a Pair. A missing num1 shows at_end when the text ends there and
// at_sep when the separator stands in its place; returns 1 after any message.
int read_pair(Cmd& c, int at_end, int at_sep, bool second_is_current, Pair& p) {
    if (c.end) return refuse(c, at_end);
    Operand o1, o2;
    int m = read_number(c, o1);
    if (m == 0) return refuse(c, at_sep);
    if (m != 3) return cmd_error(c);
    p.two = more_operands(c);
    if (p.two && read_number(c, o2) != 3) return cmd_error(c);
    if (!p.two && second_is_current) star(o2);
    if (resolve(active_workfile, o1, p.r1)) return 1;
    p.r2 = p.r1;
    if ((p.two || second_is_current) && resolve(active_workfile, o2, p.r2)) return 1;
    return 0;
}

// Checks the run r1..r2 of DL, COPY and MOVE and counts it into k: num2 before num1 is
// "First number larger than second"; a target line cur (null: none to check) from num1
// up to, not including, num2 lies inside the run and shows `inside`. Returns 1 after a
// message.
int check_run(Record* r1, Record* r2, bool two, Record* cur, int inside, int32_t& k) {
    if (two) {
        int32_t v1 = key_to_number(r1->key);
        int32_t v2 = key_to_number(r2->key);
        if (v2 < v1) return refuse(msg::first_number_larger);
        if (cur && key_to_number(cur->key) >= v1 && key_to_number(cur->key) < v2)
            return refuse(inside);
    }
    bool cur_inside;
    k = run_length(r1, r2, cur, cur_inside);
    if (k == 0) return refuse(msg::first_number_larger);
    // Linking a run after one of its own records would tear the list apart.
    if (cur && cur_inside) return refuse(inside);
    return 0;
}

// The count of DELETE and DISPLAY: none (1), digits of any size, or ALL as A, AL or ALL.
int read_count_or_all(Cmd& c, int32_t& n, bool& all) {
    if (read_lines(c, all, n, kAnyCount)) return 1;
    return cmd_endcheck(c);
}

// Links the chain first..last (k records, linked forward) after the current line of w,
// numbers it and makes its last record current.
void insert_after_current(Workfile* w, Record* first, Record* last, int32_t k) {
    Record* a = w->current;
    Record* s = a->next;
    link_records_after(w, a, first, last, k);
    w->current = last;
    if (int m = number_inserted(w, a, s, k)) show(m);
}

}  // namespace

int cmd_input(Cmd& c) {
    if (c.end) {
        input_begin();
        return refuse(msg::input);
    }
    if (*c.pos == cmdsep) return cmd_error(c);
    std::optional<ScannedString> text = scan_string(c.pos, c.end);
    if (!text) return 1;
    if (cmd_endcheck(c)) return 1;
    Record* r = new_record(text->text, text->length);
    if (!r) return refuse(msg::no_storage);
    insert_after_current(active_workfile, r, r, 1);
    return 0;
}

int cmd_delete(Cmd& c) {
    int32_t n;
    bool all;
    if (read_count_or_all(c, n, all)) return 1;
    Workfile* w = active_workfile;
    if (all) {
        if (!clear_workfile(w)) return refuse(msg::no_storage);
        return 0;
    }
    if (w->current == w->top) {
        show_top_not(msg::deletable);
        return 1;
    }
    if (n == 0) return 0;
    Record* f = w->current;
    Record* l = f;
    int32_t k = 1;
    for (; k < n && l->next; ++k) l = l->next;
    remove_records(w, f, l, k);
    if (k < n) show_message("EOF");
    return 0;
}

int cmd_deletel(Cmd& c) {
    Pair p;
    if (read_pair(c, msg::command_in_error, msg::operand_missing, false, p)) return 1;
    Workfile* w = active_workfile;
    if (p.r1 == w->top) {
        show_top_not(msg::deletable);
        return 1;
    }
    int32_t k;
    if (check_run(p.r1, p.r2, p.two, nullptr, 0, k) || cmd_endcheck(c)) return 1;
    remove_records(w, p.r1, p.r2, k);
    return 0;
}

// The operands of COPY after the first number: [num2] [wfname]. Returns 1 after a
// message; src is the workfile the numbers are resolved in.
static int copy_operands(Cmd& c, Operand& o2, bool& two, Workfile*& src) {
    two = false;
    if (!more_operands(c)) return 0;
    int p = read_number(c, o2);  // a plain word (outcome 2) leaves c.pos on it
    if (p == 3) {
        two = true;
        if (!more_operands(c)) return 0;
    } else if (p != 2) {
        return cmd_error(c);
    }
    ScannedWorkfileName name = scan_workfile_name(c.pos, c.end);
    if (name.outcome == 3) return 1;
    if (name.outcome != 2) return cmd_error(c);
    src = find_workfile(name.name);
    if (!src) return refuse(msg::workfile_not_found);
    return 0;
}

int cmd_copy(Cmd& c) {
    Workfile* w = active_workfile;
    Workfile* src = w;
    Record* r1 = w->current;
    Record* r2 = r1;
    bool two = false;
    if (more_operands(c)) {
        Operand o1, o2;
        if (read_number(c, o1) != 3) return cmd_error(c);
        if (copy_operands(c, o2, two, src)) return 1;
        if (resolve(src, o1, r1)) return 1;
        r2 = r1;
        if (two && resolve(src, o2, r2)) return 1;
        // A numbered copy of the top line would put its text into the data.
        if (r1 == src->top) {
            show_top_not(msg::copyable);
            return 1;
        }
    }
    int32_t k;
    Record* target = src == w ? w->current : nullptr;
    if (check_run(r1, r2, two, target, msg::target_in_copy_area, k) || cmd_endcheck(c)) return 1;
    Record* last = nullptr;
    Record* first;
    if (two) {
        first = copy_records(r1, k, last);
    } else {
        // A single record is copied as it is shown: its length, not its filled bytes.
        first = last = new_record(r1->data(), r1->length);
    }
    if (!first) return refuse(msg::no_storage);
    insert_after_current(w, first, last, k);
    return 0;
}

int cmd_move(Cmd& c) {
    Pair p;
    if (read_pair(c, msg::parameter_missing, msg::parameter_missing, false, p)) return 1;
    Workfile* w = active_workfile;
    Record* r1 = p.r1;
    Record* r2 = p.r2;
    if (r1 == w->top) {
        show_top_not(msg::movable);
        return 1;
    }
    Record* cur = w->current;
    int32_t k;
    if (check_run(r1, r2, p.two, cur, msg::target_in_move_area, k) || cmd_endcheck(c)) return 1;
    w->changed = 1;
    request_redraw(Redraw::data);
    if (r2 == cur) return 0;
    Record* keep_set = w->set_line;
    int keep_state = w->set_state;
    Record* s;  // the record after the moved ones, once they are in place
    {
        SignalHold hold;               // the moved records belong to no list until linked again
        unlink_records(w, r1, r2, k);  // a single moved SET line passes to its predecessor
        if (p.two) {
            w->set_line = keep_set;
            w->set_state = keep_state;
        }
        s = cur->next;
        link_records_after(w, cur, r1, r2, k);
        w->current = r2;
    }
    if (int m = number_inserted(w, cur, s, k)) show(m);
    return 0;
}

int cmd_count(Cmd& c) {
    Pair p;
    if (read_pair(c, msg::command_in_error, msg::operand_missing, true, p) || cmd_endcheck(c))
        return 1;
    Record* r1 = p.r1;
    Record* r2 = p.r2;
    int32_t k = 0;
    if (key_to_number(r2->key) >= key_to_number(r1->key)) k = run_length(r1, r2);
    if (k == 0) k = -run_length(r2, r1);
    std::snprintf(messages.report_buffer, sizeof messages.report_buffer, "%-d", k);
    show_message(messages.report_buffer);
    return 0;
}

int cmd_display(Cmd& c) {
    int32_t n;
    bool all;
    if (read_count_or_all(c, n, all)) return 1;
    Workfile* w = active_workfile;
    request_redraw(Redraw::data);
    if (all) {
        for (Record* r = w->top; r; r = r->next) show_record(w, r);
        return 0;
    }
    Record* r = w->current;
    for (int32_t i = 0; i < n; ++i) {
        show_record(w, r);
        w->current = r;
        if (i + 1 == n) break;
        if (!r->next) {
            show_message("EOF");
            break;
        }
        r = r->next;
    }
    return 0;
}

static bool printable(unsigned char ch) { return ch >= ' ' && ch <= '~'; }

static int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// How many bytes of r's text the display line shows: at most one window of the workfile
// (for the top line, whose key field is always 7 wide, shifted by key_width - 7).
static int shown_length(const Workfile* w, const Record* r) {
    int shift = r == w->top ? clamp(w->key_width, 0, 8) - 7 : 0;
    int limit = r->length;
    if (limit > w->pwwidth + shift) limit = w->pwwidth + shift;
    if (limit > w->lwwidth + shift) limit = w->lwwidth + shift;
    return limit < 0 ? 0 : limit;
}

void format_record_line(const Workfile* w, const Record* r, char* buf, size_t size) {
    if (size == 0) return;
    int kw = clamp(w->key_width, 0, 8);
    bool top = (r == w->top);
    char head[10];  // key field and marker
    size_t n = 0;
    if (top) {
        std::memcpy(head, w->name, 7);
        n = 7;
    } else if (r->mark == 'D') {
        for (int i = 0; i < kw; ++i) head[n++] = i < 2 ? 'd' : ' ';
    } else {
        char key[9];
        std::snprintf(key, sizeof key, "%-8s", r->key);
        std::memcpy(head, key + 8 - kw, static_cast<size_t>(kw));
        n = static_cast<size_t>(kw);
    }
    int limit = shown_length(w, r);
    const unsigned char* d = reinterpret_cast<const unsigned char*>(r->data());
    bool odd = false;
    if (text_encoding.utf8) {
        // A UTF-8 terminal shows the characters as they are; a sequence that the limit
        // would cut is left out whole.
        int i = 0;
        while (i < limit && !odd) {
            Utf8Char c = decode_utf8(d + i, static_cast<size_t>(r->length - i));
            if (!c.shown) odd = true;
            if (i + c.size > limit) {
                limit = i;
                break;
            }
            i += c.size;
        }
    } else {
        for (int i = 0; i < limit && !odd; ++i) odd = !printable(d[i]);
    }
    bool digits = std::strlen(r->key) == 8;
    for (int i = 0; i < 8 && digits; ++i) digits = is_digit(r->key[i]);
    char marker = ' ';
    if (odd)
        marker = '.';
    else if (!top && digits && std::strcmp(r->key, max_key_for_digits[kw]) > 0)
        marker = '*';
    head[n++] = marker;
    // Copy what fits; bytes outside printable ASCII are shown as ".".
    size_t out = n < size - 1 ? n : size - 1;
    std::memcpy(buf, head, out);
    size_t text = static_cast<size_t>(limit);
    if (text > size - 1 - out) text = size - 1 - out;
    if (!odd) {
        std::memcpy(buf + out, d, text);
    } else {
        for (size_t i = 0; i < text; ++i)
            buf[out + i] = printable(d[i]) ? static_cast<char>(d[i]) : '.';
        // A UTF-8 terminal gets the characters among them as they are.
        for (size_t i = 0; i < text && text_encoding.utf8;) {
            Utf8Char c = decode_utf8(d + i, text - i);
            if (c.shown) std::memcpy(buf + out + i, d + i, static_cast<size_t>(c.size));
            i += static_cast<size_t>(c.size);
        }
    }
    buf[out + text] = '\0';
}

void show_record(const Workfile* w, const Record* r) {
    // Sized by what is shown, not by the record: a record may hold megabytes.
    std::string buf(static_cast<size_t>(10 + shown_length(w, r)), '\0');
    format_record_line(w, r, buf.data(), buf.size());
    show_message(buf.c_str());
}
