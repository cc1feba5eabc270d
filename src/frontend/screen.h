// The screen: entering and leaving screen mode and the layout (screen_mode.cpp), the screen
// image `image.cells` and its rendering from the active workfile (render.cpp), the message
// area, show_message's screen half (message_area.cpp), and the display commands SKEY,
// LWWIDTH, HEXA and CODEPAGE (display_commands.cpp).
//
// Rows and columns count from 0. The image holds layout.screen_lines rows of screen_cols
// characters; every cell of the screen is in it except the status-line fields that only
// the terminal shows (the "***" of the paging wait, the "X" of a cursor on the status
// line, and the cursor position). Editing works on the image and the row tables below;
// a redraw of the data area rebuilds them from the records.
#pragma once
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/display.h"
#include "frontend/terminal.h"
#include "store/record.h"

constexpr int kMaxLines = 150;  // more rows: line mode
constexpr int kMaxCols = 400;   // more columns: line mode
constexpr int kMinLines = 10;   // fewer rows: line mode
constexpr int kMinCols = 40;    // fewer columns: line mode
constexpr int kRulerLength = 256;

// The terminal layer the screen uses; the program sets the curses one. Null means that
// there is no terminal to use (line mode only).
extern Terminal* term;

// The geometry, computed by compute_layout from the window size.
struct ScreenLayout {
    int screen_lines = 0;         // the window size while screen mode is on: LINES (COLS is
                                  // screen_cols)
    int data_row_count = 0;       // data rows: 0 to data_row_count - 1; row data_row_count is the
                                  // ruler
    int current_line_row = 0;     // the current line's row
    int message_first_row = 0;    // first message-area row (data_row_count + 1)
    int message_row_count = 0;    // message-area rows: message_first_row to status_row - 1
    int status_row = 0;           // the status line (the last row)
    int half_page_step = 0;       // records moved by a half page (defined with the F-keys)
    int page_step = 0;            // records moved by a page (defined with the F-keys)
    int cursor_field_column = 0;  // status-line column of the cursor position field
};
extern ScreenLayout layout;

// Under a UTF-8 locale a cell may show a character of more than one byte: its image byte
// is then kCellText and the character is in image.cell_text; the cell right of a wide
// character holds kCellRightHalf. Neither byte can be typed, and text put into the image
// from outside never holds them (they show as "." there).
constexpr char kCellText = '\x01';
constexpr char kCellRightHalf = '\x02';
constexpr int kCellBytes = 22;  // a character with its combining marks; more marks are not shown
struct CellText {
    unsigned char size = 0;      // the bytes in text
    unsigned char cells = 1;     // 1, or 2 for a wide character
    char text[kCellBytes] = {};  // the character's UTF-8 bytes
};

// A data row's text as it was last laid out into cells on a UTF-8 terminal: a redraw that
// finds the same bytes for the row takes the cells again instead of decoding them anew.
struct RowLayout {
    bool valid = false;  // the row's cells and their characters are still those laid out
    std::string source;  // the bytes laid out
    int col = 0, room = 0, width = 0;  // where, how many cells at most, the screen width
    std::string cells;                 // the image bytes of the cells laid out
    bool masked = false;               // a byte showed as "."
};

// The screen image and its per-row tables, one entry per screen row, rebuilt by every
// data-area redraw.
struct ScreenImage {
    // screen_lines rows of screen_cols characters, then a NUL.
    char cells[kMaxLines * kMaxCols + 1] = {};
    // 0: the row shows no record (an empty data row, the ruler, the message area, the
    // status line); k >= 1: it shows the k-th segment of record row_record[r].
    int row_segment[kMaxLines] = {};
    Record* row_record[kMaxLines] = {};  // the record a row shows a segment of
    // Rows from this one on show no record (row_record null), so a record that moves has
    // only the rows above it to be looked for in: none in line mode. draw_segment raises it;
    // a new layout, a redraw of the whole data area and leaving screen mode lower it.
    int record_rows_end = 0;
    char row_flag[kMaxLines] = {};  // the character shown in the row's flag column
    // The row was changed since the last Enter (typing, Delete). Enter walks the rows with
    // this mark; the other edit tables belong to the editing code.
    int row_changed[kMaxLines] = {};
    char ruler_text[kMaxCols + 1] = {};  // the ruler text (from column 1 of the data)
    // The characters of the cells that hold kCellText, indexed as `cells`; empty until a
    // UTF-8 character is first put into the image.
    std::vector<CellText> cell_text;
    std::vector<RowLayout> row_layout;  // per row, once a record row was laid out (UTF-8)
};
extern ScreenImage image;
inline char* image_row(int row) { return image.cells + row * screen_cols; }

