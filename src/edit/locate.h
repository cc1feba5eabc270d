// Search settings ZONE, CASE, WRAP and the LOCATE family.
#pragma once

struct Cmd;

int cmd_locate(Cmd& c);
int cmd_rlocate(Cmd& c);
int cmd_nlocate(Cmd& c);
int cmd_nrlocate(Cmd& c);
int cmd_zone(Cmd& c);
int cmd_case(Cmd& c);
int cmd_wrap(Cmd& c);
