/*
 * Declares a constant table of 512 rows, three string pointers each.
 */
#pragma once
extern const char* const message_catalogue[512][3];
