// A small service-manager client for the end-to-end tests. Wine's sc sends no
// pause or continue and shows no checkpoints while a start is pending; this
// client does both through ControlService and QueryServiceStatus.
//   svcclient start NAME [TIMEOUT_MS]          start, print every status seen until it leaves start pending
//   svcclient control NAME CODE [TIMEOUT_MS]   send a control code, then wait for the state it ends in
//   svcclient wait NAME STATE [TIMEOUT_MS]     wait until the service reports STATE (a number)
//   svcclient query NAME                       print the current status
// Status lines: "state=N checkpoint=N hint=N accepted=N". Exit code 0 on success.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

bool Query(SC_HANDLE AS, SERVICE_STATUS& ASt) { return QueryServiceStatus(AS, &ASt) != 0; }

void Print(const SERVICE_STATUS& ASt) {
  std::printf("state=%lu checkpoint=%lu hint=%lu accepted=%lu\n", ASt.dwCurrentState, ASt.dwCheckPoint, ASt.dwWaitHint,
              ASt.dwControlsAccepted);
  std::fflush(stdout);
}

bool Pending(DWORD AState) {
  return AState == SERVICE_START_PENDING || AState == SERVICE_STOP_PENDING || AState == SERVICE_PAUSE_PENDING ||
         AState == SERVICE_CONTINUE_PENDING;
}

// The state a control code ends in, or 0 where it leaves the state as it is.
DWORD EndState(DWORD ACode) {
  switch (ACode) {
    case SERVICE_CONTROL_STOP:
      return SERVICE_STOPPED;
    case SERVICE_CONTROL_PAUSE:
      return SERVICE_PAUSED;
    case SERVICE_CONTROL_CONTINUE:
      return SERVICE_RUNNING;
    default:
      return 0;
  }
}

// Polls every 5 ms, printing each status that differs from the last one, until
// Done(state) or the timeout. Returns the last status.
template <class F>
SERVICE_STATUS Watch(SC_HANDLE AS, DWORD ATimeoutMs, F ADone) {
  SERVICE_STATUS last{}, st{};
  bool first = true;
  const ULONGLONG until = GetTickCount64() + ATimeoutMs;
  for (;;) {
    if (Query(AS, st)) {
      if (first || std::memcmp(&st, &last, sizeof st) != 0) Print(st);
      first = false;
      last = st;
      if (ADone(st.dwCurrentState)) break;
    } else {
      std::fprintf(stderr, "QueryServiceStatus failed: %lu\n", GetLastError());
    }
    if (GetTickCount64() > until) break;
    Sleep(5);
  }
  return last;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: svcclient start|control|wait|query NAME [...]\n");
    return 2;
  }
  const std::wstring cmd = argv[1];
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!scm) {
    std::fprintf(stderr, "OpenSCManager failed: %lu\n", GetLastError());
    return 1;
  }
  SC_HANDLE s = OpenServiceW(scm, argv[2], SERVICE_ALL_ACCESS);
  if (!s) {
    std::fprintf(stderr, "OpenService failed: %lu\n", GetLastError());
    return 1;
  }
  int rc = 0;
  SERVICE_STATUS st{};
  if (cmd == L"start") {
    const DWORD timeout = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 60000;
    if (!StartServiceW(s, 0, nullptr)) {
      std::fprintf(stderr, "StartService failed: %lu\n", GetLastError());
      rc = 1;
    } else {
      st = Watch(s, timeout, [](DWORD AState) { return AState != SERVICE_START_PENDING; });
      rc = st.dwCurrentState == SERVICE_RUNNING ? 0 : 1;
    }
  } else if (cmd == L"control" && argc > 3) {
    const DWORD code = wcstoul(argv[3], nullptr, 10);
    const DWORD timeout = argc > 4 ? wcstoul(argv[4], nullptr, 10) : 30000;
    if (!ControlService(s, code, &st)) {
      std::fprintf(stderr, "ControlService failed: %lu\n", GetLastError());
      rc = 1;
    } else {
      Print(st);
      // The service thread handles a code after ControlService has returned, so
      // the answer may still show the old state: wait for the code's end state.
      const DWORD target = EndState(code);
      st = Watch(s, timeout, [target](DWORD AState) { return target ? AState == target : !Pending(AState); });
    }
  } else if (cmd == L"wait" && argc > 3) {
    const DWORD want = wcstoul(argv[3], nullptr, 10);
    const DWORD timeout = argc > 4 ? wcstoul(argv[4], nullptr, 10) : 30000;
    st = Watch(s, timeout, [want](DWORD AState) { return AState == want; });
    rc = st.dwCurrentState == want ? 0 : 1;
  } else if (cmd == L"query") {
    if (Query(s, st))
      Print(st);
    else
      rc = 1;
  } else {
    rc = 2;
  }
  CloseServiceHandle(s);
  CloseServiceHandle(scm);
  return rc;
}
