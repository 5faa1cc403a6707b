#include "settings/IniLine.h"

namespace {

bool IsBlank(char16_t c) { return c <= 32; }

}  // namespace

std::u16string_view TrimIniLeft(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::u16string_view TrimIniRight(std::u16string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

TIniLine ParseIniLine(std::u16string_view Line) {
  TIniLine parsed;
  const std::u16string_view line = TrimIniRight(TrimIniLeft(Line));
  if (line.empty() || line.front() == u';') return parsed;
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
