#include "edit/locate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "command/cmd.h"
#include "command/operands.h"
#include "command/scan.h"
#include "edit/match.h"
#include "edit/operands.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "services/utf8.h"
#include "store/parallel.h"
#include "store/redraw.h"
#include "store/workfile.h"

SearchSettings search;

// The failure messages show at most this many bytes of the string.
constexpr int kShownBytes = 51;

namespace {

// How many of the len bytes at s the failure messages show: at most kShownBytes, and on a
// UTF-8 terminal never the first bytes of a character cut off by that limit.
int shown_bytes(const char* s, int len) {
    int n = len < kShownBytes ? len : kShownBytes;
    if (text_encoding.utf8)
        while (n > 0 && n < len && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

void show_not_found(const char* s, int len) {
    int n = shown_bytes(s, len);
    std::snprintf(messages.error_buffer, sizeof messages.error_buffer, "%s %.*s",
                  message_text(msg::string_not_found), n, s);
    show_message(messages.error_buffer);
}

namespace {

// Converts the stored target from hexadecimal pairs to bytes. The conversion works on a
// copy, so that a refused target stays as it was typed rather than half converted.
int hex_target() {
    char buf[256];
    size_t n = std::strlen(search.target);
    std::memcpy(buf, search.target, n + 1);
    if (hex_to_bytes(buf, static_cast<int>(n))) return 1;
    std::memcpy(search.target, buf, n / 2 + 1);
    return 0;
}

// Reads [col1 [col2]] [d string d [H] [I]]. Each piece is stored as soon as it is read.
int read_target(Cmd& c) {
    if (at_command_end(c)) return 0;
    int32_t a, e;
    if (read_columns(c, a, e)) return 1;
    search.first_column = a;
    search.last_column = e;
    if (at_command_end(c)) return 0;
    std::optional<ScannedString> target = scan_string(c.pos, c.end);
    if (!target) return 1;
    std::memcpy(search.target, target->text, static_cast<size_t>(target->length) + 1);
    search.target_given = 1;
    search.ignore_case = active_workfile->case_insensitive;
    while (!at_command_end(c)) {
        char ch = upper(*c.pos);
        if (ch == 'I') {
            search.ignore_case = 1;
        } else if (ch == 'H') {
            if (hex_target()) return cmd_error(c);
        } else {
            return cmd_error(c);
        }
        c.pos = skip_blanks(c.pos + 1, c.end);
    }
    return 0;
}

// What one search looks for: records with (or, negated, without) the target.
struct Search {
    int32_t len;
    bool without;
    bool hit(const Record* r) const {
        bool has = len == 0 || match_record(r, search.first_column, search.last_column,
                                            search.target, len, search.ignore_case != 0) >= 0;
        return has != without;
    }
};

int fail(const Search& s) {
    if (s.without) {
        char shown[kShownBytes + 1];
        std::snprintf(shown, sizeof shown, "%.*s",
                      shown_bytes(search.target, static_cast<int>(std::strlen(search.target))),
                      search.target);
        show_formatted(msg::string_in_all_records, shown);
    } else {
        show_not_found(search.target, s.len);
    }
    return 1;
}

// The record after r in the direction of the search.
Record* step(Record* r, bool forward) { return forward ? r->next : r->prev; }

// The first record the search hits from r on, walking forward or backward, up to and
// including `through` (null: to the end); the top line ends a backward walk. Null when none.
Record* scan_alone(Record* r, const Record* top, const Record* through, bool forward,
                   const Search& s) {
    for (; r && r != top; r = step(r, forward)) {
        if (s.hit(r)) return r;
        if (r == through) break;
    }
    return nullptr;
}

constexpr size_t kFirstBatch = 4096;               // records searched alone before threads start
constexpr size_t kLargestBatch = size_t{1} << 18;  // records gathered for one parallel round

// The records of one round of a parallel search, in workfile order, and where the walk
// that gathers them stands.
struct Gatherer {
    Record* next;           // the record the next batch begins with; null when the walk ended
    const Record* top;      // the top line, where a backward walk ends
    const Record* through;  // the last record to search (null: to the end)
    bool forward;
    // Fills `batch` with up to `want` records from `next` on.
    void gather(std::vector<Record*>& batch, size_t want) {
        batch.clear();
        Record* r = next;
        for (; batch.size() < want && r && r != top; r = step(r, forward)) {
            prefetch_ahead(r, forward);
            batch.push_back(r);
            if (r != through) continue;
            r = nullptr;
            break;
        }
        next = r == top ? nullptr : r;
    }
};

// The first hit in slice i of n of `batch`, or null.
Record* search_slice(const std::vector<Record*>& batch, unsigned i, unsigned n, const Search& s) {
    size_t size = batch.size();
    for (size_t k = size * i / n, to = size * (i + 1) / n; k < to; ++k)
        if (s.hit(batch[k])) return batch[k];
    return nullptr;
}

// As scan_alone, over a large workfile. The main thread walks the list and gathers the
// records in workfile order into batches that grow from a few thousand to a quarter
// million; while the other threads search one batch in slices, it gathers the next. The
// first hit in workfile order wins, and a hit near the start costs no more than it does
// searched alone.
Record* scan(Record* r, const Workfile* w, const Record* through, bool forward, const Search& s) {
    unsigned n =
        worker_count(static_cast<size_t>(w->count), static_cast<size_t>(parallelism.records_from));
    std::vector<Record*> batches[2];
    try {
        if (n > 1)
            for (std::vector<Record*>& b : batches) b.reserve(kLargestBatch);
    } catch (const std::bad_alloc&) {
        n = 1;
    }
    if (n == 1) return scan_alone(r, w->top, through, forward, s);
    Gatherer walk{r, w->top, through, forward};
    walk.gather(batches[0], kFirstBatch);
    for (Record* rec : batches[0])
        if (s.hit(rec)) return rec;
    size_t want = kFirstBatch * 2;
    walk.gather(batches[1], want);
    unsigned searchers = n - 1;
    std::vector<Record*> first(searchers);  // each slice's first hit
    WorkerTeam team(n);
    for (int cur = 1; !batches[cur].empty(); cur ^= 1) {
        want = std::min(want * 2, kLargestBatch);
        std::vector<Record*>& later = batches[cur ^ 1];
        later.clear();
        team.run([&](unsigned i) {
            if (i == 0)
                walk.gather(later, want);
            else
                first[i - 1] = search_slice(batches[cur], i - 1, searchers, s);
        });
        for (Record* hit : first)
            if (hit) return hit;
    }
    return nullptr;
}

int found(Workfile* w, Record* r) {
    w->current = r;
    request_redraw(Redraw::data);
    return 0;
}

int search_forward(Workfile* w, const Search& s) {
    Record* cur = w->current;
    if (Record* r = scan(cur->next, w, nullptr, true, s)) return found(w, r);
    if (!w->wrap) {
        show_message("EOF");
        return fail(s);
    }
    show(msg::search_from_begin_wrap);
    if (cur != w->top)
        if (Record* r = scan(w->top->next, w, cur, true, s)) return found(w, r);
    return fail(s);
}

int search_backward(Workfile* w, const Search& s) {
    Record* cur = w->current;
    if (Record* r = scan(cur->prev, w, nullptr, false, s)) return found(w, r);
    if (!w->wrap) {
        show_message("TOP");
        return fail(s);
    }
    show(msg::search_from_end_wrap);
    if (Record* r = scan(w->last, w, cur, false, s)) return found(w, r);
    return fail(s);
}

int locate(Cmd& c, bool forward, bool without) {
    if (read_target(c)) return 1;
    if (!search.target_given) return refuse(msg::parameter_missing);
    Search s{static_cast<int32_t>(std::strlen(search.target)), without};
    return forward ? search_forward(active_workfile, s) : search_backward(active_workfile, s);
}

}  // namespace

int cmd_locate(Cmd& c) { return locate(c, true, false); }
int cmd_rlocate(Cmd& c) { return locate(c, false, false); }
int cmd_nlocate(Cmd& c) { return locate(c, true, true); }
int cmd_nrlocate(Cmd& c) { return locate(c, false, true); }

int cmd_zone(Cmd& c) {
    Workfile* w = active_workfile;
    if (at_command_end(c)) {
        w->zone_begin = 1;
        w->zone_end = 0;
        return 0;
    }
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        if (w->zone_end == 0)
            std::snprintf(messages.report_buffer, sizeof messages.report_buffer, "%d ...",
                          w->zone_begin);
        else
            std::snprintf(messages.report_buffer, sizeof messages.report_buffer, "%d %d",
                          w->zone_begin, w->zone_end);
        show_message(messages.report_buffer);
        return 0;
    }
    int32_t a, e;
    if (read_columns(c, a, e, true) || cmd_endcheck(c)) return 1;
    w->zone_begin = a;
    w->zone_end = e;
    return 0;
}

namespace {

void show_case(const Workfile* w) {
    show(w->upper_input ? msg::case_upper : msg::case_mixed);
    show(w->case_insensitive ? msg::case_insensitive : msg::case_sensitive);
}

}  // namespace

// CASE takes one letter, or a translation letter (U, M, L) followed by a search letter
// (I, S); every other combination is refused, so that no order of letters has a hidden
// meaning.
int cmd_case(Cmd& c) {
    Workfile* w = active_workfile;
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        show_case(w);
        return 0;
    }
    int upper_input = -1;
    int insensitive = -1;
    int letters = 0;
    while (!at_command_end(c)) {
        char ch = upper(*c.pos);
        bool translation = ch == 'U' || ch == 'M' || ch == 'L';
        bool searching = ch == 'I' || ch == 'S';
        if (letters == 2 || (!translation && !searching)) return cmd_error(c);
        if (letters == 1 && (upper_input < 0 || !searching)) return cmd_error(c);
        if (translation)
            upper_input = ch == 'U' ? 1 : 0;
        else
            insensitive = ch == 'I' ? 1 : 0;
        ++letters;
        c.pos = skip_blanks(c.pos + 1, c.end);
    }
    if (letters == 0) upper_input = insensitive = 0;
    if (upper_input >= 0) w->upper_input = upper_input;
    if (insensitive >= 0) w->case_insensitive = insensitive;
    request_redraw(Redraw::status);  // the status line shows the upper-case indicator
    return 0;
}

int cmd_wrap(Cmd& c) {
    Workfile* w = active_workfile;
    if (at_command_end(c)) {
        w->wrap = 1;
        return 0;
    }
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        show_message(w->wrap ? "ON" : "OFF");
        return 0;
    }
    size_t n = 0;
    while (is_letter(c.pos[n])) ++n;
    if (n > 3) return cmd_error(c);  // refused as typed, before it is capitalised
    static const char* const words[] = {"ON", "OFF"};
    int word = match_option(c, words, 2);
    if (word < 0) return cmd_error(c);
    if (n == 1 && word == 0) {  // O: ON or OFF
        return refuse(msg::parameter_ambiguous);
    }
    if (cmd_endcheck(c)) return 1;
    w->wrap = word == 0;
    return 0;
}
