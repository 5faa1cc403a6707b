/*
 * Turns one raw line into a kind, a name and an optional value; the result is only views, so the
 * caller's text must outlive it.
 */
#include "settings/IniLine.h"

namespace {

bool IsBlank(char16_t AC) { return AC <= 32; }

}  // namespace

std::u16string_view TrimIniLeft(std::u16string_view AS) {
  size_t i = 0;
  while (i < AS.size() && IsBlank(AS[i])) ++i;
  return AS.substr(i);
}

std::u16string_view TrimIniRight(std::u16string_view AS) {
  size_t n = AS.size();
  while (n > 0 && IsBlank(AS[n - 1])) --n;
  return AS.substr(0, n);
}

TIniLine ParseIniLine(std::u16string_view ALine) {
  TIniLine parsed;
  const std::u16string_view line = TrimIniRight(TrimIniLeft(ALine));
  if (line.empty() || line.front() == u';') return parsed;
  // Both brackets are needed: "[a" or "[a]=1" falls through and is read as a key line, while "[]"
  // opens a section with an empty name.
  if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
    parsed.Kind = TIniLineKind::Section;
    parsed.Name = TrimIniRight(TrimIniLeft(line.substr(1, line.size() - 2)));
    return parsed;
  }
  parsed.Kind = TIniLineKind::Entry;
  const size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) {
    parsed.Name = line;
  } else {
    parsed.Name = TrimIniRight(line.substr(0, eq));
    parsed.Value = TrimIniLeft(line.substr(eq + 1));
    parsed.HasValue = true;
  }
  return parsed;
}
