#include "diagnostics/LogFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/LogFormat.h"
#include "diagnostics/LogHeader.h"
#include "platform/append_file.h"
#include "platform/clock.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/read_write_lock.h"
#include "platform/service_paths.h"

namespace {

constexpr int64_t kMegabyte = 1048576;
// Milliseconds between two looks whether the file still has its name, and
// between two tries to write again after a failure: a dead disk or share then
// costs a writer no system call, only a count.
constexpr int64_t kRecheckInterval = 1000;
// How long an open waits while another process holds the file, and how often
// it tries meanwhile: a run of the program that installs or controls the
// service holds it for a line, as the old process does until it has ended.
constexpr int64_t kHolderWait = 2000;
constexpr int64_t kHolderPoll = 25;
// Lines of other threads kept while one line waits for a holder; more are lost
// (and counted), so that a holder that stays cannot fill the memory.
constexpr size_t kPendingLimit = 4 * 1048576;
// A rotation that could not complete is tried again after this part of the
// size limit has been written since: a viewer that holds one of the files
// costs a try now and then, not one per line, and the file outgrows the limit
// by no more than this part between two tries.
constexpr int64_t kRotationRetryPart = 10;

// The number of a rotated file from the rest of its name after F + ".":
// "12.log" gives 12; anything not written by the log itself gives 0.
int64_t RotatedNumber(const String& AEnding) {
  const size_t digits = AEnding.size() >= 4 ? AEnding.size() - 4 : 0;
  if (digits == 0 || digits > 18 || AEnding.compare(digits, 4, u".log") != 0 || AEnding[0] == u'0') return 0;
  int64_t number = 0;
  for (size_t i = 0; i < digits; ++i) {
    if (AEnding[i] < u'0' || AEnding[i] > u'9') return 0;
    number = number * 10 + (AEnding[i] - u'0');
  }
  return number;
}

}  // namespace

struct TLogFile::TSink {
  explicit TSink(const std::atomic<bool>& AEnabled) : FEnabled(AEnabled) {}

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
  // False: each line opens the file and closes it again before the exclusive
  // lock is let go (so a writer in shared never finds it open), and a held
  // file is not waited for.
  bool FKeepOpen = true;
  // A wait for a holder that ran out is not made again until the file opens:
  // a process that keeps holding it costs each line no more than a try.
  bool FWaitForHolder = true;
  // While the file is held, one line waits for it without the lock (the
  // waiter) and the lines of other threads are kept in FPending, in order
  // after it, so that none of them waits; whoever opens the file first writes
  // them. FWaitNumber tells a waiter whether the wait it sleeps in is still
  // its own; FWaitersOut counts the waiters asleep, whom the destructor awaits.
  bool FWaiting = false;
  uint64_t FWaitNumber = 0;
  int FWaitersOut = 0;
  std::vector<std::string> FPending;
  size_t FPendingBytes = 0;
  // Lines kept for a file written before are counted as lost when the wait
  // runs out, as any line of such a file is; a file never opened loses them
  // silently.
  bool FPendingCounts = false;
  // After a rotation that could not complete: the size past which it is tried
  // again; 0 otherwise. Stored under the exclusive lock, read by every writer.
  std::atomic<int64_t> FRotateAfter{0};

  // These expect FLock held exclusively.
  void Open();
  // Opens the file; true when it did and the file existed before.
  bool OpenFile();
  // Opens the file again after it was closed for a move; a failure counts as
  // one of writing, unless another process holds the file: the next line then
  // waits for it.
  void Reopen();
  void Close() { FHandle.Close(); }
  void WriteHeaderLine(const String& AText);
  void DoWriteHeader();
  void RotateFiles();
  // True when the line was kept for a holder of the file and this thread is to
  // wait for it (WaitForHolder).
  bool WriteExclusive(const std::string& ABytes, int64_t ANow);
  // The line to the open file: first any lost-lines line, then the size test.
  void WriteOpen(const std::string& ABytes, int64_t ANow);
  // Keeps a line while the file is held; true when it starts the wait.
  bool KeepForHolder(const std::string& ABytes, bool ACounts);
  // Writes the kept lines to the file just opened.
  void WriteKept(int64_t ANow);
  // Ends a wait without writing its lines; ACount counts them as lost.
  void DropKept(bool ACount);
  // Takes the lock again every kHolderPoll, up to kHolderWait, until the file
  // opens or another line has opened it; the lock is held on entry and return.
  void WaitForHolder(std::unique_lock<platform::TReadWriteLock>& AExclusive);
  // A line whose write failed on the open number AOpen, with AWritten of its bytes.
  void LoseLine(int64_t ANow, uint64_t AOpen, size_t AWritten);
  // Closes the file; the next try to write waits kRecheckInterval.
  void Fail(int64_t ANow);
  // Writes the line about lines lost, when there were any; false when that
  // write failed too.
  bool TellLost(int64_t ANow);