// The cursor: kept by the key handling, placed by the redraw.
struct Cursor {
    int row = 0;          // the cursor's row
    int col = 0;          // the cursor's column
    int insert_mode = 0;  // insert mode on (the "^" of the status line)
};
extern Cursor cursor;

// Cursor movement with its wrap rules over the whole screen.
void cursor_left();
void cursor_right();
void cursor_up();
void cursor_down();

// The editing code's part in the screen's own work; edit_reset installs it, and a null
// part does nothing. before_rebuild takes the typed text into working copies before the
// data area is rebuilt or a new window size blanks the image; after_rebuild moves the
// rows' edit state to the rows that show their records now; leave keeps the copies as the
// records when screen mode ends.
struct EditHooks {
    void (*before_rebuild)();
    void (*after_rebuild)();
    void (*leave)();
    // A changed row outside the data rows (the ruler, a message-area row) that a message,
    // a blanking or a new layout is about to overwrite: its text is kept.
    void (*lift_row)(int row);
    // The Area step, after blanking the area from message_rows_used: the kept rows are
    // shown there, marked changed, and message_rows_used goes past them.
    void (*place_waiting)();
    // The end of the Area step: the cursor may go elsewhere than the first free row (to the
    // first of the records that a prefix command inserted).
    void (*after_area)();
};

// How much a redraw draws, from the most to the least. Every level up to message_area
// writes the image to the terminal, every level up to cursor_fields updates the cursor's
// status-line fields, and every level puts the terminal cursor on the cursor's place.
enum class DrawLevel {
    requested = 1,      // what store/redraw.h asks for: the status line and the data area,
                        // the data area alone, or else the message area
    data_area = 2,      // the data area whatever was requested, then the message area
    message_area = 3,   // the message area: rows not typed on are cleared, the cursor goes
                        // to the first free row
    cursor_fields = 4,  // none of the image: the cursor position fields of the status line
    cursor = 5,         // only the terminal cursor
};

// What the screen keeps from one redraw to the next.
struct ScreenState {
    // Screen mode needs a terminal on both standard input and standard output; tests of
    // the screen code over the fake terminal set this to skip the check.
    bool skip_tty_check = false;
    // The redraw to perform before the next key is read; the key handling and the editing
    // set it, the screen-mode loop draws it.
    DrawLevel redraw_level = DrawLevel::requested;
    int escape_key_count = 0;          // cursor keys that arrived as escape sequences (reported at
                                       // the end)
    int message_rows_used = 2;         // message-area rows in use: the next message goes to row
                                       // message_first_row + message_rows_used
    int keep_cursor_and_messages = 0;  // the next data-area redraw keeps the cursor and the
                                       // message area
    int hex_current_line = 0;          // HEXA: the current line is shown in hexadecimal
    EditHooks edit_hooks{};            // the editing code's part (installed by edit_reset)
};
extern ScreenState screen;

// Set by the SIGWINCH handler, and only there; the loops and the message-area wait
// set the screen up again with the new size.
extern volatile sig_atomic_t window_resized;

// Tries to enter screen mode: starts curses, checks the window, sets the modes,
// applies the width-change rule and sets scope = 1. On failure shows why (nothing for
// an input or output that is not a terminal) and stays in line mode. Returns scope.
int enter_screen_mode();
// Leaves screen mode (ends curses, scope = 0) and shows msg as a line.
void leave_screen_with_message(const char* msg);
// Leaves screen mode in order: cursor home, clear to the bottom, refresh, end curses,
// scope = 0 (SCOPE OFF and the exit sequence).
void screen_leave();
// The window size changed: ends curses and enters screen mode again with a new layout,
// everything to be redrawn. Returns scope (0: the new size does not suit screen mode).
int screen_reenter();
// Line mode that a window outside the limits forced: when the window has changed its size
// since, screen mode is tried again (a window still outside the limits says so again).
// Returns scope. SCOPE OFF, an unknown terminal type and no terminal stay in line mode.
int screen_after_resize();
// Ends the program in order (exit status 0): screen mode is left first.
[[noreturn]] void exit_sequence();
// The input has ended: ends input mode, saves every changed workfile as the emergency
// handler does, and ends the program; nothing typed so far is lost.
[[noreturn]] void end_of_input();
// Restores the terminal from a signal handler: the modes saved at start and the reset
// sequence read at start, with tcsetattr and write only.
void screen_emergency_restore();

