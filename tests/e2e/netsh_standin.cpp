// Stands in for netsh.exe in the test prefix's system folder and keeps, beside
// itself:
// - netsh-calls.txt: its command line, one line per call, written once the
//   call has done its work;
// - netsh-rules.txt: the rules there are, one name a line, as netsh keeps
//   them: an add adds one rule of its name, a delete removes every one;
// - netsh-slow.txt, when a test writes it: "MS COUNT" makes the next COUNT
//   deletes take MS milliseconds each before they remove their rule;
// - netsh-down, while a test keeps it: the firewall is not running, and every
//   call fails with exit code 1 and changes no rule (recorded all the same).
// Several instances run at once: each takes netsh-lock for its reads and writes.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring gFolder;

std::wstring Beside(const wchar_t* AName) { return gFolder + AName; }

// Held while the files are read and written.
class TLock {
 public:
  TLock() {
    for (int attempt = 0; attempt < 3000; ++attempt) {
      FFile = CreateFileW(Beside(L"netsh-lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (FFile != INVALID_HANDLE_VALUE) return;
      Sleep(10);
    }
  }
  ~TLock() {
    if (FFile != INVALID_HANDLE_VALUE) CloseHandle(FFile);
  }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

 private:
  HANDLE FFile = INVALID_HANDLE_VALUE;
};

std::string Utf8(const std::wstring& AText) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, AText.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
  utf8.resize(bytes > 0 ? bytes - 1 : 0);
  return utf8;
}

std::vector<std::string> ReadLines(const std::wstring& APath) {
  std::vector<std::string> lines;
  std::ifstream in(APath.c_str(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void WriteLines(const std::wstring& APath, const std::vector<std::string>& ALines) {
  std::ofstream out(APath.c_str(), std::ios::binary | std::ios::trunc);
  for (const std::string& line : ALines) out << line << "\r\n";
}

// The word after "name=" in the command line; empty when there is none.
std::string RuleName(const std::string& ACommandLine) {
  const size_t at = ACommandLine.find("name=");
  if (at == std::string::npos) return std::string();
  const size_t end = ACommandLine.find_first_of(" \t\"", at + 5);
  return ACommandLine.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
}

// Takes one slow delete from netsh-slow.txt; its pause, or 0.
int TakeSlowDelete() {
  TLock lock;
  std::ifstream in(Beside(L"netsh-slow.txt").c_str());
  int ms = 0, count = 0;
  if (!(in >> ms >> count) || count <= 0) return 0;
  in.close();
  std::ofstream out(Beside(L"netsh-slow.txt").c_str(), std::ios::trunc);
  out << ms << " " << count - 1 << "\r\n";
  return ms;
}

}  // namespace

int wmain() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  gFolder.assign(self, n);
  gFolder.resize(gFolder.find_last_of(L'\\') + 1);
  const std::string line = Utf8(GetCommandLineW());
  const std::string name = RuleName(line);
  const bool add = line.find(" add rule ") != std::string::npos;
  const bool remove = line.find(" delete rule ") != std::string::npos;

  if (remove) {
    const int ms = TakeSlowDelete();
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
  }
  TLock lock;
  const bool down = GetFileAttributesW(Beside(L"netsh-down").c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!down && !name.empty() && (add || remove)) {
    std::vector<std::string> rules = ReadLines(Beside(L"netsh-rules.txt"));
    if (add)
      rules.push_back(name);
    else
      rules.erase(std::remove(rules.begin(), rules.end(), name), rules.end());
    WriteLines(Beside(L"netsh-rules.txt"), rules);
  }
  std::ofstream calls(Beside(L"netsh-calls.txt").c_str(), std::ios::binary | std::ios::app);
  calls << line << "\r\n";
  return calls && !down ? 0 : 1;
}
