#include <windows.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/wide_text_win.h"

namespace platform {
namespace {
// Deletes every subkey of AKey below AParent first, then AKey itself.
bool DeleteTree(HKEY AParent, const std::wstring& AKey) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(AParent, AKey.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0, maxLen = 0;
  if (RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, &maxLen, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) == ERROR_SUCCESS) {
    std::vector<std::wstring> names;
    std::vector<wchar_t> buf(maxLen + 2);
    for (DWORD i = 0; i < subkeys; ++i) {
      DWORD len = static_cast<DWORD>(buf.size());
      if (RegEnumKeyExW(k, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        names.emplace_back(buf.data(), len);
    }
    for (const auto& n : names) DeleteTree(k, n);
  }
  RegCloseKey(k);
  return RegDeleteKeyW(AParent, AKey.c_str()) == ERROR_SUCCESS;
}
}  // namespace

struct TLocalMachineRegistry::Impl {
  HKEY Current = nullptr;
};

TLocalMachineRegistry::TLocalMachineRegistry() : FImpl(std::make_unique<Impl>()) {}
TLocalMachineRegistry::~TLocalMachineRegistry() { CloseKey(); }

bool TLocalMachineRegistry::OpenKey(const String& AKey, bool ACanCreate) {
  HKEY k = nullptr;
  LONG rc;
  if (ACanCreate)
    rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(AKey), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         &k, nullptr);
  else
    rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(AKey), 0, KEY_ALL_ACCESS, &k);
  if (rc != ERROR_SUCCESS) return false;
  CloseKey();
  FImpl->Current = k;
  return true;
}

bool TLocalMachineRegistry::HasCurrentKey() const { return FImpl->Current != nullptr; }

void TLocalMachineRegistry::CloseKey() {
  if (FImpl->Current) RegCloseKey(FImpl->Current);
  FImpl->Current = nullptr;
}

bool TLocalMachineRegistry::WriteString(const String& AName, const String& AValue) {
  if (!FImpl->Current) return false;
  const DWORD bytes = static_cast<DWORD>((AValue.size() + 1) * sizeof(char16_t));
  return RegSetValueExW(FImpl->Current, Wide(AName), 0, REG_SZ, reinterpret_cast<const BYTE*>(AValue.c_str()), bytes) ==
         ERROR_SUCCESS;
}

bool TLocalMachineRegistry::WriteInteger(const String& AName, uint32_t AValue) {
  if (!FImpl->Current) return false;
  const DWORD v = AValue;
  return RegSetValueExW(FImpl->Current, Wide(AName), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
         ERROR_SUCCESS;
}

bool TLocalMachineRegistry::DeleteKeyTree(const String& AKey) {
  return DeleteTree(HKEY_LOCAL_MACHINE, std::wstring(Wide(AKey)));
}

}  // namespace platform
