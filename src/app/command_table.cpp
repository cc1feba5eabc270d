// The command table: the one file that includes every command family. The interpreter
// sees the table only through its declaration in command/cmd.h.
#include "command/cmd.h"
#include "command/linecmds.h"
#include "command/navigation.h"
#include "command/procedures.h"
#include "command/rekey.h"
#include "command/undo.h"
#include "command/variables.h"
#include "command/workfiles.h"
#include "edit/change.h"
#include "edit/locate.h"
#include "edit/reshape.h"
#include "edit/sort.h"
#include "edit/tabs.h"
#include "files/file.h"
#include "files/load.h"
#include "frontend/fkeys.h"
#include "frontend/keyboard.h"
#include "frontend/profiles.h"
#include "frontend/screen.h"
#include "frontend/screenloop.h"
#include "services/debug.h"
#include "services/ending.h"
#include "services/external.h"
#include "services/help.h"
#include "services/language.h"

// INDENT is only ever refused as a command in error.
static int cmd_indent(Cmd& c) { return cmd_error(c); }

// The order decides the abbreviations: a word names the first entry that begins with it.
// Two rows are sentinels with lower-case letters, which no command word (taken in capitals)
// can match past its first lower-case letter: "BLnixAB " keeps "BL" for a reserved name while
// every longer word beginning with BL is no command, and "SORx    " makes "SO" and "SOR" reach
// a handler that refuses the abbreviation, so that only "SORT" runs SORT.
// clang-format off
const CommandEntry command_table[kCommands] = {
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
    // Beyond the documented table: no word that reached a command before reaches another.
    {"UNDO    ", cmd_undo},     {"REDO    ", cmd_redo},
};
// clang-format on

const DirectHandlers direct_handlers = {
    cmd_up, cmd_next, cmd_call, cmd_point, cmd_variable, cmd_end, resume_file,
};
