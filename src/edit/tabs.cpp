#include "edit/tabs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "command/cmd.h"
#include "command/operands.h"
#include "command/scan.h"
#include "edit/operands.h"
#include "frontend/display.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/redraw.h"
#include "store/workfile.h"

TabSettings tab_settings;

namespace {

// What a command did, for its report.
struct Tally {
    int64_t tabs = 0;
    int64_t records = 0;
    int64_t blanks = 0;
};

int shown(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int>(v); }

void report(const Tally& t, int one, int many) {
    if (t.records == 1)
        show_formatted(one, shown(t.tabs), shown(t.blanks));
    else
        show_formatted(many, shown(t.tabs), shown(t.records), shown(t.blanks));
}

// Replaces the blanks before the stops 9, 17, ... (those that a byte of the record reaches)
// by tabs. Each decision depends only on the 8 columns before its stop, which no other
// stop touches, so one pass from the left gives what stops taken from the right would.
// Returns 1 when tabs were put in, 0 when not, -1 without storage (the record untouched).
int compress_record(Workfile* w, Record*& r, Tally& t) {
    char* d = r->data();
    int32_t length = r->length;
    int32_t out = 0;   // bytes kept so far
    int32_t done = 0;  // bytes of the old data already moved
    int64_t tabs = 0;
    for (int64_t stop = 8; stop < length; stop += 8) {  // offset of a stop column
        int32_t s = static_cast<int32_t>(stop);
        int32_t b = 0;
        while (b < 8 && d[s - 1 - b] == ' ') ++b;
        if (b == 0 || (b < 8 && b < tab_settings.compress_min_blanks)) continue;
        if (tabs == 0) {
            Record* c = record_for_change(w, r);
            if (!c) return -1;
            r = c;
            d = r->data();
        }
        int32_t keep = s - b - done;
        std::memmove(d + out, d + done, static_cast<size_t>(keep));
        out += keep;
        d[out++] = '\t';
        done = s;
        ++tabs;
        t.blanks += b - 1;
    }
    if (tabs == 0) return 0;
    std::memmove(d + out, d + done, static_cast<size_t>(r->filled - done));
    int32_t removed = done - out;
    r->filled -= removed;
    r->length -= removed;
    t.tabs += tabs;
    ++t.records;
    return 1;
}

// The blanks that a tab at column col (1-based) stands for: itself and those up to the
// column before the next stop.
int64_t tab_width(int64_t col) {
    int64_t target = 8 * ((col - 1) / 8 + 1) + tab_settings.origin;
    return target - col - 1 > 0 ? target - col : 1;
}

// Writes the shown text from `src` to `dst` (which is at most as far on) with every tab
// replaced by blanks; `col` is the column of dst's first byte.
void expand_into(char* dst, const char* src, const char* end, int64_t col) {
    while (src < end) {
        const char* tab =
            static_cast<const char*>(std::memchr(src, '\t', static_cast<size_t>(end - src)));
        size_t plain = static_cast<size_t>((tab ? tab : end) - src);
        std::memmove(dst, src, plain);
        dst += plain;
        col += static_cast<int64_t>(plain);
        src += plain;
        if (!tab) return;
        int64_t width = tab_width(col);
        ++src;  // read before the blanks may overwrite it
        std::memset(dst, ' ', static_cast<size_t>(width));
        dst += width;
        col += width;
    }
}

// Replaces each tab within the shown length by blanks up to the next stop. The growth is
// counted first, so that the record grows once; then the text from the first tab is moved
// to the end of the grown space and expanded forwards into place. Returns 1 when blanks
// were inserted, 0 when not, -1 without storage (the record then untouched).
int expand_record(Workfile* w, Record*& r, Tally& t) {
    const char* d = r->data();
    const char* end = d + r->length;
    const char* tab =
        static_cast<const char*>(std::memchr(d, '\t', static_cast<size_t>(r->length)));
    if (!tab) return 0;
    int32_t from = static_cast<int32_t>(tab - d);
    int64_t col = from + 1, tabs = 0, added = 0;
    for (const char* p = tab; p < end; ++p, ++col) {
        if (*p != '\t') continue;
        int64_t width = tab_width(col);
        added += width - 1;
        col += width - 1;
        ++tabs;
    }
    if (r->filled + added > INT32_MAX) return -1;
    int32_t grow = static_cast<int32_t>(added);
    Record* g = ensure_record_room(w, r, r->filled + grow);
    if (!g) return -1;
    r = g;
    char* data = r->data();
    std::memmove(data + from + grow, data + from, static_cast<size_t>(r->filled - from));
    expand_into(data + from, data + from + grow, data + r->length + grow, from + 1);
    r->filled += grow;
    r->length += grow;
    t.tabs += tabs;
    t.blanks += added;
    ++t.records;
    return grow > 0 ? 1 : 0;
}

}  // namespace

