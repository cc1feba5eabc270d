// Display and screen commands: SKEY, LWWIDTH, HEXA, CODEPAGE, SCOPE, KEYBOARD.
#pragma once

struct Cmd;

int cmd_skey(Cmd& c);
int cmd_lwwidth(Cmd& c);
int cmd_hexa(Cmd& c);
int cmd_codepage(Cmd& c);
int cmd_scope(Cmd& c);
int cmd_keyboard(Cmd& c);
