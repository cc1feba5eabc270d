// Ending: the local offset of start-up, the save-file timestamp and name, the END/QUIT
// question, and how LOAD knows the save files of a file.

#include "services/ending.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "command/inputmode.h"
#include "command/interpreter.h"
#include "main_fixture.h"
#include "services/ask.h"
#include "services/messages.h"
#include "services/recovery.h"
#include "store/history.h"
#include "store/parallel.h"
#include "store/signalhold.h"
#include "store/workfile.h"

namespace {

// Fills only year, day of the year, hour and minute; month and day of the month stay zero. The day
// counts from 0, so 364 is 31 December 2023. Such a value suits code that compares tm_year and
// tm_yday, but not mktime, which ignores tm_yday.
struct tm at(int year, int yday, int hour, int min) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_yday = yday;
    t.tm_hour = hour;
    t.tm_min = min;
    return t;
}

TEST(TimeOffset, LocalMinusUtcInMinutes) {
    struct Case {
        const char* what;
        struct tm utc, local;
        // Is 1 for a zero offset too, as the first row shows; 0 stands only for a local time
        // behind UTC.
        int utc_offset_minutes, local_ahead_of_utc;
    };
    // The offset is the difference of the clock readings, corrected by a day when the dates
    // differ. At UTC+5:30, 16:15 is minute 975 and 10:45 is minute 645, which gives 330. Across
    // new year the day of the year falls from 364 to 0 while local time is ahead, so the year has
    // to be compared before the day.
    const Case cases[] = {
        {"UTC", at(2024, 100, 10, 45), at(2024, 100, 10, 45), 0, 1},
        {"UTC+2", at(2024, 100, 10, 0), at(2024, 100, 12, 0), 120, 1},
        {"UTC-5", at(2024, 100, 10, 0), at(2024, 100, 5, 0), -300, 0},
        {"UTC+5:30 at 10:45", at(2024, 100, 10, 45), at(2024, 100, 16, 15), 330, 1},
        {"UTC-3:30", at(2024, 100, 10, 45), at(2024, 100, 7, 15), -210, 0},
        {"UTC+2 across midnight", at(2024, 100, 23, 0), at(2024, 101, 1, 0), 120, 1},
        {"UTC-5 across midnight", at(2024, 101, 2, 0), at(2024, 100, 21, 0), -300, 0},
        {"UTC+1 across new year", at(2023, 364, 23, 30), at(2024, 0, 0, 30), 60, 1},
        {"UTC-5 across new year", at(2024, 0, 2, 0), at(2023, 364, 21, 0), -300, 0},
        {"UTC+14", at(2024, 100, 12, 0), at(2024, 101, 2, 0), 840, 1},
        {"UTC-12", at(2024, 100, 11, 0), at(2024, 99, 23, 0), -720, 0},
        {"UTC+0:30 only minutes differ", at(2024, 100, 10, 0), at(2024, 100, 10, 30), 30, 1},
    };
    for (const Case& c : cases) {
        // No case expects 99999, so an output that time_offset leaves unset fails the comparison.
        int d = 99999, g = 99999;
        time_offset(c.utc, c.local, d, g);
        EXPECT_EQ(d, c.utc_offset_minutes) << c.what;
        EXPECT_EQ(g, c.local_ahead_of_utc) << c.what;
    }
}

TEST(TimeOffset, PrepareTimeMatchesThePlatform) {
    prepare_time();
    // The second recorded by prepare_time is converted again, rather than a new reading of the
    // clock, so that a change to or from summer time between the two calls cannot make them
    // disagree.
    time_t now = static_cast<time_t>(start_time.seconds);
    struct tm local {};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, hence the factor 60.
    EXPECT_EQ(start_time.utc_offset_minutes * 60L, local.tm_gmtoff);
    EXPECT_EQ(start_time.local_ahead_of_utc, local.tm_gmtoff >= 0 ? 1 : 0);
}

// Month and day count from 1 here, unlike in struct tm. timegm reads the fields as UTC, so the
// expected stamps do not depend on the time zone of the machine running the test.
time_t utc_time(int year, int mon, int day, int hour, int min, int sec) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    return timegm(&t);
}

