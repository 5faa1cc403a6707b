#include "StartLog.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "LogLineReader.h"
#include "diagnostics/LogLine.h"
#include "diagnostics/LogTexts.h"
#include "settings/IniSyntax.h"

namespace {

using TBytes = std::string_view;

// What is kept of one start stays small whatever the log holds: texts beyond
// what a sane line carries are cut, and a log that names more registers or
// library errors than any settings file has is not followed further.
const size_t kKeptText = 4096;
const size_t kMaxRegisters = 4096;
const size_t kMaxLibraryErrors = 16;

template <class Char>
struct TLineParts {
  std::basic_string_view<Char> Time, Thread, Tag, Text;
  std::basic_string_view<Char> Level;  // the tag as written, LevelTag's form
};

// "[time] [thread] [TAG] text"; header lines have no tag.
template <class Char>
bool SplitLogLine(std::basic_string_view<Char> ALine, TLineParts<Char>& AOut) {
  using TView = std::basic_string_view<Char>;
  if (ALine.size() < 2 || ALine[0] != Char('[')) return false;
  const size_t timeEnd = ALine.find(Char(']'));
  if (timeEnd == TView::npos || ALine.size() < timeEnd + 3 || ALine[timeEnd + 1] != Char(' ') ||
      ALine[timeEnd + 2] != Char('['))
    return false;
  const size_t threadEnd = ALine.find(Char(']'), timeEnd + 3);
  if (threadEnd == TView::npos || threadEnd + 1 >= ALine.size() || ALine[threadEnd + 1] != Char(' ')) return false;
  AOut.Time = ALine.substr(1, timeEnd - 1);
  AOut.Thread = ALine.substr(timeEnd + 3, threadEnd - timeEnd - 3);
  TView rest = ALine.substr(threadEnd + 2);
  AOut.Tag = TView();
  AOut.Level = TView();
  // Tags are eight characters, a word in brackets and a blank, as LevelTag writes them.
  if (rest.size() >= 8 && rest[0] == Char('[') && rest[6] == Char(']') && rest[7] == Char(' ')) {
    AOut.Level = rest.substr(0, 8);
    AOut.Tag = rest.substr(1, 5);
    while (!AOut.Tag.empty() && AOut.Tag[0] == Char(' ')) AOut.Tag.remove_prefix(1);
    rest.remove_prefix(8);
  }
  AOut.Text = rest;
  return true;
}

bool StartsWith(TBytes AText, TBytes APrefix) { return AText.substr(0, APrefix.size()) == APrefix; }

String Kept(TBytes AText) { return platform::FromAnsi(std::string(AText.substr(0, kKeptText))); }

// The number after APrefix, when the rest of the text is one.
bool NumberAfter(TBytes AText, TBytes APrefix, int32_t& ANumber) {
  return StartsWith(AText, APrefix) && AText.size() - APrefix.size() < 64 &&
         TryStrToInt32(AsciiToString(std::string(AText.substr(APrefix.size()))), ANumber);
}

// The register a refused document names: its "path":"COMn".
bool DocumentCom(TBytes ADocument, int32_t& ANumber) {
  const TBytes key = "\"path\":\"COM";
  const size_t at = ADocument.find(key);
  if (at == TBytes::npos) return false;
  const size_t end = ADocument.find('"', at + key.size());
  return end != TBytes::npos && end - at - key.size() < 64 &&
         TryStrToInt32(AsciiToString(std::string(ADocument.substr(at + key.size(), end - at - key.size()))), ANumber);
}

// The texts the service writes, as the log holds them: in the system's ANSI
// code page, where letters it lacks have become its default character.
struct TLogWords {
  static std::string Ansi(const String& AText) { return platform::ToAnsi(AText); }
  static std::string Linked(const char16_t* AText) { return Ansi(String(log_text::kLinkLogger) + u" " + AText); }

