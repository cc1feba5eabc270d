// WF/WORKFILE: create, activate, list and delete workfiles.
#pragma once

struct Cmd;

int cmd_wf(Cmd& c);
