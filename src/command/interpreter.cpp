#include "command/interpreter.h"

#include <cstring>

#include "command/linecmds.h"
#include "command/navigation.h"
#include "command/procedures.h"
#include "command/rekey.h"
#include "command/variables.h"
#include "command/workfiles.h"
#include "edit/change.h"
#include "edit/locate.h"
#include "edit/reshape.h"
#include "edit/sort.h"
#include "edit/tabs.h"
#include "files/file.h"
#include "files/load.h"
#include "frontend/commands.h"
#include "frontend/fkeys.h"
#include "services/debug.h"
#include "services/ending.h"
#include "services/external.h"
#include "services/help.h"
#include "services/messages.h"
#include "store/workfile.h"

char cmdsep = ';';
int zeileleer = 0;
int frage1 = 0;
int frage2 = 0;

static int cmd_indent(Cmd& c) { return cmd_error(c); }

// The order decides the abbreviations: a word names the first entry that begins with it.
// clang-format off
const CommandEntry beftab[kCommands] = {
    {"ADD     ", cmd_notyet},   {"ALLCHARS", cmd_notyet},  {"ARBCHAR ", cmd_notyet},
    {"BOTTOM  ", cmd_bottom},   {"BACK    ", cmd_up},      {"BLnixAB ", cmd_notyet},
    {"BP      ", cmd_notyet},   {"BRIEF   ", cmd_notyet},  {"CHANGE  ", cmd_change},
    {"CASE    ", cmd_case},     {"CALL    ", cmd_call},    {"CMDSEP  ", cmd_cmdsep},
    {"COPY    ", cmd_copy},     {"CODEPAGE", cmd_codepage}, {"COMPRESS", cmd_compress},
    {"CONCAT  ", cmd_concat},   {"CONTINUE", cmd_notyet},  {"COUNT   ", cmd_count},
    {"CSPLIT  ", cmd_notyet},   {"DISPLAY ", cmd_display}, {"DELETE  ", cmd_delete},
    {"DELETEL ", cmd_deletel},  {"DL      ", cmd_deletel}, {"DOWN    ", cmd_next},
    {"END     ", cmd_end},      {"EXEC    ", cmd_exec},    {"EXPAND  ", cmd_expand},
    {"FIND    ", cmd_notyet},   {"FILE    ", cmd_file},    {"FLIPOVER", cmd_notyet},
    {"HELP    ", cmd_help},     {"HEXA    ", cmd_hexa},    {"INPUT   ", cmd_input},
    {"INCREMEN", cmd_notyet},   {"INDENT  ", cmd_indent},  {"KEY     ", cmd_notyet},
    {"KEYBOARD", cmd_keyboard}, {"LOCATE  ", cmd_locate},  {"LANGUAGE", cmd_language},
    {"LOAD    ", cmd_load},     {"LOGCHARS", cmd_notyet},  {"LWWIDTH ", cmd_lwwidth},
    {"MOVE    ", cmd_move},     {"MASTER  ", cmd_notyet},  {"MANUAL  ", cmd_manual},
    {"MERGE   ", cmd_notyet},   {"MORE    ", cmd_notyet},  {"NEXT    ", cmd_next},
    {"NEWS    ", cmd_notyet},   {"NFIND   ", cmd_notyet},  {"NLOCATE ", cmd_nlocate},
    {"NOKEYS  ", cmd_notyet},   {"NP      ", cmd_notyet},  {"NRFIND  ", cmd_notyet},
    {"NRLOCATE", cmd_nrlocate}, {"NUMBER  ", cmd_notyet},  {"OVERLAY ", cmd_notyet},
    {"OUTPUT  ", cmd_notyet},   {"PRINT   ", cmd_notyet},  {"PBACKSP ", cmd_notyet},
    {"PFK     ", cmd_pfk},      {"PL      ", cmd_notyet},  {"POINT   ", cmd_point},
    {"PREKEY  ", cmd_notyet},   {"PRINTLEN", cmd_notyet},  {"PROFILE ", cmd_profile},
    {"QUIT    ", cmd_end},      {"REPLACE ", cmd_replace}, {"REWQ    ", cmd_notyet},
    {"REKEY   ", cmd_rekey},    {"RESTORE ", cmd_notyet},  {"RETURN  ", cmd_return},
    {"RFIND   ", cmd_notyet},   {"RLOCATE ", cmd_rlocate}, {"RNFIND  ", cmd_notyet},
    {"RNLOCATE", cmd_nrlocate}, {"RULER   ", cmd_notyet},  {"SAVEFILE", cmd_notyet},
    {"SCOPE   ", cmd_scope},    {"SEQUENCE", cmd_notyet},  {"SET     ", cmd_set},
    {"SKEY    ", cmd_skey},     {"SKIP    ", cmd_notyet},  {"SMMODE  ", cmd_notyet},
    {"SORx    ", cmd_sorx},     {"SORT    ", cmd_sort},    {"SPLIT   ", cmd_notyet},
    {"SSPLIT  ", cmd_ssplit},   {"SUBMIT  ", cmd_notyet},  {"SZONE   ", cmd_notyet},
    {"TOP     ", cmd_top},      {"TABDEF  ", cmd_notyet},  {"TABEX   ", cmd_notyet},
    {"TABSET  ", cmd_tabset},   {"TEST    ", cmd_test},    {"TRANSLAT", cmd_translat},
    {"TRAILBL ", cmd_notyet},   {"TRIM    ", cmd_notyet},  {"TRUNCATE", cmd_notyet},
    {"UP      ", cmd_up},       {"UNDELETE", cmd_notyet},  {"VERIFY  ", cmd_notyet},
    {"WRITABLE", cmd_notyet},   {"WF      ", cmd_wf},      {"WFPRINT ", cmd_notyet},
    {"WIDTH   ", cmd_width},    {"WORKFILE", cmd_wf},      {"WRAP    ", cmd_wrap},
    {"X       ", cmd_x},        {"XSUBMIT ", cmd_notyet},  {"XLATE   ", cmd_notyet},
    {"Y       ", cmd_y},        {"ZONE    ", cmd_zone},
};
// clang-format on