  const std::string DebugTag = Ansi(LevelTag(TLogLevel::Debug));
  const std::string Rule = Ansi(log_text::BannerRule());
  const std::string StartTitle = Ansi(log_text::kStartTitle);
  const std::string StopTitle = Ansi(log_text::kStopTitle);
  const std::string Version = Ansi(log_text::kVersion);
  const std::string LibraryError = Ansi(log_text::kLibraryError);
  const std::string LinkStarting = Linked(log_text::kLinkStarting);
  const std::string LinkStopping = Linked(log_text::kLinkStopping);
  const std::string ThreadStarted = Ansi(log_text::kThreadStarted);
  const std::string InitError = Ansi(log_text::kInitError);
  const std::string RunError = Ansi(log_text::kRunError);
};

// The refusal as it stands, or with its trailing blank gone.
bool IsInitError(TBytes AText, const std::string& AInitError) {
  TBytes trimmed(AInitError);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  return AText == AInitError || AText == trimmed;
}

// A register as the lines go by; the last run error stays in the log's bytes
// until the end, for there may be millions of them.
struct TRegisterState {
  TRegisterStart Start;
  std::string ErrorText, ErrorTime;
};

class TStartReader {
 public:
  void Read(const TLogBytes& ALog, uint64_t AFrom) {
    TLogLineReader lines(ALog, AFrom);
    TBytes line;
    while (lines.Next(line)) Line(line);
  }

  TLastStart Finish() {
    for (TRegisterState& r : FRegisters) {
      if (r.Start.RunErrors > 0) {
        r.Start.LastRunErrorTime = Kept(r.ErrorTime);
        r.Start.LastRunError = Kept(r.ErrorText) + u" (" + r.Start.LastRunErrorTime + u")";
      }
      FStart.Registers.push_back(std::move(r.Start));
    }
    FRegisters.clear();
    return std::move(FStart);
  }

 private:
  void Line(TBytes ARaw) {
    TLineParts<char> parts;
    const bool afterRule = FAfterRule;
    FAfterRule = false;
    if (!SplitLogLine(ARaw, parts)) return;
    if (parts.Text == FWords.Rule) {
      FAfterRule = true;
    } else if (afterRule && parts.Text == FWords.StartTitle) {
      NewStart(parts.Time);
    } else if (afterRule && parts.Text == FWords.StopTitle) {
      FStart.StopBanner = true;
      FStart.StopTime = Kept(parts.Time);
    } else if (FStart.Found) {
      Event(parts);
    }
  }

  // A start banner: what came before belongs to an earlier run.
  void NewStart(TBytes ATime) {
    FStart = TLastStart();
    FStart.Found = true;
    FStart.Time = Kept(ATime);
    FRegisters.clear();
    FThreads.clear();
    FAwaitingDocument.clear();
  }

  void Event(const TLineParts<char>& ALine) {
    int32_t com = 0;
    const TBytes text = ALine.Text;
    if (FStart.Version.empty() && StartsWith(text, FWords.Version)) {
      FStart.Version = Kept(text.substr(FWords.Version.size()));
    } else if (StartsWith(text, FWords.LibraryError)) {
      if (FStart.LibraryErrors.size() < kMaxLibraryErrors) FStart.LibraryErrors.push_back(Kept(text));
    } else if (NumberAfter(text, FWords.LinkStarting, com)) {
      if (FRegisters.size() >= kMaxRegisters) return;
      TRegisterState r;
      r.Start.ComNumber = com;
      r.Start.StartTime = Kept(ALine.Time);
      FRegisters.push_back(std::move(r));
    } else if (NumberAfter(text, FWords.LinkStopping, com)) {
      for (TRegisterState& r : FRegisters)
        if (r.Start.ComNumber == com && r.Start.Outcome != TLinkOutcome::Refused) {
          r.Start.Outcome = TLinkOutcome::Stopped;
          r.Start.StopTime = Kept(ALine.Time);
        }
    } else if (text == FWords.ThreadStarted) {
      // Each start waits a second before the next register's, so threads
      // begin in the order of their registers.
      for (size_t k = 0; k < FRegisters.size(); ++k)
        if (FRegisters[k].Start.Thread.empty()) {
          FRegisters[k].Start.Thread = Kept(ALine.Thread);
          FRegisters[k].Start.Outcome = TLinkOutcome::Started;
          FThreads[std::string(ALine.Thread)] = k;
          break;
        }
    } else if (IsInitError(text, FWords.InitError)) {
      if (TRegisterState* r = OfThread(ALine.Thread)) r->Start.Outcome = TLinkOutcome::Refused;
      if (FAwaitingDocument.size() < kMaxRegisters) FAwaitingDocument.insert(std::string(ALine.Thread));
    } else if (ALine.Level == FWords.DebugTag && TakeAwaited(ALine.Thread)) {
      // Only the thread's next debug line is its document: a warning of the
      // log itself may come between.
      Refused(ALine);
    } else if (StartsWith(text, FWords.RunError)) {
      TRegisterState* r = OfThread(ALine.Thread);
      if (r == nullptr) return;
      if (r->Start.Outcome == TLinkOutcome::Started) r->Start.Outcome = TLinkOutcome::RunErrors;
      ++r->Start.RunErrors;
      r->ErrorText.assign(text.substr(0, kKeptText));
      r->ErrorTime.assign(ALine.Time.substr(0, kKeptText));
    }
  }

