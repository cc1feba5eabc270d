// The rows of the screen named by what they are, read from the layout that compute_layout
// made for the window: the data rows from the top, the current line's row among them, the
// ruler below them, then the message area, and the status line on the last row. Tests of
// the screen name their rows with these instead of bare numbers, so that what a row is
// shows in the test, and the layout's state is read in this one place.
#pragma once

#include "frontend/screen.h"

namespace rows {

inline int first_data() { return 0; }
inline int last_data() { return layout.data_row_count - 1; }
// The current line's row: the middle data row (the upper one of two).
inline int current_line() { return layout.current_line_row; }
inline int ruler() { return layout.data_row_count; }
// The message area's rows from its first: a command's echo goes on row 0; on a fresh
// layout "NORVA" stands on row 1 and the next message goes to row 2.
inline int message(int n) { return layout.message_first_row + n; }
inline int first_message() { return message(0); }
inline int last_message() { return layout.status_row - 1; }
inline int status() { return layout.status_row; }

}  // namespace rows
