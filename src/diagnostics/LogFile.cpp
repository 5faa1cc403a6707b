#include "diagnostics/LogFile.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "diagnostics/LogResources.h"
#include "diagnostics/VersionInfo.h"
#include "platform/append_file.h"
#include "platform/clock.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/read_write_lock.h"
#include "platform/system_info.h"
#include "platform/version_resource.h"

namespace {

constexpr int64_t kMegabyte = 1048576;
// Milliseconds between two looks whether the file still has its name, and
// between two tries to write again after a failure: a dead disk or share then
// costs a writer no system call, only a count.
constexpr int64_t kRecheckInterval = 1000;
const String kDashes(60, u'-');
// Same text as the string resource, for executables built without it.
const char16_t kVersionCaption[] = u"Velmora Tillwise. Версия файла: ";

void AppendDigits(String& out, uint32_t value, int width) {
  char16_t buf[10];
  int n = 0;
  do {
    buf[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 10);
  for (int i = n; i < width; ++i) out.push_back(u'0');
  while (n > 0) out.push_back(buf[--n]);
}

void AppendTimeStamp(String& out) {
  const platform::TLocalTime t = platform::ReadLocalClock();
  AppendDigits(out, static_cast<uint32_t>(t.Day), 2);
  out.push_back(u'.');
  AppendDigits(out, static_cast<uint32_t>(t.Month), 2);
  out.push_back(u'.');
  AppendDigits(out, static_cast<uint32_t>(t.Year), 4);
  out.push_back(u' ');
  AppendDigits(out, static_cast<uint32_t>(t.Hour), 2);
  out.push_back(u':');
  AppendDigits(out, static_cast<uint32_t>(t.Minute), 2);
  out.push_back(u':');
  AppendDigits(out, static_cast<uint32_t>(t.Second), 2);
  out.push_back(u'.');
  AppendDigits(out, static_cast<uint32_t>(t.Millisecond), 3);
}

void AppendLineHeader(String& out) {
  out += u"[";
  AppendTimeStamp(out);
  out += u"] [";
  AppendDigits(out, platform::CurrentThreadId(), 8);
  out += u"] ";
}

String ComposeLine(const char16_t* tag, const String& data) {
  String line;
  line.reserve(48 + data.size());
  AppendLineHeader(line);
  line += tag;
  line += data;
  line += u"\r\n";
  return line;
}

String OsDescription(const platform::TOsVersion& os, bool x64) {
  String s = os.Name;
  if (os.ServicePackMajor != 0) s += u" Service Pack " + IntToString(os.ServicePackMajor);
  s += u" (Version " + IntToString(os.Major) + u"." + IntToString(os.Minor) + u", Build " + IntToString(os.Build) +
       u", " + (x64 ? u"64-bit Edition" : u"32-bit Edition") + u")";
  return s;
}

}  // namespace

struct TLogFile::Impl {
  explicit Impl(const std::atomic<bool>& AEnabled) : FEnabled(AEnabled) {}

  // Writers of a line hold FLock shared and write it with one write call; the
  // system puts each write whole at the end of the file, so lines never mix
  // and one thread makes its next line while another's is written. Opening,
  // the header, rotation, closing and the setters hold it exclusively; so does
  // the write of a line that may take the file past its size limit, so that
  // the line is the last one of the file it rotates.
  // FLock guards every field below except the atomics.
  mutable platform::TReadWriteLock FLock;
  platform::TAppendFile FHandle;
  String FFileName;
  // The owner's switch.
  const std::atomic<bool>& FEnabled;
  // Set without the lock; a new value counts from the next write.
  std::atomic<int32_t> FMaxFileSize{0};
  std::atomic<int32_t> FMaxFileCount{0};
  // Bytes in the open file while a size limit is set: taken from the file
  // under the exclusive lock after a write, then counted up by every line
  // written in shared, so the size test needs no query of the file. Without a
  // limit nothing is counted, which spares two writers a contended variable.
  static constexpr int64_t kSizeUnknown = -1;
  std::atomic<int64_t> FSize{kSizeUnknown};
  std::vector<String> FHeader;
  // When the next line looks whether the open file still has its name (an
  // administrator may remove or rename it): a line at or after it takes the
  // exclusive path. Stored under the exclusive lock, read by every writer.
  std::atomic<int64_t> FLookAt{0};
  // While writing fails: when the next try may be made; 0 when nothing failed.
  // Lines before it are counted into FLost, not written. Stored under the
  // exclusive lock, read by every writer.
  std::atomic<int64_t> FRetryAt{0};
  // Lines lost since a line was last written; the next line written is
  // preceded by a line that says how many. Counted by writers in shared too.
  std::atomic<uint64_t> FLost{0};
  // Counts the opens, so that a writer whose write failed in shared closes
  // only the file it failed on, not one opened again since.
  uint64_t FOpenCount = 0;
  // A failed write left part of a line in the file: what comes next starts on
  // a line of its own.
  bool FTorn = false;