  // The document after the refusal names its register, which settles a thread
  // that started out of order.
  void Refused(const TLineParts<char>& ALine) {
    int32_t com = 0;
    TRegisterState* r = OfThread(ALine.Thread);
    if (DocumentCom(ALine.Text, com) && (r == nullptr || r->Start.ComNumber != com)) {
      for (size_t k = 0; k < FRegisters.size(); ++k)
        if (FRegisters[k].Start.ComNumber == com) {
          if (r != nullptr && r->Start.Outcome == TLinkOutcome::Refused) r->Start.Outcome = TLinkOutcome::Started;
          r = &FRegisters[k];
          FThreads[std::string(ALine.Thread)] = k;
          r->Start.Thread = Kept(ALine.Thread);
          break;
        }
    }
    if (r == nullptr) return;
    r->Start.Outcome = TLinkOutcome::Refused;
    r->Start.Document = Kept(ALine.Text);
  }

  bool TakeAwaited(TBytes AThread) {
    const auto it = FAwaitingDocument.find(AThread);
    if (it == FAwaitingDocument.end()) return false;
    FAwaitingDocument.erase(it);
    return true;
  }

  TRegisterState* OfThread(TBytes AThread) {
    const auto it = FThreads.find(AThread);
    return it == FThreads.end() ? nullptr : &FRegisters[it->second];
  }

