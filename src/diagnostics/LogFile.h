#pragma once
// The process log: one TLogFile per process, reached through GlobalLog. It
// keeps the file (open, write, rotate, find it again); what a line says is
// made in LogLine, LogFormat and LogHeader.
#include <atomic>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>

#include "diagnostics/LogLine.h"
#include "diagnostics/LogParams.h"
#include "diagnostics/LogVariant.h"
#include "platform/text.h"

class TLogFile {
 public:
  TLogFile();
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  // One line each; none of them ever reports a failure. Inline, so that a
  // line of a disabled log costs its caller a load and a branch.
  void Trace(const String& AData) { Line(TLogLevel::Trace, AData); }
  void Debug(const String& AData) { Line(TLogLevel::Debug, AData); }
  void Info(const String& AData) { Line(TLogLevel::Info, AData); }
  void Warning(const String& AData) { Line(TLogLevel::Warning, AData); }
  void Error(const String& AData) { Line(TLogLevel::Error, AData); }
  void Critical(const String& AData) { Line(TLogLevel::Critical, AData); }
  // The same with the level known only at run time.
  void Write(TLogLevel ALevel, const String& AData) { Line(ALevel, AData); }
  // AData, one blank and the exception's message.
  void Error(const String& AData, const std::exception& AError) { Line(TLogLevel::Error, AData, AError); }

  // With a parameter list and/or a result: AData, the list in parentheses,
  // "=" and the result's text, with nothing in between. A braced list always
  // means a parameter list: Debug(u"Open", {3, "abc"}, TVariant::Boolean(true))
  // writes Open(3, 'abc')=True.
  void Trace(const String& AData, std::initializer_list<TParam> AParams) { Line(TLogLevel::Trace, AData, AParams); }
  void Debug(const String& AData, std::initializer_list<TParam> AParams) { Line(TLogLevel::Debug, AData, AParams); }
  void Info(const String& AData, std::initializer_list<TParam> AParams) { Line(TLogLevel::Info, AData, AParams); }
  void Error(const String& AData, std::initializer_list<TParam> AParams) { Line(TLogLevel::Error, AData, AParams); }
  void Debug(const String& AData, std::initializer_list<TParam> AParams, const TVariant& AResult) {
    Line(TLogLevel::Debug, AData, AParams, AResult);
  }
  void Trace(const String& AData, const TParams& AParams) { Line(TLogLevel::Trace, AData, AParams); }
  void Debug(const String& AData, const TParams& AParams) { Line(TLogLevel::Debug, AData, AParams); }
  void Info(const String& AData, const TParams& AParams) { Line(TLogLevel::Info, AData, AParams); }
  void Error(const String& AData, const TParams& AParams) { Line(TLogLevel::Error, AData, AParams); }
  void Debug(const String& AData, const TParams& AParams, const TVariant& AResult) {
    Line(TLogLevel::Debug, AData, AParams, AResult);
  }
  void Debug(const String& AData, const TVariant& AResult) { Line(TLogLevel::Debug, AData, AResult); }

  // Extra lines after the standard header block, one per line of AHeader.
  void SetHeader(const String& AHeader);
  // The header block into the open file now; nothing when none is open.
  void WriteHeader();

  // Inline: callers such as TLogger ask it before they make their text.
  bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }
  void SetEnabled(bool AValue);
  String FileName() const;
  void SetFileName(const String& AValue);
  // True (the default): the file stays open between lines, and while another
  // process holds the file one line waits up to 2 s for it, without the lock;
  // the lines of other threads meanwhile return at once and are written after
  // it. False: each line opens the file and closes it again, without waiting:
  // for the short runs that install or control the service, which leave the
  // file to the service they start.
  void SetKeepOpen(bool AValue);
  int32_t MaxFileSize() const;
  // Megabytes; with MaxFileCount above 0 a file past it is rotated (a rotation
  // that cannot move every file moves none, and is tried again after another
  // tenth of the limit has been written). A fresh log has neither: the service
  // sets both from its settings (LogMaxSizeMB, LogMaxFiles) in LoadSettings.
  void SetMaxFileSize(int32_t AValue);
  int32_t MaxFileCount() const;
  void SetMaxFileCount(int32_t AValue);

 private:
  // The one home of every level method: the test inline, before any call;
  // the line itself made and written out of line.
  template <typename... TArgs>
  void Line(TLogLevel ALevel, const TArgs&... AArgs) {
    if (Enabled()) WriteLine(ALevel, AArgs...);
  }
  // A line of the log that was on when it was asked for, in the shapes of the
  // level methods. A line that cannot be made (no memory left) or written is
  // lost rather than reported.
  void WriteLine(TLogLevel ALevel, const String& AText) noexcept;
  void WriteLine(TLogLevel ALevel, const String& AData, const std::exception& AError) noexcept;
  void WriteLine(TLogLevel ALevel, const String& AData, const TParams& AParams) noexcept;
  void WriteLine(TLogLevel ALevel, const String& AData, const TParams& AParams, const TVariant& AResult) noexcept;
  void WriteLine(TLogLevel ALevel, const String& AData, const TVariant& AResult) noexcept;
  void WriteLine(TLogLevel ALevel, const String& AData, std::initializer_list<TParam> AParams) noexcept;
  void WriteLine(TLogLevel ALevel, const String& AData, std::initializer_list<TParam> AParams,
                 const TVariant& AResult) noexcept;

  // Stored under the log's lock; read without it by every level method before
  // it makes its line, and again under the lock before the line is written.
  std::atomic<bool> FEnabled{false};
  // The file, its lock and its rotation (LogFile.cpp).
  struct TSink;
  std::unique_ptr<TSink> FSink;
};

namespace log_global {

// Owns the process log. Deliberately not a static object: link threads may
// still write while static objects are destroyed; FreeGlobalLog frees it.
extern std::atomic<TLogFile*> gGlobalLog;
// The first use: makes the process log (thread-safe).
TLogFile& MakeGlobalLog();

}  // namespace log_global

// The process log, created on first use. Inline: a line of a disabled log
// costs its caller the load of the pointer and the load of the switch.
inline TLogFile& GlobalLog() {
  TLogFile* log = log_global::gGlobalLog.load(std::memory_order_acquire);
  return log != nullptr ? *log : log_global::MakeGlobalLog();
}

// Frees the process log at process end, after the code that may still log;
// a later GlobalLog call gets a fresh, disabled instance.
void FreeGlobalLog();
