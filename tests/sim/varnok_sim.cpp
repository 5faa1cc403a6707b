// A simulated network library, built as varnok.dll, for the tests and the
// demo. It is not the maker's library and is never installed as one.
//
// Control file: "varnok_sim.<pid>.ctl" beside the library file (<pid> is the
// decimal id of the process that loaded it), else "varnok_sim.ctl" there. It is
// read again at every varnok_api_init, so one process can change it between
// links. Lines "key = value"; blank lines and lines starting with '#' or ';'
// are skipped; unknown keys are ignored. Keys (default first):
//   init = ok | refuse | hang refuse: varnok_api_init returns null; hang: it
//                             never returns (a library stuck in its init)
//   refuse_path =             init refuses only the document whose transport
//                             path is this (e.g. COM4); empty: none
//   init_delay_ms = 0         varnok_api_init sleeps that long before answering
//   run = block | return | hang
//                             block: varnok_api_run returns once varnok_api_stop
//                             was called for its context (also before the run);
//                             return: every run returns run_code at once;
//                             hang: a run past run_early never returns, stop or
//                             not (a library whose run ignores its stop)
//   run_code = 0              what a run returns when it returns without a stop
//   stop = ok | hang          hang: varnok_api_stop never returns and its stop
//                             never takes effect (a library whose stop waits
//                             on a lock its run holds)
//   deinit = ok | hang        hang: varnok_api_deinit never returns and the
//                             context is not released
//   run_early = 0             block mode: the first N runs of each context
//                             return run_code at once, the later ones block
//   absent_while =            a file name (relative: beside the library); while
//                             that file exists the register's port is away:
//                             init refuses (note=absent), and every context of
//                             the register turns dead for good, its blocking
//                             run included: each run returns dead_code at once
//                             (note=dead), also after the file is gone, as a
//                             library whose port handle vanished would
//   dead_code = -1            what a dead context's run returns
//   wake_check_ms = 1000      a blocking run looks again this often besides
//                             its wake-up, in case the thread library lost
//                             one; 0: never (a benchmark of idle links)
//   trace = varnok_sim.trace  trace file; a relative name is beside the library;
//                             "-" writes no trace
// A run that returns because of a stop returns 0.
// A section "[COMn]" (or any transport path) holds keys for that register only:
// they override the keys above it for the document whose transport path it
// names, so one file gives each register of a service its own behaviour.
//
// Trace: one line per call, appended when the call returns, to a file opened
// shared (tests read it while links run):
//   <entry point> t=<ms> pid=<pid> tid=<thread id> ctx=<n|null|unknown> result=<r>[ note=<why>][ doc=<document>]
// t counts milliseconds on a steady clock from the library's load.
// ctx numbers the contexts of the process from 1; init's result is the new
// context's number or "null" and its line ends with the document it was given
// (line breaks shown as \n and \r). Notes: "invalid-document:<reason>" (init
// refused a document that is not well-formed JSON with the members of the link
// configuration), "refused" (init = refuse), "stopped" (a run that returned
// because of a stop), "run-active" (deinit while a run of the context had not
// returned), "document-changed" (a run found the init text changed in memory),
// "hang" (written when a hanging init, run, stop or deinit begins, as it
// never returns).
//
// Build variants without one entry point (VARNOK_SIM_WITHOUT_INIT, _DEINIT,
// _RUN, _STOP) exist for the binding tests.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "sim_json.h"
#include "sim_platform.h"

