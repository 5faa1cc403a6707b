#include "settings/SectionTable.h"

#include "settings/CaseFold.h"

namespace {

size_t FoldedNameHash(std::u16string_view Name) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the folded code units
  for (char16_t c : Name) h = (h ^ FoldCase(c)) * 1099511628211ull;
  return TPositionIndex::MixHash(h);
}

}  // namespace

void TSectionTable::Reserve(size_t Count) {
  FNames.reserve(Count);
  FOccurrences.reserve(Count);
  if (FNames.empty()) FIndex.Reset(Count);
}

uint32_t TSectionTable::Open(std::u16string_view Name, bool& Added) {
  const size_t hash = FoldedNameHash(Name);
  const uint32_t known = Find(Name, hash);
  Added = known == kNone;
  if (!Added) {
    ++FOccurrences[known];
    return known;
  }
  const auto index = static_cast<uint32_t>(FNames.size());
  FNames.emplace_back(Name);
  FOccurrences.push_back(1);
  if (FIndex.Full())
    Reindex();  // grown to hold the new one as well
  else
    FIndex.Add(hash, index);
  return index;
}

uint32_t TSectionTable::Find(std::u16string_view Name) const { return Find(Name, FoldedNameHash(Name)); }

uint32_t TSectionTable::Add(std::u16string_view Name) {
  bool added = false;
  return Open(Name, added);
}

uint32_t TSectionTable::Find(std::u16string_view Name, size_t Hash) const {
  return FIndex.Find(Hash, [&](uint32_t i) { return SameTextFolded(FNames[i], Name); });
}

void TSectionTable::Erase(uint32_t Index) {
  FNames.erase(FNames.begin() + Index);
  FOccurrences.erase(FOccurrences.begin() + Index);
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
