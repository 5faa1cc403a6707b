#pragma once
// Positions in a list, found by a value of the element there: an open-addressing
// table of positions only, so that building it costs no allocation per element.
// Lets a read check each new register against all earlier ones without a scan
// (TRegisterHolders), and find a section by its name (TSectionTable).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TPositionIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Room for Count entries, kept at most half full.
  explicit TPositionIndex(size_t ACount = 0) { Reset(ACount); }

  void Reset(size_t ACount) {
    size_t size = 16;
    while (size < 2 * ACount + 2) size *= 2;
    FSlots.assign(size, 0);
    FMask = size - 1;
    FCount = 0;
  }
  // True when one more entry would fill the table beyond half.
  bool Full() const { return 2 * (FCount + 1) > FSlots.size(); }

  // The entry whose value Same(entry) says is equal, or kNone.
  template <class SameValue>
  uint32_t Find(size_t AHash, SameValue ASame) const {
    for (size_t i = AHash & FMask;; i = (i + 1) & FMask) {
      const uint32_t slot = FSlots[i];
      if (slot == 0) return kNone;
      if (ASame(slot - 1)) return slot - 1;
    }
  }

  void Add(size_t AHash, uint32_t AEntry) {
    size_t i = AHash & FMask;
    while (FSlots[i] != 0) i = (i + 1) & FMask;
    FSlots[i] = AEntry + 1;
    ++FCount;
  }

  static size_t HashOf(int32_t AValue) { return Mix(static_cast<uint32_t>(AValue)); }
  static size_t HashOf(std::u16string_view AText) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char16_t c : AText) h = (h ^ c) * 1099511628211ull;
    return Mix(h);
  }
  // Mixes an already computed hash, e.g. one of folded letters.
  static size_t MixHash(uint64_t AHash) { return Mix(AHash); }

 private:
  // Spreads every input bit over the low bits that choose the slot (MurmurHash3's finaliser).
  static size_t Mix(uint64_t AH) {
    AH ^= AH >> 33;
    AH *= 0xFF51AFD7ED558CCDull;
    AH ^= AH >> 33;
    AH *= 0xC4CEB9FE1A85EC53ull;
    AH ^= AH >> 33;
    return static_cast<size_t>(AH);
  }

  std::vector<uint32_t> FSlots;  // entry + 1; 0 is an empty slot
  size_t FMask = 0;
  size_t FCount = 0;
};
