// Shared test fixtures: a fresh workfile MAIN, messages captured instead of printed, a
// command runner, a text fed as standard input (for questions and command lines), and a
// directory of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/reset.h"
#include "command/interpreter.h"
#include "services/messages.h"
#include "store/history.h"
#include "store/redraw.h"
#include "store/workfile.h"

using Lines = std::vector<std::string>;

// Makes `input` the program's standard input (until the next call or reset_stdin).
inline void feed_stdin(const std::string& input) {
    // One name per process: ctest runs the tests of this binary in parallel processes.
    std::string path = ::testing::TempDir() + "norva_test_stdin." + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
    ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    std::remove(path.c_str());  // the open stream keeps the data
}
inline void reset_stdin() { std::freopen("/dev/null", "rb", stdin); }

// What is left of standard input.
inline std::string rest_of_stdin() {
    std::string s;
    for (int ch; (ch = std::getchar()) != EOF;) s += static_cast<char>(ch);
    return s;
}

class MainFixture : public ::testing::Test {
   protected:
    static inline Lines shown;
    static void capture(const char* text) { shown.emplace_back(text); }

    void SetUp() override {
        reset_all();
        main_workfile = active_workfile = new Workfile{};
        ASSERT_TRUE(init_active_workfile("MAIN    "));
        init_active_widths();
        messages.language = 2;
        clear_redraw(Redraw::data | Redraw::count | Redraw::status);
        shown.clear();
        screen_hooks.message = capture;
    }
    void TearDown() override {
        screen_hooks.message = nullptr;
        reset_stdin();
        while (main_workfile->next) delete_workfile(main_workfile->next);
        forget_history(main_workfile);  // what the undo history keeps goes first
        free_record_chain(main_workfile->top);
        delete main_workfile;
        main_workfile = active_workfile = nullptr;
    }
    // The messages shown since they were last cleared, one per line; clears them.
    static std::string taken() {
        std::string out;
        for (const std::string& m : shown) out += m + "\n";
        shown.clear();
        return out;
    }
    // Runs a command text; `text` receives it as the interpreter left it.
    static int run(const char* cmd, std::string* text = nullptr) {
        std::vector<char> buf(cmd, cmd + std::strlen(cmd) + 1);
        int r = run_command_line(buf.data());
        if (text) *text = buf.data();
        return r;
    }
};

// MainFixture with a fresh directory `dir`, removed with all it holds after the test.
class DirFixture : public MainFixture {
   protected:
    void SetUp() override {
        MainFixture::SetUp();
        char tmpl[] = "/tmp/norva-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        MainFixture::TearDown();
    }
    std::string dir;
};
