// Installation and removal against a recording service manager: the calls in
// their order, the messages, and every handle closed before a message shows.
#include "service/framework/ServiceInstaller.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/exception.h"
#include "service/ServiceFakes.h"
#include "service/framework/RecordingMessages.h"

namespace {

// Hands out handles numbered from 1; a call named in Failing gives 0 and
// leaves its error text for LastErrorMessage.
class TRecordingServiceManager : public TServiceManagerCalls {
 public:
  explicit TRecordingServiceManager(TJournal& AJ) : FJournal(AJ) {}
  // The names recovery, stop, start and mark are looked up as well. An entry makes each call of
  // that name fail, not just the first one.
  std::map<String, String> Failing;  // "open manager", "create", "open", "delete" → the system's text

  THandle OpenManager() override { return Give(u"open manager", u"open manager"); }
  // The manager's handle goes into the entry, so a journal shows which handle the creation used:
  // "on 1 -> 2" means manager handle 1 went in and service handle 2 came out.
  THandle CreateOwnService(THandle AManager, const String& AName, const String& ADisplayName,
                           const String& ABinaryPath) override {
    return Give(u"create", u"create " + AName + u" (" + ADisplayName + u") " + ABinaryPath + u" on " + N(AManager));
  }
  // Writes the whole recovery setting as one line, the actions in the order given, so a swapped
  // action or a changed delay shows up as a different line. The line is added before the failure
  // is looked up; a refused call is therefore in the journal too.
  bool SetRecovery(THandle AService, const platform::TServiceRecovery& ARecovery) override {
    String entry = u"recovery " + N(AService) + u": reset " + IntToString(ARecovery.ResetPeriodSeconds);
    for (const platform::TRecoveryAction& a : ARecovery.Actions)
      entry += (a.Type == platform::TRecoveryActionType::Restart ? u", restart " : u", none ") + IntToString(a.DelayMs);
    if (ARecovery.OnNonCrashFailures) entry += u", also without a crash";
    FJournal.Add(entry);
    return !Fails(u"recovery");
  }
  THandle OpenOwnService(THandle AManager, const String& AName) override {
    return Give(u"open", u"open " + AName + u" on " + N(AManager));
  }
  // The attempt is journalled even when it fails, but Runs changes only on success. A later query
  // after a failed stop thus still answers that the service runs.
  bool StopOwnService(THandle AService) override {
    FJournal.Add(u"stop " + N(AService));
    if (Fails(u"stop")) return false;
    Runs = false;
    return true;
  }
  bool DeleteOwnService(THandle AService) override {
    FJournal.Add(u"delete " + N(AService));
    return !Fails(u"delete");
  }
  // Leaves FLastError alone, so the text of a refused start is still there after the query that
  // follows it.
  bool OwnServiceRuns(THandle AService) override {
    FJournal.Add(u"query " + N(AService) + (Runs ? u": runs" : u": stopped"));
    return Runs;
  }
  bool StartOwnService(THandle AService) override {
    FJournal.Add(u"start " + N(AService));
    if (Fails(u"start")) return false;
    Runs = true;
    return true;
  }
  // Compares the text of the last failure, since this fake has no error numbers. An "open" failing
  // with kNoService counts as not installed; one failing with "Access is denied." is an ordinary
  // error.
  bool LastErrorIsNoService() override { return FLastError == kNoService; }
  // A failing call leaves Mark as it was, just as a failing stop leaves Runs.
  bool SetResumeMark(const String& AName, bool ASet) override {
    FJournal.Add((ASet ? u"mark " : u"unmark ") + AName);
    if (Fails(u"mark")) return false;
    Mark = ASet;
    return true;
  }
  // Writes no journal line. A resume that finds no mark therefore leaves no trace, and the rows
  // without a mark end with the "close 1" of the stop.
  bool HasResumeMark(const String&) override { return Mark; }
  void CloseHandle(THandle AHandle) override { FJournal.Add(u"close " + N(AHandle)); }
  // A call that works does not clear the text; it stays until the next failure replaces it.
  String LastErrorMessage() override { return FLastError; }

  // Public because the stop and resume table uses it as the failure text for "open", which keeps
  // that text and the comparison in LastErrorIsNoService the same.
  static constexpr char16_t kNoService[] = u"The specified service does not exist as an installed service.";
  bool Runs = false;  // what OwnServiceRuns answers; a stop or a start that works changes it
  bool Mark = false;  // the resume mark as the system would keep it