TEST(SaveStamp, UtcPlusOffsetCarriedIntoTheDate) {
    struct Case {
        time_t utc;
        int offset;
        const char* stamp;
    };
    // The offset has to carry through minutes, hours, day, month and year. With -300 minutes,
    // 02:00 on 1 March becomes 21:00 on 29 February in 2024 but on 28 February in 2023. The year
    // 2000 is a leap year although it is divisible by 100. The 2038 row lies one second beyond the
    // range of a signed 32-bit time.
    const Case cases[] = {
        {utc_time(1999, 3, 21, 12, 23, 5), 120, "19990321-142305"},
        {utc_time(1999, 3, 21, 12, 23, 5), 0, "19990321-122305"},
        {utc_time(2023, 12, 31, 23, 30, 0), 60, "20240101-003000"},
        {utc_time(2024, 1, 1, 3, 0, 59), -300, "20231231-220059"},
        {utc_time(2024, 3, 1, 2, 0, 0), -300, "20240229-210000"},
        {utc_time(2023, 3, 1, 2, 0, 0), -300, "20230228-210000"},
        {utc_time(2024, 2, 28, 22, 0, 0), 330, "20240229-033000"},
        {utc_time(2000, 2, 28, 23, 0, 0), 60, "20000229-000000"},
        {utc_time(2038, 1, 19, 3, 14, 8), 0, "20380119-031408"},
    };
    for (const Case& c : cases) {
        // A stamp takes 15 characters, eight for the date, a hyphen and six for the time, plus the
        // closing null.
        char out[24];
        save_stamp(c.utc, c.offset, out);
        EXPECT_STREQ(out, c.stamp);
    }
}

class SaveNameTest : public ::testing::Test {
   protected:
    Workfile w{};
    // Workfile names are padded with blanks to eight characters; the ninth byte copied is the
    // closing null.
    void SetUp() override { std::memcpy(w.name, "MAIN    ", 9); }
};

TEST_F(SaveNameTest, FileNameConverted) {
    struct Case {
        const char* wfname;
        const char* file;
        const char* name;
    };
    // The padding of the workfile name is dropped, leading dots and slashes of the path vanish,
    // and each later slash becomes a dot. So "../../src/a.c" gives "src.a.c" and "dir/" gives
    // "dir.". An empty file name still leaves the dot after the workfile name.
    const Case cases[] = {
        {"MAIN    ", "/home/user/notes.txt", "zoB.19990321-142305.MAIN.home.user.notes.txt"},
        {"MAIN    ", "notes.txt", "zoB.19990321-142305.MAIN.notes.txt"},
        {"MAIN    ", "", "zoB.19990321-142305.MAIN."},
        {"X       ", "../../src/a.c", "zoB.19990321-142305.X.src.a.c"},
        {"NOTES   ", "./.hidden", "zoB.19990321-142305.NOTES.hidden"},
        {"ABCDEFGH", "dir/", "zoB.19990321-142305.ABCDEFGH.dir."},
    };
    for (const Case& c : cases) {
        std::memcpy(w.name, c.wfname, 9);
        std::strcpy(w.file_name, c.file);
        char out[256];
        save_name("19990321-142305", &w, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.file;
    }
}

TEST_F(SaveNameTest, CutToTheLongestPossibleFileName) {
    // Uncut, the name would have 280 characters: 25 up to and including the dot after MAIN, then
    // 255 letters. The result stops at 255, the usual limit for one directory entry, although the
    // buffer has room for 512.
    std::string longname(255, 'a');
    std::strcpy(w.file_name, ("/" + longname).c_str());
    char out[512];
    save_name("19990321-142305", &w, out, sizeof out);
    EXPECT_EQ(std::strlen(out), 255u);
    EXPECT_EQ(std::string(out).rfind("zoB.19990321-142305.MAIN.aaa", 0), 0u);
    // The buffer size is the other limit: 12 bytes hold 11 characters and the closing null.
    char small[12];
    save_name("19990321-142305", &w, small, sizeof small);
    EXPECT_STREQ(small, "zoB.1999032");
}

// END/QUIT with the answer fed as standard input.
class EndTest : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        // The flag is global, so a request left by an earlier test would otherwise reach this
        // test's question.
        quit_requested = 0;
    }
};

