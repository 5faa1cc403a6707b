#include "StartLog.h"

#include <map>
#include <set>

#include "settings/IntegerSyntax.h"

namespace {

const String kBannerLine(61, u'=');
const String kLogger = u"TPPPServiceV2 ";

bool StartsWith(const String& Text, const String& Prefix) { return Text.compare(0, Prefix.size(), Prefix) == 0; }

// The number after Prefix, when the rest of the text is one.
bool NumberAfter(const String& Text, const String& Prefix, int32_t& Number) {
  return StartsWith(Text, Prefix) && TryStrToInt32(Text.substr(Prefix.size()), Number);
}

// The register a refused document names: its "path":"COMn".
bool DocumentCom(const String& Document, int32_t& Number) {
  const String key = u"\"path\":\"COM";
  const size_t at = Document.find(key);
  if (at == String::npos) return false;
  const size_t end = Document.find(u'"', at + key.size());
  return end != String::npos && TryStrToInt32(Document.substr(at + key.size(), end - at - key.size()), Number);
}

// The start banner's middle line as the log holds it: in the system's ANSI code
// page, where letters it lacks have become its default character.
std::string BannerBytes(const char16_t* Title) { return platform::ToAnsi(String(u"[DEBUG] ") + Title + u"\r\n"); }

// Splits at LF, dropping the CR before it.
std::vector<String> Lines(const String& Text) {
  std::vector<String> lines;
  size_t from = 0;
  while (from < Text.size()) {
    size_t end = Text.find(u'\n', from);
    if (end == String::npos) end = Text.size();
    size_t cut = end;
    if (cut > from && Text[cut - 1] == u'\r') --cut;
    lines.push_back(Text.substr(from, cut - from));
    from = end + 1;
  }
  return lines;
}

class TStartReader {
 public:
  explicit TStartReader(TLastStart& Start) : FStart(Start) {}

  void Read(const std::vector<String>& LogLines) {
    const String stopTitle = platform::FromAnsi(platform::ToAnsi(u"  Остановка службы"));
    for (size_t i = 0; i < LogLines.size(); ++i) {
      TLogLine line;
      if (!ParseLogLine(LogLines[i], line)) continue;
      if (line.Text == kBannerLine && i + 1 < LogLines.size()) {
        TLogLine next;
        if (ParseLogLine(LogLines[i + 1], next) && next.Text == stopTitle) Stop(line.Time);
        continue;
      }
      Line(line);
    }
  }

 private:
  void Line(const TLogLine& L) {
    int32_t com = 0;
    if (FStart.Version.empty() && StartsWith(L.Text, u"version ")) {
      FStart.Version = L.Text.substr(8);
    } else if (StartsWith(L.Text, u"LoadLibrary error: ")) {
      FStart.LibraryErrors.push_back(L.Text);
    } else if (NumberAfter(L.Text, kLogger + u"Starting varnok on COM", com)) {
      TRegisterStart r;
      r.ComNumber = com;
      r.StartTime = L.Time;
      FStart.Registers.push_back(r);
    } else if (NumberAfter(L.Text, kLogger + u"Stopping PPPService on COM", com)) {
      for (TRegisterStart& r : FStart.Registers)
        if (r.ComNumber == com && r.Outcome != TLinkOutcome::Refused) {
          r.Outcome = TLinkOutcome::Stopped;
          r.StopTime = L.Time;
        }
    } else if (L.Text == u"Thread started") {
      // Each start waits a second before the next register's, so threads
      // begin in the order of their registers.
      for (size_t k = 0; k < FStart.Registers.size(); ++k)
        if (FStart.Registers[k].Thread.empty()) {
          FStart.Registers[k].Thread = L.Thread;
          FStart.Registers[k].Outcome = TLinkOutcome::Started;
          FThreads[L.Thread] = k;
          break;
        }
    } else if (L.Text == u"varnok initialization error:" || L.Text == u"varnok initialization error: ") {
      if (TRegisterStart* r = OfThread(L.Thread)) r->Outcome = TLinkOutcome::Refused;
      FAwaitingDocument.insert(L.Thread);
    } else if (FAwaitingDocument.erase(L.Thread) != 0) {
      Refused(L);
    } else if (StartsWith(L.Text, u"varnok run error ")) {
      TRegisterStart* r = OfThread(L.Thread);
      if (r == nullptr) return;
      if (r->Outcome == TLinkOutcome::Started) r->Outcome = TLinkOutcome::RunErrors;
      ++r->RunErrors;
      r->LastRunError = L.Text + u" (" + L.Time + u")";
    }
  }

