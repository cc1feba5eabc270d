// Parameter variables, procedures X and Y, EXEC and WF run through the interpreter: what
// they show, what they leave behind, and that a refused statement changes nothing.

#include "command/procedures.h"

#include <cstring>
#include <string>
#include <vector>

#include "command/variables.h"
#include "main_fixture.h"

namespace {

// MAIN alone, the variable table and the procedures as at start, messages captured.
class ProcTest : public MainFixture {
   protected:
    void SetUp() override { MainFixture::SetUp(); }
    // Takes a std::string so that tests can pass texts they put together. The base call must stay
    // qualified: a plain run(text.c_str()) would find this function again through the conversion
    // to std::string and never end.
    static int run(const std::string& text) { return MainFixture::run(text.c_str()); }
    // Runs the texts in order, then returns what the last one showed.
    static std::vector<std::string> after(const std::vector<std::string>& texts) {
        // Messages are cleared before each text, so earlier ones serve as set-up only: their
        // results are not checked here and their messages are lost.
        for (const auto& t : texts) {
            shown.clear();
            run(t);
        }
        return shown;
    }
    // The return type has to be void, because ASSERT_NE leaves the function with a bare return.
    static void add_line(Workfile* w, const std::string& text) {
        Record* r = new_record(text.data(), static_cast<int32_t>(text.size()));
        ASSERT_NE(r, nullptr);
        // Nine bytes are the eight digits and the closing zero byte. All lines get the same
        // number, so these tests can't rely on finding an EXEC line by its key.
        std::memcpy(r->key, "00000100", 9);
        link_records_after(w, w->last, r, r, 1);
    }
    // The workfile EXEC with the given lines; MAIN stays active.
    static Workfile* exec_file(const std::vector<std::string>& lines) {
        Workfile* w = create_workfile("EXEC    ");
        for (const auto& l : lines) add_line(w, l);
        // EXEC has to be started from MAIN in these tests, whichever workfile is active after the
        // creation.
        active_workfile = main_workfile;
        return w;
    }
};

// Every refused statement shows its message and leaves the table as it was.
TEST_F(ProcTest, RefusedVariableStatementsChangeNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    // One character more than the 100 that VariablesDefineSetShowDelete stores with success. The
    // 256 characters below give the same message.
    const std::string long101 = "&t=/" + std::string(101, 'a') + "/";
    const std::string long256 = "&t=/" + std::string(256, 'a') + "/";
    // The messages show the text as the scan left it: a valid name is already capitalised, so &c=x
    // is reported as &C=x, while the nine letters of &abcdefghi stay small. In "&c=;&c=9" the
    // first statement fails and the second must not run, or C would be 9 instead of 7.
    const Case cases[] = {
        {"&c+n", "Parameter variable already defined"},
        {"&c=", "Parameter missing"},
        {"&c=   ", "Parameter missing"},
        {"&c=;&c=9", "Parameter missing"},
        {"&c=x", "Command in error: &C=x"},
        {"&c=9 9", "Command in error: &C=9 9"},
        {"&c=&t", "Parameter variable not numerical"},
        {"&c=&q", "Parameter variable not defined"},
        {"&c=&", "Command in error: &C=&"},
        {"&c=2147483648", "Number too large"},
        {"&t=", "Parameter missing"},
        {"&t=/new/ x", "Command in error: &T=/new/ x"},
        {long101.c_str(), "Character string too long"},
        {long256.c_str(), "Character string too long"},
        {"&*=1", "Command in error: &*=1"},
        {"&*+n", "Command in error: &*+n"},
        {"&q=1", "Parameter variable not defined"},
        {"&q-", "Parameter variable not defined"},
        {"&q?", "Parameter variable not defined"},
        {"&c- x", "Command in error: &C- x"},
        {"&*- x", "Command in error: &*- x"},
        {"&a+ n", "Command in error: &A+ n"},
        {"&a+numbers", "Command in error: &A+numbers"},
        {"&a+q", "Command in error: &A+Q"},
        {"&abcdefghi+n", "Command in error: &abcdefghi+n"},
        {"&a1+n", "Command in error: &A1+n"},
        {"&", "Command in error: &"},
        {"&c!", "Command in error: &C!"},
    };
    for (const Case& k : cases) {
        // A new table for each case, holding N with 0 as its only entry; the next line adds C and
        // T. Without this, "&c+n" would fail from the second case on.
        variables = Variables{};
        run("&c+n;&c=7;&t+s;&t=/old/");
        shown.clear();
        EXPECT_EQ(run(k.text), 1) << k.text;
        EXPECT_EQ(shown, std::vector<std::string>{k.message}) << k.text;
        // The full listing proves that neither a value nor the number or order of the entries has
        // changed.
        EXPECT_EQ(after({"&*"}),
                  (std::vector<std::string>{"N &N       =0", "N &C       =7", "S &T       =/old/"}))
            << k.text;
    }
}

TEST_F(ProcTest, VariablesDefineSetShowDelete) {
    EXPECT_EQ(after({"&*?"}), std::vector<std::string>{"N &N       =0"});
    // The type may be written out, as STR here. Names are shown capitalised and filled with blanks
    // to eight characters.
    EXPECT_EQ(after({"&col+n", "&col=5", "&w+STR", "&col?"}),
              std::vector<std::string>{"N &COL     =5"});
    // The value is copied, not linked: N still shows 5 further down, after COL has been deleted.
    EXPECT_EQ(after({"&n=&col", "&n"}), std::vector<std::string>{"N &N       =5"});
    // Any character can be the delimiter, here x, but the string is shown between slashes. A blank
    // or a separator after the name still means "show".
    EXPECT_EQ(after({"&w=xa bx", "&w ;&w"}),
              (std::vector<std::string>{"S &W       =/a b/", "S &W       =/a b/"}));
    const std::string hundred(100, 'z');
    EXPECT_EQ(after({"&w=/" + hundred + "/", "&w"}),
              std::vector<std::string>{"S &W       =/" + hundred + "/"});
    // Deleting one closes the gap and keeps the order.
    EXPECT_EQ(after({"&col -", "&*"}),
              (std::vector<std::string>{"N &N       =5", "S &W       =/" + hundred + "/"}));
    int32_t v = 0;
    EXPECT_EQ(var_number("N", 1, v), 0);
    EXPECT_EQ(v, 5);
    // 15 reports a string variable, 14 an undefined one. COL was deleted above, and NN must not
    // match the shorter name N.
    EXPECT_EQ(var_number("W", 1, v), 15);
    EXPECT_EQ(var_number("COL", 3, v), 14);
    EXPECT_EQ(var_number("NN", 2, v), 14);
}

TEST_F(ProcTest, TableHoldsTenAndDeleteAllKeepsTheFirst) {
    // N exists from the start, so these nine fill the table to ten and K is the eleventh.
    for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
        run(std::string("&") + n + "+n");
    EXPECT_EQ(run("&k+s"), 1);
    EXPECT_EQ(shown.back(), "Too many parameter variables (at most 10)");
    EXPECT_EQ(variables.count, 10);
    EXPECT_EQ(run("&*-"), 0);
    EXPECT_EQ(after({"&*"}), std::vector<std::string>{"N &N       =0"});
    // With the table emptied, deleting all must not bring an entry back.
    EXPECT_EQ(after({"&n-", "&*-", "&*"}), std::vector<std::string>{});
    EXPECT_EQ(variables.count, 0);
}

TEST_F(ProcTest, ProcedureDefinitionRunsNothingAndKeepsCapitals) {
    // The separator belongs to the definition and doesn't end it; only the blanks at the end are
    // dropped.
    EXPECT_EQ(run("x wf two;wf ?   "), 0);
    EXPECT_STREQ(procedures.x_text, "wf two;wf ?");
    // No workfile follows MAIN, so "wf two" was stored and not run.
    EXPECT_EQ(main_workfile->next, nullptr);
    EXPECT_EQ(after({"x"}), (std::vector<std::string>{"Workfile created", "TWO      "}));
    // Capitals made while X runs stay in its stored text, so X ? shows them afterwards.
    EXPECT_STREQ(procedures.x_text, "WF TWO;WF ?");
    EXPECT_EQ(after({"x ?"}), std::vector<std::string>{"X WF TWO;WF ?"});
    EXPECT_EQ(after({"y wf ?", "y 3"}),
              (std::vector<std::string>{"TWO      ", "TWO      ", "TWO      "}));
    // The repeat count is kept after the run has ended.
    EXPECT_EQ(procedures.y_repeat, 3);
    // Zero is a valid count: Y is defined, runs no time and shows nothing.
    EXPECT_EQ(after({"y 0"}), std::vector<std::string>{});
}

TEST_F(ProcTest, ProcedureFailuresAndRecursion) {
    EXPECT_EQ(run("x"), 1);
    EXPECT_EQ(shown.back(), "X is not defined");
    // The definition is checked even when the count is 0 and nothing would run.
    EXPECT_EQ(run("y 0"), 1);
    EXPECT_EQ(shown.back(), "Y is not defined");
    // A failing command stops the repetitions; the commands before it took effect.
    run("x wf ?;&q");
    // MAIN appears once and not three times, because the failure of &q in the first round ends all
    // rounds.
    EXPECT_EQ(after({"x 3"}),
              (std::vector<std::string>{"MAIN     ", "Parameter variable not defined"}));
    EXPECT_EQ(run("x 3 4"), 1);
    EXPECT_EQ(shown.back(), "Command in error: X 3 4");
    // This is 2 to the power of 32, which would become 0 if it were cut to 32 bits; it has to be
    // refused, not taken as "run no time".
    EXPECT_EQ(run("x 4294967296"), 1);
    EXPECT_EQ(shown.back(), "Number too large");
    // X may run Y, but Y may not run X again, nor X show or redefine itself.
    run("x y");
    run("y x");
    // X starts Y, and Y fails at starting X again. The message comes once, although both levels
    // fail.
    EXPECT_EQ(after({"x"}), std::vector<std::string>{"Cancelled at recursive X"});
    EXPECT_EQ(run("y"), 1);
    run("x x ?");
    EXPECT_EQ(after({"x"}), std::vector<std::string>{"Cancelled at recursive X"});
    run("y y new");
    EXPECT_EQ(after({"y"}), std::vector<std::string>{"Cancelled at recursive Y"});
    // The running command capitalised its own Y in the stored text, but "new" didn't replace the
    // definition.
    EXPECT_STREQ(procedures.y_text, "Y new");
    // Both marks must be back at 0 after a refused run, or the next plain X or Y would be taken
    // for a recursion.
    EXPECT_EQ(procedures.x_running + procedures.y_running, 0);
}

TEST_F(ProcTest, DefinitionLongerThanTheScreenIsRefused) {
    const std::string text(81, 'a');
    EXPECT_EQ(run("x " + text), 1);
    EXPECT_EQ(shown.back(), "Character string too long");
    EXPECT_STREQ(procedures.x_text, " ");
}

TEST_F(ProcTest, ExecRunsEveryLineAndGoesOnAfterFailures) {
    exec_file({"wf ?", "&q", "wf two", "wf ?"});
    // Unlike X and Y, EXEC goes on after the failing second line, so TWO is still created and
    // shown.
    EXPECT_EQ(after({"exec"}),
              (std::vector<std::string>{"MAIN     ", "Parameter variable not defined",
                                        "Workfile created", "TWO      "}));
    EXPECT_EQ(procedures.exec_running, 0);
}

TEST_F(ProcTest, ExecChecksEveryLineBeforeRunningAny) {
    exec_file({"wf two", std::string(81, 'a'), "wf three"});
    EXPECT_EQ(run("exec"), 1);
    // The 2 is the position of the line in the workfile, not its record number, which is 00000100
    // for each line.
    EXPECT_EQ(shown, std::vector<std::string>{"2. EXEC line longer than window width"});
    EXPECT_EQ(main_workfile->next->next, nullptr);  // only EXEC was created
    messages.language = 0;                          // the German text also names the window width
    EXPECT_EQ(after({"exec"}),
              std::vector<std::string>{"2. Exec-Zeile laenger als Fensterbreite 80"});
    messages.language = 2;
    EXPECT_EQ(after({"exec x"}), std::vector<std::string>{"Command in error: EXEC x"});
    // EXEC accepts nothing behind it, not even a separator with another command.
    EXPECT_EQ(after({"exec;wf ?"}), std::vector<std::string>{"Command in error: EXEC;wf ?"});
}

TEST_F(ProcTest, ExecSurvivesDeletingItsOwnWorkfileAndRefusesItself) {
    exec_file({"exec", "wf exec delete", "wf ?", "&n=3"});
    // The first line is refused but doesn't stop the run. The second deletes the workfile being
    // run, and the last two must still work, so the lines can't be read from its records any more.
    EXPECT_EQ(after({"exec"}), (std::vector<std::string>{"EXEC is already running", "MAIN     "}));
    EXPECT_EQ(main_workfile->next, nullptr);
    EXPECT_EQ(after({"&n"}), std::vector<std::string>{"N &N       =3"});
    EXPECT_EQ(after({"exec"}), std::vector<std::string>{"Workfile not found"});
}

TEST_F(ProcTest, CommandSeparator) {
    struct Case {
        const char* text;
        int result;
        const char* message;  // shown by the text, "" for none
        const char* state;    // CMDSEP ? afterwards
    };
    // OF is enough for OFF, but O fits both ON and OFF. Switching off keeps the character, hence
    // "; OFF". A refused CMDSEP leaves "; ON " as it was.
    const Case cases[] = {
        {"cmdsep ?", 0, "; ON ", "; ON "},
        {"cmdsep #", 0, "", "# ON "},
        {"cmdsep off", 0, "", "; OFF"},
        {"cmdsep OF;cmdsep ?", 0, "; OFF", "; OFF"},
        {"cmdsep o", 1, "Parameter ambiguous", "; ON "},
        {"cmdsep abcd", 1, "Command in error: CMDSEP abcd", "; ON "},
        {"cmdsep onx", 1, "Command in error: CMDSEP ONX", "; ON "},
        {"cmdsep # x", 1, "Command in error: CMDSEP # x", "; ON "},
        {"cmdsep ? x", 1, "Command in error: CMDSEP ? x", "; ON "},
        // The old separator still ends CMDSEP, but is no separator for what follows.
        {"cmdsep #;wf ?", 1, "Command in error: ;wf ?", "# ON "},
    };
    for (const Case& k : cases) {
        // Cases change the separator and its state, so both are set back before each one.
        procedures = Procedures{};
        cmdsep = kDefaultSeparator;
        shown.clear();
        EXPECT_EQ(run(k.text), k.result) << k.text;
        std::vector<std::string> want;
        if (*k.message) want.emplace_back(k.message);
        EXPECT_EQ(shown, want) << k.text;
        std::string ask = std::string("cmdsep ?");
        EXPECT_EQ(after({ask}), std::vector<std::string>{k.state}) << k.text;
    }
    procedures = Procedures{};
    cmdsep = kDefaultSeparator;
    run("cmdsep #");
    EXPECT_EQ(after({"wf ?#wf ?"}), (std::vector<std::string>{"MAIN     ", "MAIN     "}));
    // CMDSEP without an operand brings back the semicolon. The # still ended that command, but is
    // an ordinary character when the rest is read.
    EXPECT_EQ(after({"cmdsep#wf ?"}), std::vector<std::string>{"Command in error: #wf ?"});
    EXPECT_EQ(cmdsep, ';');
}

}  // namespace