namespace {

struct TControl {
  bool Refuse = false;
  bool InitHang = false;
  std::string RefusePath;
  long InitDelayMs = 0;
  bool Block = true;
  bool RunHang = false;
  long RunCode = 0;
  long RunEarly = 0;
  bool StopHang = false;
  bool DeinitHang = false;
  std::string AbsentWhile;
  long DeadCode = -1;
  long WakeCheckMs = 1000;
  std::string Trace = "varnok_sim.trace";
};

struct TContext {
  int Number = 0;
  TControl Control;
  const char* Document = nullptr;  // the caller's text, which must stay unchanged
  std::string DocumentCopy;
  bool StopRequested = false;
  bool Dead = false;  // its port went away while it lived
  long Runs = 0;
  int ActiveRuns = 0;
  std::condition_variable Changed;
};

// Guards every context and the numbering; a run waits on its context's
// condition with it. The contexts are never destroyed: a run may still wait
// on one when the process ends (its stop hung), and destroying a condition
// with a waiter would hang the process's end.
std::mutex gLock;
auto& gContexts = *new std::map<const void*, std::unique_ptr<TContext>>;
// Contexts released while a run was still under way: kept so that run can return.
auto& gReleasedEarly = *new std::map<const void*, std::unique_ptr<TContext>>;
int gLastNumber = 0;

std::string Trim(const std::string& AS) {
  const size_t first = AS.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = AS.find_last_not_of(" \t\r\n");
  return AS.substr(first, last - first + 1);
}

long ToNumber(const std::string& AS, long ADefault) {
  try {
    size_t used = 0;
    const long n = std::stol(AS, &used, 10);
    return used == AS.size() ? n : ADefault;
  } catch (...) {
    return ADefault;
  }
}

// The keys in force for the register whose transport path is APath: the
// file's keys before any section, then those of the section "[APath]".
TControl ReadControl(const std::string& APath = std::string()) {
  TControl c;
  const std::string folder = sim::ModuleFolder();
  std::string text;
  if (!sim::ReadWholeFile(folder + "varnok_sim." + std::to_string(sim::ProcessId()) + ".ctl", text) &&
      !sim::ReadWholeFile(folder + "varnok_sim.ctl", text))
    return c;
  std::istringstream lines(text);
  std::string line;
  bool inForce = true;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      inForce = close != std::string::npos && !APath.empty() && Trim(line.substr(1, close - 1)) == APath;
      continue;
    }
    if (!inForce) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "init") {
      c.Refuse = value == "refuse";
      c.InitHang = value == "hang";
    } else if (key == "refuse_path")
      c.RefusePath = value;
    else if (key == "init_delay_ms")
      c.InitDelayMs = ToNumber(value, 0);
    else if (key == "run") {
      c.Block = value != "return";
      c.RunHang = value == "hang";
    } else if (key == "run_code")
      c.RunCode = ToNumber(value, 0);
    else if (key == "run_early")
      c.RunEarly = ToNumber(value, 0);
    else if (key == "stop")
      c.StopHang = value == "hang";
    else if (key == "deinit")
      c.DeinitHang = value == "hang";
    else if (key == "absent_while")
      c.AbsentWhile = value;
    else if (key == "dead_code")
      c.DeadCode = ToNumber(value, -1);
    else if (key == "wake_check_ms")
      c.WakeCheckMs = ToNumber(value, 1000);
    else if (key == "trace")
      c.Trace = value;
  }
  return c;
}

bool IsAbsolute(const std::string& APath) {
  return (!APath.empty() && (APath[0] == '/' || APath[0] == '\\')) || (APath.size() > 1 && APath[1] == ':');
}

std::string BesideLibrary(const std::string& AName) { return IsAbsolute(AName) ? AName : sim::ModuleFolder() + AName; }

// True while the register's port is away (its marker file exists).
bool PortAway(const TControl& AControl) {
  std::string ignored;
  return !AControl.AbsentWhile.empty() && sim::ReadWholeFile(BesideLibrary(AControl.AbsentWhile), ignored);
}

// The trace file named by the control file in force for this call.
void Trace(const TControl& AControl, const std::string& ALine) {
  if (AControl.Trace.empty() || AControl.Trace == "-") return;
  sim::AppendToFile(BesideLibrary(AControl.Trace), ALine + "\n");
}

const auto kGLoaded = std::chrono::steady_clock::now();

