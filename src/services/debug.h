// TEST.
#pragma once

struct Cmd;

int cmd_test(Cmd& c);
