/*
 * Searches the Application log backwards in blocks of raw records and stops at the first match,
 * which is therefore the newest. The log handle keeps the read position between blocks, and a
 * closer releases it on every return. Failures come back as a status and the system's message.
 */
#include "platform/event_log_read.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/system_error.h"
#include "platform/wide_text_win.h"

namespace platform {

namespace {

struct TEventLogCloser {
  void operator()(HANDLE AH) const { CloseEventLog(AH); }
};

// Empty when the system cannot convert the time.
String LocalTimeText(DWORD ASecondsSince1970) {
  // 116444736000000000: the 1970 epoch in 100-ns steps since 1601.
  ULARGE_INTEGER t;
  t.QuadPart = static_cast<ULONGLONG>(ASecondsSince1970) * 10000000ULL + 116444736000000000ULL;
  FILETIME utc{t.LowPart, t.HighPart}, local;
  SYSTEMTIME s;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &s)) return String();
  char text[32];
  std::snprintf(text, sizeof text, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d", s.wDay, s.wMonth, s.wYear, s.wHour, s.wMinute,
                s.wSecond);
  return AsciiToString(text);
}

bool SameSource(const wchar_t* AName, const String& ASource) {
  return CompareStringOrdinal(AName, -1, Wide(ASource), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

// The status starts as Unavailable, so the failure paths only fill in Error.
TEventLogReadResult ReadNewestEvent(const String& ASource, uint16_t AEventCode) {
  TEventLogReadResult result;
  const std::unique_ptr<void, TEventLogCloser> log(OpenEventLogW(nullptr, L"Application"));
  if (!log) {
    result.Error = SystemErrorMessage(GetLastError());
    return result;
  }
  std::vector<BYTE> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0, needed = 0;
    if (!ReadEventLogW(log.get(), EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &read, &needed)) {
      const DWORD error = GetLastError();
      // The next record is larger than the buffer. The failed read did not move the position, so
      // the same record is read again after growing.
      if (error == ERROR_INSUFFICIENT_BUFFER && needed > buffer.size()) {
        buffer.resize(needed);
        continue;
      }
      if (error == ERROR_HANDLE_EOF) {
        result.Status = TEventLogReadStatus::NotFound;
      } else {
        result.Error = SystemErrorMessage(error);
      }
      return result;
    }
    // Records follow one another, newest first; each names its source right after its header.
    for (DWORD at = 0; at + sizeof(EVENTLOGRECORD) <= read;) {
      const auto* record = reinterpret_cast<const EVENTLOGRECORD*>(buffer.data() + at);
      // A length below the header size could keep the loop from advancing, and one past the bytes
      // read would lead outside the block.
      if (record->Length < sizeof(EVENTLOGRECORD) || at + record->Length > read) break;
      const auto* source = reinterpret_cast<const wchar_t*>(record + 1);
      // The upper half holds severity and facility bits: 0xC0000007 matches code 7.
      if ((record->EventID & 0xFFFF) == AEventCode && SameSource(source, ASource)) {
        result.Status = TEventLogReadStatus::Found;
        result.Entry.EventType = record->EventType;
        result.Entry.EventID = record->EventID;
        result.Entry.Time = LocalTimeText(record->TimeGenerated);
        // An entry without insertion strings is still a match; its Text stays empty.
        if (record->NumStrings > 0 && record->StringOffset < record->Length)
          result.Entry.Text = FromWide(reinterpret_cast<const wchar_t*>(buffer.data() + at + record->StringOffset));
        return result;
      }
      at += record->Length;
    }
  }
}

}  // namespace platform
