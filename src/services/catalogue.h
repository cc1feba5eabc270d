#pragma once
extern const char* const katalog[256][3];