  void WriteString(const String& ALine);
  // Size limits take effect only with rotation: without it the file just grows.
  bool RotationOn() const {
    return FMaxFileSize.load(std::memory_order_relaxed) > 0 && FMaxFileCount.load(std::memory_order_relaxed) > 0;
  }
  // True when the line may be written in shared: there is no size limit, or
  // its bytes, now counted into FSize, keep the file within it.
  bool CountWithinLimit(int64_t ABytes);
  // The size past which the file is rotated: the limit, or more while a
  // rotation that could not complete waits for its next try.
  int64_t RotationSize() const {
    return std::max(FMaxFileSize.load(std::memory_order_relaxed) * kMegabyte,
                    FRotateAfter.load(std::memory_order_relaxed));
  }
  // Moves the numbered files up by one and AFile to F.1.log, and only then
  // deletes what lies beyond the count; false when a move fails, after the
  // moves made are undone.
  bool TakeIntoNumberedFiles(const String& AFile, int32_t ACount);
};

void TLogFile::TSink::Open() {
  // A file that an earlier run left over the limit is moved away before this
  // run writes to it, so the limit holds from the first line on.
  if (OpenFile() && RotationOn() && FHandle.Size() > RotationSize()) RotateFiles();
}

bool TLogFile::TSink::OpenFile() {
  if (FHandle.IsOpen()) return false;
  const String folder = platform::FolderPartOf(FFileName);
  if (!folder.empty() && !platform::IsExistingFolder(folder)) platform::CreateOneFolder(folder);
  const bool existed = platform::IsExistingFile(FFileName);
  if (!FHandle.Open(FFileName)) return false;
  FWaitForHolder = true;
  ++FOpenCount;
  FLookAt.store(platform::SteadyMilliseconds() + kRecheckInterval, std::memory_order_relaxed);
  if (!existed) {
    DoWriteHeader();
    FRotateAfter.store(0, std::memory_order_relaxed);
  }
  // The first line under a size limit takes the exclusive path and learns it.
  FSize.store(kSizeUnknown, std::memory_order_relaxed);
  return existed;
}

void TLogFile::TSink::Reopen() {
  OpenFile();
  if (!FHandle.IsOpen() && !(FHandle.Held() && FKeepOpen)) Fail(platform::SteadyMilliseconds());
}

bool TLogFile::TSink::KeepForHolder(const std::string& ABytes, bool ACounts) {
  if (FPendingBytes + ABytes.size() > kPendingLimit) {
    FLost.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  FPending.push_back(ABytes);
  FPendingBytes += ABytes.size();
  if (FWaiting) return false;
  FWaiting = true;
  ++FWaitNumber;
  FPendingCounts = ACounts;
  return true;
}

void TLogFile::TSink::WriteKept(int64_t ANow) {
  std::vector<std::string> kept;
  kept.swap(FPending);
  FPendingBytes = 0;
  FWaiting = false;
  for (const std::string& line : kept) {
    if (FHandle.IsOpen())
      WriteOpen(line, ANow);
    else
      FLost.fetch_add(1, std::memory_order_relaxed);
  }
}

void TLogFile::TSink::DropKept(bool ACount) {
  if (ACount) FLost.fetch_add(FPending.size(), std::memory_order_relaxed);
  FPending.clear();
  FPendingBytes = 0;
  FWaiting = false;
}

void TLogFile::TSink::WaitForHolder(std::unique_lock<platform::TReadWriteLock>& AExclusive) {
  const uint64_t mine = FWaitNumber;
  const int64_t giveUpAt = platform::SteadyMilliseconds() + kHolderWait;
  ++FWaitersOut;
  for (;;) {
    AExclusive.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(kHolderPoll));
    AExclusive.lock();
    // Written by a line that found the file free, or dropped by a switch.
    if (!FWaiting || FWaitNumber != mine) break;
    const int64_t now = platform::SteadyMilliseconds();
    Open();
    if (FHandle.IsOpen()) {
      WriteKept(now);
      break;
    }
    if (!FHandle.Held() || now >= giveUpAt) {
      if (FHandle.Held()) FWaitForHolder = false;
      const bool counts = FPendingCounts;
      DropKept(counts);
      if (counts) Fail(now);
      break;
    }
  }
  --FWaitersOut;
}