TEST_F(EndTest, NothingChangedEndsAtOnce) {
    feed_stdin("n\n");
    // A result of 5 means the session is to end, 0 that it goes on. The list command after the
    // semicolon must not run, which the empty output confirms.
    EXPECT_EQ(run("end;la ?"), 5);
    EXPECT_EQ(run("q"), 5);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(rest_of_stdin(), "n\n");  // no answer was read
}

TEST_F(EndTest, AnswerNoContinuesWithoutTheRestOfTheLine) {
    run("100 x");
    feed_stdin("no thanks\nla ?\n");
    // Operands of QUIT are ignored, and a refused end also drops the commands after the semicolon:
    // the output holds the question and the NORVA prompt text but no listing.
    EXPECT_EQ(run("quit ignored operands;la ?"), 0);
    EXPECT_EQ(shown, (Lines{"Changes not saved", "Enter J or Y to stop:", "NORVA"}));
    EXPECT_EQ(rest_of_stdin(), "la ?\n");  // the rest of the answer line is gone
    EXPECT_EQ(active_workfile->count, 1);
    EXPECT_EQ(active_workfile->changed, 1);
}

TEST_F(EndTest, YesAnswersEnd) {
    // The first letter decides, in either case, so "yes" counts like "y". Its remaining letters
    // are consumed with the line and cannot be read as the next command.
    for (const char* yes : {"y\n", "Y\n", "j\n", "J\n", "yes\n"}) {
        // Entering the line again marks the workfile as changed for each round, so that the
        // question is asked every time.
        run("100 x");
        feed_stdin(yes);
        shown.clear();
        EXPECT_EQ(run("e"), 5) << yes;
        EXPECT_EQ(rest_of_stdin(), "") << yes;
    }
}

TEST_F(EndTest, EndOfInputDuringTheQuestionIsNo) {
    run("100 x");
    // Empty input makes the read meet the end of input at once. Counting that as a refusal keeps
    // unsaved work from being given up without an answer.
    feed_stdin("");
    EXPECT_EQ(run("end"), 0);
    EXPECT_EQ(shown, (Lines{"Changes not saved", "Enter J or Y to stop:", "NORVA"}));
}

// A Ctrl-C that arrives before a read begins is not left waiting for the next line.
TEST_F(EndTest, AQuitRequestBeforeTheReadIsSeenAtOnce) {
    feed_stdin("later\n");
    quit_requested = 1;
    // The flag is tested before a character is taken from the input, and it takes precedence over
    // input that is ready.
    EXPECT_EQ(read_input_char(), kAskInterrupted);
    quit_requested = 0;
    EXPECT_EQ(read_input_char(), 'l');  // the input is still there
}

TEST_F(EndTest, ListsTheChangedWorkfilesInOrder) {
    // Setting the flag without entering a line is enough: the question depends on the changed
    // flag, not on whether the workfile has records.
    main_workfile->changed = 1;
    ASSERT_NE(create_workfile("NOTES   "), nullptr);
    Workfile* x = create_workfile("X       ");
    ASSERT_NE(x, nullptr);
    x->changed = 1;
    feed_stdin("n\n");
    EXPECT_EQ(run("end"), 0);
    // Names keep their padding to eight characters, which also separates them. NOTES is unchanged
    // and left out.
    EXPECT_EQ(shown[0], "Workfiles not saved: MAIN    X       ");
}

TEST_F(EndTest, SeveralWorkfilesNoneChangedEndsAtOnce) {
    ASSERT_NE(create_workfile("NOTES   "), nullptr);
    feed_stdin("n\n");
    EXPECT_EQ(run("end"), 5);
    EXPECT_TRUE(shown.empty());
}

TEST_F(EndTest, LongListIsCutAtTheBufferWithWholeNames) {
    for (int i = 0; i < 100; ++i) {
        char name[9];
        // Four characters and four blanks make the full eight; with the closing null they fill the
        // array exactly.
        std::snprintf(name, sizeof name, "W%03d    ", i);
        Workfile* w = create_workfile(name);
        ASSERT_NE(w, nullptr);
        w->changed = 1;
    }
    feed_stdin("n\n");
    EXPECT_EQ(run("end"), 0);
    const std::string& m = shown[0];
    EXPECT_LT(m.size(), kMsgSize);
    std::string head = "Workfiles not saved: ";
    ASSERT_EQ(m.rfind(head, 0), 0u);
    // Each name takes eight characters, so a remainder would mean that the last one was cut in the
    // middle.
    EXPECT_EQ((m.size() - head.size()) % 8, 0u);
    // One more name would need more than the kMsgSize - 1 characters available beside the closing
    // null. The 100 names must therefore exceed the buffer, or this check fails.
    EXPECT_GT(m.size() + 8, kMsgSize - 1);  // as many names as fit
    EXPECT_EQ(m.substr(head.size(), 8), "W000    ");
}