int cmd_error(Cmd& c) {
    showf(104, c.start);
    return 1;
}

int cmd_notyet(Cmd&) {
    show(96);
    return 1;
}

int cmd_endcheck(Cmd& c) {
    if (c.end || *c.pos == cmdsep) return 0;
    return cmd_error(c);
}

void upcase(char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) s[i] = upper(s[i]);
}

char* skip_blanks(char* p, int& end) {
    while (*p == ' ') ++p;
    end = (*p == '\0') ? 1 : 0;
    return p;
}

int match_option(Cmd& c, const char* const* options, int count) {
    char* w = c.pos;
    char* p = w;
    while (is_letter(*p)) ++p;
    size_t n = static_cast<size_t>(p - w);
    if (n == 0) return -2;
    upcase(w, n);
    for (int i = 0; i < count; ++i) {
        if (n <= std::strlen(options[i]) && std::strncmp(w, options[i], n) == 0) {
            c.pos = skip_blanks(p, c.end);
            return i;
        }
    }
    return -1;
}

int lookup_command(const char* word, size_t n) {
    for (int i = 0; i < kCommands; ++i) {
        int cmp = std::strncmp(word, beftab[i].name, n);
        if (cmp == 0) return i;
        if (cmp < 0 && word[0] != beftab[i].name[0]) return -1;
    }
    return -1;
}