 private:
  static String N(THandle AH) { return IntToString(static_cast<int32_t>(AH)); }
  // Has a side effect on a hit: the configured text becomes the last error, as a failing system
  // call would leave it. A name that is not in the map succeeds and changes nothing.
  bool Fails(const String& ACall) {
    const auto it = Failing.find(ACall);
    if (it == Failing.end()) return false;
    FLastError = it->second;
    return true;
  }
  // The counter moves only on success, so a failure uses up no number. With "open" failing, the
  // first manager gets 1, the service 0, and the next manager opened gets 2. The failure is
  // decided first because the entry shows the resulting handle.
  THandle Give(const String& ACall, const String& AEntry) {
    const THandle h = Fails(ACall) ? 0 : ++FLastHandle;
    FJournal.Add(AEntry + u" -> " + N(h));
    return h;
  }

  // The module and the message recorder write to the same journal in these tests, which is what
  // makes the order between system calls, module steps and messages checkable.
  TJournal& FJournal;
  THandle FLastHandle = 0;
  String FLastError;
};

// Module with a fixed name, display name and recovery setting. Its two after-steps write to the
// journal, and they can be made to raise, which shows what the installer does when the module
// fails late.
class TInstallModule : public TServiceModule {
 public:
  TInstallModule(TEventLogWriter& AE, TJournal& AJ)
      : TServiceModule(u"tovrikservice", u"Velmora:  Tovrik service", AE), FJournal(AJ) {
    // Two restarts after 60000 ms each, then no action, with the count reset after 86400 seconds.
    // The last action differs from the others, so kRecovery also pins the order.
    SetRecovery({86400,
                 {{platform::TRecoveryActionType::Restart, 60000},
                  {platform::TRecoveryActionType::Restart, 60000},
                  {platform::TRecoveryActionType::None, 0}},
                 true});
  }
  String AfterError;  // raised by the after-install and after-uninstall steps when set
  void ServiceAfterInstall() override { Step(u"after install"); }
  void ServiceAfterUninstall() override { Step(u"after uninstall"); }

