// The event-log message table carried in tovriksvc.exe, read back the way the
// event viewer reads it: FormatMessageW with the entry's language.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring ServiceExecutable() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  path.resize(path.find_last_of(L'\\') + 1);
  return path + L"..\\..\\src\\service\\tovriksvc.exe";
}

// Returns the formatted text, or "<none>" when the table lacks the ID.
std::wstring Format(HMODULE AM, DWORD AId, WORD ALang, const wchar_t* AArg) {
  wchar_t* buf = nullptr;
  DWORD_PTR args[1] = {reinterpret_cast<DWORD_PTR>(AArg)};
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, AM,
                     AId, ALang, reinterpret_cast<wchar_t*>(&buf), 0, reinterpret_cast<va_list*>(args));
  if (n == 0) return L"<none>";
  std::wstring text(buf, n);
  LocalFree(buf);
  return text;
}

// The table stores the Russian texts as CP1251 bytes, which FormatMessageW
// decodes in the active ANSI code page, as Windows does. Where that is not
// 1251, the bytes are recovered and decoded as 1251 to check what is stored.
std::wstring AsStoredIn1251(const std::wstring& AText) {
  if (GetACP() == 1251) return AText;
  std::string bytes(AText.size() * 2 + 1, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, AText.c_str(), static_cast<int>(AText.size()), bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, nullptr);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(1251, 0, bytes.data(), n, out.data(), n);
  return out;
}

TEST(MessageTable, EnglishAndRussianTexts) {
  const UINT acp = GetACP();
  ASSERT_TRUE(acp == 1252 || acp == 1251) << acp;
  HMODULE m = LoadLibraryExW(ServiceExecutable().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(m, nullptr) << GetLastError();
  const WORD en = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  const WORD ru = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
  struct {
    DWORD Id;
    WORD Lang;
    const wchar_t* Arg;
    bool CyrillicTemplate;
    const wchar_t* Expected;
  } cases[] = {
      // ID 1 is the bare insertion: the text written is the text shown, in any code page.
      {1, en, L"Служба запущена", false, L"Служба запущена\r\n"},
      {1, ru, L"Ошибка при запуске службы: x", false, L"Ошибка при запуске службы: x\r\n"},
      {3, en, nullptr, false, L"Service started\r\n"},
      {3, ru, nullptr, true, L"Служба запущена\r\n"},
      {4, en, nullptr, false, L"Service stopped\r\n"},
      {4, ru, nullptr, true, L"Служба остановлена\r\n"},
      {0xC0000002, en, L"disk", false, L"Error: disk\r\n"},
      {0xC0000002, ru, L"disk", true, L"Ошибка: disk\r\n"},
      // A register's outage and its end: the bare insertion under IDs of their own.
      {0x80000005, ru, L"Связь с кассой на COM3 не работает 30 с: x", false,
       L"Связь с кассой на COM3 не работает 30 с: x\r\n"},
      {0x40000006, en, L"Связь с кассой на COM3 снова работает", false, L"Связь с кассой на COM3 снова работает\r\n"},
      {0x40000007, ru, L"Связь с кассой на COM3 больше не отслеживается: x", false,
       L"Связь с кассой на COM3 больше не отслеживается: x\r\n"},
      {0, en, nullptr, false, L"<none>"},
      {2, en, nullptr, false, L"<none>"},
  };
  for (const auto& c : cases) {
    const std::wstring text = Format(m, c.Id, c.Lang, c.Arg);
    EXPECT_EQ(c.CyrillicTemplate ? AsStoredIn1251(text) : text, c.Expected) << c.Id << " " << c.Lang;
  }
  FreeLibrary(m);
}

}  // namespace
