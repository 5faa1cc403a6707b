#pragma once
// Shared pieces of the link tests: the process log captured into a file, and
// the simulated network library beside the test executable.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "settings/PPPDevice.h"
#include "support/ScratchFolder.h"

namespace linktest {

// The test executable's folder, where GetNetworkLibraryPath looks.
std::filesystem::path ExecutableFolder();

struct TLogLine {
  std::string Level;  // "DEBUG", "ERROR", ...
  String Text;
};

// Points the process log at a fresh file, in a folder of the test's own, for
// the test's lifetime.
class TLogCapture {
 public:
  TLogCapture();
  ~TLogCapture();
  std::vector<TLogLine> Lines() const;
  // Texts of all lines, in order.
  std::vector<String> Texts() const;
  // The log file's size in bytes (0 when it does not exist yet).
  uint64_t Bytes() const;

 private:
  TScratchFolder FFolder;
  std::filesystem::path FPath;
};

struct TTraceCall {
  std::string Entry;  // "varnok_api_init", ...
  long long T = 0;    // ms since the simulator was loaded
  uint64_t Tid = 0;
  std::string Ctx;  // "1", "null", "unknown"
  std::string Result;
  std::string Note;
  std::string Doc;
};

// The simulator loaded from beside the executable, with a control file and a
// trace of this process only.
class TSimLibrary {
 public:
  TSimLibrary();
  ~TSimLibrary();
  bool Loaded() const { return FThreadId != nullptr; }
  uint64_t ThreadId() const { return FThreadId(); }
  // Writes the control file: the trace line and then ASettings.
  void Control(const std::string& ASettings);
  std::vector<TTraceCall> Calls() const;
  // Direct calls of the entry points, for the simulator's own tests.
  void* Entry(const char* AName) const;

 private:
  void* FLibrary = nullptr;
  uint64_t (*FThreadId)() = nullptr;
  uint64_t FProcessId = 0;
  std::filesystem::path FControl;
  std::filesystem::path FTrace;
};

// The register on COM3 used throughout: ports 7777, 7778, 1080.
TPPPDevice Device(int32_t AComNumber = 3, int32_t ATCPPort = 7777);

// Runs Fn on a thread of its own (standing for the service thread) while the
// calling main thread serves main-thread notifications until Fn has returned.
void RunOffMainThread(const std::function<void()>& AFn);

// Waits on the main thread (serving notifications) until ADone or ATimeoutMs.
bool WaitFor(const std::function<bool()>& ADone, int ATimeoutMs = 10000);

// Index of the first text equal to AText at or after AFrom; -1 when none.
int IndexOf(const std::vector<String>& ATexts, const String& AText, size_t AFrom = 0);

}  // namespace linktest
