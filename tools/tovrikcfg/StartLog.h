#pragma once
// What the service's log tells about its last start: the lines after the last
// start banner, register by register. The link threads' own lines carry no
// register; they are matched through their thread, whose first line
// ("Thread started") follows its register's start lines.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LogBytes.h"
#include "platform/text.h"

// One line of the log: "[time] [thread] [TAG] text"; header lines have no tag.
struct TLogLine {
  String Time;
  String Thread;
  String Tag;  // "DEBUG", "ERROR", ... or empty
  String Text;
};
bool ParseLogLine(const String& ALine, TLogLine& AOut);

enum class TLinkOutcome {
  Starting,   // start lines written, its thread not seen yet
  Started,    // the link thread runs its link
  Refused,    // the library refused the initialisation
  RunErrors,  // the link runs, and its runs returned errors
  Stopped,    // stopped by the service
};

struct TRegisterStart {
  int32_t ComNumber = 0;
  TLinkOutcome Outcome = TLinkOutcome::Starting;
  String StartTime;         // of "Starting varnok on COMn"
  String Thread;            // the link thread, once seen
  String Document;          // Refused: the document the library refused
  long RunErrors = 0;       // "varnok run error" lines
  String LastRunError;      // the last one's text and time
  String LastRunErrorTime;  // the last one's time stamp alone
  String StopTime;          // Stopped: when
};

struct TLastStart {
  bool Found = false;                     // the log holds a start banner
  String Time;                            // of the banner
  String Version;                         // "version ..." after it
  std::vector<String> LibraryErrors;      // "LoadLibrary error: ..." lines: the start failed
  std::vector<TRegisterStart> Registers;  // in start order
  bool StopBanner = false;                // the service was stopped since
  String StopTime;
};

// The offset of the first line of the log's last start banner; false when the
// log holds none. Read backwards from the end, in pieces.
bool FindLastStartBanner(const TLogBytes& ALog, uint64_t& AOffset);

// Reads the log (the system's ANSI code page, CR LF lines) from its last start
// banner on, keeping only what it tells of each register. When rotation has
// moved the banner out of the current file, the newest rotated file (opened by
// AOpenRotated, null when there is none) is read from it, then the current one.
TLastStart ReadLastStart(const TLogBytes& ACurrent, const std::function<std::unique_ptr<TLogBytes>()>& AOpenRotated);
TLastStart ReadLastStart(const std::string& ALogBytes);
