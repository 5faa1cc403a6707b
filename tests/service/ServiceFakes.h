#pragma once
// Recording fakes of what the service module needs around it. Every fake
// appends to one shared journal, so a test sees the order across all of them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "service/FirewallRuleRecord.h"
#include "service/ServiceHost.h"
#include "service/StatePublisher.h"
#include "settings/LinkStateRecord.h"

struct TJournal {
  std::mutex Lock;  // guards Lines: workers may be destroyed on other threads
  std::vector<String> Lines;
  void Add(const String& AS) {
    std::lock_guard<std::mutex> g(Lock);
    Lines.push_back(AS);
  }
};

struct TLoggedEvent {
  String Message;
  uint16_t EventType;
  uint16_t Category;
  uint32_t EventID;
};

class TFakeEventLog : public TEventLogWriter {
 public:
  // Read directly only while no other thread can write (before a start, after a stop).
  std::vector<TLoggedEvent> Events;
  void WriteEvent(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID) override {
    std::lock_guard<std::mutex> lock(FLock);
    Events.push_back({AMessage, AEventType, ACategory, AEventID});
  }
  // The entries so far, while link threads or the firewall keeper may write.
  std::vector<TLoggedEvent> Copy() {
    std::lock_guard<std::mutex> lock(FLock);
    return Events;
  }

 private:
  std::mutex FLock;
};

// A command that runs for a given time from its launch; WaitFor really waits.
// A delete notes in the journal when a wait has seen it end; an add, awaited
// on the firewall keeper's own thread at no fixed point, does not.
class TFakeCommand : public TLaunchedCommand {
 public:
  TFakeCommand(TJournal& AJ, String AName, std::chrono::steady_clock::time_point AEnd, bool ANeverEnds,
               uint32_t AExitCode, bool AJournalEnd)
      : FJournal(AJ),
        FName(std::move(AName)),
        FEnd(AEnd),
        FNeverEnds(ANeverEnds),
        FExitCode(AExitCode),
        FJournalEnd(AJournalEnd) {}
  bool WaitFor(int32_t ATimeoutMs) override {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    if (FNeverEnds || limit < FEnd) {
      std::this_thread::sleep_until(limit);
      return false;
    }
    // A steady clock's sleep_until may wake a little early under Wine: the
    // command has not ended until its end has come.
    while (std::chrono::steady_clock::now() < FEnd) std::this_thread::sleep_until(FEnd);
    if (!FEnded && FJournalEnd) FJournal.Add(u"ended " + FName);
    FEnded = true;
    return true;
  }
  bool GetExitCode(uint32_t& ACode) override {
    if (!FEnded) return false;
    ACode = FExitCode;
    return true;
  }

 private:
  TJournal& FJournal;
  String FName;
  std::chrono::steady_clock::time_point FEnd;
  bool FNeverEnds;
  uint32_t FExitCode;
  bool FJournalEnd;
  bool FEnded = false;
};

// Records "add-IN 7001" and the like, and every parameter string as given.
// Commands are launched from the service's thread and the firewall keeper's.
class TFakeCommands : public TCommandLauncher {
 public:
  explicit TFakeCommands(TJournal& AJ) : FJournal(AJ) {}
  int32_t RunsMs = 0;                  // how long each awaitable delete runs
  bool NeverEnd = false;               // awaitable deletes that never end
  int32_t AddRunsMs = 0;               // how long each awaitable add runs
  bool NotStarted = false;             // the system starts no command: nothing to wait for
  std::atomic<int> DeletesRefused{0};  // how many awaitable deletes, from now, the system will not start
  // While set, every add launched ends with exit code 1, as netsh does while
  // the firewall service is not running.
  std::atomic<bool> FirewallDown{false};
  void Launch(const String& AParameters) override { Record(AParameters); }
  std::unique_ptr<TLaunchedCommand> LaunchAwaitable(const String& AParameters) override {
    const bool add = AParameters.find(u" add rule ") != String::npos;
    const String line = Record(AParameters);
    if (NotStarted) return nullptr;
    if (!add && DeletesRefused.fetch_sub(1) > 0) return nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(add ? AddRunsMs : RunsMs);
    std::lock_guard<std::mutex> lock(FLock);
    if (add) FAddEnds[line.substr(4)] = end;
    return std::make_unique<TFakeCommand>(FJournal, line, end, !add && NeverEnd, add && FirewallDown.load() ? 1 : 0,
                                          !add);
  }
  std::vector<String> Parameters() {
    std::lock_guard<std::mutex> lock(FLock);
    return FParameters;
  }
  // How many adds were launched for the rule (e.g. "add-IN 7001").
  size_t Launches(const String& ALine) {
    std::lock_guard<std::mutex> lock(FLock);
    return static_cast<size_t>(std::count(FLines.begin(), FLines.end(), ALine));
  }

