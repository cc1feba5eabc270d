// Entering and leaving screen mode, the hooks screen mode puts in place, a new window size,
// the layout and the cursor movement over the whole screen.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command/inputmode.h"
#include "frontend/display.h"
#include "frontend/screen.h"
#include "frontend/screen_internal.h"
#include "services/ask.h"
#include "services/debug.h"
#include "services/ending.h"
#include "services/messages.h"
#include "services/utf8.h"
#include "store/redraw.h"
#include "store/workfile.h"

Terminal* term = nullptr;
ScreenLayout layout;
ScreenImage image;
Cursor cursor;
ScreenState screen;
volatile sig_atomic_t window_resized = 0;

namespace {

// What screen mode keeps between entering and leaving it.
struct ModeState {
    int last_cols = 0;  // the width of the last screen; 0 before the first
    // Line mode because the window did not fit the screen's limits (not a choice of the
    // user's): a new window size is watched for, and the screen comes back at the next line
    // read once the window fits again.
    bool line_mode_for_size = false;
    // For the signal handlers: the terminal's modes before screen mode and the bytes that
    // reset it, both taken while it is safe to.
    struct termios saved_modes {};
    bool have_saved_modes = false;  // saved_modes holds the modes from before screen mode
    char reset_bytes[512] = {};     // the terminal's reset sequence
    size_t reset_length = 0;        // bytes of reset_bytes in use
    // The hooks that were in place before screen mode, put back when it ends.
    ScreenHooks before_screen{};
};
ModeState mode;

void ending_stop() { screen_emergency_restore(); }

void install_hooks(bool on);

// The terminal is given to a command (CALL): it has the shell's modes and the command's
// output, which an emergency stop must leave as they are.
volatile sig_atomic_t suspended = 0;

void screen_suspend() {
    term->move(0, 0);
    term->clear_to_bottom();
    term->refresh();
    term->stop();
    suspended = 1;
}

void screen_resume() {
    suspended = 0;
    // The hooks of line mode first, as on leaving screen mode: in a window that no longer
    // suits the screen, curses reports that in line mode, not in a message area it lacks.
    scope = 0;
    install_hooks(false);
    if (enter_screen_mode()) compute_layout();
}

void install_hooks(bool on) {
    if (!on) {
        screen_hooks = mode.before_screen;
        return;
    }
    if (screen_hooks.message != screen_message) mode.before_screen = screen_hooks;
    screen_hooks.message = screen_message;
    screen_hooks.ask = screen_ask;
    screen_hooks.refresh = ending_refresh;
    screen_hooks.fresh_message_area = ending_fresh_message_area;
    screen_hooks.stop = ending_stop;
    screen_hooks.suspend = screen_suspend;
    screen_hooks.resume = screen_resume;
}

extern "C" void sigwinch(int) { window_resized = 1; }

// A new window size is caught only while screen mode is on (or being entered: before the
// terminal library starts, so that it puts no handler of its own there), and in the line
// mode that a window outside the limits forced. In other line mode the signal keeps its
// default, which is to ignore it.
void catch_sigwinch(bool on) {
    struct sigaction sa {};
    sa.sa_handler = on ? sigwinch : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the key wait returns, and the loop acts at once
    sigaction(SIGWINCH, &sa, nullptr);
}

// The width-change rule: a logical width that followed the window keeps following it.
void apply_width(int cols) {
    int old = mode.last_cols ? mode.last_cols : screen_cols;
    if (old != cols) {
        for (Workfile* w = main_workfile; w; w = w->next) {
            int oldpw = w->pwwidth;
            w->pwwidth = cols - w->key_width - 1;
            if (w->lwwidth == oldpw) w->lwwidth = w->pwwidth;
        }
    }
    mode.last_cols = cols;
    screen_cols = cols;
}

}  // namespace

// ---- Entering and leaving screen mode ----

int enter_screen_mode() {
    if (scope) return 1;
    mode.line_mode_for_size = false;
    if (!term) return 0;
    if (!screen.skip_tty_check && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) return 0;
    if (image.ruler_text[0] == '\0') make_ruler();
    catch_sigwinch(true);
    if (!screen.skip_tty_check)
        mode.have_saved_modes = tcgetattr(STDIN_FILENO, &mode.saved_modes) == 0;
    window_resized = 0;
    if (!term->start()) {
        catch_sigwinch(false);
        show(msg::line_mode_wrong_terminal);
        return 0;
    }
    int lines = term->lines();
    int cols = term->cols();
    char why[160];
    why[0] = '\0';
    if (lines > kMaxLines)
        std::snprintf(why, sizeof why, message_text(msg::line_mode_too_many_lines), kMaxLines);
    else if (cols > kMaxCols)
        std::snprintf(why, sizeof why, message_text(msg::line_mode_too_many_columns), kMaxCols);
    else if (lines < kMinLines)
        std::snprintf(why, sizeof why, "%s", message_text(msg::line_mode_too_few_lines));
    else if (cols < kMinCols)
        std::snprintf(why, sizeof why, "%s", message_text(msg::line_mode_too_few_columns));
    if (why[0]) {
        leave_screen_with_message(why);
        mode.line_mode_for_size = true;
        catch_sigwinch(true);
        return 0;
    }
    term->modes();
    std::string reset = term->reset_sequence();
    mode.reset_length = reset.size() < sizeof mode.reset_bytes ? reset.size() : 0;
    std::memcpy(mode.reset_bytes, reset.data(), mode.reset_length);
    layout.screen_lines = lines;
    apply_width(cols);
    scope = 1;
    install_hooks(true);
    return 1;
}