// A record number at the start of a text: a POINT when nothing follows, otherwise the
// rest of the text becomes (or replaces) the line with that number.
static int numbered_line(Cmd& c) {
    char* p = c.pos;
    char* digits = p;
    while (is_digit(*p)) ++p;
    size_t nd = static_cast<size_t>(p - digits);
    if (nd > 8) return cmd_error(c);
    int end = 0;
    skip_blanks(p, end);
    if (end) return cmd_point(c);
    char key[9];
    std::memset(key, '0', 8);
    key[8] = '\0';
    std::memcpy(key + 8 - nd, digits, nd);
    char* textp = (*p == ' ') ? p + 1 : p;
    size_t len = std::strlen(textp);
    while (len > 0 && textp[len - 1] == ' ') --len;
    Workfile* w = wakt;
    Record* r = w->top->next;
    while (r && std::strcmp(r->key, key) < 0) r = r->next;
    if (r && std::strcmp(r->key, key) == 0) {
        Record* g = recensure(w, r, static_cast<int32_t>(len));
        if (!g) {
            show(184);
            return 1;
        }
        std::memcpy(g->data(), textp, len);
        if (w->upper_input) upcase(g->data(), len);
        g->filled = g->length = static_cast<int32_t>(len);
        w->current = g;
    } else {
        Record* n = recnew(textp, static_cast<int32_t>(len));
        if (!n) {
            show(184);
            return 1;
        }
        if (w->upper_input) upcase(n->data(), len);
        std::memcpy(n->key, key, 9);
        Record* a = r ? r->prev : w->last;
        reclink_after(w, a, n, n, 1);
        w->current = n;
    }
    w->changed = 1;
    dataend = 1;
    return 0;
}

int ausfue(char* text) {
    // The two resume codes count only while their question is pending: a typed control
    // character must never write a file without asking.
    if (text[0] == '\1' && frage1) {
        frage1 = 0;
        return resume_file();
    }
    if (text[0] == '\2' && frage2) {
        frage2 = 0;
        Cmd c{text, text, text + 1, 1, 24};
        return cmd_end(c);
    }
    zeileleer = 1;
    char* p = text;
    for (;;) {
        Cmd c{text, p, p, 0, -1};
        if (frage2) {
            frage2 = 0;
            int r = cmd_end(c);
            if (r != 0) return r;
            return 0;
        }
        // Only the characters up to the end of a screen row are looked at: when they
        // are all blanks, the text holds no further command.
        long limit = static_cast<long>(screen_cols) - static_cast<long>(p - text);
        long seen = 0;
        while (seen < limit && *p == ' ') {
            ++p;
            ++seen;
        }
        if (seen >= limit || *p == '\0') {
            if (zeileleer) {
                eazone("NORVA");
                return 2;
            }
            return 0;
        }
        zeileleer = 0;
        c.pos = p;
        int r;
        if (is_letter(*p)) {
            char* w = p;
            while (is_letter(*p)) ++p;
            size_t n = static_cast<size_t>(p - w);
            if (n > 8) {
                show(101);
                return 1;
            }
            upcase(w, n);
            int idx = lookup_command(w, n);
            if (idx < 0) {
                show(101);
                return 1;
            }
            c.index = idx;
            c.pos = skip_blanks(p, c.end);
            r = beftab[idx].handler(c);
        } else if (is_digit(*p)) {
            return numbered_line(c);
        } else if (*p == '&') {
            r = cmd_variable(c);
        } else {
            char ch = *p++;
            c.pos = skip_blanks(p, c.end);
            if (ch == cmdsep) {
                p = c.pos;
                continue;
            } else if (ch == '-') {
                r = cmd_up(c);
            } else if (ch == '+') {
                r = cmd_next(c);
            } else if (ch == '_') {
                r = cmd_call(c);
            } else {
                return cmd_error(c);
            }
        }
        if (r != 0) return r;
        if (c.end || *c.pos == '\0') return 0;
        if (c.pos <= c.start) {
            profeh(1, 0);  // a handler succeeded without moving: never loop on it
            return 1;
        }
        p = c.pos;
    }
}
