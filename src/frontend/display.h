// What commands may know of the display: the one front-end header that the lower folders
// include. Commands never draw; they show messages through show_message, raise the redraw flags
// and, in screen mode, reach the screen through the hooks below.
#pragma once

extern int scope;  // 1 = screen mode is active, 0 = line mode

// Redraw flags: raised by every change of the store and by the commands, cleared by the
// screen when it redraws. All start at 1: the first screen is drawn in full.
extern int redraw_data;    // the data area must be redrawn
extern int redraw_count;   // the record count display must be redrawn
extern int redraw_status;  // another workfile became active, or the status line must be redrawn

// Width of the terminal in columns: 80 without a terminal.
extern int screen_cols;

// Requests to the main loop to resume an interrupted question through the interpreter's
// reserved texts: code 1 resumes the question of FILE, code 2 runs END/QUIT (again).
extern int resume_file_request;
extern int resume_end_request;

// Shows a message: in line mode prints it as a line; in screen mode hands it to
// screen_hooks.message, which puts it into the message area. (Its line half lives with the
// catalogue in services/messages.cpp.)
void show_message(const char* text);
// Reports an internal inconsistency: "Programming error. Please note %d %d".
void report_internal_error(int site, int value);

// What the screen front end lends to the rest while screen mode is on. Every hook may be
// null: null means line mode (or no screen for that purpose), and the caller then does the
// line-mode thing itself.
struct ScreenHooks {
    void (*message)(const char* text);  // show_message's screen half
    int (*ask)(int screen_prompt);      // shows the "press" prompt, returns the key answered
                                        // or one of the kAsk codes of services/ask.h
    void (*refresh)();                  // END/QUIT ends after Ctrl-C: keep the message visible
    void (*fresh_message_area)();       // END/QUIT answered no: NORVA as on a fresh screen
    void (*stop)();                     // emergency: clear the screen, refresh, end curses
    void (*suspend)();                  // give the terminal up (an external command runs)
    void (*resume)();                   // take the terminal back after suspend
};
extern ScreenHooks screen_hooks;

// Back to the state at start: line mode, no hooks, every flag raised, 80 columns.
void display_reset();