void leave_screen_with_message(const char* msg) {
    term->stop();
    catch_sigwinch(false);
    if (scope) install_hooks(false);  // the hooks of before screen mode
    scope = 0;
    // The screen is lost (a new window size that does not suit it): the edits typed on it
    // are kept as changes of their records, as when screen mode is left by SCOPE OFF.
    call_hook(screen.edit_hooks.leave);
    show_message(msg);
}

void screen_leave() {
    if (!scope) return;
    call_hook(screen.edit_hooks.leave);
    term->move(0, 0);
    term->clear_to_bottom();
    term->refresh();
    term->stop();
    catch_sigwinch(false);
    scope = 0;
    install_hooks(false);
}

int screen_reenter() {
    window_resized = 0;
    // The typed text goes into the records, or waits for the message area, before compute_layout
    // blanks the image.
    call_hook(screen.edit_hooks.before_rebuild);
    for (int r = layout.data_row_count; r < layout.status_row; ++r) lift_row(r);
    if (scope) {
        term->stop();
        scope = 0;
        install_hooks(false);
    }
    if (!enter_screen_mode()) return 0;
    compute_layout();
    return 1;
}

int screen_after_resize() {
    if (scope || !mode.line_mode_for_size || !window_resized) return scope;
    if (enter_screen_mode()) {
        compute_layout();
        request_redraw(Redraw::status);
    }
    return scope;
}

void exit_sequence() {
    trace("ENDE");
    screen_leave();
    if (screen.escape_key_count > 0)
        print_message(msg::escape_sequences_instead_of_keys, screen.escape_key_count);
    std::fflush(stdout);
    std::exit(0);
}

void end_of_input() {
    if (input_mode.active) input_end();
    if (any_changed()) emergency_save("End of input");
    exit_sequence();
}

void screen_emergency_restore() {
    if (!scope || suspended) return;
    if (mode.have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &mode.saved_modes);
    size_t done = 0;
    while (done < mode.reset_length) {
        ssize_t k = write(STDOUT_FILENO, mode.reset_bytes + done, mode.reset_length - done);
        if (k <= 0) {
            if (k < 0 && errno == EINTR) continue;
            break;
        }
        done += static_cast<size_t>(k);
    }
}

void screen_reset() {
    mode = ModeState{};
    screen_cols = 80;
    scope = 0;
    window_resized = 0;
    suspended = 0;
    catch_sigwinch(false);
}

// ---- Layout ----

void compute_layout() {
    int lines = layout.screen_lines;
    bool even = lines % 2 == 0;
    layout.data_row_count = even ? lines - 9 : lines - 10;
    layout.current_line_row = (layout.data_row_count - 1) / 2;
    layout.message_first_row = layout.data_row_count + 1;
    layout.message_row_count = even ? 7 : 8;
    layout.status_row = lines - 1;
    layout.half_page_step = layout.current_line_row;
    layout.page_step = 2 * layout.current_line_row;
    int c1 = lines <= 99 ? 2 : 3;
    int c2 = screen_cols <= 99 ? 2 : 3;
    layout.cursor_field_column = screen_cols - c1 - c2 - 2;
    size_t size = static_cast<size_t>(lines) * static_cast<size_t>(screen_cols);
    std::memset(image.cells, ' ', size);
    image.cells[size] = '\0';
    for (int r = 0; r < kMaxLines; ++r) {
        image.row_segment[r] = 0;
        image.row_record[r] = nullptr;
        image.row_flag[r] = ' ';
        image.row_changed[r] = 0;
    }
    image.record_rows_end = 0;
    std::memcpy(image_row(layout.message_first_row + 1), "NORVA", 5);
    screen.message_rows_used = 2;
    request_redraw(Redraw::status | Redraw::data |
                   Redraw::count);  // the image is blank: everything is drawn anew
}

// ---- Cursor movement: over the whole screen, wrapping at its edges ----

namespace {

void step_left() {
    if (cursor.col > 0) {
        --cursor.col;
        return;
    }
    cursor.col = screen_cols - 1;
    cursor.row = cursor.row == 0 ? layout.status_row : cursor.row - 1;
}

void step_right() {
    if (cursor.col < screen_cols - 1) {
        ++cursor.col;
        return;
    }
    cursor.col = 0;
    cursor.row = cursor.row == layout.status_row ? 0 : cursor.row + 1;
}

// The right half of a wide character is no place of its own: the cursor steps over it.
bool on_right_half() {
    return text_encoding.utf8 && image_row(cursor.row)[cursor.col] == kCellRightHalf;
}

}  // namespace

void cursor_left() {
    step_left();
    if (on_right_half()) step_left();
}

void cursor_right() {
    step_right();
    if (on_right_half()) step_right();
}

void cursor_up() { cursor.row = cursor.row == 0 ? layout.status_row : cursor.row - 1; }
void cursor_down() { cursor.row = cursor.row == layout.status_row ? 0 : cursor.row + 1; }
