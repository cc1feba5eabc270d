// A test hook that raises a signal at an exact moment of a long operation, so that a test
// of what a hang-up or termination request does "in the middle of" FILE or SORT does not
// depend on the speed of the machine.
//
// NORVA_TEST_RAISE="POINT:N:SIGNAL", read once at start, makes the N-th pass through POINT
// raise SIGNAL (TERM, HUP, INT, QUIT, ...) in the program itself. The points:
//   file-write   every write(2) of FILE's write seam, before the bytes are written
//   relink       the middle of every held relink of many records (LOAD, SORT, MOVE, ...)
// Without the variable (or with a value it cannot read) nothing is raised.
#pragma once

enum class TestPoint { none, file_write, relink };

// Reads NORVA_TEST_RAISE; called once by install_handlers.
void test_raise_setup();

// One pass through `point`: raises the signal when it is the pass the variable names.
void test_raise_at(TestPoint point);
