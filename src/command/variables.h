// Parameter variables: the & statements.
#pragma once

struct Cmd;

int cmd_variable(Cmd& c);
