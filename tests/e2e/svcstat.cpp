// Counts what a running service's process holds, for the soak run: Wine's
// /proc figures show memory and threads but not the Windows handles.
//   svcstat NAME    prints "pid=N handles=N threads=N" for the service's process
// pid is the Windows process id; threads are the Windows threads of that process.
// Exit code 0 when the service has a process and both counts were read.
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <vector>

namespace {

DWORD ServiceProcessId(const wchar_t* AName) {
  DWORD pid = 0;
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!scm) return 0;
  SC_HANDLE s = OpenServiceW(scm, AName, SERVICE_QUERY_STATUS);
  if (s) {
    SERVICE_STATUS_PROCESS st{};
    DWORD needed = 0;
    if (QueryServiceStatusEx(s, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&st), sizeof st, &needed))
      pid = st.dwProcessId;
    CloseServiceHandle(s);
  }
  CloseServiceHandle(scm);
  return pid;
}

// The system's handle table (SystemHandleInformation), counted for one process.
// Wine's GetProcessHandleCount answers 0 for every process; this table it
// fills. Windows keeps only the low 16 bits of the owner's id in an entry.
long HandleTableCount(DWORD APid) {
  struct TEntry {
    ULONG Owner;
    BYTE ObjectType;
    BYTE Flags;
    USHORT Handle;
    PVOID Object;
    ACCESS_MASK Access;
  };
  struct TTable {
    ULONG Count;
    TEntry Entries[1];
  };
  const auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
  const NTSTATUS kLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ULONG needed = 0;
    const NTSTATUS st =
        NtQuerySystemInformation(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (st == kLengthMismatch && buffer.size() < (64u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (st < 0) return -1;
    break;
  }
  const auto* table = reinterpret_cast<const TTable*>(buffer.data());
  long n = 0;
  for (ULONG i = 0; i < table->Count; ++i)
    if ((table->Entries[i].Owner & 0xFFFF) == (APid & 0xFFFF)) ++n;
  return n;
}

// -1 when the snapshot cannot be taken.
long ThreadCount(DWORD APid) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  long n = 0;
  THREADENTRY32 te{};
  te.dwSize = sizeof te;
  for (BOOL more = Thread32First(snap, &te); more; more = Thread32Next(snap, &te))
    if (te.th32OwnerProcessID == APid) ++n;
  CloseHandle(snap);
  return n;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: svcstat NAME\n");
    return 2;
  }
  const DWORD pid = ServiceProcessId(argv[1]);
  if (!pid) {
    std::fprintf(stderr, "no process for the service\n");
    return 1;
  }
  HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!p) {
    std::fprintf(stderr, "OpenProcess(%lu) failed: %lu\n", pid, GetLastError());
    return 1;
  }
  DWORD handles = 0;
  const BOOL ok = GetProcessHandleCount(p, &handles);
  const DWORD err = GetLastError();
  CloseHandle(p);
  if (!ok) {
    std::fprintf(stderr, "GetProcessHandleCount failed: %lu\n", err);
    return 1;
  }
  const long counted = handles ? static_cast<long>(handles) : HandleTableCount(pid);
  const long threads = ThreadCount(pid);
  std::printf("pid=%lu handles=%ld threads=%ld\n", pid, counted, threads);
  return threads < 0 || counted < 0 ? 1 : 0;
}
