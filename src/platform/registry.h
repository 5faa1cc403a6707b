#pragma once
// The registry below HKEY_LOCAL_MACHINE, opened with full access. Key paths
// are given without the root and without a leading "\". Every operation
// reports failure by its result; none raises.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text.h"

namespace platform {

class TLocalMachineRegistry {
 public:
  TLocalMachineRegistry();
  ~TLocalMachineRegistry();  // closes the current key
  TLocalMachineRegistry(const TLocalMachineRegistry&) = delete;
  TLocalMachineRegistry& operator=(const TLocalMachineRegistry&) = delete;

  // Makes AKey the current key; ACanCreate creates it with missing parents.
  bool OpenKey(const String& AKey, bool ACanCreate);
  bool HasCurrentKey() const;
  void CloseKey();
  // Values of the current key.
  bool WriteString(const String& AName, const String& AValue);
  bool WriteInteger(const String& AName, uint32_t AValue);
  // A text value (REG_SZ or REG_EXPAND_SZ, not expanded); false when missing or of another type.
  bool ReadString(const String& AName, String& AValue);
  // A list of texts (REG_MULTI_SZ); an empty text in AValues is not kept.
  bool ReadStrings(const String& AName, std::vector<String>& AValues);
  bool WriteStrings(const String& AName, const std::vector<String>& AValues);
  // True when the current key has a value of that name, of any type.
  bool HasValue(const String& AName);
  // True also when there was no such value.
  bool DeleteValue(const String& AName);
  // Deletes AKey with every key below it, each subkey before its parent.
  bool DeleteKeyTree(const String& AKey);

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace platform
