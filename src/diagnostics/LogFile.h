#pragma once
// The process log: one TLogFile per process, reached through GlobalLog.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "diagnostics/LogParams.h"
#include "diagnostics/LogVariant.h"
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

  // With a parameter list and/or a result: Data, the list in parentheses,
  // "=" and the result's text, with nothing in between. A braced list always
  // means a parameter list: Debug(u"Open", {3, "abc"}, TVariant::Boolean(true))
  // writes Open(3, 'abc')=True.
  void Trace(const String& Data, std::initializer_list<TParam> Params);
  void Debug(const String& Data, std::initializer_list<TParam> Params);
  void Info(const String& Data, std::initializer_list<TParam> Params);
  void Error(const String& Data, std::initializer_list<TParam> Params);
  void Debug(const String& Data, std::initializer_list<TParam> Params, const TVariant& Result);
  void Trace(const String& Data, const TParams& Params);
  void Debug(const String& Data, const TParams& Params);
  void Info(const String& Data, const TParams& Params);
  void Error(const String& Data, const TParams& Params);
  void Debug(const String& Data, const TParams& Params, const TVariant& Result);
  void Debug(const String& Data, const TVariant& Result);

  // Value formatting of the overloads above; no instance state.
  static TVariantArray ParamsToVariants(const TParams& Params);
  // Printable runs in single quotes, control characters as #$hh: a, CR, LF, b
  // gives 'a'#$0D#$0A'b'. A quote inside is copied as it is.
  static String QuoteString(const String& S);
  // "NULL" for null; 8-bit, OLE and argument strings quoted; all else plain.
  static String VariantToLogText(const TVariant& V);
  // "(" + the texts joined by ", " + ")"; an empty text adds no separator
  // while nothing precedes it.
  static String FormatValueList(const TVariantArray& A);
  static String FormatParams(const TParams& Params);

  void SetHeader(const String& AHeader);
  void WriteHeader();

  // Inline: callers such as TLogger ask it before they make their text.
  bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }
  void SetEnabled(bool Value);
  String FileName() const;
  void SetFileName(const String& Value);
  int32_t MaxFileSize() const;
  void SetMaxFileSize(int32_t Value);
  int32_t MaxFileCount() const;
  void SetMaxFileCount(int32_t Value);

 private:
  // Stored under the log's lock; read without it by every level method before
  // it makes its line, and again under the lock before the line is written.
  std::atomic<bool> FEnabled{false};
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

// The process log, created on first use (thread-safe).
TLogFile& GlobalLog();

// Frees the process log at process end, after the code that may still log;
// a later GlobalLog call gets a fresh, disabled instance.
void FreeGlobalLog();