  // These expect FLock held exclusively.
  void Open();
  // Opens the file; true when it did and the file existed before.
  bool OpenFile();
  // Opens the file again after it was closed for a move; a failure counts as
  // one of writing.
  void Reopen();
  void Close() { FHandle.Close(); }
  void WriteHeaderLine(const String& text);
  void DoWriteHeader();
  void RotateFiles();
  void WriteExclusive(const std::string& bytes, int64_t now);
  // A line whose write failed on the open number AOpen, with Written of its bytes.
  void LoseLine(int64_t now, uint64_t AOpen, size_t Written);
  // Closes the file; the next try to write waits kRecheckInterval.
  void Fail(int64_t now);
  // Writes the line about lines lost, when there were any; false when that
  // write failed too.
  bool TellLost(int64_t now);

  void WriteString(const String& line);
  // Size limits take effect only with rotation: without it the file just grows.
  bool RotationOn() const {
    return FMaxFileSize.load(std::memory_order_relaxed) > 0 && FMaxFileCount.load(std::memory_order_relaxed) > 0;
  }
  // True when the line may be written in shared: there is no size limit, or
  // its bytes, now counted into FSize, keep the file within it.
  bool CountWithinLimit(int64_t bytes);
  // Deletes the oldest numbered file, moves the others up by one and renames
  // AFile to F.1.log; false when that last rename fails.
  bool TakeIntoNumberedFiles(const String& AFile, int32_t ACount);
};

void TLogFile::Impl::Open() {
  // A file that an earlier run left over the limit is moved away before this
  // run writes to it, so the limit holds from the first line on.
  if (OpenFile() && RotationOn() && FHandle.Size() > FMaxFileSize.load(std::memory_order_relaxed) * kMegabyte)
    RotateFiles();
}

bool TLogFile::Impl::OpenFile() {
  if (FHandle.IsOpen()) return false;
  const String folder = platform::FolderPartOf(FFileName);
  if (!folder.empty() && !platform::IsExistingFolder(folder)) platform::CreateOneFolder(folder);
  const bool existed = platform::IsExistingFile(FFileName);
  if (!FHandle.Open(FFileName)) return false;
  ++FOpenCount;
  FLookAt.store(platform::SteadyMilliseconds() + kRecheckInterval, std::memory_order_relaxed);
  if (!existed) DoWriteHeader();
  // The first line under a size limit takes the exclusive path and learns it.
  FSize.store(kSizeUnknown, std::memory_order_relaxed);
  return existed;
}

void TLogFile::Impl::Reopen() {
  OpenFile();
  if (!FHandle.IsOpen()) Fail(platform::SteadyMilliseconds());
}

void TLogFile::Impl::Fail(int64_t now) {
  Close();
  FRetryAt.store(std::max<int64_t>(now + kRecheckInterval, 1), std::memory_order_relaxed);
}

void TLogFile::Impl::LoseLine(int64_t now, uint64_t AOpen, size_t Written) {
  FLost.fetch_add(1, std::memory_order_relaxed);
  if (Written > 0) FTorn = true;
  if (AOpen == FOpenCount && FHandle.IsOpen()) Fail(now);
}

bool TLogFile::Impl::TellLost(int64_t now) {
  const uint64_t lost = FLost.load(std::memory_order_relaxed);
  if (lost == 0) return true;
  const String count = IntToString(static_cast<long long>(lost));
  std::string bytes = platform::ToAnsi(ComposeLine(u"[ WARN] ", u"Log: " + count + (lost == 1 ? u" line" : u" lines") +
                                                                    u" lost, the log file could not be written"));
  if (FTorn) bytes.insert(0, "\r\n");
  const size_t written = FHandle.Write(bytes);
  if (written != bytes.size()) {
    if (written > 0) FTorn = true;
    Fail(now);
    return false;
  }
  FTorn = false;
  // No writer counts while the lock is held exclusively.
  FLost.store(0, std::memory_order_relaxed);
  return true;
}

bool TLogFile::Impl::CountWithinLimit(int64_t bytes) {
  // 64-bit: thresholds from 2048 MB on and files over 2 GiB compare correctly.
  const int64_t maxSize = FMaxFileSize.load(std::memory_order_relaxed);
  if (maxSize <= 0 || FMaxFileCount.load(std::memory_order_relaxed) <= 0) {
    // Read first: a store of the same value would still take the variable
    // from the other writer.
    if (FSize.load(std::memory_order_relaxed) != kSizeUnknown) FSize.store(kSizeUnknown, std::memory_order_relaxed);
    return true;
  }
  int64_t size = FSize.load(std::memory_order_relaxed);
  do {
    if (size == kSizeUnknown || size + bytes > maxSize * kMegabyte) return false;
  } while (!FSize.compare_exchange_weak(size, size + bytes, std::memory_order_relaxed));
  return true;
}

void TLogFile::Impl::WriteString(const String& line) {
  const std::string bytes = platform::ToAnsi(line);
  const int64_t length = static_cast<int64_t>(bytes.size());
  const int64_t now = platform::SteadyMilliseconds();
  uint64_t failedOn = 0;
  size_t written = 0;
  {
    std::shared_lock<platform::TReadWriteLock> shared(FLock);
    if (!FEnabled.load(std::memory_order_relaxed)) return;
    if (FHandle.IsOpen()) {
      if (now < FLookAt.load(std::memory_order_relaxed) && CountWithinLimit(length)) {
        written = FHandle.Write(bytes);
        if (written == bytes.size()) return;
        failedOn = FOpenCount;
      }
    } else if (now < FRetryAt.load(std::memory_order_relaxed)) {
      FLost.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  // The write failed, the file is to be opened or looked at, or this line may
  // take it past its limit.
  std::unique_lock<platform::TReadWriteLock> exclusive(FLock);
  if (!FEnabled.load(std::memory_order_relaxed)) return;
  if (failedOn != 0)
    LoseLine(now, failedOn, written);
  else
    WriteExclusive(bytes, now);
}

void TLogFile::Impl::WriteExclusive(const std::string& bytes, int64_t now) {
  bool reopening = FRetryAt.load(std::memory_order_relaxed) != 0;
  if (FHandle.IsOpen() && now >= FLookAt.load(std::memory_order_relaxed)) {
    FLookAt.store(now + kRecheckInterval, std::memory_order_relaxed);
    // Removed or renamed: the file is started again under its name.
    if (!FHandle.IsStillNamed(FFileName)) {
      Close();
      reopening = true;
    }
  }
  if (!FHandle.IsOpen()) {
    if (now < FRetryAt.load(std::memory_order_relaxed)) {
      FLost.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    Open();
    if (!FHandle.IsOpen()) {
      // A file never opened is tried again at the next line, as before a
      // first start; one that was written before counts what it loses.
      if (reopening) {
        FLost.fetch_add(1, std::memory_order_relaxed);
        Fail(now);
      }
      return;
    }
  }
  if (!TellLost(now)) {
    FLost.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const size_t written = FHandle.Write(bytes);
  if (written != bytes.size()) {
    LoseLine(now, FOpenCount, written);
    return;
  }
  FRetryAt.store(0, std::memory_order_relaxed);
  if (!RotationOn()) {
    FSize.store(kSizeUnknown, std::memory_order_relaxed);
    return;
  }
  const int64_t size = FHandle.Size();
  FSize.store(size, std::memory_order_relaxed);
  if (size > FMaxFileSize.load(std::memory_order_relaxed) * kMegabyte) RotateFiles();
}

void TLogFile::Impl::WriteHeaderLine(const String& text) {
  if (!FHandle.IsOpen()) return;
  const std::string bytes = platform::ToAnsi(ComposeLine(u"", text));
  FHandle.Write(bytes);
}

void TLogFile::Impl::DoWriteHeader() {
  String caption = platform::LoadExecutableString(IDS_FILE_VERSION_CAPTION);
  if (caption.empty()) caption = kVersionCaption;
  const bool x64 = platform::NativeProcessorIsAmd64();
  WriteHeaderLine(kDashes);
  WriteHeaderLine(caption + VersionToString(ReadExecutableVersion()) + u" " + GetBitnessText());
  WriteHeaderLine(u"OS info: ");
  WriteHeaderLine(OsDescription(platform::ReadOsVersion(), x64));
  // Only x86 and x64 come out of the native-architecture test; ARM64 hosts
  // are told by the next line.
  WriteHeaderLine(x64 ? u"Intel X64" : u"Intel X86");
  if (IsArm64Host()) WriteHeaderLine(u"ARM64: True");
  WriteHeaderLine(kDashes);
  if (!FHeader.empty()) {
    for (const String& line : FHeader) WriteHeaderLine(line);
    WriteHeaderLine(kDashes);
  }
}

void TLogFile::Impl::RotateFiles() {
  const int32_t count = FMaxFileCount.load(std::memory_order_relaxed);
  if (count <= 0) return;
  const String& f = FFileName;
  const String aside = f + u".rotating";
  Close();
  // A file left aside by a rotation that never finished (the process ended in
  // between) first takes the place that rotation would have given it.
  if (platform::IsExistingFile(aside)) TakeIntoNumberedFiles(aside, count);
  // The current file is moved aside first, and never over another file: when
  // another process holds it, or a leftover is still in the way, nothing of
  // the older files is lost and the same file goes on.
  if (!platform::RenameFileTo(f, aside)) {
    Reopen();
    return;
  }
  // Should the first place still be taken, the lines go back rather than be lost.
  if (!TakeIntoNumberedFiles(aside, count)) platform::RenameFileTo(aside, f);
  Reopen();
}

bool TLogFile::Impl::TakeIntoNumberedFiles(const String& AFile, int32_t ACount) {
  const String& f = FFileName;
  const String n = IntToString(ACount);
  platform::DeleteFileAt(f + u"." + n);
  platform::DeleteFileAt(f + u"." + n + u".log");
  for (int32_t k = ACount - 1; k >= 1; --k) {
    const String from = f + u"." + IntToString(k) + u".log";
    if (platform::IsExistingFile(from)) platform::RenameFileTo(from, f + u"." + IntToString(k + 1) + u".log");
  }
  return platform::RenameFileTo(AFile, f + u".1.log");
}

TLogFile::TLogFile() : FImpl(std::make_unique<Impl>(FEnabled)) {}

TLogFile::~TLogFile() {
  std::lock_guard<platform::TReadWriteLock> exclusive(FImpl->FLock);
  FImpl->Close();
}

String TLogFile::GetTimeStamp() {
  String s;
  AppendTimeStamp(s);
  return s;
}

String TLogFile::GetLineHeader() {
  String s;
  AppendLineHeader(s);
  return s;
}

// The level methods never report a failure: whatever goes wrong, the line is
// lost. A disabled log returns before the line is made: no clock, no thread id,
// no allocation.
#define TOVRIK_LOG_LEVEL(Method, Tag)             \
  void TLogFile::Method(const String& Data) {     \
    if (!Enabled()) return;                       \
    try {                                         \
      FImpl->WriteString(ComposeLine(Tag, Data)); \
    } catch (...) {                               \
    }                                             \
  }
TOVRIK_LOG_LEVEL(Trace, u"[TRACE] ")
TOVRIK_LOG_LEVEL(Debug, u"[DEBUG] ")
TOVRIK_LOG_LEVEL(Info, u"[ INFO] ")
TOVRIK_LOG_LEVEL(Warning, u"[ WARN] ")
TOVRIK_LOG_LEVEL(Error, u"[ERROR] ")
TOVRIK_LOG_LEVEL(Critical, u"[ CRIT] ")
#undef TOVRIK_LOG_LEVEL

void TLogFile::Error(const String& Data, const std::exception& E) {
  if (!Enabled()) return;
  try {
    FImpl->WriteString(ComposeLine(u"[ERROR] ", Data + u" " + ExceptionMessage(E)));
  } catch (...) {
  }
}

void TLogFile::SetHeader(const String& AHeader) {
  std::vector<String> lines;
  size_t start = 0;
  while (start < AHeader.size()) {
    size_t end = AHeader.find_first_of(u"\r\n", start);
    if (end == String::npos) end = AHeader.size();
    lines.push_back(AHeader.substr(start, end - start));
    if (end < AHeader.size() && AHeader[end] == u'\r' && end + 1 < AHeader.size() && AHeader[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  std::lock_guard<platform::TReadWriteLock> exclusive(FImpl->FLock);
  FImpl->FHeader = std::move(lines);
}

void TLogFile::WriteHeader() {
  try {
    std::lock_guard<platform::TReadWriteLock> exclusive(FImpl->FLock);
    FImpl->DoWriteHeader();
    FImpl->FSize.store(Impl::kSizeUnknown, std::memory_order_relaxed);
  } catch (...) {
  }
}

void TLogFile::SetEnabled(bool Value) {
  std::lock_guard<platform::TReadWriteLock> exclusive(FImpl->FLock);
  if (Value == FEnabled.load()) return;
  FEnabled.store(Value);
  FImpl->Close();
  FImpl->FRetryAt.store(0);  // the next line tries at once
}

String TLogFile::FileName() const {
  std::shared_lock<platform::TReadWriteLock> shared(FImpl->FLock);
  return FImpl->FFileName;
}

void TLogFile::SetFileName(const String& Value) {
  std::lock_guard<platform::TReadWriteLock> exclusive(FImpl->FLock);
  if (Value == FImpl->FFileName) return;
  FImpl->Close();
  FImpl->FRetryAt.store(0);  // the next line tries at once
  FImpl->FFileName = Value;
}

int32_t TLogFile::MaxFileSize() const { return FImpl->FMaxFileSize.load(); }
void TLogFile::SetMaxFileSize(int32_t Value) { FImpl->FMaxFileSize.store(Value); }
int32_t TLogFile::MaxFileCount() const { return FImpl->FMaxFileCount.load(); }
void TLogFile::SetMaxFileCount(int32_t Value) { FImpl->FMaxFileCount.store(Value); }

namespace {

// Owns the process log. Deliberately not a static object: link threads may
// still write while static objects are destroyed; FreeGlobalLog frees it.
std::atomic<TLogFile*> gGlobalLog{nullptr};

}  // namespace

TLogFile& GlobalLog() {
  TLogFile* log = gGlobalLog.load(std::memory_order_acquire);
  if (log != nullptr) return *log;
  auto fresh = std::make_unique<TLogFile>();
  TLogFile* expected = nullptr;
  // Two first callers at once: one instance wins, the other is dropped.
  if (gGlobalLog.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel)) return *fresh.release();
  return *expected;
}

void FreeGlobalLog() { std::unique_ptr<TLogFile>(gGlobalLog.exchange(nullptr, std::memory_order_acq_rel)).reset(); }
