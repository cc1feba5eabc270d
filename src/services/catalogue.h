#pragma once
// Entry numbers 0..kCatalogueEntries - 1; 0 is never assigned. tools/gencat has the same limit.
constexpr int kCatalogueEntries = 320;
extern const char* const message_catalogue[kCatalogueEntries][3];