// COMPRESS [? | #n | n | ALL]
int cmd_compress(Cmd& c) {
    Workfile* w = active_workfile;
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        std::snprintf(messages.report_buffer, sizeof messages.report_buffer, "compress #%d",
                      tab_settings.compress_min_blanks);
        show_message(messages.report_buffer);
        return 0;
    }
    if (!at_command_end(c) && *c.pos == '#') {
        ++c.pos;
        if (!is_digit(*c.pos)) return cmd_error(c);
        int32_t n = 0;
        if (read_count(c, n) || cmd_endcheck(c)) return 1;
        tab_settings.compress_min_blanks = n;
        return 0;
    }
    bool all = false;
    int32_t n = 1;
    if (read_lines(c, all, n) || cmd_endcheck(c)) return 1;
    Tally t;
    LineWalk walk;
    if (walk_lines(w, n, all, walk, [&](Record*& r) {
            int k = compress_record(w, r, t);
            if (k > 0) w->current = r;
            return k >= 0;
        }))
        return 1;
    if (walk.stopped) {
        if (t.tabs > 0) w->changed = 1;
        request_redraw(Redraw::data);
        return refuse(msg::no_storage);
    }
    if (walk.eof) show_message("EOF");
    if (walk.eof || all) w->current = w->last;
    if (t.tabs > 0) {
        w->changed = 1;
        request_redraw(Redraw::data);
        report(t, msg::compressed_in_one_record, msg::compressed_in_records);
    }
    return 0;
}

// EXPAND [n | ALL]
int cmd_expand(Cmd& c) {
    Workfile* w = active_workfile;
    bool all = false;
    int32_t n = 1;
    if (read_lines(c, all, n) || cmd_endcheck(c)) return 1;
    Tally t;
    LineWalk walk;
    if (walk_lines(w, n, all, walk, [&](Record*& r) {
            int grew = expand_record(w, r, t);
            if (grew > 0 && !all) w->current = r;
            return grew >= 0;
        }))
        return 1;
    if (t.tabs > 0) {
        w->changed = 1;
        request_redraw(Redraw::data);
    }
    if (walk.stopped) return refuse(msg::no_storage);
    if (t.tabs == 0) {
        show(msg::no_tab_characters_found);
        return 0;
    }
    if (walk.eof) {
        show_message("EOF");
        w->current = w->last;
    }
    report(t, msg::expanded_in_one_record, msg::expanded_in_records);
    return 0;
}

// TABSET [? | n]
int cmd_tabset(Cmd& c) {
    if (at_command_end(c)) {
        tab_settings.origin = 1;
        tab_settings.distance = 8;
        return 0;
    }
    if (read_question(c)) {
        if (cmd_endcheck(c)) return 1;
        show(msg::still_to_be_implemented);
        return 0;
    }
    if (!is_digit(*c.pos)) return cmd_error(c);
    int32_t n = 0;
    if (read_count(c, n)) return 1;
    tab_settings.origin = n;  // stored before the rest of the command is checked
    return cmd_endcheck(c);
}