 private:
  // The entry comes before the exception, so a failing step still appears in the journal at the
  // place where it ran.
  void Step(const String& AName) {
    FJournal.Add(AName);
    if (!AfterError.empty()) throw Exception(AfterError);
  }
  TJournal& FJournal;
};

// Both prefixes stop before the reason; the rows append it in its own quotation marks. The two
// blanks inside the display name are kept as the module gave them.
const String kInstallFailed = u"error: Service \"Velmora:  Tovrik service\" failed to install with error: ";
const String kUninstallFailed = u"error: Service \"Velmora:  Tovrik service\" failed to uninstall with error: ";

// One run of an install or uninstall: what goes wrong, how it is called, and the exit code and
// complete journal expected from it.
struct TCase {
  const char* Name;
  std::map<String, String> Failing;
  String AfterError;
  bool Silent;
  int ExitCode;
  std::vector<String> Journal;
};

// Runs one case on fresh objects, so handle numbers start again at 1 and no error text carries
// over from the case before. AInstall picks the function under test; the executable path matters
// only for an install.
void Check(bool AInstall, const TCase& AC, const String& AExecutable = u"C:\\svc\\tovriksvc.exe") {
  SCOPED_TRACE(AC.Name);
  TJournal journal;
  TFakeEventLog eventLog;
  TInstallModule module(eventLog, journal);
  module.AfterError = AC.AfterError;
  TRecordingServiceManager calls(journal);
  calls.Failing = AC.Failing;
  TRecordingMessages messages(journal);
  const int exitCode = AInstall ? InstallService(module, calls, messages, AExecutable, AC.Silent)
                                : UninstallService(module, calls, messages, AC.Silent);
  EXPECT_EQ(exitCode, AC.ExitCode);
  // Compares the complete list: an extra call, a missing close or two swapped lines fail the case.
  EXPECT_EQ(journal.Lines, AC.Journal);
}

// Ends just before the new handle. A row appends 2 when the creation works and 0 when it fails.
const String kCreate = u"create tovrikservice (Velmora:  Tovrik service) C:\\svc\\tovriksvc.exe on 1 -> ";
// The module's recovery actions go to the service it has just created.
const String kRecovery = u"recovery 2: reset 86400, restart 60000, restart 60000, none 0, also without a crash";

// A deleted service stays "marked for deletion" while a handle to it is open,
// and a message box waits for the user: the handles are closed first.
TEST(ServiceInstaller, InstallClosesEveryHandleBeforeItsMessage) {
  // Silent drops the success message only; the failing rows that are silent still expect their
  // error. Once the service exists, a failure in the recovery setting or in the after-install step
  // takes it back with "delete 2" while the handle is still open. When the creation itself failed
  // there is nothing to delete, and only the manager's handle is closed.
  const TCase cases[] = {
      {"installed",
       {},
       u"",
       false,
       0,
       {u"open manager -> 1", kCreate + u"2", kRecovery, u"after install", u"close 2", u"close 1",
        u"info: Service installed successfully"}},
      {"installed silently",
       {},
       u"",
       true,
       0,
       {u"open manager -> 1", kCreate + u"2", kRecovery, u"after install", u"close 2", u"close 1"}},
      {"no service manager",
       {{u"open manager", u"Access is denied."}},
       u"",
       true,
       1,
       {u"open manager -> 0", kInstallFailed + u"\"Access is denied.\""}},
      {"service exists",
       {{u"create", u"The specified service already exists."}},
       u"",
       false,
       1,
       {u"open manager -> 1", kCreate + u"0", u"close 1",
        kInstallFailed + u"\"The specified service already exists.\""}},
      {"recovery actions refused",
       {{u"recovery", u"Access is denied."}},
       u"",
       true,
       1,
       {u"open manager -> 1", kCreate + u"2", kRecovery, u"delete 2", u"close 2", u"close 1",
        kInstallFailed + u"\"Access is denied.\""}},
      {"after-install step fails",
       {},
       u"Failed to set data for 'Description'",
       true,
       1,
       {u"open manager -> 1", kCreate + u"2", kRecovery, u"after install", u"delete 2", u"close 2", u"close 1",
        kInstallFailed + u"\"Failed to set data for 'Description'\""}},
  };
  for (const TCase& c : cases) Check(true, c);
}

// The order is stop, delete, then the module's after-uninstall step. A stop that fails ends the
// run before the delete, so the service stays installed. A failing after-uninstall step gives exit
// code 1 although the delete has already been done.
TEST(ServiceInstaller, UninstallClosesEveryHandleBeforeItsMessage) {
  const TCase cases[] = {
      {"uninstalled",
       {},
       u"",
       false,
       0,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"stop 2", u"delete 2", u"after uninstall", u"close 2",
        u"close 1", u"info: Service uninstalled successfully"}},
      {"uninstalled silently",
       {},
       u"",
       true,
       0,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"stop 2", u"delete 2", u"after uninstall", u"close 2",
        u"close 1"}},
      {"no service manager",
       {{u"open manager", u"Access is denied."}},
       u"",
       false,
       1,
       {u"open manager -> 0", kUninstallFailed + u"\"Access is denied.\""}},
      {"no such service",
       {{u"open", u"The specified service does not exist as an installed service."}},
       u"",
       true,
       1,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 0", u"close 1",
        kUninstallFailed + u"\"The specified service does not exist as an installed service.\""}},
      {"stop not done",
       {{u"stop", u"The service did not respond to the start or control request in a timely fashion."}},
       u"",
       true,
       1,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"stop 2", u"close 2", u"close 1",
        kUninstallFailed + u"\"The service did not respond to the start or control request in a timely fashion.\""}},
      {"delete refused",
       {{u"delete", u"The specified service has been marked for deletion."}},
       u"",
       false,
       1,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"stop 2", u"delete 2", u"close 2", u"close 1",
        kUninstallFailed + u"\"The specified service has been marked for deletion.\""}},
      {"after-uninstall step fails",
       {},
       u"registry gone",
       false,
       1,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"stop 2", u"delete 2", u"after uninstall", u"close 2",
        u"close 1", kUninstallFailed + u"\"registry gone\""}},
  };
  for (const TCase& c : cases) Check(false, c);
}