TEST_F(EndTest, PendingQuitRequestIsCleared) {
    // While the flag is set, read_input_char returns kAskInterrupted instead of a character, so a
    // request from before the question has to be cleared for the answer to be read.
    quit_requested = 1;
    run("100 x");
    feed_stdin("n\n");
    EXPECT_EQ(run("q"), 0);
    EXPECT_EQ(quit_requested, 0);
}

TEST_F(EndTest, GermanWording) {
    run("100 x");
    // Language 0 selects the German texts. The choice of J or Y and the final NORVA are the same
    // in both languages.
    messages.language = 0;
    feed_stdin("n\n");
    EXPECT_EQ(run("end"), 0);
    EXPECT_EQ(shown,
              (Lines{"Aenderungen nicht gesichert", "Gib J oder Y ein, um aufzuhoeren:", "NORVA"}));
}

// A file that cannot be opened gives an empty string, just like an empty file. Callers that must
// tell the two apart have to check for the file separately.
std::string slurp(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int ch; (ch = std::fgetc(f)) != EOF;) s += static_cast<char>(ch);
        std::fclose(f);
    }
    return s;
}

TEST_F(EndTest, EmergencySaveWritesEveryChangedWorkfileWithOneStamp) {
    run("100 main one");
    run("200 main two");
    std::strcpy(main_workfile->file_name, "/home/user/notes.txt");
    ASSERT_NE(create_workfile("NOTES   "), nullptr);  // unchanged: not saved
    Workfile* x = create_workfile("X       ");
    ASSERT_NE(x, nullptr);
    // create_workfile makes the new workfile the active one, so this line goes into X and not into
    // MAIN.
    run("5 in x");
    // The process id keeps parallel test runs apart. The save writes into the current directory,
    // so the test changes into this one and must read the results before it changes back.
    std::string dir = ::testing::TempDir() + "norva_save_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing::internal::CaptureStdout();
    emergency_save("End of input");
    std::string out = testing::internal::GetCapturedStdout();
    std::string dump = slurp("zoB.dmp");
    // The stamp is the one of the first save-file name; both names share it.
    size_t at = out.find("zoB.", out.find("opened"));
    ASSERT_NE(at, std::string::npos);
    // The search starts at the first "opened", which skips the "zoB." of the dump's own name. Four
    // characters of prefix are passed over and the 15 of the stamp taken.
    std::string stamp = out.substr(at + 4, 15);
    std::string main_name = "zoB." + stamp + ".MAIN.home.user.notes.txt";
    std::string x_name = "zoB." + stamp + ".X.";
    EXPECT_EQ(out, "norva: End of input\nzoB.dmp opened\n" + main_name + "\n" + main_name +
                       " opened\nnorva: Data saved\n" + x_name + "\n" + x_name +
                       " opened\nnorva: Data saved\nzoB.dmp closed\n");
    // The dump holds the reason and the progress of each save, with the name on a DAT-DSNAME line,
    // but not its own opening and closing, which go to standard output only.
    EXPECT_EQ(dump, "End of input\nDAT-DSNAME " + main_name + "\n" + main_name +
                        " opened\nData saved\nDAT-DSNAME " + x_name + "\n" + x_name +
                        " opened\nData saved\n");
    EXPECT_EQ(slurp(main_name), "main one\nmain two\n");
    EXPECT_EQ(slurp(x_name), "in x\n");
    // rmdir removes only an empty directory, so each file written has to go first.
    for (const std::string& f : {main_name, x_name, std::string("zoB.dmp")}) std::remove(f.c_str());
    EXPECT_EQ(chdir(here), 0);
    rmdir(dir.c_str());
}

// Deep enough to overflow any stack; the compiler cannot see that it never returns.
int overflow(int depth) {
    // The volatile array makes every call use stack, and reading it after the recursive call keeps
    // the compiler from turning the recursion into a loop.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth != -1) overflow(depth + 1);
    return frame[0];
}

