#pragma once
extern const char* const katalog[190][3];
