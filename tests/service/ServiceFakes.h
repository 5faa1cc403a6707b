#pragma once
// Recording fakes of what the service module needs around it. Every fake
// appends to one shared journal, so a test sees the order across all of them.
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/exception.h"
#include "service/ServiceHost.h"

struct TJournal {
  std::mutex Lock;  // guards Lines: workers may be destroyed on other threads
  std::vector<String> Lines;
  void Add(const String& s) {
    std::lock_guard<std::mutex> g(Lock);
    Lines.push_back(s);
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

// Records "add-IN 7001" and the like, and every parameter string as given.
class TFakeCommands : public TCommandLauncher {
 public:
  explicit TFakeCommands(TJournal& J) : FJournal(J) {}
  std::vector<String> Parameters;
  void Launch(const String& AParameters) override {
    Parameters.push_back(AParameters);
    const bool add = AParameters.find(u" add rule ") != String::npos;
    const size_t name = AParameters.find(u"name=tovrikservice_") + 19;
    const size_t end = AParameters.find(u'_', name);
    const String port = AParameters.substr(name, end - name);
    const String dir = AParameters.compare(end, 3, u"_IN") == 0 ? u"IN" : u"OUT";
    FJournal.Add((add ? u"add-" : u"delete-") + dir + u" " + port);
  }

 private:
  TJournal& FJournal;
};

class TFakeWorker : public TLinkWorker {
 public:
  TFakeWorker(TJournal& J, const std::set<int32_t>& AFailing) : FJournal(J), FFailing(AFailing) {}
  ~TFakeWorker() override { FJournal.Add(u"destroy " + FPort); }
  void Start(const TPPPDevice& ADevice) override {
    FPort = IntToString(ADevice.TCPPort);
    FJournal.Add(u"start " + FPort);
    if (FFailing.count(ADevice.TCPPort)) throw Exception(u"varnok api not loaded");
  }

 private:
  TJournal& FJournal;
  const std::set<int32_t>& FFailing;
  String FPort = u"?";
};

class TFakeWorkers : public TWorkerFactory {
 public:
  explicit TFakeWorkers(TJournal& J) : FJournal(J) {}
  std::set<int32_t> Failing;  // TCP ports whose worker's Start raises
  std::unique_ptr<TLinkWorker> CreateWorker() override { return std::make_unique<TFakeWorker>(FJournal, Failing); }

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