  // The document after the refusal names its register, which settles a thread
  // that started out of order.
  void Refused(const TLogLine& L) {
    int32_t com = 0;
    TRegisterStart* r = OfThread(L.Thread);
    if (DocumentCom(L.Text, com) && (r == nullptr || r->ComNumber != com)) {
      for (size_t k = 0; k < FStart.Registers.size(); ++k)
        if (FStart.Registers[k].ComNumber == com) {
          if (r != nullptr && r->Outcome == TLinkOutcome::Refused) r->Outcome = TLinkOutcome::Started;
          r = &FStart.Registers[k];
          FThreads[L.Thread] = k;
          r->Thread = L.Thread;
          break;
        }
    }
    if (r == nullptr) return;
    r->Outcome = TLinkOutcome::Refused;
    r->Document = L.Text;
  }

  void Stop(const String& Time) {
    FStart.StopBanner = true;
    FStart.StopTime = Time;
  }

  TRegisterStart* OfThread(const String& Thread) {
    const auto it = FThreads.find(Thread);
    return it == FThreads.end() ? nullptr : &FStart.Registers[it->second];
  }

  TLastStart& FStart;
  std::map<String, size_t> FThreads;
  std::set<String> FAwaitingDocument;  // threads whose next line is the refused document
};

}  // namespace

bool ParseLogLine(const String& Line, TLogLine& Out) {
  if (Line.size() < 2 || Line[0] != u'[') return false;
  const size_t timeEnd = Line.find(u']');
  if (timeEnd == String::npos || Line.compare(timeEnd, 3, u"] [") != 0) return false;
  const size_t threadEnd = Line.find(u']', timeEnd + 3);
  if (threadEnd == String::npos || threadEnd + 1 >= Line.size() || Line[threadEnd + 1] != u' ') return false;
  Out.Time = Line.substr(1, timeEnd - 1);
  Out.Thread = Line.substr(timeEnd + 3, threadEnd - timeEnd - 3);
  String rest = Line.substr(threadEnd + 2);
  Out.Tag.clear();
  // Tags are eight characters: "[DEBUG] ", "[ INFO] ", ...
  if (rest.size() >= 8 && rest[0] == u'[' && rest[6] == u']' && rest[7] == u' ') {
    Out.Tag = rest.substr(1, 5);
    while (!Out.Tag.empty() && Out.Tag[0] == u' ') Out.Tag.erase(0, 1);
    rest.erase(0, 8);
  }
  Out.Text = rest;
  return true;
}

TLastStart ReadLastStart(const std::string& LogBytes) {
  TLastStart start;
  const std::string title = BannerBytes(u"  Запуск службы");
  const std::string rule = platform::ToAnsi(u"[DEBUG] " + kBannerLine + u"\r\n");
  size_t at = LogBytes.size();
  while (at > 0) {
    at = LogBytes.rfind(title, at - 1);
    if (at == std::string::npos) return start;
    // The whole banner: the line before ends with the rule of "=".
    const size_t lineStart = LogBytes.rfind('\n', at);
    if (lineStart == std::string::npos || lineStart + 1 < rule.size()) continue;
    if (LogBytes.compare(lineStart + 1 - rule.size(), rule.size(), rule) != 0) continue;
    TLogLine titleLine;
    const std::vector<String> title16 =
        Lines(platform::FromAnsi(LogBytes.substr(lineStart + 1, at + title.size() - lineStart - 1)));
    if (!title16.empty() && ParseLogLine(title16[0], titleLine)) start.Time = titleLine.Time;
    start.Found = true;
    std::vector<String> rest = Lines(platform::FromAnsi(LogBytes.substr(at + title.size())));
    // The banner's closing rule.
    TLogLine closing;
    if (!rest.empty() && ParseLogLine(rest[0], closing) && closing.Text == kBannerLine) rest.erase(rest.begin());
    TStartReader(start).Read(rest);
    return start;
  }
  return start;
}
