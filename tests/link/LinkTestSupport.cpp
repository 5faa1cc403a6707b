/*
 * Gives the link tests their evidence and their waiting. The process log is sent to a scratch file
 * and parsed back into level and text, while the simulator library is loaded, steered through a
 * control file and observed through a trace file that is parsed into calls. Both readers reread
 * their file at each request, so a result shows what had been written by then. The waiting helpers
 * go through the main-thread queue, so notifications are still served while a test waits.
 */
#include "link/LinkTestSupport.h"

#include <atomic>
#include <exception>
#include <fstream>
#include <sstream>
#include <thread>

#include "diagnostics/LogFile.h"
#include "diagnostics/VersionInfo.h"
#include "platform/library.h"
#include "platform/main_thread_queue.h"
#include "support/LogLines.h"

namespace fs = std::filesystem;

namespace linktest {

namespace {

// A file that cannot be opened reads as an empty string, so a trace not yet written gives no calls
// rather than an error.
std::string ReadAll(const fs::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> SplitLines(const std::string& AText) {
  std::vector<std::string> lines;
  std::istringstream in(AText);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

fs::path ExecutableFolder() { return fs::path(GetExecutableName()).parent_path(); }

TLogCapture::TLogCapture() : FPath(FFolder.Path("link_test.log")) {
  GlobalLog().SetMaxFileSize(64 * 1024 * 1024);
  // The name is set before the log is enabled, so the first captured line already goes to this
  // test's file.
  GlobalLog().SetFileName(FPath.u16string());
  GlobalLog().SetEnabled(true);
}

TLogCapture::~TLogCapture() { GlobalLog().SetEnabled(false); }

std::vector<TLogLine> TLogCapture::Lines() const {
  // "[" time stamp "] [" thread "] " "[LEVEL] " text
  std::vector<TLogLine> lines;
  for (const std::string& line : testsupport::ReadLogLines(FPath)) {
    // The search starts behind the "] [" that closes the time stamp, so it finds the end of the
    // thread field. Lines that do not have this shape are skipped.
    const size_t threadEnd = line.find("] ", line.find("] [") + 3);
    if (line.empty() || line[0] != '[' || threadEnd == std::string::npos) continue;
    const size_t levelStart = threadEnd + 2;
    if (line.size() < levelStart + 8 || line[levelStart] != '[') continue;
    // The level field is 8 characters wide: for "[ INFO] text" the 5 after the bracket are "
    // INFO", trimmed to "INFO", and the text starts at offset 8.
    std::string level = line.substr(levelStart + 1, 5);
    level.erase(0, level.find_first_not_of(' '));
    lines.push_back({level, platform::FromAnsi(line.substr(levelStart + 8))});
  }
  return lines;
}

std::vector<String> TLogCapture::Texts() const {
  std::vector<String> texts;
  for (const TLogLine& line : Lines()) texts.push_back(line.Text);
  return texts;
}

uint64_t TLogCapture::Bytes() const {
  std::error_code ec;
  const auto size = std::filesystem::file_size(FPath, ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

TSimLibrary::TSimLibrary() {
  String error;
  FLibrary = platform::LoadLibraryFile((ExecutableFolder() / "varnok.dll").u16string(), error);
  if (FLibrary == nullptr) return;
  FThreadId = reinterpret_cast<uint64_t (*)()>(platform::FindLibraryEntry(FLibrary, "varnok_sim_thread_id"));
  auto processId = reinterpret_cast<uint64_t (*)()>(platform::FindLibraryEntry(FLibrary, "varnok_sim_process_id"));
  if (FThreadId == nullptr || processId == nullptr) {
    // FThreadId doubles as the flag behind Loaded(), so it is cleared when either entry point is
    // missing.
    FThreadId = nullptr;
    return;
  }
  FProcessId = processId();
  const std::string stem = "varnok_sim." + std::to_string(FProcessId);
  FControl = ExecutableFolder() / (stem + ".ctl");
  FTrace = ExecutableFolder() / (stem + ".trace");
  std::error_code ignored;
  // A trace left under the same process id would otherwise be read as calls of this test.
  fs::remove(FTrace, ignored);
  Control("");
}

TSimLibrary::~TSimLibrary() {
  std::error_code ignored;
  if (!FControl.empty()) fs::remove(FControl, ignored);
  if (!FTrace.empty()) fs::remove(FTrace, ignored);
}

// Replaces the whole file, so settings of an earlier call do not add up and the trace line has to
// be written again each time. The stream is closed on return, before the caller's next step.
void TSimLibrary::Control(const std::string& ASettings) {
  std::ofstream out(FControl, std::ios::binary | std::ios::trunc);
  out << "trace = " << FTrace.filename().string() << "\n" << ASettings << "\n";
}

std::vector<TTraceCall> TSimLibrary::Calls() const {
  std::vector<TTraceCall> calls;
  for (const std::string& line : SplitLines(ReadAll(FTrace))) {
    TTraceCall call;
    // The document is cut off first because it may hold blanks and "=" itself. In "varnok_api_run
    // t=120 tid=7 result=-5" there is none, and the words give T 120, Tid 7 and Result "-5";
    // unknown keys are ignored.
    const size_t docPos = line.find(" doc=");
    std::string head = line.substr(0, docPos);
    if (docPos != std::string::npos) call.Doc = line.substr(docPos + 5);
    std::istringstream words(head);
    words >> call.Entry;
    std::string word;
    while (words >> word) {
      const size_t eq = word.find('=');
      const std::string key = word.substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
      if (key == "t")
        call.T = std::stoll(value);
      else if (key == "tid")
        call.Tid = std::stoull(value);
      else if (key == "ctx")
        call.Ctx = value;
      else if (key == "result")
        call.Result = value;
      else if (key == "note")
        call.Note = value;
    }
    calls.push_back(call);
  }
  return calls;
}

void* TSimLibrary::Entry(const char* AName) const { return platform::FindLibraryEntry(FLibrary, AName); }

TPPPDevice Device(int32_t AComNumber, int32_t ATCPPort) {
  TPPPDevice d;
  d.ComNumber = AComNumber;
  d.TCPPort = ATCPPort;
  d.TCPPortKKT = ATCPPort + 1;
  d.SocksPort = 1080;
  d.IP = u"192.168.1.1";
  d.IPKKT = u"192.168.1.2";
  d.DNS = u"8.8.8.8";
  return d;
}

// An exception of AFn is carried over to the caller, since one leaving the thread's function would
// terminate the process.
void RunOffMainThread(const std::function<void()>& AFn) {
  std::atomic<bool> done{false};
  std::exception_ptr error;
  std::thread service([&] {
    try {
      AFn();
    } catch (...) {
      error = std::current_exception();
    }
    // Stored after the error and before the wake-up, so that the woken main thread finds the
    // condition true.
    done.store(true);
    main_thread_queue::Wake();
  });
  // Joining straight away would block the main thread and deadlock an AFn that waits for a
  // notification served here.
  main_thread_queue::WaitUntil([&] { return done.load(); });
  service.join();
  // Rethrown only after the join: unwinding past a joinable std::thread terminates the process.
  if (error) std::rethrow_exception(error);
}

bool WaitFor(const std::function<bool()>& ADone, int ATimeoutMs) {
  return main_thread_queue::WaitUntil(ADone, ATimeoutMs);
}

// Passing an earlier result plus one continues behind it; an earlier -1 becomes 0 and searches
// from the start.
int IndexOf(const std::vector<String>& ATexts, const String& AText, size_t AFrom) {
  for (size_t i = AFrom; i < ATexts.size(); ++i)
    if (ATexts[i] == AText) return static_cast<int>(i);
  return -1;
}

}  // namespace linktest