  const TLogWords FWords{};
  bool FAfterRule = false;  // the previous line was a rule of "="
  TLastStart FStart;
  std::vector<TRegisterState> FRegisters;  // in start order
  std::map<std::string, size_t, std::less<>> FThreads;
  std::set<std::string, std::less<>> FAwaitingDocument;  // threads whose next line is the refused document
};

// The line that ends just before AAt (AAt is the start of a line) within AWindow,
// whose first byte lies at AOffset in the log; false when it begins before AWindow.
bool LineBefore(TBytes AWindow, uint64_t AOffset, size_t AAt, TBytes& ALine, size_t& AStart) {
  if (AAt == 0 || AWindow[AAt - 1] != '\n') return false;
  const size_t end = AAt - 1;
  const size_t newline = end == 0 ? TBytes::npos : AWindow.rfind('\n', end - 1);
  if (newline == TBytes::npos && AOffset != 0) return false;
  AStart = newline == TBytes::npos ? 0 : newline + 1;
  ALine = AWindow.substr(AStart, end - AStart);
  if (!ALine.empty() && ALine.back() == '\r') ALine.remove_suffix(1);
  return true;
}

bool IsDebugLine(TBytes ALine, const TLogWords& AWords, const std::string& AText) {
  TLineParts<char> parts;
  return SplitLogLine(ALine, parts) && parts.Level == AWords.DebugTag && parts.Text == AText;
}

// Whether the title line found at AAt (the offset of its debug tag) is a
// whole start banner's: its own header before it, the rule of "=" on the line
// above. AOffset: where the banner's first line begins.
bool BannerAt(const TLogBytes& ALog, uint64_t AAt, size_t ATitleSize, const TLogWords& AWords, uint64_t& AOffset) {
  // The two headers and the rule fit well in this, unless the lines are not the banner's.
  const uint64_t kBack = 512;
  const uint64_t from = AAt > kBack ? AAt - kBack : 0;
  std::string bytes(static_cast<size_t>(AAt - from) + ATitleSize, '\0');
  if (ALog.ReadAt(from, &bytes[0], bytes.size()) != bytes.size()) return false;
  const TBytes window(bytes);
  const size_t tag = static_cast<size_t>(AAt - from);
  const size_t newline = tag == 0 ? TBytes::npos : window.rfind('\n', tag - 1);
  if (newline == TBytes::npos && from != 0) return false;
  const size_t titleStart = newline == TBytes::npos ? 0 : newline + 1;
  if (!IsDebugLine(window.substr(titleStart, window.size() - 2 - titleStart), AWords, AWords.StartTitle)) return false;
  TBytes rule;
  size_t ruleStart = 0;
  if (!LineBefore(window, from, titleStart, rule, ruleStart) || !IsDebugLine(rule, AWords, AWords.Rule)) return false;
  AOffset = from + ruleStart;
  return true;
}

}  // namespace

bool ParseLogLine(const String& ALine, TLogLine& AOut) {
  TLineParts<char16_t> parts;
  if (!SplitLogLine(std::u16string_view(ALine), parts)) return false;
  AOut.Time = String(parts.Time);
  AOut.Thread = String(parts.Thread);
  AOut.Tag = String(parts.Tag);
  AOut.Text = String(parts.Text);
  return true;
}

bool FindLastStartBanner(const TLogBytes& ALog, uint64_t& AOffset) {
  const TLogWords words;
  const std::string title = words.DebugTag + words.StartTitle + "\r\n";
  const std::boyer_moore_horspool_searcher<std::string::const_iterator> search(title.begin(), title.end());
  const uint64_t piece = TLogLineReader::kPiece;
  std::vector<char> buffer(piece + title.size());
  const uint64_t size = ALog.Size();
  std::vector<size_t> hits;
  // Pieces from the end back; each reaches into the next one by a title less
  // a byte, so that a title across their border is found once.
  for (uint64_t end = size; end > 0;) {
    const uint64_t start = end > piece ? end - piece : 0;
    const uint64_t stop = std::min<uint64_t>(size, end + title.size() - 1);
    const size_t n = ALog.ReadAt(start, buffer.data(), static_cast<size_t>(stop - start));
    hits.clear();
    for (auto at = buffer.cbegin();;) {
      at = std::search(at, buffer.cbegin() + n, search);
      if (at == buffer.cbegin() + n) break;
      hits.push_back(static_cast<size_t>(at - buffer.cbegin()));
      ++at;
    }
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit)
      if (BannerAt(ALog, start + *hit, title.size(), words, AOffset)) return true;
    end = start;
  }
  return false;
}

TLastStart ReadLastStart(const TLogBytes& ACurrent, const std::function<std::unique_ptr<TLogBytes>()>& AOpenRotated) {
  TStartReader reader;
  uint64_t at = 0;
  if (FindLastStartBanner(ACurrent, at)) {
    reader.Read(ACurrent, at);
  } else {
    const std::unique_ptr<TLogBytes> rotated = AOpenRotated ? AOpenRotated() : nullptr;
    if (rotated == nullptr || !FindLastStartBanner(*rotated, at)) return TLastStart();
    reader.Read(*rotated, at);
    reader.Read(ACurrent, 0);
  }
  return reader.Finish();
}

TLastStart ReadLastStart(const std::string& ALogBytes) { return ReadLastStart(TStringLogBytes(ALogBytes), nullptr); }