void TLogFile::TSink::Fail(int64_t ANow) {
  Close();
  FRetryAt.store(std::max<int64_t>(ANow + kRecheckInterval, 1), std::memory_order_relaxed);
}

void TLogFile::TSink::LoseLine(int64_t ANow, uint64_t AOpen, size_t AWritten) {
  FLost.fetch_add(1, std::memory_order_relaxed);
  if (AWritten > 0) FTorn = true;
  if (AOpen == FOpenCount && FHandle.IsOpen()) Fail(ANow);
}

bool TLogFile::TSink::TellLost(int64_t ANow) {
  const uint64_t lost = FLost.load(std::memory_order_relaxed);
  if (lost == 0) return true;
  std::string bytes = platform::ToAnsi(ComposeLine(TLogLevel::Warning, LostLinesText(lost)));
  if (FTorn) bytes.insert(0, "\r\n");
  const size_t written = FHandle.Write(bytes);
  if (written != bytes.size()) {
    if (written > 0) FTorn = true;
    Fail(ANow);
    return false;
  }
  FTorn = false;
  // No writer counts while the lock is held exclusively.
  FLost.store(0, std::memory_order_relaxed);
  return true;
}

bool TLogFile::TSink::CountWithinLimit(int64_t ABytes) {
  // 64-bit: thresholds from 2048 MB on and files over 2 GiB compare correctly.
  const int64_t maxSize = FMaxFileSize.load(std::memory_order_relaxed);
  if (maxSize <= 0 || FMaxFileCount.load(std::memory_order_relaxed) <= 0) {
    // Read first: a store of the same value would still take the variable
    // from the other writer.
    if (FSize.load(std::memory_order_relaxed) != kSizeUnknown) FSize.store(kSizeUnknown, std::memory_order_relaxed);
    return true;
  }
  const int64_t rotationSize = std::max(maxSize * kMegabyte, FRotateAfter.load(std::memory_order_relaxed));
  int64_t size = FSize.load(std::memory_order_relaxed);
  do {
    if (size == kSizeUnknown || size + ABytes > rotationSize) return false;
  } while (!FSize.compare_exchange_weak(size, size + ABytes, std::memory_order_relaxed));
  return true;
}

void TLogFile::TSink::WriteString(const String& ALine) {
  const std::string bytes = platform::ToAnsi(ALine);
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
  else if (WriteExclusive(bytes, now))
    WaitForHolder(exclusive);
  if (!FKeepOpen) Close();
}