 private:
  String Record(const String& AParameters) {
    const bool add = AParameters.find(u" add rule ") != String::npos;
    const size_t name = AParameters.find(u"name=tovrikservice_") + 19;
    const size_t end = AParameters.find(u'_', name);
    const String port = AParameters.substr(name, end - name);
    const String dir = AParameters.compare(end, 3, u"_IN") == 0 ? u"IN" : u"OUT";
    String line = (add ? u"add-" : u"delete-") + dir + u" " + port;
    std::lock_guard<std::mutex> lock(FLock);
    FParameters.push_back(AParameters);
    FLines.push_back(line);
    // A delete launched while an add of its rule still runs could end first and leave the rule open.
    const auto now = std::chrono::steady_clock::now();
    const auto addOfRule = FAddEnds.find(dir + u" " + port);
    const bool addRunning = addOfRule != FAddEnds.end() && addOfRule->second > now;
    FJournal.Add(!add && addRunning ? line + u" while an add runs" : line);
    return line;
  }

  TJournal& FJournal;
  std::mutex FLock;  // guards the fields below
  std::vector<String> FParameters;
  std::vector<String> FLines;
  std::map<String, std::chrono::steady_clock::time_point> FAddEnds;  // by rule ("IN 7001")
};

// A worker whose TCP port is in AHung stands for a library that never returns:
// its Stop gives up, and the module must then never destroy it.
class TFakeWorker : public TLinkWorker {
 public:
  TFakeWorker(TJournal& AJ, const std::set<int32_t>& AFailing, const std::set<int32_t>& AHung)
      : FJournal(AJ), FFailing(AFailing), FHung(AHung) {}
  ~TFakeWorker() override { FJournal.Add(u"destroy " + FPort); }
  void Start(const TPPPDevice& ADevice) override {
    FPort = IntToString(ADevice.TCPPort);
    FComNumber = ADevice.ComNumber;
    FHangs = FHung.count(ADevice.TCPPort) > 0;
    FJournal.Add(u"start " + FPort);
    if (FFailing.count(ADevice.TCPPort)) throw Exception(u"varnok api not loaded");
  }
  bool Stop(const std::function<void()>&) override {
    if (!FHangs) return true;
    FJournal.Add(u"abandoned " + FPort);
    return false;
  }
  int32_t ComNumber() const override { return FComNumber; }
  void SetOutageHandler(std::function<void(bool, const String&)> AHandler) override { Outage = std::move(AHandler); }
  void SetStateHandler(TLinkStateHandler AHandler) override { State = std::move(AHandler); }
  // What the module asked to be told of this link's outages and states.
  std::function<void(bool, const String&)> Outage;
  TLinkStateHandler State;

 private:
  TJournal& FJournal;
  const std::set<int32_t>& FFailing;
  const std::set<int32_t>& FHung;
  String FPort = u"?";
  int32_t FComNumber = 0;
  bool FHangs = false;
};

class TFakeWorkers : public TWorkerFactory {
 public:
  explicit TFakeWorkers(TJournal& AJ) : FJournal(AJ) {}
  std::set<int32_t> Failing;          // TCP ports whose worker's Start raises
  std::set<int32_t> Hung;             // TCP ports whose worker's Stop gives up
  std::vector<TFakeWorker*> Created;  // every worker made, in order; valid until the module destroys it
  std::unique_ptr<TLinkWorker> CreateWorker() override {
    auto worker = std::make_unique<TFakeWorker>(FJournal, Failing, Hung);
    Created.push_back(worker.get());
    return worker;
  }

 private:
  TJournal& FJournal;
};

class TFakeFiles : public TServiceFiles {
 public:
  String Executable;
  std::vector<String> CreatedFolders;
  String ExecutableName() override { return Executable; }
  void ForceDirectories(const String& AFolder) override { CreatedFolders.push_back(AFolder); }
};

// The published state in memory: each write's bytes, and whether the file was removed.
class TMemoryStateSink : public TStateSink {
 public:
  void Write(const String& APath, const std::string& ABytes) override {
    std::lock_guard<std::mutex> lock(FLock);
    FPath = APath;
    FBytes = ABytes;
    ++FWrites;
    FRemoved = false;
  }
  void Remove(const String&) override {
    std::lock_guard<std::mutex> lock(FLock);
    FRemoved = true;
  }
  // The last record written; false when none was, or it was removed since.
  bool Last(TServiceStateRecord& ARecord) {
    std::lock_guard<std::mutex> lock(FLock);
    return FWrites > 0 && !FRemoved && ReadStateRecord(FBytes, ARecord);
  }
  bool Removed() {
    std::lock_guard<std::mutex> lock(FLock);
    return FRemoved;
  }
  int Writes() {
    std::lock_guard<std::mutex> lock(FLock);
    return FWrites;
  }
  String Path() {
    std::lock_guard<std::mutex> lock(FLock);
    return FPath;
  }

 private:
  std::mutex FLock;
  String FPath;
  std::string FBytes;
  int FWrites = 0;
  bool FRemoved = false;
};

// The remembered firewall rules in memory: the module tests do not share the
// machine's registry (under Wine, the prefix's) with other test programs.
// Read by the test while the keeper's thread writes it, as the registry may be.
class TMemoryRuleStore : public TRuleListStore {
 public:
  std::vector<String> Names;  // set by a test only while no keeper runs
  bool Readable = true;       // false: every read fails, as a registry refusing access would
  bool Read(std::vector<String>& ANames) override {
    std::lock_guard<std::mutex> lock(FLock);
    if (!Readable) return false;
    ANames = Names;
    return true;
  }
  bool Write(const std::vector<String>& ANames) override {
    std::lock_guard<std::mutex> lock(FLock);
    Names = ANames;
    return true;
  }

 private:
  std::mutex FLock;
};