// The installer package's stop before an update or removal and its start
// afterwards: no message ever (a box would hold the installer), the exit code
// tells, the mark is set only when the service ran, and only a start that
// worked clears it: an update that failed after the stop leaves it to the retry.
TEST(ServiceInstaller, PackageStopAndResumeShowNothingAndStartOnlyWhatRan) {
  // Each row runs a stop and then a resume on the same fake. Only a suspend asks whether the
  // service runs and may set the mark; a plain stop does neither. A suspend that finds the service
  // stopped keeps a mark already there, which is how a retried update still gets its service
  // started.
  struct {
    const char* Name;
    bool Suspend;  // else a plain stop
    // Whether the service runs before the stop; the fake updates it from then on.
    bool Runs;
    bool MarkBefore;
    std::map<String, String> Failing;
    // A service that is not installed counts as stopped, exit code 0; any other failure to open or
    // stop gives 1.
    int StopExit;
    bool MarkAfterStop;
    // Without a mark the resume opens nothing and returns 0. With a mark it returns 1 when the
    // service cannot be opened, or when the start is refused and the query after it finds the
    // service stopped.
    int ResumeExit;
    bool MarkAfterResume;
    // Covers both calls in one list, so handles count on: the stop uses 1 and 2, the resume 3 and
    // 4.
    std::vector<String> Journal;
  } cases[] = {
      {"running, suspended, resumed",
       true,
       true,
       false,
       {},
       0,
       true,
       0,
       false,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"query 2: runs", u"mark tovrikservice", u"stop 2",
        u"close 2", u"close 1", u"open manager -> 3", u"open tovrikservice on 3 -> 4", u"start 4",
        u"unmark tovrikservice", u"close 4", u"close 3"}},
      {"stopped, suspended, no mark: nothing started",
       true,
       false,
       false,
       {},
       0,
       false,
       0,
       false,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"query 2: stopped", u"stop 2", u"close 2", u"close 1"}},
      {"retry of an update that failed after its stop: the mark kept, the service started",
       true,
       false,
       true,
       {},
       0,
       true,
       0,
       false,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"query 2: stopped", u"stop 2", u"close 2", u"close 1",
        u"open manager -> 3", u"open tovrikservice on 3 -> 4", u"start 4", u"unmark tovrikservice", u"close 4",
        u"close 3"}},
      {"running, stopped for a removal: no mark",
       false,
       true,
       false,
       {},
       0,
       false,
       0,
       false,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"stop 2", u"close 2", u"close 1"}},
      {"not installed: nothing to stop, an earlier mark kept for the service installed next",
       true,
       false,
       true,
       {{u"open", TRecordingServiceManager::kNoService}},
       0,
       true,
       1,
       true,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 0", u"close 1", u"open manager -> 2",
        u"open tovrikservice on 2 -> 0", u"close 2"}},
      {"service manager refuses",
       false,
       true,
       false,
       {{u"open", u"Access is denied."}},
       1,
       false,
       0,
       false,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 0", u"close 1"}},
      {"stop never ends: the mark stays for the next start",
       true,
       true,
       false,
       {{u"stop", u"The service did not respond."}},
       1,
       true,
       0,
       false,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"query 2: runs", u"mark tovrikservice", u"stop 2",
        u"close 2", u"close 1", u"open manager -> 3", u"open tovrikservice on 3 -> 4", u"start 4",
        u"unmark tovrikservice", u"close 4", u"close 3"}},
      {"start refused because the service runs already: counts as started",
       true,
       true,
       false,
       {{u"stop", u"The service did not respond."}, {u"start", u"An instance of the service is already running."}},
       1,
       true,
       0,
       false,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"query 2: runs", u"mark tovrikservice", u"stop 2",
        u"close 2", u"close 1", u"open manager -> 3", u"open tovrikservice on 3 -> 4", u"start 4", u"query 4: runs",
        u"unmark tovrikservice", u"close 4", u"close 3"}},
      {"start refused after the update: the mark stays for the retry",
       true,
       true,
       false,
       {{u"start", u"The service cannot be started."}},
       0,
       true,
       1,
       true,
       {u"open manager -> 1", u"open tovrikservice on 1 -> 2", u"query 2: runs", u"mark tovrikservice", u"stop 2",
        u"close 2", u"close 1", u"open manager -> 3", u"open tovrikservice on 3 -> 4", u"start 4", u"query 4: stopped",
        u"close 4", u"close 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TJournal journal;
    TFakeEventLog eventLog;
    TInstallModule module(eventLog, journal);
    TRecordingServiceManager calls(journal);
    // The failures hold for the stop and the resume alike, so a failing "open" meets both where
    // both get that far.
    calls.Failing = c.Failing;
    calls.Runs = c.Runs;
    calls.Mark = c.MarkBefore;
    // The mark is set before the stop is sent. In the row whose stop never ends it is therefore
    // already there, and the resume can act on it.
    EXPECT_EQ(StopServiceForUpdate(module, calls, c.Suspend), c.StopExit);
    EXPECT_EQ(calls.Mark, c.MarkAfterStop);
    // Called even after a stop that failed, with Runs and Mark as that stop left them. A refused
    // start is followed by a query: if the service runs, the mark is cleared and the result is 0.
    EXPECT_EQ(ResumeServiceAfterUpdate(module, calls), c.ResumeExit);
    EXPECT_EQ(calls.Mark, c.MarkAfterResume);
    EXPECT_EQ(journal.Lines, c.Journal);
  }
}

// Windows splits an unquoted command line at blanks, so the path is registered inside quotation
// marks. The path in the other cases has no blank and is expected without them.
TEST(ServiceInstaller, AnExecutablePathWithABlankIsQuoted) {
  Check(true,
        {"blank in the path",
         {},
         u"",
         true,
         0,
         {u"open manager -> 1",
          u"create tovrikservice (Velmora:  Tovrik service) \"C:\\Program Files\\t\\tovriksvc.exe\" on 1 -> 2",
          kRecovery, u"after install", u"close 2", u"close 1"}},
        u"C:\\Program Files\\t\\tovriksvc.exe");
}

}  // namespace