// Computes the geometry from the window size, blanks the image and puts "NORVA" on the
// second message-area row; the next message goes to the third (screen.message_rows_used = 2).
void compute_layout();

// Replaces every byte of buf[0..n) outside 0x20..0x7E by "."; returns 1 if it replaced
// anything.
int mask_unprintable(char* buf, int n);

// ---- Cells under a UTF-8 locale (render.cpp) ----

// Puts the character s[0..n) (UTF-8, `cells` cells wide) into image cell row, col; a wide
// one takes col + 1 too. The caller checks that the cells are on the screen.
void set_cell_text(int row, int col, const char* s, int n, int cells);
// The bytes that image cell row, col stands for: its character, nothing for the right half
// of a wide character, else the image byte.
std::string cell_bytes(int row, int col);
// Cells row, from to from + n - 1 as the bytes they stand for.
std::string cells_text(int row, int from, int n);
// Writes n image cells of row from col to the terminal at its cursor (already placed).
void put_cells(int row, int col, int n);
// The character under image cell row, col starts at the cell returned (a right half belongs
// to the cell left of it).
int cell_start(int row, int col);

// Lays text[0..len) out into image cells row, col onward as characters, at most `room`
// cells: bytes that are no printable UTF-8 character show as "." each. Returns the cells
// used; *masked is set when any byte showed as ".", and *taken (when given) gets the bytes
// laid out. A wide character that does not fit stops the text there.
int lay_out_text(int row, int col, const char* text, int len, int room, bool* masked,
                 int* taken = nullptr);

// Where the segments of a record's text begin on the screen. Each byte is one cell unless
// the terminal is UTF-8 and the text holds characters of more than one byte: then a
// segment holds as many characters as fill its cells, and a wide one that would be cut by
// the segment's end begins the next segment.
struct Segments {
    int32_t count = 1;  // segments (rows) of the record, at least 1
    int32_t width = 1;  // bytes of each segment while by_cells is false
    // The segments hold characters: their first bytes are in `starts`, which stays empty
    // for a text of one segment.
    bool by_cells = false;
    std::vector<int32_t> starts;      // the first byte of each segment, else empty
    int32_t start(int32_t s) const {  // the first byte of segment s (from 1)
        return starts.empty() ? (s - 1) * width : starts[static_cast<size_t>(s - 1)];
    }
};
// The segments of data[0..len) over segments of lw cells.
Segments text_segments(const char* data, int32_t len, int32_t lw);

// One unit of text on the screen at data[pos]: a printable character with the combining
// marks that follow it, or one byte shown as "." (a combining mark with no character
// before it has nothing to join).
struct TextUnit {
    int32_t size;  // its bytes
    int cells;     // the cells it takes: 1, or 2 for a wide character
    bool shown;    // false: a byte shown as "."
};
TextUnit text_unit(const char* data, int32_t len, int32_t pos);

// Redraws as much as the level says (see DrawLevel). Does not refresh.
void draw_screen(DrawLevel level);

// show_message's screen half: shows text in the message area, waiting with "***" when the
// area is full.
void screen_message(const char* text);

// Rebuilds the ruler and the status line in the image (the first step of a full redraw).
void status_step();
// Writes row r of the image to the terminal (in standout for the current line's row).
void write_row(int r);
// Writes the insert-mode marker (status column 13) into the image and to the terminal.
void show_insert_marker();
// Makes the message area empty (rows layout.message_first_row + from to layout.status_row - 1
// blank, image and terminal).
void blank_message_area(int from);
// The cursor's row and column on the status line, and the "X" of the cursor there.
void write_cursor_fields();

// Returns screen mode's own state to that of a fresh start (screen mode off, 80 columns, no
// SIGWINCH handler); reset_all gives the layout, the image, the cursor and ScreenState fresh
// values.
void screen_reset();

// SKey [?|n], LWwidth [?|n], HEXa, CODepage [? | DOS | WIN].
struct Cmd;
int cmd_skey(Cmd& c);
int cmd_lwwidth(Cmd& c);
int cmd_hexa(Cmd& c);
int cmd_codepage(Cmd& c);
