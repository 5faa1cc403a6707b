#include <windows.h>

#include <string>

#include "sim_platform.h"

namespace sim {

namespace {

std::wstring Wide(const std::string& AUtf8) {
  if (AUtf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, AUtf8.data(), static_cast<int>(AUtf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, AUtf8.data(), static_cast<int>(AUtf8.size()), &out[0], n);
  return out;
}

std::string Utf8(const std::wstring& AWide) {
  if (AWide.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, AWide.data(), static_cast<int>(AWide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AWide.data(), static_cast<int>(AWide.size()), &out[0], n, nullptr, nullptr);
  return out;
}

HANDLE OpenShared(const std::string& APath, DWORD AAccess, DWORD ADisposition) {
  return CreateFileW(Wide(APath).c_str(), AAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     ADisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string ModuleFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ModuleFolder), &self))
    return ".\\";
  wchar_t buffer[32768];
  const DWORD n = GetModuleFileNameW(self, buffer, 32768);
  if (n == 0 || n >= 32768) return ".\\";
  std::wstring path(buffer, n);
  const size_t pos = path.find_last_of(L"\\/");
  return pos == std::wstring::npos ? ".\\" : Utf8(path.substr(0, pos + 1));
}

uint64_t ThreadId() { return GetCurrentThreadId(); }

uint64_t ProcessId() { return GetCurrentProcessId(); }

bool ReadWholeFile(const std::string& APath, std::string& AContent) {
  HANDLE file = OpenShared(APath, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  AContent.clear();
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) AContent.append(buffer, n);
  CloseHandle(file);
  return true;
}

void AppendToFile(const std::string& APath, const std::string& ALine) {
  HANDLE file = OpenShared(APath, FILE_APPEND_DATA, OPEN_ALWAYS);
  // A reader without write sharing may hold the file for a moment.
  for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 50; ++attempt) {
    Sleep(10);
    file = OpenShared(APath, FILE_APPEND_DATA, OPEN_ALWAYS);
  }
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, ALine.data(), static_cast<DWORD>(ALine.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace sim
