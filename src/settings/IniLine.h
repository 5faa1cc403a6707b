#pragma once
// The line rules of the settings file, the one home for the INI object and
// the streaming read, so that both see the same sections and keys.
#include <cstddef>
#include <string_view>

enum class TIniLineKind { Ignored, Section, Entry };

// One line as the rules read it; texts are views into the line.
struct TIniLine {
  TIniLineKind Kind = TIniLineKind::Ignored;
  std::u16string_view Name;   // the section's name, or the key
  std::u16string_view Value;  // after "=", when HasValue
  bool HasValue = false;
};

// Blanks and control characters (codes of 32 or less) count as spaces.
std::u16string_view TrimIniLeft(std::u16string_view AS);
std::u16string_view TrimIniRight(std::u16string_view AS);

// A line without its line break: empty and ";" lines are ignored, "[name]" opens
// a section, anything else is a key, with a value after its first "=".
TIniLine ParseIniLine(std::u16string_view ALine);

// True for the characters that end a line: CR and LF, alone or as CR LF.
inline bool IsIniLineBreak(char16_t AC) { return AC == u'\r' || AC == u'\n'; }
