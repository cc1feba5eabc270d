#pragma once
extern const char* const message_catalogue[256][3];
