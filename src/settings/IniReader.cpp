/*
 * Remembers the current section from line to line, so that each key line reaches the sink with its
 * section's index.
 */
#include "settings/IniReader.h"

void TIniReader::Line(std::u16string_view AText) {
  const TIniLine line = ParseIniLine(AText);
  if (line.Kind == TIniLineKind::Section) {
    bool added = false;
    FCurrent = FSections.Open(line.Name, added);
    if (added) FSink.SectionAdded(FCurrent);
  } else if (line.Kind == TIniLineKind::Entry && FCurrent != TSectionTable::kNone) {
    FSink.Entry(FCurrent, line);
  }
}
