// The interpreter: the abbreviation rule, numbered lines, empty texts and separators,
// the start-up LOAD text, the 80-character command lines and input mode.

#include "command/interpreter.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/reset.h"
#include "app/startup.h"
#include "command/inputmode.h"
#include "command/procedures.h"
#include "command/variables.h"
#include "edit/locate.h"
#include "edit/reshape.h"
#include "edit/tabs.h"
#include "frontend/display.h"
#include "main_fixture.h"
#include "services/ask.h"
#include "services/interrupt.h"
#include "services/messages.h"
#include "store/workfile.h"

namespace {

class InterpreterTest : public MainFixture {
   protected:
    void TearDown() override {
        input_mode.active = 0;
        MainFixture::TearDown();
    }
    // "key text" of every record after the top line.
    static Lines records() {
        Lines out;
        for (Record* r = active_workfile->top->next; r; r = r->next)
            out.push_back(std::string(r->key) + " " +
                          std::string(r->data(), static_cast<size_t>(r->length)));
        return out;
    }
};

TEST(Abbreviation, FirstEntryInTableOrderThatBeginsWithTheWord) {
    struct Case {
        const char* word;
        const char* entry;  // nullptr: no such command
    };
    const Case cases[] = {
        {"B", "BOTTOM  "},
        {"BA", "BACK    "},
        {"BO", "BOTTOM  "},
        {"BL", "BLnixAB "},
        {"BLN", nullptr},
        {"C", "CHANGE  "},
        {"CA", "CASE    "},
        {"CAL", "CALL    "},
        {"CM", "CMDSEP  "},
        {"CO", "COPY    "},
        {"COD", "CODEPAGE"},
        {"COM", "COMPRESS"},
        {"CON", "CONCAT  "},
        {"COU", "COUNT   "},
        {"D", "DISPLAY "},
        {"DE", "DELETE  "},
        {"DELETE", "DELETE  "},
        {"DELETEL", "DELETEL "},
        {"DELETELX", nullptr},
        {"DL", "DL      "},
        {"DO", "DOWN    "},
        {"E", "END     "},
        {"EX", "EXEC    "},
        {"EXP", "EXPAND  "},
        {"F", "FIND    "},
        {"FIL", "FILE    "},
        {"G", nullptr},
        {"H", "HELP    "},
        {"HEX", "HEXA    "},
        {"I", "INPUT   "},
        {"IND", "INDENT  "},
        {"K", "KEY     "},
        {"KEYB", "KEYBOARD"},
        {"L", "LOCATE  "},
        {"LA", "LANGUAGE"},
        {"LOA", "LOAD    "},
        {"LW", "LWWIDTH "},
        {"M", "MOVE    "},
        {"MAN", "MANUAL  "},
        {"N", "NEXT    "},
        {"NL", "NLOCATE "},
        {"NRL", "NRLOCATE"},
        {"O", "OVERLAY "},
        {"P", "PRINT   "},
        {"PF", "PFK     "},
        {"PO", "POINT   "},
        {"PRO", "PROFILE "},
        {"Q", "QUIT    "},
        {"R", "REPLACE "},
        {"REK", "REKEY   "},
        {"RET", "RETURN  "},
        {"RL", "RLOCATE "},
        {"RNL", "RNLOCATE"},
        {"S", "SAVEFILE"},
        {"SC", "SCOPE   "},
        {"SE", "SEQUENCE"},
        {"SET", "SET     "},
        {"SK", "SKEY    "},
        {"SO", "SORx    "},
        {"SOR", "SORx    "},
        {"SORT", "SORT    "},
        {"SORX", nullptr},
        {"SS", "SSPLIT  "},
        {"T", "TOP     "},
        {"TABS", "TABSET  "},
        {"TE", "TEST    "},
        {"TR", "TRANSLAT"},
        {"U", "UP      "},
        {"V", "VERIFY  "},
        {"W", "WRITABLE"},
        {"WF", "WF      "},
        {"WI", "WIDTH   "},
        {"WO", "WORKFILE"},
        {"WRA", "WRAP    "},
        {"X", "X       "},
        {"Y", "Y       "},
        {"Z", "ZONE    "},
        {"ZZ", nullptr},
        {"A", "ADD     "},
        {"WORKFILE", "WORKFILE"},
        // the entries after the documented table reach only what no word reached before
        {"UN", "UNDELETE"},
        {"UND", "UNDELETE"},
        {"UNDO", "UNDO    "},
        {"UNDOX", nullptr},
        {"RE", "REPLACE "},
        {"RED", "REDO    "},
        {"REDO", "REDO    "},
        {"REDOX", nullptr},
    };
    for (const Case& c : cases) {
        int idx = lookup_command(c.word, std::strlen(c.word));
        if (!c.entry) {
            EXPECT_EQ(idx, -1) << c.word;
            continue;
        }
        ASSERT_GE(idx, 0) << c.word;
        EXPECT_EQ(std::string(command_table[idx].name, 8), c.entry) << c.word;
    }
}

TEST(Abbreviation, TableHasTheDocumentedShape) {
    EXPECT_EQ(std::string(command_table[0].name), "ADD     ");
    EXPECT_EQ(std::string(command_table[24].name), "END     ");
    EXPECT_EQ(std::string(command_table[66].name), "QUIT    ");
    EXPECT_EQ(std::string(command_table[112].name), "ZONE    ");
    EXPECT_EQ(kDocumentedCommands, 113);
    EXPECT_EQ(std::string(command_table[113].name), "UNDO    ");
    EXPECT_EQ(std::string(command_table[114].name), "REDO    ");
    int reserved = 0;
    for (const CommandEntry& e : command_table) {
        EXPECT_EQ(std::strlen(e.name), 8u) << e.name;
        if (e.handler == cmd_notyet) ++reserved;
    }
    EXPECT_EQ(reserved, 52);
}

TEST_F(InterpreterTest, WordsThatNameNoCommand) {
    for (const char* t : {"workfiles", "xyzzy", "g", "sorx", "deletelx"}) {
        shown.clear();
        EXPECT_EQ(run(t), 1) << t;
        EXPECT_EQ(shown, Lines{"There is no such command"}) << t;
    }
}

TEST_F(InterpreterTest, ReservedNamesAndIndent) {
    for (const char* t : {"s", "se", "add", "bl", "savefile", "xlate"}) {
        shown.clear();
        EXPECT_EQ(run(t), 1) << t;
        EXPECT_EQ(shown, Lines{"This command does not exist yet"}) << t;
    }
    shown.clear();
    EXPECT_EQ(run("indent 3"), 1);
    EXPECT_EQ(shown, Lines{"Command in error: INDENT 3"});
}

TEST_F(InterpreterTest, WordsAreCapitalisedInPlace) {
    std::string text;
    EXPECT_EQ(run("la ?", &text), 0);
    EXPECT_EQ(text, "LA ?");
    EXPECT_EQ(shown, Lines{"english"});
    // The word ends at the first character that is not a letter.
    shown.clear();
    EXPECT_EQ(run("la?", &text), 0);
    EXPECT_EQ(text, "LA?");
    EXPECT_EQ(shown, Lines{"english"});
    // Error messages quote the command from its start, word already in capitals.
    shown.clear();
    EXPECT_EQ(run("la x", &text), 1);
    EXPECT_EQ(shown, Lines{"Command in error: LA X"});  // LANGUAGE capitalises its operand
}

TEST_F(InterpreterTest, EmptyTextsAndSeparators) {
    struct Case {
        const char* text;
        int result;
        Lines shown;
    };
    const Case cases[] = {
        {"", 2, {"NORVA"}},
        {"     ", 2, {"NORVA"}},
        {";", 0, {}},
        {";;la;", 0, {"english"}},
        {"  la ; la ? ;", 0, {"english", "english"}},
        {"la d;la ?", 0, {"deutsch"}},
        {"?", 1, {"Command in error: ?"}},
        {"*", 1, {"Command in error: *"}},
        {"la ?;xyzzy;la ?", 1, {"english", "There is no such command"}},
    };
    for (const Case& c : cases) {
        shown.clear();
        messages.language = 2;
        EXPECT_EQ(run(c.text), c.result) << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
    }
}

// A command is looked for only within the screen width, counted from the start of the
// text: a screen row ends there, whatever follows in a longer text.
// Blanks are looked at up to the end of a screen row, or of a command line of 255
// characters where the row is narrower.
TEST_F(InterpreterTest, BlanksAreSkippedOnlyUpToTheScreenWidthOrTheLineLimit) {
    struct Case {
        int cols;
        std::string text;
        int result;
        Lines shown;
    };
    const std::string ask = "la ?";
    const Case cases[] = {
        {80, std::string(79, ' ') + ask, 0, {"english"}},
        {80, std::string(80, ' ') + ask, 0, {"english"}},
        {80, std::string(254, ' ') + ask, 0, {"english"}},
        {80, std::string(255, ' ') + ask, 2, {"NORVA"}},
        {80, "la e;" + std::string(249, ' ') + ask, 0, {"english"}},
        // The blanks after a separator move the command start to column 256: nothing
        // more is looked at.
        {80, "la e;" + std::string(250, ' ') + ask, 0, {}},
        {300, std::string(299, ' ') + ask, 0, {"english"}},
        {300, std::string(300, ' ') + ask, 2, {"NORVA"}},
    };
    ASSERT_EQ(screen_cols, 80);
    for (const Case& c : cases) {
        shown.clear();
        screen_cols = c.cols;
        EXPECT_EQ(run(c.text.c_str()), c.result) << c.text.size();
        EXPECT_EQ(shown, c.shown) << c.text.size();
    }
    screen_cols = 80;
}

TEST_F(InterpreterTest, NumberedLinesEnterReplaceAndInsertInKeyOrder) {
    EXPECT_EQ(run("100 hello; world"), 0);
    EXPECT_EQ(run("50 first"), 0);
    EXPECT_EQ(run("200 last   "), 0);
    EXPECT_EQ(run("12abc"), 0);
    EXPECT_EQ(run("13  two blanks"), 0);
    EXPECT_EQ(records(), (Lines{"00000012 abc", "00000013  two blanks", "00000050 first",
                                "00000100 hello; world", "00000200 last"}));
    EXPECT_EQ(active_workfile->count, 5);
    EXPECT_EQ(active_workfile->changed, 1);
    EXPECT_EQ(std::string(active_workfile->current->key), "00000013");
    // Replacing a record with a longer text grows it and makes it current.
    EXPECT_EQ(run("50 a much longer first line than before"), 0);
    EXPECT_EQ(std::string(active_workfile->current->key), "00000050");
    EXPECT_EQ(records()[2], "00000050 a much longer first line than before");
    EXPECT_EQ(active_workfile->count, 5);
    EXPECT_TRUE(shown.empty());
}

TEST_F(InterpreterTest, NumberedLineTakesTheWholeRestOfTheText) {
    EXPECT_EQ(run("100;top"), 0);
    EXPECT_EQ(run("7 la ?"), 0);
    EXPECT_EQ(records(), (Lines{"00000007 la ?", "00000100 ;top"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(InterpreterTest, NumberedLineWithUpperInputIsStoredInCapitals) {
    active_workfile->upper_input = 1;
    EXPECT_EQ(run("10 MiXed text"), 0);
    EXPECT_EQ(run("10 again"), 0);
    EXPECT_EQ(records(), (Lines{"00000010 AGAIN"}));
}

TEST_F(InterpreterTest, RecordNumberOfNineDigitsChangesNothing) {
    EXPECT_EQ(run("123456789 x"), 1);
    EXPECT_EQ(shown, Lines{"Command in error: 123456789 x"});
    EXPECT_EQ(active_workfile->count, 0);
    EXPECT_EQ(active_workfile->changed, 0);
}

TEST_F(InterpreterTest, NoStorageForANewLineChangesNothing) {
    record_fail_after(1);
    EXPECT_EQ(run("100 x"), 1);
    record_fail_after(1);
    input_begin();
    EXPECT_FALSE(input_line("typed", 5));
    input_end();
    record_fail_after(0);
    EXPECT_EQ(shown, (Lines{"No storage available", "No storage available"}));
    EXPECT_EQ(active_workfile->count, 0);
    EXPECT_EQ(active_workfile->changed, 0);
    EXPECT_EQ(active_workfile->last, active_workfile->top);
    EXPECT_EQ(active_workfile->top->next, nullptr);
}

TEST(LoadCommand, TheArgumentIsQuotedAsALiteralPath) {
    struct Case {
        const char* arg;
        const char* cmd;
    };
    const Case cases[] = {
        {"notes.txt", "loa 'notes.txt'"}, {"my file", "loa 'my file'"},
        {"it's", "loa 'it''s'"},          {"a;b it's", "loa 'a;b it''s'"},
        {"'abc", "loa '''abc'"},          {"(notes)", "loa '(notes)'"},
        {"a b'c'", "loa 'a b''c'''"},     {"~", "loa './~'"},
        {"~/x", "loa './~/x'"},           {"a~", "loa 'a~'"},
        {" lead ", "loa ' lead '"},       {"", "loa "},
    };
    for (const Case& c : cases) EXPECT_EQ(load_command(c.arg), c.cmd) << c.arg;
}

TEST(CommandLine, ALineIsTakenWholeOrDroppedWhole) {
    struct Case {
        std::string line;
        size_t limit;
        int result;  // its length, or kLineTooLong
    };
    const Case cases[] = {
        {std::string(100, 'a'), 255, 100},  // once split after 80 characters
        {std::string(80, 'e'), 255, 80},    // its line end is its own
        {std::string(255, 'b'), 255, 255},  // the limit itself is taken
        {std::string(256, 'c'), 255, kLineTooLong},
        {std::string(5000, 'd'), 255, kLineTooLong},
        {std::string(5000, 'd'), 1 << 20, 5000},  // an input-mode line may be long
        {"", 255, 0},
        {"abc", 0, kLineTooLong},
    };
    for (const Case& c : cases) {
        // The line, then a line that must come out as the next one, unharmed.
        feed_stdin(c.line + "\nnext\n");
        std::string got;
        EXPECT_EQ(read_command_line(got, c.limit), c.result) << c.line.size();
        if (c.result >= 0) {
            EXPECT_EQ(got, c.line);
        }
        EXPECT_EQ(read_command_line(got, 255), 4) << c.line.size();
        EXPECT_EQ(got, "next");
        EXPECT_EQ(read_command_line(got, 255), kLineEnded);
    }
    // The last line needs no line end; the end of the input stays the end; a long last
    // line without an end is dropped whole as well.
    std::string got;
    feed_stdin("last");
    EXPECT_EQ(read_command_line(got, 255), 4);
    EXPECT_EQ(got, "last");
    EXPECT_EQ(read_command_line(got, 255), kLineEnded);
    EXPECT_EQ(read_command_line(got, 255), kLineEnded);
    feed_stdin(std::string(300, 'x'));
    EXPECT_EQ(read_command_line(got, 255), kLineTooLong);
    EXPECT_EQ(read_command_line(got, 255), kLineEnded);
    reset_stdin();
}

namespace {
void note_signal(int) {}
void note_quit(int) { quit_requested = 1; }

// Reads one command line from a pipe while another thread first interrupts the read with
// a signal handled by `handler` (without SA_RESTART, as the editor's own are), then
// writes `later` into the pipe.
int read_interrupted(void (*handler)(int), const std::string& later, std::string& buf) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, &old);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::string path = "/dev/fd/" + std::to_string(fds[0]);
    EXPECT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    close(fds[0]);
    pthread_t reader = pthread_self();
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(write(fds[1], later.data(), later.size()), static_cast<ssize_t>(later.size()));
        close(fds[1]);
    });
    int n = read_command_line(buf, kCommandLineMax);
    writer.join();
    sigaction(SIGUSR1, &old, nullptr);
    return n;
}
}  // namespace

TEST(CommandLine, AnInterruptedReadIsNotTheEndOfTheInput) {
    std::string buf;
    // A signal that is no quit request (a new window size, say): the read goes on.
    EXPECT_EQ(read_interrupted(note_signal, "abc\n", buf), 3);
    EXPECT_EQ(buf, "abc");
    // Ctrl-C: the read ends at once with what it has, and the loop makes it "q".
    EXPECT_EQ(read_interrupted(note_quit, "later\n", buf), 0);
    EXPECT_TRUE(quit_requested);
    quit_requested = 0;
    reset_stdin();
}

TEST_F(InterpreterTest, InputModeAddsLinesAndNumbersThemAtTheEnd) {
    run("100 a");
    run("200 b");
    active_workfile->current = active_workfile->top->next;  // after "a"
    Record* b = active_workfile->last;
    active_workfile->changed = 0;
    input_begin();
    EXPECT_EQ(input_mode.active, 1);
    ASSERT_TRUE(input_line("new one", 7));
    ASSERT_TRUE(input_line("  two  ", 7));  // nothing trimmed
    EXPECT_EQ(input_mode.line_count, 2);
    EXPECT_EQ(active_workfile->count, 4);
    EXPECT_EQ(active_workfile->changed, 1);
    EXPECT_EQ(std::string(active_workfile->current->key), "        ");
    input_end();
    EXPECT_EQ(input_mode.active, 0);
    EXPECT_EQ(records(),
              (Lines{"00000100 a", "00000120 new one", "00000140   two  ", "00000200 b"}));
    EXPECT_EQ(b->prev, active_workfile->current);
    EXPECT_EQ(std::string(active_workfile->current->key), "00000140");
}

TEST_F(InterpreterTest, InputModeAfterTheLastLineMovesLast) {
    active_workfile->upper_input = 1;
    input_begin();
    ASSERT_TRUE(input_line("abc", 3));
    input_end();
    EXPECT_EQ(records(), (Lines{"00000100 ABC"}));
    EXPECT_EQ(active_workfile->last, active_workfile->current);
    EXPECT_EQ(active_workfile->last->prev, active_workfile->top);
}

TEST_F(InterpreterTest, InputModeWithoutLinesChangesNothing) {
    input_begin();
    input_end();
    EXPECT_EQ(input_mode.active, 0);
    EXPECT_EQ(active_workfile->count, 0);
    EXPECT_EQ(active_workfile->changed, 0);
    EXPECT_EQ(active_workfile->last, active_workfile->top);
}

// Settings that commands leave behind for the rest of the run are back to those of a
// fresh start after reset_all, so that no test sees what an earlier one set.
TEST_F(InterpreterTest, ResetAllUndoesWhatCommandsLeaveBehind) {
    EXPECT_EQ(run("100 abc"), 0);
    EXPECT_EQ(run("l /zq/ 3 9"), 1);  // not found, but the target is kept
    EXPECT_EQ(run("translat l"), 0);
    EXPECT_EQ(run("tabset 5"), 0);
    EXPECT_EQ(run("x 'top'"), 0);
    EXPECT_EQ(run("&v+n;&v=7"), 0);
    EXPECT_EQ(run("cmdsep /"), 0);
    resume_requests.file = resume_requests.end = 1;
    reset_all();
    EXPECT_EQ(search.target_given, 0);
    EXPECT_EQ(search.first_column, 1);
    EXPECT_EQ(reshape.translate_direction, 1);
    EXPECT_EQ(tab_settings.origin, 1);
    EXPECT_STREQ(procedures.x_text, " ");
    EXPECT_EQ(variables.count, 1);
    EXPECT_EQ(cmdsep, ';');
    EXPECT_EQ(resume_requests.file + resume_requests.end, 0);
    screen_hooks.message = capture;  // reset_all took the fixture's hook as well
}

}  // namespace
