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
#include "store/redraw.h"
#include "store/workfile.h"

Terminal* term = nullptr;
bool screen_skip_tty_check = false;
int screen_lines = 0;
int data_row_count = 0, current_line_row = 0, message_first_row = 0, message_row_count = 0,
    status_row = 0, cursor_field_column = 0;
char screen_image[kMaxLines * kMaxCols + 1];
int row_segment[kMaxLines];
Record* row_record[kMaxLines];
char row_flag[kMaxLines];
int row_changed[kMaxLines];
int cursor_row = 0;
int cursor_col = 0;
int redraw_level = 1;
int insert_mode = 0;
int escape_key_count = 0;
int page_step = 0;
int half_page_step = 0;
int message_rows_used = 2;
int keep_cursor_and_messages = 0;
int hex_current_line = 0;
char ruler_text[kMaxCols + 1];
volatile sig_atomic_t window_resized = 0;
EditHooks edit_hooks{};

namespace {

int last_cols = 0;  // the width of the last screen; 0 before the first

// Line mode because the window did not fit the screen's limits (not a choice of the
// user's): a new window size is watched for, and the screen comes back at the next line
// read once the window fits again.
bool line_mode_for_size = false;

// For the signal handlers: the terminal's modes before screen mode and the bytes that
// reset it, both taken while it is safe to.
struct termios saved_modes;
bool have_saved_modes = false;
char reset_bytes[512];
size_t reset_length = 0;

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

// The hooks that were in place before screen mode, put back when it ends.
ScreenHooks before_screen{};

void install_hooks(bool on) {
    if (!on) {
        screen_hooks = before_screen;
        return;
    }
    if (screen_hooks.message != screen_message) before_screen = screen_hooks;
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
    int old = last_cols ? last_cols : screen_cols;
    if (old != cols) {
        for (Workfile* w = main_workfile; w; w = w->next) {
            int oldpw = w->pwwidth;
            w->pwwidth = cols - w->key_width - 1;
            if (w->lwwidth == oldpw) w->lwwidth = w->pwwidth;
        }
    }
    last_cols = cols;
    screen_cols = cols;
}

}  // namespace

// ---- Entering and leaving screen mode ----

int enter_screen_mode() {
    if (scope) return 1;
    line_mode_for_size = false;
    if (!term) return 0;
    if (!screen_skip_tty_check && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) return 0;
    if (ruler_text[0] == '\0') make_ruler();
    catch_sigwinch(true);
    if (!screen_skip_tty_check) have_saved_modes = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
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
        line_mode_for_size = true;
        catch_sigwinch(true);
        return 0;
    }
    term->modes();
    std::string reset = term->reset_sequence();
    reset_length = reset.size() < sizeof reset_bytes ? reset.size() : 0;
    std::memcpy(reset_bytes, reset.data(), reset_length);
    screen_lines = lines;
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
    call_hook(edit_hooks.leave);
    show_message(msg);
}

void screen_leave() {
    if (!scope) return;
    call_hook(edit_hooks.leave);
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
    call_hook(edit_hooks.before_rebuild);
    for (int r = data_row_count; r < status_row; ++r) lift_row(r);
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
    if (scope || !line_mode_for_size || !window_resized) return scope;
    if (enter_screen_mode()) {
        compute_layout();
        request_redraw(Redraw::status);
    }
    return scope;
}

void exit_sequence() {
    trace("ENDE");
    screen_leave();
    if (escape_key_count > 0)
        print_message(msg::escape_sequences_instead_of_keys, escape_key_count);
    std::fflush(stdout);
    std::exit(0);
}

void end_of_input() {
    if (input_mode) input_end();
    if (any_changed()) emergency_save("End of input");
    exit_sequence();
}

void screen_emergency_restore() {
    if (!scope || suspended) return;
    if (have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    size_t done = 0;
    while (done < reset_length) {
        ssize_t k = write(STDOUT_FILENO, reset_bytes + done, reset_length - done);
        if (k <= 0) {
            if (k < 0 && errno == EINTR) continue;
            break;
        }
        done += static_cast<size_t>(k);
    }
}

void screen_reset() {
    last_cols = 0;
    screen_cols = 80;
    screen_lines = 0;
    message_rows_used = 2;
    cursor_row = cursor_col = 0;
    keep_cursor_and_messages = hex_current_line = 0;
    window_resized = 0;
    catch_sigwinch(false);
    line_mode_for_size = false;
    scope = 0;
    have_saved_modes = false;
    reset_length = 0;
    suspended = 0;
}

// ---- Layout ----

void compute_layout() {
    int lines = screen_lines;
    bool even = lines % 2 == 0;
    data_row_count = even ? lines - 9 : lines - 10;
    current_line_row = (data_row_count - 1) / 2;
    message_first_row = data_row_count + 1;
    message_row_count = even ? 7 : 8;
    status_row = lines - 1;
    half_page_step = current_line_row;
    page_step = 2 * current_line_row;
    int c1 = lines <= 99 ? 2 : 3;
    int c2 = screen_cols <= 99 ? 2 : 3;
    cursor_field_column = screen_cols - c1 - c2 - 2;
    size_t size = static_cast<size_t>(lines) * static_cast<size_t>(screen_cols);
    std::memset(screen_image, ' ', size);
    screen_image[size] = '\0';
    for (int r = 0; r < kMaxLines; ++r) {
        row_segment[r] = 0;
        row_record[r] = nullptr;
        row_flag[r] = ' ';
        row_changed[r] = 0;
    }
    std::memcpy(image_row(message_first_row + 1), "NORVA", 5);
    message_rows_used = 2;
    request_redraw(Redraw::status | Redraw::data |
                   Redraw::count);  // the image is blank: everything is drawn anew
}

// ---- Cursor movement: over the whole screen, wrapping at its edges ----

void cursor_left() {
    if (cursor_col > 0) {
        --cursor_col;
        return;
    }
    cursor_col = screen_cols - 1;
    cursor_row = cursor_row == 0 ? status_row : cursor_row - 1;
}

void cursor_right() {
    if (cursor_col < screen_cols - 1) {
        ++cursor_col;
        return;
    }
    cursor_col = 0;
    cursor_row = cursor_row == status_row ? 0 : cursor_row + 1;
}

void cursor_up() { cursor_row = cursor_row == 0 ? status_row : cursor_row - 1; }
void cursor_down() { cursor_row = cursor_row == status_row ? 0 : cursor_row + 1; }
