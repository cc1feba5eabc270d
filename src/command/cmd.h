// What every command family needs: the context a handler gets, the results it returns, the
// command separator, the end-of-command test and the character helpers. A leaf: families
// include this, not the interpreter; the interpreter reaches the families only through
// command_table, which is defined at the top (app/command_table.cpp).
#pragma once
#include <cstddef>

#include "services/ask.h"

// What a handler gets for one command. A handler reads its operands from `pos`, moves
// `pos` behind them and keeps `end` (1 = only blanks follow up to the end of the text)
// true to its position, as the operand scanners do.
struct Cmd {
    char* text;   // the whole command text (changed in place: words are capitalised)
    char* start;  // first character of this command, before its leading blanks
    char* pos;    // position behind the command word and the blanks after it
    int end;      // 1 when nothing but blanks follows pos
};

// The results of handlers and of run_command_line.
enum : int {
    kCmdDone = 0,    // done
    kCmdFailed = 1,  // failed after showing a message: the rest of the text is skipped
    kCmdEmpty = 2,   // the text held no command (run_command_line only)
    kCmdExit = 5,    // end the program
};

// Handlers return kCmdDone, kCmdFailed or kCmdExit.
using Handler = int (*)(Cmd&);

struct CommandEntry {
    char name[9];  // 8 characters, blank padded
    Handler handler;
};

// The command table. The order decides the abbreviations: a word names the first entry
// that begins with it.
constexpr int kDocumentedCommands = 113;  // the table as documented; new commands follow
constexpr int kCommands = 115;
extern const CommandEntry command_table[kCommands];

// The handlers that the interpreter runs without a command word: the signs "-", "+" and
// "_", a record number alone, the "&" statements, and the two resumed questions. Defined
// beside command_table, so that the interpreter needs no family's header.
struct DirectHandlers {
    Handler up;            // "-": UP
    Handler next;          // "+": NEXT
    Handler call;          // "_": CALL
    Handler point;         // a record number with nothing after it: POINT
    Handler variable;      // "&" statements
    Handler end;           // END/QUIT, also when resume_requests.end asks for it
    int (*resume_file)();  // reserved text code 1: FILE asks its question again
};
extern const DirectHandlers direct_handlers;

constexpr char kDefaultSeparator = ';';  // the command separator at start
extern char cmdsep;                      // the command separator (CMDSEP)

// The command ends here: the end of the text or the command separator.
inline bool at_command_end(const Cmd& c) { return c.end || *c.pos == cmdsep; }

// Shared handler helpers.
int cmd_error(Cmd& c);     // "Command in error: %.59s" from the command start; returns 1
int cmd_notyet(Cmd& c);    // "This command does not exist yet"; returns 1
int cmd_endcheck(Cmd& c);  // 0 when the end or the separator follows, else cmd_error
// Shows catalogue message n and returns kCmdFailed: the one way a command refuses.
int refuse(int n);
// Shows catalogue message n formatted with the text from the command start (messages
// such as "Command in error: %.59s") and returns kCmdFailed.
int refuse(const Cmd& c, int n);

inline bool is_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
inline bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }
inline char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }
inline char lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; }
void upcase(char* s, size_t n);
// Skips blanks from p and sets end when only blanks followed; returns the new position.
char* skip_blanks(char* p, int& end);
// The option word at c.pos: the run of letters, capitalised in place, matched over its
// own length against `options` (in order; first match wins). Returns the index, -1 when
// no option begins with the word, -2 when there is no word. On a match, c.pos moves
// behind the word and its blanks.
int match_option(Cmd& c, const char* const* options, int count);
