/*
 * Reads the Windows version and the native processor. Lookup finds RtlGetVersion and
 * IsWow64Process2 at run time, so the program still loads on a system that lacks either.
 * ReadOsVersion fills one version record, by RtlGetVersion or else by GetVersionExW, and
 * ReleaseName chooses the name from that same record.
 */
#include <windows.h>

#include "platform/system_info.h"

namespace platform {
namespace {

using TRtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using TIsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);

// GetModuleHandleW finds only modules already loaded and adds no reference, so there is nothing to
// free. Fn must match the function's real signature, because the cast checks nothing; null means
// the module or the function is absent.
template <typename Fn>
Fn Lookup(const wchar_t* AModule, const char* AName) {
  HMODULE h = GetModuleHandleW(AModule);
  if (h == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(h, AName)));
}

const char16_t* ReleaseName(const OSVERSIONINFOEXW& AV) {
  const bool server = AV.wProductType != VER_NT_WORKSTATION;
  const DWORD major = AV.dwMajorVersion, minor = AV.dwMinorVersion;
  if (major == 5 && minor == 0) return u"Windows 2000";
  if (major == 5 && minor == 1) return u"Windows XP";
  if (major == 5 && minor == 2) {
    // A workstation with version 5.2 is the 64-bit edition of XP.
    if (!server) return u"Windows XP";
    return GetSystemMetrics(SM_SERVERR2) != 0 ? u"Windows Server 2003 R2" : u"Windows Server 2003";
  }
  if (major == 6 && minor == 0) return server ? u"Windows Server 2008" : u"Windows Vista";
  if (major == 6 && minor == 1) return server ? u"Windows Server 2008 R2" : u"Windows 7";
  if (major == 6 && minor == 2) return server ? u"Windows Server 2012" : u"Windows 8";
  if (major == 6 && minor == 3) return server ? u"Windows Server 2012 R2" : u"Windows 8.1";
  // Later releases also report 10.0, so only Build tells them apart.
  if (major == 10 && minor == 0) return server ? u"Windows Server 2016" : u"Windows 10";
  return u"Windows";
}

}  // namespace

TOsVersion ReadOsVersion() {
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof v;
  // GetVersionEx reports an old version to programs without a matching manifest.
  auto rtlGetVersion = Lookup<TRtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
  if (rtlGetVersion == nullptr || rtlGetVersion(&v) != 0) {
    // The fallback starts from a cleared record, so nothing a failed call left behind survives;
    // the size must be set again because GetVersionExW checks it.
    v = OSVERSIONINFOEXW{};
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&v));
#pragma GCC diagnostic pop
  }
  TOsVersion os;
  os.Name = ReleaseName(v);
  os.Major = v.dwMajorVersion;
  os.Minor = v.dwMinorVersion;
  os.Build = v.dwBuildNumber;
  os.ServicePackMajor = v.wServicePackMajor;
  return os;
}

bool NativeProcessorIsAmd64() {
  SYSTEM_INFO si{};
  // GetSystemInfo would describe an x86 processor to a 32-bit process under WOW64.
  GetNativeSystemInfo(&si);
  return si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool QueryNativeMachine(uint16_t& AMachine) {
  // Windows 10 1709 and later only: absent on older systems.
  auto isWow64Process2 = Lookup<TIsWow64Process2Fn>(L"kernel32.dll", "IsWow64Process2");
  if (isWow64Process2 == nullptr) return false;
  USHORT process = 0, native = 0;
  if (!isWow64Process2(GetCurrentProcess(), &process, &native)) return false;
  AMachine = native;
  return true;
}

}  // namespace platform
