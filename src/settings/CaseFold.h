#pragma once
// Section and key names match without regard to letter case, for non-Latin
// letters too (Cyrillic section names of a Russian shop's file). The folding
// is a fixed table, so the match is the same on every system and code page.
#include <string_view>

// The lower-case form of one UTF-16 code unit (simple, one-to-one folding of
// Latin, Greek, Cyrillic and Armenian letters and the full-width Latin ones).
char16_t FoldCase(char16_t AC);

// True when both texts are equal after folding each code unit.
bool SameTextFolded(std::u16string_view AA, std::u16string_view AB);
