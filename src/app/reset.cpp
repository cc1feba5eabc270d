/*
 * Returns global state to start values, either by assigning a default-constructed object or by
 * calling a subsystem's own reset function; some subsystems get both, the assignment first. The
 * workfile list is walked but main_workfile is not reassigned here, so a caller that wants a new
 * MAIN sets it afterwards, as start_screen does.
 */
#include "app/reset.h"

#include "command/cmd.h"
#include "command/inputmode.h"
#include "command/procedures.h"
#include "command/variables.h"
#include "edit/locate.h"
#include "edit/reshape.h"
#include "edit/sort.h"
#include "edit/tabs.h"
#include "files/file.h"
#include "files/paths.h"
#include "frontend/display.h"
#include "frontend/editing.h"
#include "frontend/fkeys.h"
#include "frontend/keyboard.h"
#include "frontend/prefix.h"
#include "frontend/profiles.h"
#include "frontend/retrieve.h"
#include "frontend/screen.h"
#include "frontend/screenloop.h"
#include "services/ask.h"
#include "services/debug.h"
#include "services/ending.h"
#include "services/external.h"
#include "services/messages.h"
#include "services/utf8.h"
#include "store/history.h"
#include "store/numbers.h"
#include "store/parallel.h"
#include "store/record.h"
#include "store/record_index.h"
#include "store/redraw.h"
#include "store/signalhold.h"
#include "store/workfile.h"

void reset_all() {
    // The store. The histories give back what they keep first.
    for (Workfile* w = main_workfile; w; w = w->next) forget_history(w);
    // Cleared only after the loop, so forget_history still runs with the old history state.
    history_state = HistoryState{};
    numbering = Numbering{};
    record_fail_after(0);
    parallelism = Parallelism{};
    relink_probe = nullptr;
    work_record = work_record_old_address = nullptr;
    record_index = RecordIndex{};
    // Commands.
    procedures = Procedures{};
    // A plain char, so it takes the same named constant as its definition in cmd.cpp.
    cmdsep = kDefaultSeparator;
    variables = Variables{};
    input_mode = InputMode{};
    // Search and modification.
    search = SearchSettings{};
    reshape = ReshapeSettings{};
    sort_settings = SortSettings{};
    tab_settings = TabSettings{};
    // Files.
    file_reset();
    file_operands = FileOperands{};
    // Services.
    messages = Messages{};
    // This drops an earlier utf8 choice; start_screen therefore sets utf8 after calling reset_all.
    text_encoding = TextEncoding{};
    ending_reset();
    start_time = StartTime{};
    manual = ManualTable{};
    trace_channels = TraceChannels{};
    // The front end.
    display_reset();
    redraw_reset();
    resume_requests = ResumeRequests{};
    layout = ScreenLayout{};
    image = ScreenImage{};
    cursor = Cursor{};
    // skip_tty_check goes back to its default here too, so it has to be set after the reset.
    screen = ScreenState{};
    screen_reset();
    keyboard = KeyboardState{};
    fkeys = FkeyTable{};
    // Runs after the assignment, which would otherwise overwrite anything set up in fkeys.
    fkeys_init();
    editing = EditState{};
    edit_reset();
    profiles = ProfileState{};
    profiles_reset();
    prefix_state = PrefixState{};
    retrieve_state = RetrieveState{};
}
