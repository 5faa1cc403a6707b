#include "StartLog.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "LogLineReader.h"
#include "diagnostics/LogTexts.h"
#include "settings/IntegerSyntax.h"

namespace {

using Bytes = std::string_view;

// What is kept of one start stays small whatever the log holds: texts beyond
// what a sane line carries are cut, and a log that names more registers or
// library errors than any settings file has is not followed further.
const size_t kKeptText = 4096;
const size_t kMaxRegisters = 4096;
const size_t kMaxLibraryErrors = 16;

template <class Char>
struct TLineParts {
  std::basic_string_view<Char> Time, Thread, Tag, Text;
};

// "[time] [thread] [TAG] text"; header lines have no tag.
template <class Char>
bool SplitLogLine(std::basic_string_view<Char> Line, TLineParts<Char>& Out) {
  using View = std::basic_string_view<Char>;
  if (Line.size() < 2 || Line[0] != Char('[')) return false;
  const size_t timeEnd = Line.find(Char(']'));
  if (timeEnd == View::npos || Line.size() < timeEnd + 3 || Line[timeEnd + 1] != Char(' ') ||
      Line[timeEnd + 2] != Char('['))
    return false;
  const size_t threadEnd = Line.find(Char(']'), timeEnd + 3);
  if (threadEnd == View::npos || threadEnd + 1 >= Line.size() || Line[threadEnd + 1] != Char(' ')) return false;
  Out.Time = Line.substr(1, timeEnd - 1);
  Out.Thread = Line.substr(timeEnd + 3, threadEnd - timeEnd - 3);
  View rest = Line.substr(threadEnd + 2);
  Out.Tag = View();
  // Tags are eight characters: "[DEBUG] ", "[ INFO] ", ...
  if (rest.size() >= 8 && rest[0] == Char('[') && rest[6] == Char(']') && rest[7] == Char(' ')) {
    Out.Tag = rest.substr(1, 5);
    while (!Out.Tag.empty() && Out.Tag[0] == Char(' ')) Out.Tag.remove_prefix(1);
    rest.remove_prefix(8);
  }
  Out.Text = rest;
  return true;
}

bool StartsWith(Bytes Text, Bytes Prefix) { return Text.substr(0, Prefix.size()) == Prefix; }

String Kept(Bytes Text) { return platform::FromAnsi(std::string(Text.substr(0, kKeptText))); }

// The number after Prefix, when the rest of the text is one.
bool NumberAfter(Bytes Text, Bytes Prefix, int32_t& Number) {
  return StartsWith(Text, Prefix) && Text.size() - Prefix.size() < 64 &&
         TryStrToInt32(AsciiToString(std::string(Text.substr(Prefix.size()))), Number);
}

// The register a refused document names: its "path":"COMn".
bool DocumentCom(Bytes Document, int32_t& Number) {
  const Bytes key = "\"path\":\"COM";
  const size_t at = Document.find(key);
  if (at == Bytes::npos) return false;
  const size_t end = Document.find('"', at + key.size());
  return end != Bytes::npos && end - at - key.size() < 64 &&
         TryStrToInt32(AsciiToString(std::string(Document.substr(at + key.size(), end - at - key.size()))), Number);
}

// The texts the service writes, as the log holds them: in the system's ANSI
// code page, where letters it lacks have become its default character.
struct TLogWords {
  static std::string Ansi(const String& AText) { return platform::ToAnsi(AText); }
  static std::string Linked(const char16_t* AText) { return Ansi(String(log_text::kLinkLogger) + u" " + AText); }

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
bool IsInitError(Bytes AText, const std::string& AInitError) {
  Bytes trimmed(AInitError);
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
  void Read(const TLogBytes& Log, uint64_t From) {
    TLogLineReader lines(Log, From);
    Bytes line;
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
  void Line(Bytes Raw) {
    TLineParts<char> L;
    const bool afterRule = FAfterRule;
    FAfterRule = false;
    if (!SplitLogLine(Raw, L)) return;
    if (L.Text == FWords.Rule) {
      FAfterRule = true;
    } else if (afterRule && L.Text == FWords.StartTitle) {
      NewStart(L.Time);
    } else if (afterRule && L.Text == FWords.StopTitle) {
      FStart.StopBanner = true;
      FStart.StopTime = Kept(L.Time);
    } else if (FStart.Found) {
      Event(L);
    }
  }

  // A start banner: what came before belongs to an earlier run.
  void NewStart(Bytes Time) {
    FStart = TLastStart();
    FStart.Found = true;
    FStart.Time = Kept(Time);
    FRegisters.clear();
    FThreads.clear();
    FAwaitingDocument.clear();
  }

  void Event(const TLineParts<char>& L) {
    int32_t com = 0;
    const Bytes text = L.Text;
    if (FStart.Version.empty() && StartsWith(text, FWords.Version)) {
      FStart.Version = Kept(text.substr(FWords.Version.size()));
    } else if (StartsWith(text, FWords.LibraryError)) {
      if (FStart.LibraryErrors.size() < kMaxLibraryErrors) FStart.LibraryErrors.push_back(Kept(text));
    } else if (NumberAfter(text, FWords.LinkStarting, com)) {
      if (FRegisters.size() >= kMaxRegisters) return;
      TRegisterState r;
      r.Start.ComNumber = com;
      r.Start.StartTime = Kept(L.Time);
      FRegisters.push_back(std::move(r));
    } else if (NumberAfter(text, FWords.LinkStopping, com)) {
      for (TRegisterState& r : FRegisters)
        if (r.Start.ComNumber == com && r.Start.Outcome != TLinkOutcome::Refused) {
          r.Start.Outcome = TLinkOutcome::Stopped;
          r.Start.StopTime = Kept(L.Time);
        }
    } else if (text == FWords.ThreadStarted) {
      // Each start waits a second before the next register's, so threads
      // begin in the order of their registers.
      for (size_t k = 0; k < FRegisters.size(); ++k)
        if (FRegisters[k].Start.Thread.empty()) {
          FRegisters[k].Start.Thread = Kept(L.Thread);
          FRegisters[k].Start.Outcome = TLinkOutcome::Started;
          FThreads[std::string(L.Thread)] = k;
          break;
        }
    } else if (IsInitError(text, FWords.InitError)) {
      if (TRegisterState* r = OfThread(L.Thread)) r->Start.Outcome = TLinkOutcome::Refused;
      if (FAwaitingDocument.size() < kMaxRegisters) FAwaitingDocument.insert(std::string(L.Thread));
    } else if (L.Tag == "DEBUG" && TakeAwaited(L.Thread)) {
      // Only the thread's next debug line is its document: a warning of the
      // log itself may come between.
      Refused(L);
    } else if (StartsWith(text, FWords.RunError)) {
      TRegisterState* r = OfThread(L.Thread);
      if (r == nullptr) return;
      if (r->Start.Outcome == TLinkOutcome::Started) r->Start.Outcome = TLinkOutcome::RunErrors;
      ++r->Start.RunErrors;
      r->ErrorText.assign(text.substr(0, kKeptText));
      r->ErrorTime.assign(L.Time.substr(0, kKeptText));
    }
  }

  // The document after the refusal names its register, which settles a thread
  // that started out of order.
  void Refused(const TLineParts<char>& L) {
    int32_t com = 0;
    TRegisterState* r = OfThread(L.Thread);
    if (DocumentCom(L.Text, com) && (r == nullptr || r->Start.ComNumber != com)) {
      for (size_t k = 0; k < FRegisters.size(); ++k)
        if (FRegisters[k].Start.ComNumber == com) {
          if (r != nullptr && r->Start.Outcome == TLinkOutcome::Refused) r->Start.Outcome = TLinkOutcome::Started;
          r = &FRegisters[k];
          FThreads[std::string(L.Thread)] = k;
          r->Start.Thread = Kept(L.Thread);
          break;
        }
    }
    if (r == nullptr) return;
    r->Start.Outcome = TLinkOutcome::Refused;
    r->Start.Document = Kept(L.Text);
  }

  bool TakeAwaited(Bytes Thread) {
    const auto it = FAwaitingDocument.find(Thread);
    if (it == FAwaitingDocument.end()) return false;
    FAwaitingDocument.erase(it);
    return true;
  }

  TRegisterState* OfThread(Bytes Thread) {
    const auto it = FThreads.find(Thread);
    return it == FThreads.end() ? nullptr : &FRegisters[it->second];
  }

  const TLogWords FWords;
  bool FAfterRule = false;  // the previous line was a rule of "="
  TLastStart FStart;
  std::vector<TRegisterState> FRegisters;  // in start order
  std::map<std::string, size_t, std::less<>> FThreads;
  std::set<std::string, std::less<>> FAwaitingDocument;  // threads whose next line is the refused document
};

// The line that ends just before At (At is the start of a line) within Window,
// whose first byte lies at Offset in the log; false when it begins before Window.
bool LineBefore(Bytes Window, uint64_t Offset, size_t At, Bytes& Line, size_t& Start) {
  if (At == 0 || Window[At - 1] != '\n') return false;
  const size_t end = At - 1;
  const size_t newline = end == 0 ? Bytes::npos : Window.rfind('\n', end - 1);
  if (newline == Bytes::npos && Offset != 0) return false;
  Start = newline == Bytes::npos ? 0 : newline + 1;
  Line = Window.substr(Start, end - Start);
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  return true;
}

bool IsDebugLine(Bytes Line, const std::string& Text) {
  TLineParts<char> parts;
  return SplitLogLine(Line, parts) && parts.Tag == "DEBUG" && parts.Text == Text;
}

// Whether the title line found at At (the offset of its "[DEBUG]" tag) is a
// whole start banner's: its own header before it, the rule of "=" on the line
// above. Offset: where the banner's first line begins.
bool BannerAt(const TLogBytes& Log, uint64_t At, size_t TitleSize, const TLogWords& Words, uint64_t& Offset) {
  // The two headers and the rule fit well in this, unless the lines are not the banner's.
  const uint64_t kBack = 512;
  const uint64_t from = At > kBack ? At - kBack : 0;
  std::string bytes(static_cast<size_t>(At - from) + TitleSize, '\0');
  if (Log.ReadAt(from, &bytes[0], bytes.size()) != bytes.size()) return false;
  const Bytes window(bytes);
  const size_t tag = static_cast<size_t>(At - from);
  const size_t newline = tag == 0 ? Bytes::npos : window.rfind('\n', tag - 1);
  if (newline == Bytes::npos && from != 0) return false;
  const size_t titleStart = newline == Bytes::npos ? 0 : newline + 1;
  if (!IsDebugLine(window.substr(titleStart, window.size() - 2 - titleStart), Words.StartTitle)) return false;
  Bytes rule;
  size_t ruleStart = 0;
  if (!LineBefore(window, from, titleStart, rule, ruleStart) || !IsDebugLine(rule, Words.Rule)) return false;
  Offset = from + ruleStart;
  return true;
}

}  // namespace

bool ParseLogLine(const String& Line, TLogLine& Out) {
  TLineParts<char16_t> parts;
  if (!SplitLogLine(std::u16string_view(Line), parts)) return false;
  Out.Time = String(parts.Time);
  Out.Thread = String(parts.Thread);
  Out.Tag = String(parts.Tag);
  Out.Text = String(parts.Text);
  return true;
}

bool FindLastStartBanner(const TLogBytes& Log, uint64_t& Offset) {
  const TLogWords words;
  const std::string title = platform::ToAnsi(u"[DEBUG] ") + words.StartTitle + "\r\n";
  const std::boyer_moore_horspool_searcher<std::string::const_iterator> search(title.begin(), title.end());
  const uint64_t piece = TLogLineReader::kPiece;
  std::vector<char> buffer(piece + title.size());
  const uint64_t size = Log.Size();
  std::vector<size_t> hits;
  // Pieces from the end back; each reaches into the next one by a title less
  // a byte, so that a title across their border is found once.
  for (uint64_t end = size; end > 0;) {
    const uint64_t start = end > piece ? end - piece : 0;
    const uint64_t stop = std::min<uint64_t>(size, end + title.size() - 1);
    const size_t n = Log.ReadAt(start, buffer.data(), static_cast<size_t>(stop - start));
    hits.clear();
    for (auto at = buffer.cbegin();;) {
      at = std::search(at, buffer.cbegin() + n, search);
      if (at == buffer.cbegin() + n) break;
      hits.push_back(static_cast<size_t>(at - buffer.cbegin()));
      ++at;
    }
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit)
      if (BannerAt(Log, start + *hit, title.size(), words, Offset)) return true;
    end = start;
  }
  return false;
}

TLastStart ReadLastStart(const TLogBytes& Current, const std::function<std::unique_ptr<TLogBytes>()>& OpenRotated) {
  TStartReader reader;
  uint64_t at = 0;
  if (FindLastStartBanner(Current, at)) {
    reader.Read(Current, at);
  } else {
    const std::unique_ptr<TLogBytes> rotated = OpenRotated ? OpenRotated() : nullptr;
    if (rotated == nullptr || !FindLastStartBanner(*rotated, at)) return TLastStart();
    reader.Read(*rotated, at);
    reader.Read(Current, 0);
  }
  return reader.Finish();
}

TLastStart ReadLastStart(const std::string& LogBytes) { return ReadLastStart(TStringLogBytes(LogBytes), nullptr); }