bool TLogFile::TSink::WriteExclusive(const std::string& ABytes, int64_t ANow) {
  bool reopening = FRetryAt.load(std::memory_order_relaxed) != 0;
  if (FHandle.IsOpen() && ANow >= FLookAt.load(std::memory_order_relaxed)) {
    FLookAt.store(ANow + kRecheckInterval, std::memory_order_relaxed);
    // Removed or renamed: the file is started again under its name.
    if (!FHandle.IsStillNamed(FFileName)) {
      Close();
      reopening = true;
    }
  }
  if (!FHandle.IsOpen()) {
    if (ANow < FRetryAt.load(std::memory_order_relaxed)) {
      FLost.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    Open();
    if (!FHandle.IsOpen()) {
      // Another process holds the file: this line waits for it, or is kept
      // for the line that already does.
      if (FHandle.Held() && FKeepOpen && (FWaiting || FWaitForHolder)) return KeepForHolder(ABytes, reopening);
      // A file never opened is tried again at the next line, as before a
      // first start; one that was written before counts what it loses.
      if (reopening) {
        FLost.fetch_add(1, std::memory_order_relaxed);
        Fail(ANow);
      }
      return false;
    }
    // Lines kept while another line waited for a holder come first.
    WriteKept(ANow);
    if (!FHandle.IsOpen()) {
      FLost.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
  }
  WriteOpen(ABytes, ANow);
  return false;
}

void TLogFile::TSink::WriteOpen(const std::string& ABytes, int64_t ANow) {
  if (!TellLost(ANow)) {
    FLost.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const size_t written = FHandle.Write(ABytes);
  if (written != ABytes.size()) {
    LoseLine(ANow, FOpenCount, written);
    return;
  }
  FRetryAt.store(0, std::memory_order_relaxed);
  if (!RotationOn()) {
    FSize.store(kSizeUnknown, std::memory_order_relaxed);
    return;
  }
  const int64_t size = FHandle.Size();
  FSize.store(size, std::memory_order_relaxed);
  if (size > RotationSize()) RotateFiles();
}

void TLogFile::TSink::WriteHeaderLine(const String& AText) {
  if (!FHandle.IsOpen()) return;
  FHandle.Write(platform::ToAnsi(ComposeHeaderLine(AText)));
}

void TLogFile::TSink::DoWriteHeader() {
  for (const String& text : HeaderBlockLines(FHeader)) WriteHeaderLine(text);
}

void TLogFile::TSink::RotateFiles() {
  const int32_t count = FMaxFileCount.load(std::memory_order_relaxed);
  if (count <= 0) return;
  const String& f = FFileName;
  const String aside = f + u".rotating";
  const int64_t size = FHandle.Size();
  Close();
  // A file left aside by a rotation that never finished (the process ended in
  // between) first takes the place that rotation would have given it.
  bool done = !platform::IsExistingFile(aside) || TakeIntoNumberedFiles(aside, count);
  // The current file is moved aside first, and never over another file: when
  // another process holds it, or a leftover is still in the way, nothing of
  // the older files has moved and the same file goes on.
  if (done) done = platform::RenameFileTo(f, aside);
  // Should a numbered file not move, the lines go back rather than be lost.
  if (done && !TakeIntoNumberedFiles(aside, count)) {
    platform::RenameFileTo(aside, f);
    done = false;
  }
  const int64_t retryPart =
      std::max<int64_t>(FMaxFileSize.load(std::memory_order_relaxed) * kMegabyte / kRotationRetryPart, 1);
  FRotateAfter.store(done ? 0 : size + retryPart, std::memory_order_relaxed);
  Reopen();
}

bool TLogFile::TSink::TakeIntoNumberedFiles(const String& AFile, int32_t ACount) {
  const String& f = FFileName;
  // One look at the folder: the cost does not grow with the count, only with
  // the files that are there.
  std::vector<int64_t> present;
  for (const String& ending : platform::NameEndingsOfFiles(f + u"."))
    if (const int64_t number = RotatedNumber(ending)) present.push_back(number);
  std::sort(present.begin(), present.end());
  // From the oldest down, each file within the count moves up by one (a
  // missing number is skipped); the one at the count moves beyond it, to the
  // first free number, and goes with the others there once all have moved.
  struct TMove {
    String From, To;
  };
  std::vector<TMove> moves;
  int64_t beyond = 0;
  for (auto it = present.rbegin(); it != present.rend(); ++it) {
    if (*it > ACount) continue;
    int64_t to = *it + 1;
    if (*it == ACount) {
      while (std::binary_search(present.begin(), present.end(), to)) ++to;
      beyond = to;
    }
    moves.push_back({platform::RotatedLogName(f, *it), platform::RotatedLogName(f, to)});
  }
  moves.push_back({AFile, platform::RotatedLogName(f, 1)});
  for (size_t done = 0; done < moves.size(); ++done) {
    if (platform::RenameFileTo(moves[done].From, moves[done].To)) continue;
    // Undone in reverse; a move that cannot be undone leaves its file one
    // number up, still in order, and lost is none.
    while (done-- > 0) platform::RenameFileTo(moves[done].To, moves[done].From);
    return false;
  }
  // Beyond the count: the oldest file, and those of a larger count before.
  platform::DeleteFileAt(f + u"." + IntToString(ACount));
  if (beyond != 0) platform::DeleteFileAt(platform::RotatedLogName(f, beyond));
  for (const int64_t number : present)
    if (number > ACount) platform::DeleteFileAt(platform::RotatedLogName(f, number));
  return true;
}

TLogFile::TLogFile() : FSink(std::make_unique<TSink>(FEnabled)) {}

TLogFile::~TLogFile() {
  std::unique_lock<platform::TReadWriteLock> exclusive(FSink->FLock);
  // A line that waits for a holder of the file (no longer than kHolderWait)
  // may still write the lines kept for it.
  while (FSink->FWaitersOut > 0) {
    exclusive.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(kHolderPoll));
    exclusive.lock();
  }
  FSink->Close();
}

// Reached only while the log is on (the level methods test it inline, before
// the line is made: no clock, no thread id, no allocation). Whatever goes
// wrong after that, the line is lost.
void TLogFile::WriteLine(TLogLevel ALevel, const String& AText) noexcept {
  try {
    FSink->WriteString(ComposeLine(ALevel, AText));
  } catch (...) {
  }
}

namespace {

// The text of a line that needs more than its data; a text that cannot be
// made (no memory left) loses the line.
template <typename TWrite>
void WithText(const TWrite& AWrite) noexcept {
  try {
    AWrite();
  } catch (...) {
  }
}

}  // namespace

void TLogFile::WriteLine(TLogLevel ALevel, const String& AData, const std::exception& AError) noexcept {
  WithText([&] { WriteLine(ALevel, AData + u" " + ExceptionMessage(AError)); });
}

void TLogFile::WriteLine(TLogLevel ALevel, const String& AData, const TParams& AParams) noexcept {
  WithText([&] { WriteLine(ALevel, AData + FormatParams(AParams)); });
}
void TLogFile::WriteLine(TLogLevel ALevel, const String& AData, const TParams& AParams,
                         const TVariant& AResult) noexcept {
  WithText([&] { WriteLine(ALevel, AData + FormatParams(AParams) + u"=" + VariantToLogText(AResult)); });
}
void TLogFile::WriteLine(TLogLevel ALevel, const String& AData, const TVariant& AResult) noexcept {
  WithText([&] { WriteLine(ALevel, AData + u"=" + VariantToLogText(AResult)); });
}

// A braced list is copied into a TParams only when the line is made.
void TLogFile::WriteLine(TLogLevel ALevel, const String& AData, std::initializer_list<TParam> AParams) noexcept {
  WithText([&] { WriteLine(ALevel, AData, TParams(AParams)); });
}
void TLogFile::WriteLine(TLogLevel ALevel, const String& AData, std::initializer_list<TParam> AParams,
                         const TVariant& AResult) noexcept {
  WithText([&] { WriteLine(ALevel, AData, TParams(AParams), AResult); });
}

void TLogFile::SetHeader(const String& AHeader) {
  std::vector<String> lines = SplitHeaderLines(AHeader);
  std::lock_guard<platform::TReadWriteLock> exclusive(FSink->FLock);
  FSink->FHeader = std::move(lines);
}

void TLogFile::WriteHeader() {
  try {
    std::lock_guard<platform::TReadWriteLock> exclusive(FSink->FLock);
    FSink->DoWriteHeader();
    FSink->FSize.store(TSink::kSizeUnknown, std::memory_order_relaxed);
  } catch (...) {
  }
}

void TLogFile::SetEnabled(bool AValue) {
  std::lock_guard<platform::TReadWriteLock> exclusive(FSink->FLock);
  if (AValue == FEnabled.load()) return;
  FEnabled.store(AValue);
  FSink->Close();
  FSink->DropKept(false);    // lines kept for a holder of the file go with it
  FSink->FRetryAt.store(0);  // the next line tries at once
}

String TLogFile::FileName() const {
  std::shared_lock<platform::TReadWriteLock> shared(FSink->FLock);
  return FSink->FFileName;
}

void TLogFile::SetFileName(const String& AValue) {
  std::lock_guard<platform::TReadWriteLock> exclusive(FSink->FLock);
  if (AValue == FSink->FFileName) return;
  FSink->Close();
  FSink->DropKept(false);    // lines kept for a holder of the file go with it
  FSink->FRetryAt.store(0);  // the next line tries at once
  FSink->FRotateAfter.store(0);
  FSink->FFileName = AValue;
}

void TLogFile::SetKeepOpen(bool AValue) {
  std::lock_guard<platform::TReadWriteLock> exclusive(FSink->FLock);
  FSink->FKeepOpen = AValue;
  if (!AValue) FSink->Close();
}

int32_t TLogFile::MaxFileSize() const { return FSink->FMaxFileSize.load(); }
void TLogFile::SetMaxFileSize(int32_t AValue) { FSink->FMaxFileSize.store(AValue); }
int32_t TLogFile::MaxFileCount() const { return FSink->FMaxFileCount.load(); }
void TLogFile::SetMaxFileCount(int32_t AValue) { FSink->FMaxFileCount.store(AValue); }

namespace log_global {

std::atomic<TLogFile*> gGlobalLog{nullptr};

TLogFile& MakeGlobalLog() {
  auto fresh = std::make_unique<TLogFile>();
  TLogFile* expected = nullptr;
  // Two first callers at once: one instance wins, the other is dropped.
  if (gGlobalLog.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel)) return *fresh.release();
  return *expected;
}

}  // namespace log_global

void FreeGlobalLog() {
  std::unique_ptr<TLogFile>(log_global::gGlobalLog.exchange(nullptr, std::memory_order_acq_rel)).reset();
}
