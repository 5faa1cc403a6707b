// /uninstall and /removerules around the module: a refusal changes nothing and
// shows as a failure; otherwise the module's step runs before the removal.
#include "service/framework/ServiceRemoval.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "service/ServiceFakes.h"
#include "service/framework/RecordingMessages.h"

namespace {

// Module whose answers a test sets through its public fields. The steps write to the journal, but
// the question for a refusal does not, so a refused run shows nothing except its message.
class TRemovalModule : public TServiceModule {
 public:
  TRemovalModule(TJournal& AJ, TEventLogWriter& AEventLog) : TServiceModule(u"svc", u"Svc", AEventLog), FJournal(AJ) {}
  String Refusal;
  bool RulesGone = true;
  bool Throws = false;
  String UninstallRefusal() override { return Refusal; }
  void ServiceBeforeUninstall() override { FJournal.Add(u"before uninstall"); }
  bool ServiceRemoveRules() override {
    FJournal.Add(u"remove rules");
    // A standard exception, raised after the entry; RemoveServiceRules has to turn it into exit
    // code 1 instead of letting it out.
    if (Throws) throw std::runtime_error("registry gone");
    return RulesGone;
  }

 private:
  TJournal& FJournal;
};

struct TUninstallCase {
  const char* Name;
  const char16_t* Refusal;
  // The refused row sets 0 here but expects 1, so its result cannot have come from the removal.
  int UninstallCode;  // what the removal itself returns
  int Code;
  std::vector<String> Journal;
};

TEST(ServiceRemoval, UninstallRunsTheModulesStepFirstUnlessRefused) {
  const TUninstallCase cases[] = {
      {"allowed", u"", 0, 0, {u"before uninstall", u"uninstall"}},
      {"allowed, the removal fails", u"", 1, 1, {u"before uninstall", u"uninstall"}},
      {"refused", u"use msiexec /x", 0, 1, {u"error: use msiexec /x"}},
  };
  for (const TUninstallCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TJournal journal;
    TFakeEventLog events;
    TRemovalModule module(journal, events);
    module.Refusal = c.Refusal;
    TRecordingMessages messages(journal);
    // The lambda stands in for the real removal; its entry shows whether it ran and that the
    // module's step came first.
    const int code = UninstallUnlessRefused(module, messages, [&] {
      journal.Add(u"uninstall");
      return c.UninstallCode;
    });
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(journal.Lines, c.Journal);
  }
}

TEST(ServiceRemoval, RemoveRulesExitCodeSaysWhetherTheRulesAreGone) {
  // The throwing row leaves RulesGone true, so its exit code 1 can come only from the exception.
  struct {
    bool RulesGone, Throws;
    int Code;
  } cases[] = {{true, false, 0}, {false, false, 1}, {true, true, 1}};
  for (const auto& c : cases) {
    TJournal journal;
    TFakeEventLog events;
    TRemovalModule module(journal, events);
    module.RulesGone = c.RulesGone;
    module.Throws = c.Throws;
    EXPECT_EQ(RemoveServiceRules(module), c.Code);
    EXPECT_EQ(journal.Lines, std::vector<String>{u"remove rules"});
  }
}

}  // namespace