std::string Header(const char* AEntry, const std::string& AContext) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kGLoaded).count();
  return std::string(AEntry) + " t=" + std::to_string(ms) + " pid=" + std::to_string(sim::ProcessId()) +
         " tid=" + std::to_string(sim::ThreadId()) + " ctx=" + AContext;
}

std::string ContextName(const void* AContext) {
  if (AContext == nullptr) return "null";
  const auto it = gContexts.find(AContext);
  return it == gContexts.end() ? "unknown" : std::to_string(it->second->Number);
}

std::string OneLine(const std::string& AText) {
  std::string out;
  for (char c : AText) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Never returns: a library stuck in a call. The trace says so when it begins.
[[noreturn]] void Hang(const TControl& AControl, const std::string& ALine) {
  Trace(AControl, ALine + " note=hang");
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

[[maybe_unused]] void* Init(const char* ADocument) {
  const std::string document = ADocument != nullptr ? ADocument : "";
  sim::TJsonValue value;
  std::string error;
  if (ADocument == nullptr)
    error = "no document";
  else if (!sim::ParseJson(document, value, error)) {
  } else
    error = sim::CheckLinkConfiguration(value);
  const std::string path = error.empty() ? value.Find("transport")->Find("path")->Text : std::string();
  const TControl control = ReadControl(path);
  if (control.InitHang) Hang(control, Header("varnok_api_init", "null") + " result=none");
  if (control.InitDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(control.InitDelayMs));
  std::string note;
  if (control.Refuse) {
    note = "refused";
  } else if (!error.empty()) {
    note = "invalid-document:" + error;
  } else if (!control.RefusePath.empty() && path == control.RefusePath) {
    note = "refused";
  } else if (PortAway(control)) {
    note = "absent";
  }
  std::lock_guard<std::mutex> lock(gLock);
  void* handle = nullptr;
  std::string result = "null";
  if (note.empty()) {
    auto context = std::make_unique<TContext>();
    context->Number = ++gLastNumber;
    context->Control = control;
    context->Document = ADocument;
    context->DocumentCopy = document;
    handle = context.get();
    result = std::to_string(context->Number);
    gContexts[handle] = std::move(context);
  }
  Trace(control, Header("varnok_api_init", result) + " result=" + result + (note.empty() ? "" : " note=" + note) +
                     " doc=" + OneLine(document));
  return handle;
}

[[maybe_unused]] int32_t Run(void* AHandle) {
  std::unique_lock<std::mutex> lock(gLock);
  const auto it = gContexts.find(AHandle);
  if (it == gContexts.end()) {
    Trace(ReadControl(), Header("varnok_api_run", ContextName(AHandle)) + " result=-1");
    return -1;
  }
  TContext& c = *it->second;
  const std::string name = std::to_string(c.Number);
  std::string note;
  if (std::strcmp(c.Document, c.DocumentCopy.c_str()) != 0) note = " note=document-changed";
  ++c.ActiveRuns;
  const long run = ++c.Runs;
  int32_t result = static_cast<int32_t>(c.Control.RunCode);
  if (c.Control.RunHang && run > c.Control.RunEarly) {
    const TControl control = c.Control;
    lock.unlock();
    Hang(control, Header("varnok_api_run", name) + " result=none");
  }
  if (!c.Dead && PortAway(c.Control)) c.Dead = true;
  if (c.Control.Block && run > c.Control.RunEarly && !c.Dead) {
    // Woken by the stop, and looking again now and then all the same: a
    // wake-up lost by the thread library must not hold a run for ever. The
    // port, when it can go away, is looked at every 100 ms: its going away
    // ends the run.
    const long sliceMs = c.Control.AbsentWhile.empty() ? c.Control.WakeCheckMs : 100;
    while (!c.StopRequested && !c.Dead) {
      if (sliceMs <= 0)
        c.Changed.wait(lock, [&] { return c.StopRequested; });
      else
        c.Changed.wait_for(lock, std::chrono::milliseconds(sliceMs), [&] { return c.StopRequested; });
      if (!c.StopRequested && PortAway(c.Control)) c.Dead = true;
    }
  }
  if (c.Dead && !c.StopRequested) {
    result = static_cast<int32_t>(c.Control.DeadCode);
    if (note.empty()) note = " note=dead";
  } else if (c.StopRequested) {
    result = 0;
    if (note.empty()) note = " note=stopped";
  }
  --c.ActiveRuns;
  c.Changed.notify_all();
  Trace(c.Control, Header("varnok_api_run", name) + " result=" + std::to_string(result) + note);
  return result;
}

[[maybe_unused]] int32_t Stop(void* AHandle) {
  std::unique_lock<std::mutex> lock(gLock);
  const auto it = gContexts.find(AHandle);
  // A hung stop hangs outside the lock: the other registers' calls go on.
  if (it == gContexts.end()) {
    const TControl control = ReadControl();
    const std::string line = Header("varnok_api_stop", ContextName(AHandle));
    if (control.StopHang) {
      lock.unlock();
      Hang(control, line + " result=none");
    }
    // A null context is what a stop during a slow init sends: harmless.
    Trace(control, line + " result=0");
    return 0;
  }
  TContext& c = *it->second;
  if (c.Control.StopHang) {
    const TControl control = c.Control;
    const std::string line = Header("varnok_api_stop", std::to_string(c.Number));
    lock.unlock();
    Hang(control, line + " result=none");
  }
  // Remembered: a run that starts after this returns at once.
  c.StopRequested = true;
  c.Changed.notify_all();
  Trace(c.Control, Header("varnok_api_stop", std::to_string(c.Number)) + " result=0");
  return 0;
}

[[maybe_unused]] int32_t Deinit(void* AHandle) {
  std::unique_lock<std::mutex> lock(gLock);
  const auto it = gContexts.find(AHandle);
  if (it == gContexts.end()) {
    Trace(ReadControl(), Header("varnok_api_deinit", ContextName(AHandle)) + " result=-1");
    return -1;
  }
  if (it->second->Control.DeinitHang) {
    // The context stays: a release that never ends has released nothing.
    const TControl control = it->second->Control;
    const std::string line = Header("varnok_api_deinit", std::to_string(it->second->Number));
    lock.unlock();
    Hang(control, line + " result=none");
  }
  std::unique_ptr<TContext> context = std::move(it->second);
  gContexts.erase(it);
  const bool active = context->ActiveRuns > 0;
  Trace(context->Control, Header("varnok_api_deinit", std::to_string(context->Number)) + " result=0" +
                              (active ? " note=run-active" : ""));
  if (active) {
    context->StopRequested = true;
    context->Changed.notify_all();
    gReleasedEarly[AHandle] = std::move(context);
  }
  return 0;
}

}  // namespace

// No C++ exception may cross into the caller: every entry point catches all.
extern "C" {

#ifndef VARNOK_SIM_WITHOUT_INIT
void* varnok_api_init(const char* AConfig) {
  try {
    return Init(AConfig);
  } catch (...) {
    return nullptr;
  }
}
#endif

#ifndef VARNOK_SIM_WITHOUT_DEINIT
int32_t varnok_api_deinit(void* AContext) {
  try {
    return Deinit(AContext);
  } catch (...) {
    return -1;
  }
}
#endif

#ifndef VARNOK_SIM_WITHOUT_RUN
int32_t varnok_api_run(void* AContext) {
  try {
    return Run(AContext);
  } catch (...) {
    return -1;
  }
}
#endif

#ifndef VARNOK_SIM_WITHOUT_STOP
int32_t varnok_api_stop(void* AContext) {
  try {
    return Stop(AContext);
  } catch (...) {
    return -1;
  }
}
#endif

// For the tests: the calling thread's and the process's ids as the trace writes them.
uint64_t varnok_sim_thread_id() { return sim::ThreadId(); }
uint64_t varnok_sim_process_id() { return sim::ProcessId(); }

}  // extern "C"
