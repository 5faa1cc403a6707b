/*
 * Carries out the registry operations on one open key handle, which OpenKey sets and CloseKey or
 * the destructor releases. The value methods work on that key and fail while there is none;
 * DeleteKeyTree takes its own path from the root and ignores it. Both text readers go through
 * ReadRaw, which checks the type and sizes the buffer, and then cut the data at its zeros.
 */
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
    // All names are gathered before any deletion, because removing a subkey shifts the indexes
    // that RegEnumKeyExW counts by.
    std::vector<std::wstring> names;
    // maxLen leaves out the terminating zero, which the buffer must also hold.
    std::vector<wchar_t> buf(maxLen + 2);
    for (DWORD i = 0; i < subkeys; ++i) {
      // len is capacity going in and name length coming out, so it is set anew for each subkey.
      DWORD len = static_cast<DWORD>(buf.size());
      if (RegEnumKeyExW(k, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        names.emplace_back(buf.data(), len);
    }
    // A failure here needs no check: RegDeleteKeyW refuses a key that still has subkeys, so the
    // parent's deletion fails and reports it.
    for (const auto& n : names) DeleteTree(k, n);
  }
  // Closed before the deletion, since a deleted key lingers until its last handle is closed.
  RegCloseKey(k);
  return RegDeleteKeyW(AParent, AKey.c_str()) == ERROR_SUCCESS;
}
}  // namespace

struct TLocalMachineRegistry::Impl {
  // Owned by this object; null when no key is open.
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
  // A failed open returns before CloseKey, so the previous key stays current.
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
  // The size is in bytes and includes the terminating zero: "abc" gives (3 + 1) * 2 = 8.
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

namespace {
// The raw data of a value of the current key, in 16-bit units; false when the
// value is missing or its type is not one of AType and AOtherType.
bool ReadRaw(HKEY AKey, const String& AName, DWORD AType, DWORD AOtherType, String& AData) {
  if (!AKey) return false;
  // Bounded, so a value that keeps growing ends in false, not an endless loop.
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(AKey, Wide(AName), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return false;
    if (type != AType && type != AOtherType) return false;
    // The extra unit leaves room for an odd byte count and keeps the buffer non-empty: 5 bytes
    // give 5 / 2 + 1 = 3 units.
    String data(bytes / sizeof(char16_t) + 1, u'\0');
    DWORD got = static_cast<DWORD>(data.size() * sizeof(char16_t));
    const LONG rc = RegQueryValueExW(AKey, Wide(AName), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &got);
    // A value that grew between the two calls is read again.
    if (rc == ERROR_MORE_DATA) continue;
    // The type is checked again because the value may have been replaced since the first query.
    if (rc != ERROR_SUCCESS || (type != AType && type != AOtherType)) return false;
    // Cuts the spare unit and keeps any stored terminating zeros for the callers to handle.
    data.resize(got / sizeof(char16_t));
    AData = std::move(data);
    return true;
  }
  return false;
}
}  // namespace

bool TLocalMachineRegistry::ReadString(const String& AName, String& AValue) {
  String data;
  if (!ReadRaw(FImpl->Current, AName, REG_SZ, REG_EXPAND_SZ, data)) return false;
  // Stored with or without its terminating zero.
  const size_t end = data.find(u'\0');
  AValue = end == String::npos ? data : data.substr(0, end);
  return true;
}

bool TLocalMachineRegistry::ReadStrings(const String& AName, std::vector<String>& AValues) {
  String data;
  if (!ReadRaw(FImpl->Current, AName, REG_MULTI_SZ, REG_MULTI_SZ, data)) return false;
  // Cleared only after a successful read; on failure the caller's list is untouched.
  AValues.clear();
  size_t from = 0;
  while (from < data.size()) {
    size_t end = data.find(u'\0', from);
    // The last text may lack its zero: it then runs to the end of the data.
    if (end == String::npos) end = data.size();
    if (end > from) AValues.push_back(data.substr(from, end - from));
    from = end + 1;
  }
  return true;
}

bool TLocalMachineRegistry::WriteStrings(const String& AName, const std::vector<String>& AValues) {
  if (!FImpl->Current) return false;
  String data;
  for (const String& v : AValues)
    if (!v.empty()) data += v + u'\0';
  // One more zero ends the list: "a", "", "b" become a, 0, b, 0, 0, which is 5 units or 10 bytes.
  // An empty text would look like that end, so it is left out above.
  data += u'\0';
  // An empty list is written as two zeros.
  if (data.size() == 1) data += u'\0';
  const DWORD bytes = static_cast<DWORD>(data.size() * sizeof(char16_t));
  return RegSetValueExW(FImpl->Current, Wide(AName), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        bytes) == ERROR_SUCCESS;
}

bool TLocalMachineRegistry::HasValue(const String& AName) {
  // With no type or data asked for, the query tests only that the value exists.
  return FImpl->Current &&
         RegQueryValueExW(FImpl->Current, Wide(AName), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TLocalMachineRegistry::DeleteValue(const String& AName) {
  if (!FImpl->Current) return false;
  const LONG rc = RegDeleteValueW(FImpl->Current, Wide(AName));
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool TLocalMachineRegistry::DeleteKeyTree(const String& AKey) {
  return DeleteTree(HKEY_LOCAL_MACHINE, std::wstring(Wide(AKey)));
}

}  // namespace platform
