#include "settings/IniReader.h"

void TIniReader::Line(std::u16string_view Text) {
  const TIniLine line = ParseIniLine(Text);
  if (line.Kind == TIniLineKind::Section) {
    bool added = false;
    FCurrent = FSections.Open(line.Name, added);
    if (added) FSink.SectionAdded(FCurrent);
  } else if (line.Kind == TIniLineKind::Entry && FCurrent != TSectionTable::kNone) {
    FSink.Entry(FCurrent, line);
  }
}