TEST_F(EndTest, StackOverflowStillSavesTheWork) {
    run("100 survives");
    std::string dir = ::testing::TempDir() + "norva_overflow_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // The statement runs in a child process, so the change of directory and the crash do not touch
    // the parent, which reads the files by full path. Exit code 0 must come from the handler, and
    // with the normal stack used up, that handler needs a stack of its own.
    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0) _exit(3);
            install_handlers();
            overflow(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string dump = slurp(dir + "/zoB.dmp");
    EXPECT_EQ(dump.rfind("Segmentation fault\nDAT-DSNAME zoB.", 0), 0u) << dump;
    size_t at = dump.find("zoB.");
    std::string name = dump.substr(at, dump.find('\n', at) - at);
    EXPECT_EQ(slurp(dir + "/" + name), "survives\n");
    std::remove((dir + "/" + name).c_str());
    std::remove((dir + "/zoB.dmp").c_str());
    rmdir(dir.c_str());
}

// The emergency save in a directory of its own, which is the current directory.
class SaveTest : public DirFixture {
   protected:
    void SetUp() override {
        DirFixture::SetUp();
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        // The probe goes first, so that no relink during the clean-up raises a signal in the test
        // process itself.
        relink_probe = nullptr;
        EXPECT_EQ(chdir(here), 0);
        DirFixture::TearDown();
    }
    // The names of the save files, sorted.
    static std::vector<std::string> save_files() {
        // readdir promises no order, hence the sort. The dump shares the prefix and is excluded by
        // name.
        std::vector<std::string> out;
        DIR* d = opendir(".");
        while (dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "zoB.", 4) == 0 && std::strcmp(e->d_name, "zoB.dmp") != 0)
                out.emplace_back(e->d_name);
        closedir(d);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The text of the one save file, which is then removed.
    static std::string take_save() {
        std::vector<std::string> names = save_files();
        // A wrong number of files is reported as text instead of a failure, so a case can expect
        // "save files: 0" in the same column as saved text.
        if (names.size() != 1) return "save files: " + std::to_string(names.size());
        std::string text = slurp(names[0]);
        std::remove(names[0].c_str());
        return text;
    }
    char here[4096];
};

// Installed as relink_probe, it is called from within a relink. raise directs the signal at the
// calling thread, so it arrives at the very thread that is changing the list.
extern "C" void raise_term() { raise(SIGTERM); }

