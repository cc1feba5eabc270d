// Function keys F1 to F24: their texts and protection, the editor functions a text can
// name with the page functions, the PFK command, and the end of the Enter processing that
// a key press started (the press itself is dispatched by the keyboard).
#pragma once

struct Cmd;

constexpr int kFkeys = 24;
constexpr int kFkeyText = 80;  // a text holds at most 79 characters and its NUL

// The F-keys' table. Slot n (1..24) belongs to Fn; slot 0 of text holds the text of the
// PFK SET being executed, slot 0 of selection stands for ALL.
struct FkeyTable {
    char text[kFkeys + 1][kFkeyText] = {};  // the keys' texts
    int defined[kFkeys + 1] = {};           // Fn is defined
    int locked[kFkeys + 1] = {};            // Fn is protected: a screen row cannot redefine it
    int selection[kFkeys + 1] = {};         // the key selection of the PFK command being executed
    int pending = 0;                        // the F-key whose press started the Enter processing
    int defined_from_row = 0;  // a key was defined from a screen row in this processing
};
extern FkeyTable fkeys;

// The editor functions a key text can name, written in apostrophes.
enum class KeyFunction {
    none,  // a command text
    del,
    ins,
    cleft,
    cright,
    cup,
    cdown,
    pos1,
    minus_page,
    plus_page,
    minus_half,
    plus_half,
    retrieve,  // the command lines run from the screen back onto the message area
    undo,      // runs UNDO
    redo,      // runs REDO
};
// The function the whole text names, or none.
KeyFunction key_function(const char* text);

// The start-up definitions over a fresh table (every key undefined and unprotected):
// F7 '-page', F8 '+page', F10 '-half', F11 '+half', defined and protected.
void fkeys_init();

// Defines Fn from a screen row of `cols` characters: its first 80 characters without
// trailing blanks; nothing left makes Fn undefined. A text of 80 characters is refused
// with "Character string too long" and Fn keeps its text; returns false then.
bool fkey_define(int n, const char* row, int cols);

// The page functions: the current line moves step records; "+n" or "-n", "EOF".
void page_function(bool forward, int step);
// The end of an Enter processing started by Fn: "F-key now defined" when a row defined
// it, "F-key is not defined", or its text executed (a page function or a command line).
void fkey_execute(int n);

// Pfk [n | ALL]  [? | LOCK | UNLOCK | SET /string/]
int cmd_pfk(Cmd& c);
