/*
 * Matches a name as typed against the names the service takes. NearRegisterName drops blanks and
 * NULs, mends the first three letters by kCom and leaves the number to
 * TPPPDevice::ParseSectionName; RegisterNumberOf tries that parser on the raw name first.
 * NearestKey works apart from them: it folds letter case and picks a known key by edit distance.
 */
#include "CfgNames.h"

#include <algorithm>
#include <vector>

#include "settings/IniSyntax.h"
#include "settings/PPPDevice.h"

namespace {

bool IsSpaceLike(char16_t AC) {
  return AC == 0xA0 || (AC >= 0x2000 && AC <= 0x200B) || AC == 0x202F || AC == 0x205F || AC == 0x3000 || AC == 0xFEFF;
}

// The letters of "COM" as they may be written: Latin capital, Latin small,
// Cyrillic capital, Cyrillic small.
struct TLetter {
  char16_t Forms[4];
};
const TLetter kCom[3] = {
    {{u'C', u'c', u'\u0421', u'\u0441'}}, {{u'O', u'o', u'\u041E', u'\u043E'}}, {{u'M', u'm', u'\u041C', u'\u043C'}}};

String JoinLetters(const String& ALetters) {
  String out;
  for (char16_t c : ALetters) {
    if (!out.empty()) out += u", ";
    out += c;
  }
  return out;
}

// Optimal string alignment distance of two folded texts.
size_t Distance(const String& AA, const String& AB) {
  // d[i][j] is the distance between the first i characters of AA and the first j of AB, so row and
  // column 0 are plain insertions and deletions.
  std::vector<std::vector<size_t>> d(AA.size() + 1, std::vector<size_t>(AB.size() + 1));
  for (size_t i = 0; i <= AA.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= AB.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= AA.size(); ++i) {
    for (size_t j = 1; j <= AB.size(); ++j) {
      const size_t cost = AA[i - 1] == AB[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two swapped neighbours count as one slip: "prot" and "port" are 1 apart, not 2.
      if (i > 1 && j > 1 && AA[i - 1] == AB[j - 2] && AA[i - 2] == AB[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[AA.size()][AB.size()];
}

String Folded(const String& AText) {
  String out = AText;
  for (char16_t& c : out) c = FoldCase(c);
  return out;
}

}  // namespace

// Mends a copy and notes each kind of fault on the way. "co m7" loses its blank, becomes "COM7"
// and yields number 7, with advice that names the blank and the small letters.
TNearMiss NearRegisterName(const String& ASection) {
  TNearMiss miss;
  bool nul = false, space = false, noBreak = false, otherSpace = false, small = false;
  String mended, cyrillic;
  for (char16_t c : ASection) {
    if (c == 0) {
      nul = true;
    } else if (c == u' ' || c == u'\t') {
      space = true;
    } else if (c == 0xA0) {
      // IsSpaceLike also accepts U+00A0, so this branch has to come first for the character to get
      // its own message.
      noBreak = true;
    } else if (IsSpaceLike(c)) {
      otherSpace = true;
    } else {
      mended += c;
    }
  }
  // The loop below indexes three characters, and a shorter name cannot hold "COM" anyway.
  if (mended.size() < 3) return miss;
  for (int i = 0; i < 3; ++i) {
    const TLetter& letter = kCom[i];
    const char16_t c = mended[i];
    if (c == letter.Forms[0]) continue;
    if (c != letter.Forms[1] && c != letter.Forms[2] && c != letter.Forms[3]) return miss;
    if (c == letter.Forms[2] || c == letter.Forms[3]) cyrillic += c;
    if (c == letter.Forms[1] || c == letter.Forms[3]) small = true;
    mended[i] = letter.Forms[0];
  }
  if (!TPPPDevice::ParseSectionName(mended, miss.ComNumber)) return miss;

  std::vector<String> faults;
  if (nul) faults.push_back(u"в имени символы NUL (файл похож на UTF-16 без метки порядка байтов)");
  if (space) faults.push_back(u"в имени пробел");
  if (noBreak) faults.push_back(u"в имени неразрывный пробел (U+00A0)");
  if (otherSpace) faults.push_back(u"в имени невидимый пробельный символ");
  if (cyrillic.size() == 1) faults.push_back(u"кириллическая буква " + cyrillic + u" вместо латинской");
  if (cyrillic.size() > 1) faults.push_back(u"кириллические буквы " + JoinLetters(cyrillic) + u" вместо латинских");
  if (small) faults.push_back(u"строчные буквы вместо заглавных COM");
  // A name that needed no mending is one the service takes, so it is no near miss. ComNumber may
  // be set by now, so callers must go by Found.
  if (faults.empty()) return miss;
  miss.Found = true;
  for (const String& f : faults) miss.Advice += f + u"; ";
  miss.Advice += u"напишите [COM" + IntToString(miss.ComNumber) + u"]";
  return miss;
}

bool RegisterNumberOf(const String& ASection, int32_t& AComNumber) {
  if (TPPPDevice::ParseSectionName(ASection, AComNumber)) return true;
  const TNearMiss miss = NearRegisterName(ASection);
  if (miss.Found) AComNumber = miss.ComNumber;
  return miss.Found;
}

const char16_t* NearestKey(const String& AKey, const char16_t* const* AKnown, size_t ACount) {
  const String key = Folded(AKey);
  const char16_t* best = nullptr;
  size_t bestDistance = 0;
  for (size_t i = 0; i < ACount; ++i) {
    const String known = Folded(AKnown[i]);
    // Short keys are told apart by one letter: allow one slip there, two elsewhere.
    const size_t allowed = known.size() <= 4 ? 1 : 2;
    const size_t d = Distance(key, known);
    // Only a strictly smaller distance replaces the best, so the earlier of two equally near keys
    // wins. A known key of four letters with two slips is not offered.
    if (d > allowed || (best != nullptr && d >= bestDistance)) continue;
    best = AKnown[i];
    bestDistance = d;
  }
  return best;
}
