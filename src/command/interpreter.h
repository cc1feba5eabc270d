// The command interpreter: splits a command text at the separator, resolves each command
// word through beftab and runs its handler against the active workfile.
#pragma once
#include <cstddef>

// What a handler gets for one command. A handler reads its operands from `pos`, moves
// `pos` behind them and keeps `end` (1 = only blanks follow up to the end of the text)
// true to its position, as the operand scanners do.
struct Cmd {
    char* text;   // the whole command text (changed in place: words are capitalised)
    char* start;  // first character of this command, before its leading blanks
    char* pos;    // position behind the command word and the blanks after it
    int end;      // 1 when nothing but blanks follows pos
    int index;    // position of the command in beftab
};

// Handlers return 0 (done), 1 (failed after showing a message) or 5 (end the program).
using Handler = int (*)(Cmd&);

struct CommandEntry {
    char name[9];  // 8 characters, blank padded
    Handler handler;
};

constexpr int kCommands = 113;
extern const CommandEntry beftab[kCommands];

extern char cmdsep;    // the command separator, ';' initially
extern int zeileleer;  // no command start found yet in the current text
extern int frage1;     // the FILE question must be resumed
extern int frage2;     // END/QUIT must be run (again)

// Executes one command text: 0 done, 1 a command failed, 2 empty text, 5 end the program.
int ausfue(char* text);

// The command index that a word of n capital letters reaches, or -1.
int lookup_command(const char* word, size_t n);

// Shared handler helpers.
int cmd_error(Cmd& c);     // "Command in error: %.59s" from the command start; returns 1
int cmd_notyet(Cmd& c);    // "This command does not exist yet"; returns 1
int cmd_endcheck(Cmd& c);  // 0 when the end or the separator follows, else cmd_error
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
