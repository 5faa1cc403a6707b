#pragma once
// The sections of a settings file by name, letter case aside: a name that
// stands again continues the earlier section, which keeps its first place and
// spelling. The one home of this rule for every reader and writer of the file.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "settings/PositionIndex.h"

class TSectionTable {
 public:
  static constexpr uint32_t kNone = TPositionIndex::kNone;

  // Room for Count sections without growing.
  void Reserve(size_t ACount);
  // The section of a section line: the earlier one of that name (counted once
  // more) or a new one at the end. Added: whether it is new.
  uint32_t Open(std::u16string_view AName, bool& AAdded);
  // The section of that name, or kNone.
  uint32_t Find(std::u16string_view AName) const;
  // A new section at the end; the name must not be there yet.
  uint32_t Add(std::u16string_view AName);
  void Erase(uint32_t AIndex);
  void Clear();

  size_t Count() const { return FNames.size(); }
  // As first written.
  const String& Name(uint32_t AIndex) const { return FNames[AIndex]; }
  // How many section lines gave this name.
  uint32_t Occurrences(uint32_t AIndex) const { return FOccurrences[AIndex]; }

 private:
  uint32_t Find(std::u16string_view AName, size_t AHash) const;
  void Reindex();

  std::vector<String> FNames;
  std::vector<uint32_t> FOccurrences;
  TPositionIndex FIndex;  // positions by folded name
};
