#pragma once
// The process log: one TLogFile per process, reached through GlobalLog.
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/text.h"

class TLogFile {
 public:
  TLogFile();
  virtual ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  // "dd.mm.yyyy hh:nn:ss.zzz" of the local clock.
  static String GetTimeStamp();
  // "[" time stamp "] [" thread id, 8 digits at least "] ".
  static String GetLineHeader();

  // One line each; none of them ever reports a failure.
  void Trace(const String& Data);
  void Debug(const String& Data);
  void Info(const String& Data);
  void Warning(const String& Data);
  void Error(const String& Data);
  void Critical(const String& Data);
  void Error(const String& Data, const std::exception& E);

  void SetHeader(const String& AHeader);
  void WriteHeader();

  bool Enabled() const;
  void SetEnabled(bool Value);
  String FileName() const;
  void SetFileName(const String& Value);
  int32_t MaxFileSize() const;
  void SetMaxFileSize(int32_t Value);
  int32_t MaxFileCount() const;
  void SetMaxFileCount(int32_t Value);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process log, created on first use (thread-safe).
TLogFile& GlobalLog();

// Frees the process log at process end, after the code that may still log;
// a later GlobalLog call gets a fresh, disabled instance.
void FreeGlobalLog();
