#include <windows.h>

#include <string>

#include "sim_platform.h"

namespace sim {

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
  return out;
}

HANDLE OpenShared(const std::string& Path, DWORD Access, DWORD Disposition) {
  return CreateFileW(Wide(Path).c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     Disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool ReadWholeFile(const std::string& Path, std::string& Content) {
  HANDLE file = OpenShared(Path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  Content.clear();
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) Content.append(buffer, n);
  CloseHandle(file);
  return true;
}

void AppendToFile(const std::string& Path, const std::string& Line) {
  HANDLE file = OpenShared(Path, FILE_APPEND_DATA, OPEN_ALWAYS);
  // A reader without write sharing may hold the file for a moment.
  for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 50; ++attempt) {
    Sleep(10);
    file = OpenShared(Path, FILE_APPEND_DATA, OPEN_ALWAYS);
  }
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, Line.data(), static_cast<DWORD>(Line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace sim
