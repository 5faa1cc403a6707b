/*
 * Keeps names and their counts in two parallel vectors, with a hash index from folded name to
 * position. Each change to the vectors must reach the index too, or Find would miss a section or
 * give the wrong one.
 */
#include "settings/SectionTable.h"

#include "settings/CaseFold.h"

namespace {

// Must fold as SameTextFolded does, or spellings it holds equal would hash apart.
size_t FoldedNameHash(std::u16string_view AName) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the folded code units
  for (char16_t c : AName) h = (h ^ FoldCase(c)) * 1099511628211ull;
  return TPositionIndex::MixHash(h);
}

}  // namespace

void TSectionTable::Reserve(size_t ACount) {
  FNames.reserve(ACount);
  FOccurrences.reserve(ACount);
  // A reset empties the index, so it is done only while there are no names to lose.
  if (FNames.empty()) FIndex.Reset(ACount);
}

uint32_t TSectionTable::Open(std::u16string_view AName, bool& AAdded) {
  const size_t hash = FoldedNameHash(AName);
  const uint32_t known = Find(AName, hash);
  AAdded = known == kNone;
  if (!AAdded) {
    ++FOccurrences[known];
    return known;
  }
  const auto index = static_cast<uint32_t>(FNames.size());
  FNames.emplace_back(AName);
  FOccurrences.push_back(1);
  // The name is already in FNames, so Reindex enters it; an Add as well would enter it twice.
  if (FIndex.Full())
    Reindex();  // grown to hold the new one as well
  else
    FIndex.Add(hash, index);
  return index;
}

uint32_t TSectionTable::Find(std::u16string_view AName) const { return Find(AName, FoldedNameHash(AName)); }

uint32_t TSectionTable::Add(std::u16string_view AName) {
  bool added = false;
  return Open(AName, added);
}

uint32_t TSectionTable::Find(std::u16string_view AName, size_t AHash) const {
  return FIndex.Find(AHash, [&](uint32_t AI) { return SameTextFolded(FNames[AI], AName); });
}

// Later sections move down by one, so positions held by callers go stale: erasing 1 of four turns
// 2 and 3 into 1 and 2.
void TSectionTable::Erase(uint32_t AIndex) {
  FNames.erase(FNames.begin() + AIndex);
  FOccurrences.erase(FOccurrences.begin() + AIndex);
  Reindex();
}

void TSectionTable::Clear() {
  FNames.clear();
  FOccurrences.clear();
  FIndex.Reset(0);
}

void TSectionTable::Reindex() {
  FIndex.Reset(2 * FNames.size());
  for (size_t i = 0; i < FNames.size(); ++i) FIndex.Add(FoldedNameHash(FNames[i]), static_cast<uint32_t>(i));
}
