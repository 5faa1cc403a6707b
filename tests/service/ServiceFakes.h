#pragma once
// Recording fakes of what the service module needs around it. Every fake
// appends to one shared journal, so a test sees the order across all of them.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "service/FirewallRuleRecord.h"
#include "service/ServiceHost.h"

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
  std::vector<TLoggedEvent> Events;
  void WriteEvent(const String& AMessage, uint16_t AEventType, uint16_t ACategory, uint32_t AEventID) override {
    Events.push_back({AMessage, AEventType, ACategory, AEventID});
  }
};

// A command that runs for a given time from its launch; WaitFor really waits,
// and notes in the journal when it has seen the command end.
class TFakeCommand : public TLaunchedCommand {
 public:
  TFakeCommand(TJournal& AJ, String AName, int32_t ARunsMs, bool ANeverEnds)
      : FJournal(AJ),
        FName(std::move(AName)),
        FEnd(std::chrono::steady_clock::now() + std::chrono::milliseconds(ARunsMs)),
        FNeverEnds(ANeverEnds) {}
  bool WaitFor(int32_t ATimeoutMs) override {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    if (FNeverEnds || limit < FEnd) {
      std::this_thread::sleep_until(limit);
      return false;
    }
    std::this_thread::sleep_until(FEnd);
    FJournal.Add(u"ended " + FName);
    FEnded = true;
    return true;
  }
  // Every command ends with 0 once a wait has seen it end.
  bool GetExitCode(uint32_t& ACode) override {
    if (!FEnded) return false;
    ACode = 0;
    return true;
  }

 private:
  TJournal& FJournal;
  String FName;
  std::chrono::steady_clock::time_point FEnd;
  bool FNeverEnds;
  bool FEnded = false;
};

// Records "add-IN 7001" and the like, and every parameter string as given.
class TFakeCommands : public TCommandLauncher {
 public:
  explicit TFakeCommands(TJournal& AJ) : FJournal(AJ) {}
  std::vector<String> Parameters;
  int32_t RunsMs = 0;       // how long each awaitable delete runs
  bool NeverEnd = false;    // awaitable deletes that never end
  int32_t AddRunsMs = 0;    // how long each awaitable add runs
  bool NotStarted = false;  // the system starts no command: nothing to wait for
  void Launch(const String& AParameters) override { Record(AParameters); }
  std::unique_ptr<TLaunchedCommand> LaunchAwaitable(const String& AParameters) override {
    const bool add = AParameters.find(u" add rule ") != String::npos;
    if (NotStarted) {
      Record(AParameters);
      return nullptr;
    }
    return std::make_unique<TFakeCommand>(FJournal, Record(AParameters), add ? AddRunsMs : RunsMs, !add && NeverEnd);
  }

 private:
  String Record(const String& AParameters) {
    Parameters.push_back(AParameters);
    const bool add = AParameters.find(u" add rule ") != String::npos;
    const size_t name = AParameters.find(u"name=tovrikservice_") + 19;
    const size_t end = AParameters.find(u'_', name);
    const String port = AParameters.substr(name, end - name);
    const String dir = AParameters.compare(end, 3, u"_IN") == 0 ? u"IN" : u"OUT";
    const String line = (add ? u"add-" : u"delete-") + dir + u" " + port;
    FJournal.Add(line);
    return line;
  }

  TJournal& FJournal;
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
  // What the module asked to be told of this link's outages.
  std::function<void(bool, const String&)> Outage;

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

// The remembered firewall rules in memory: the module tests do not share the
// machine's registry (under Wine, the prefix's) with other test programs.
class TMemoryRuleStore : public TRuleListStore {
 public:
  std::vector<String> Names;
  bool Readable = true;  // false: every read fails, as a registry refusing access would
  bool Read(std::vector<String>& ANames) override {
    if (!Readable) return false;
    ANames = Names;
    return true;
  }
  bool Write(const std::vector<String>& ANames) override {
    Names = ANames;
    return true;
  }
};
