/*
 * Forwards each display command to cmd_notyet and returns its result, without touching operands or
 * state itself.
 */
#include "frontend/commands.h"

#include "command/cmd.h"

int cmd_skey(Cmd& c) { return cmd_notyet(c); }
int cmd_lwwidth(Cmd& c) { return cmd_notyet(c); }
int cmd_hexa(Cmd& c) { return cmd_notyet(c); }
int cmd_codepage(Cmd& c) { return cmd_notyet(c); }
int cmd_scope(Cmd& c) { return cmd_notyet(c); }
int cmd_keyboard(Cmd& c) { return cmd_notyet(c); }