// A termination request that arrives in the middle of a relink waits until the list is
// whole again; the save then holds the records exactly as the command left them.
TEST_F(SaveTest, ASignalInsideARelinkFindsTheListWhole) {
    std::ofstream("two.txt") << "x\ny\n";
    const struct {
        const char* before;  // run first, without the signal
        const char* command;
        // Every case starts from d, b, e, a, c at 100 to 500. Sorting 200 to 400 turns b, e, a
        // into a, b, e and gives d, a, b, e, c. Where a line number runs first, it sets the place:
        // after 500, moving 100 to 200 puts d and b behind c.
        const char* saved;
    } cases[] = {
        {"", "sort", "a\nb\nc\nd\ne\n"},
        {"", "sort (200 400)", "d\na\nb\ne\nc\n"},
        {"500", "move 100 200", "e\na\nc\nd\nb\n"},
        {"200", "delete 2", "d\na\nc\n"},
        {"", "dl 200 400", "d\nc\n"},
        {"500", "copy 100 300", "d\nb\ne\na\nc\nd\nb\ne\n"},
        {"100", "load two.txt", "d\nx\ny\nb\ne\na\nc\n"},
        {"100", "input /new/", "d\nnew\nb\ne\na\nc\n"},
        {"100", "", "d\ntyped\nb\ne\na\nc\n"},  // a line of input mode
        {"", "delete all", "save files: 0"},    // nothing left to save
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        run("delete all");
        for (const char* t : {"100 d", "200 b", "300 e", "400 a", "500 c"}) run(t);
        run(c.before);
        // The child gets a copy of the list and ends in the save, so the parent's list is
        // unchanged and only the file comes back. Codes 3 and 4 mark a refused input line and a
        // signal that did not end the process; both fail the test.
        EXPECT_EXIT(
            {
                install_handlers();
                relink_probe = raise_term;
                if (*c.command)
                    run(c.command);
                else if (input_begin(), !input_line("typed", 5))
                    _exit(3);
                active_workfile->changed = 1;
                relink_probe = nullptr;
                raise(SIGTERM);  // the commands that deferred nothing
                _exit(4);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(take_save(), c.saved);
    }
}

// The same in the middle of UNDO and REDO: the save holds the records as the step left them.
TEST_F(SaveTest, ASignalDuringUndoOrRedoFindsTheListWhole) {
    const struct {
        const char* command;  // run as a step first
        const char* then;     // the step the signal comes in
        // In the last case the change turns e into EE, which sorts ahead of the others because
        // capitals precede small letters in ASCII. The redo must bring back both the new text and
        // the sorted order.
        const char* saved;
    } cases[] = {
        {"sort", "undo", "d\nb\ne\na\nc\n"},
        {"dl 200 400", "undo", "d\nb\ne\na\nc\n"},
        {"delete all", "undo", "d\nb\ne\na\nc\n"},
        {"top;change /e/EE/ 5;sort;undo", "redo", "EE\na\nb\nc\nd\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        run("delete all");
        for (const char* t : {"100 d", "200 b", "300 e", "400 a", "500 c"}) run(t);
        EXPECT_EXIT(
            {
                install_handlers();
                step_begin();
                run(c.command);
                step_end();
                relink_probe = raise_term;
                step_begin();
                run(c.then);
                step_end();
                active_workfile->changed = 1;
                relink_probe = nullptr;
                _exit(4);  // the signal was not raised again when the hold ended
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(take_save(), c.saved);
    }
}

// A LOAD read in pieces on several threads links them on the main thread alone: a
// termination request there waits for the list to be whole, and the worker threads, which
// block every signal, never run the save.
TEST_F(SaveTest, ASignalDuringALoadInPiecesFindsTheListWhole) {
    std::string text, saved = "d\n";
    for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\n";
    std::ofstream("many.txt") << text;
    saved += text + "b\n";
    for (const char* t : {"100 d", "200 b"}) run(t);
    run("100");
    EXPECT_EXIT(
        {
            install_handlers();
            parallelism.threads = 4;
            parallelism.load_bytes_from = 1;
            relink_probe = raise_term;
            run("load many.txt");
            relink_probe = nullptr;
            _exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(take_save(), saved);
}

TEST_F(SaveTest, ABrokenListIsSavedAsFarAsItCanBeTrusted) {
    for (const char* t : {"100 a", "200 b", "300 c", "400 d"}) run(t);
    Record* second = active_workfile->top->next->next;
    Record* last = active_workfile->last;
    // The save must write each of the four records once, stop when the chain leads back to b, and
    // report the file as not completely written instead of "Data saved".
    last->next = second;  // a cycle: the walk would never end
    testing::internal::CaptureStdout();
    emergency_save("Segmentation fault");
    std::string out = testing::internal::GetCapturedStdout();
    // Restores the end of the list, since later walks over it, such as those of the clean-up,
    // would otherwise not finish.
    last->next = nullptr;
    std::string name = save_files().at(0);
    EXPECT_EQ(out, "norva: Segmentation fault\nzoB.dmp opened\n" + name + "\n" + name +
                       " opened\n" + name + " not completely written\nzoB.dmp closed\n");
    EXPECT_EQ(take_save(), "a\nb\nc\nd\n");
    EXPECT_EQ(slurp("zoB.dmp"), "Segmentation fault\nDAT-DSNAME " + name + "\n" + name +
                                    " opened\n" + name + " not completely written\n");
}

// Links and files planted under the names of the dump and of the save file receive
// nothing; the save takes the next free name and is private.
TEST_F(SaveTest, PlantedLinksAndFilesReceiveNothing) {
    std::ofstream("victim") << "precious\n";
    ASSERT_EQ(symlink("victim", "zoB.dmp"), 0);
    run("100 secret");
    // Every name the save may take in the next seconds: a link, and a file after it.
    time_t now = time(nullptr);
    std::vector<std::string> planted;
    // The save reads the clock itself, a little later than this loop, so five seconds of names are
    // prepared. Each has the plain name and ".1" taken, which leaves ".2" as the first free one.
    for (time_t t = now; t < now + 5; ++t) {
        char stamp[24], name[256];
        save_stamp(t, start_time.utc_offset_minutes, stamp);
        save_name(stamp, active_workfile, name, sizeof name);
        ASSERT_EQ(symlink("victim", name), 0);
        std::ofstream(std::string(name) + ".1") << "planted\n";
        planted.push_back(name);
    }
    testing::internal::CaptureStdout();
    emergency_save("Terminated");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(slurp("victim"), "precious\n");
    struct stat st;
    // lstat looks at the link itself, where stat would follow it to the victim; the link must
    // still be there and not have been replaced by a file.
    ASSERT_EQ(lstat("zoB.dmp", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::string saved;
    for (const std::string& p : planted) {
        EXPECT_EQ(slurp(p + ".1"), "planted\n");
        if (stat((p + ".2").c_str(), &st) == 0) {
            saved = p + ".2";
            // Read and write for the owner only, with no rights for group or others.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    ASSERT_FALSE(saved.empty()) << out;
    EXPECT_EQ(slurp(saved), "secret\n");
    // Without a dump the save still goes on, and no closing message for the dump appears.
    EXPECT_EQ(out, "norva: Terminated\nzoB.dmp not opened\n" + saved + "\n" + saved +
                       " opened\nnorva: Data saved\n");
}

// The save files LOAD reports: a save of a file of the same base name, from any
// workfile, under any directory of the name, perhaps with the suffix of a taken name.
TEST(SaveFinder, SaveFilesOfAFileAreKnownByItsBaseName) {
    struct Case {
        const char* entry;
        const char* loaded;
        bool match;
    };
    // The entry needs the exact prefix, eight digits, a hyphen, six digits and a workfile name;
    // then the base name must follow a dot, so "mynotes.txt" is no match. A suffix of one or two
    // digits is accepted, 99 but not 100, yet "notes.1" also matches as a whole. ".bashrc" matches
    // "bashrc" because save names drop leading dots. A path ending in a slash has no base name and
    // matches nothing.
    const Case cases[] = {
        {"zoB.20261225-102823.MAIN.notes.txt", "notes.txt", true},
        {"zoB.20261225-102823.MAIN.notes.txt", "./notes.txt", true},
        {"zoB.20261225-102823.MAIN.home.u.notes.txt", "/home/u/notes.txt", true},
        {"zoB.20261225-102823.MAIN.home.u.notes.txt", "notes.txt", true},
        {"zoB.20261225-102823.MAIN.notes.txt", "/home/u/notes.txt", true},
        {"zoB.20261225-102823.NOTES.notes.txt", "notes.txt", true},
        {"zoB.20261225-102823.MAIN.notes.txt.1", "notes.txt", true},
        {"zoB.20261225-102823.MAIN.notes.txt.99", "notes.txt", true},
        {"zoB.20261225-102823.MAIN.notes.1", "notes.1", true},
        {"zoB.20261225-102823.MAIN..bashrc", "/root/.bashrc", true},
        {"zoB.20261225-102823.MAIN.bashrc", ".bashrc", true},
        {"zoB.20261225-102823.MAIN.mynotes.txt", "notes.txt", false},
        {"zoB.20261225-102823.MAIN.notes.txt.bak", "notes.txt", false},
        {"zoB.20261225-102823.MAIN.notes.txt.100", "notes.txt", false},
        {"zoB.20261225-102823.MAIN.notes.txt", "notes", false},
        {"zoB.20261225-102823.notes.txt", "MAIN.notes.txt", false},
        {"zoB.20261225-102823.MAIN.", "dir/", false},
        {"zoB.2026122-1028233.MAIN.notes.txt", "notes.txt", false},
        {"zoB.2026122x-102823.MAIN.notes.txt", "notes.txt", false},
        {"zob.20261225-102823.MAIN.notes.txt", "notes.txt", false},
        {"zoB.dmp", "dmp", false},
        {"notes.txt", "notes.txt", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(is_save_of(k.entry, k.loaded), k.match) << k.entry << " for " << k.loaded;
}

TEST(CtrlC, MessageFollowsInputMode) {
    input_mode.active = 0;
    EXPECT_EQ(sigint_message(), 127);
    input_mode.active = 1;
    EXPECT_EQ(sigint_message(), 168);
    // input_mode is shared by all tests in the process, so it is switched off again for those that
    // follow.
    input_mode.active = 0;
}

}  // namespace
