/*
 * Writes the facts gathered for the status command as one JSON object, ending in a line break.
 * StatusJson sets the order of the keys and hands the same writer to the helpers for the nested
 * values. Registers appear twice: at the top level as the state record has them, and under
 * LastStart as the log tells of them. A fact that isn't known mostly becomes null instead of
 * losing its key, so a consumer can tell unknown from false or zero.
 */
#include "StatusJson.h"

#include "CfgReport.h"
#include "JsonText.h"
#include "StatusRows.h"
#include "StatusWords.h"
#include "identity/ServiceIdentity.h"

namespace {

// Without start lines in the log the row's own Starting flag decides between "starting" and "not
// started"; otherwise the outcome read from the log does, whatever that flag says.
String OutcomeName(const TStatusRow& ARow) {
  if (ARow.Start == nullptr) return ARow.Starting ? u"starting" : u"not started";
  switch (ARow.Start->Outcome) {
    case TLinkOutcome::Starting:
      return u"starting";
    case TLinkOutcome::Started:
      return u"started";
    case TLinkOutcome::Refused:
      return u"refused";
    case TLinkOutcome::RunErrors:
      return u"run errors";
    case TLinkOutcome::Stopped:
      return u"stopped";
  }
  return String();
}

// The caller has already written the key, so exactly one value must follow on either path: null
// unless the query found the service, else the object.
void WriteRecovery(TJsonWriter& AJson, const platform::TServiceRecoveryResult& ARecovery) {
  if (ARecovery.Status != platform::TServiceQueryStatus::Found) {
    AJson.Null();
    return;
  }
  AJson.BeginObject()
      .Key(u"ResetPeriodSeconds")
      .Number(ARecovery.Recovery.ResetPeriodSeconds)
      .Key(u"Actions")
      .BeginArray();
  for (const platform::TRecoveryAction& a : ARecovery.Recovery.Actions)
    AJson.BeginObject().Key(u"Type").Text(RecoveryActionWords(a).Json).Key(u"DelayMs").Number(a.DelayMs).EndObject();
  AJson.EndArray().Key(u"OnNonCrashFailures").Bool(ARecovery.Recovery.OnNonCrashFailures).EndObject();
}

// One register as the log's last start shows it. The row may lack a start, for which the texts are
// passed on empty and RunErrors is 0, not null.
void WriteRegister(TJsonWriter& AJson, const TStatusRow& ARow) {
  const TRegisterStart* r = ARow.Start;
  // A named empty string lets both branches of the conditionals below be the same kind of operand,
  // so no text is copied to choose between them.
  const String none;
  AJson.BeginObject();
  AJson.Key(u"ComNumber").Number(ARow.ComNumber).Key(u"Outcome").Text(OutcomeName(ARow));
  AJson.Key(u"InSettings").Bool(ARow.Device != nullptr);
  AJson.Key(u"Thread").TextOrNull(r != nullptr ? r->Thread : none);
  AJson.Key(u"Document").TextOrNull(r != nullptr ? r->Document : none);
  AJson.Key(u"RunErrors").Number(r != nullptr ? r->RunErrors : 0);
  AJson.Key(u"LastRunError").TextOrNull(r != nullptr ? r->LastRunError : none);
  AJson.Key(u"StopTime").TextOrNull(r != nullptr ? r->StopTime : none);
  AJson.Key(u"LastRunErrorTime").TextOrNull(r != nullptr ? r->LastRunErrorTime : none);
  AJson.Key(u"Starting").Bool(ARow.Starting).Key(u"Up").Bool(RowUp(ARow));
  AJson.EndObject();
}

// A row as the fresh state record has it: nulls where it holds none.
void WriteRegisterState(TJsonWriter& AJson, const TStatusRow& ARow) {
  const TRegisterStateRecord* r = ARow.State;
  // Static, so that the reference below has an empty record to bind to when the row has a state
  // but no times.
  static const TRegisterTimes kNoTimes;
  const TRegisterTimes& times = ARow.Times != nullptr ? *ARow.Times : kNoTimes;
  const String none;
  AJson.BeginObject();
  AJson.Key(u"ComNumber").Number(ARow.ComNumber).Key(u"InSettings").Bool(ARow.Device != nullptr);
  AJson.Key(u"Up").Bool(RowUp(ARow));
  AJson.Key(u"State").TextOrNull(r != nullptr ? LinkPhaseWords(r->Phase).Json : none);
  AJson.Key(u"Since").TextOrNull(r != nullptr ? times.Since : none).Key(u"Attempts");
  // Null and 0 differ here: null means that there is no state record for the register, 0 is a
  // count that the record holds.
  if (r != nullptr)
    AJson.Number(r->Attempts);
  else
    AJson.Null();
  AJson.Key(u"LastError").TextOrNull(r != nullptr ? r->LastError : none);
  AJson.Key(u"LastErrorTime").TextOrNull(r != nullptr ? times.LastErrorTime : none);
  AJson.Key(u"NextTry").TextOrNull(r != nullptr ? times.NextTry : none);
  AJson.Key(u"Rules").TextOrNull(r != nullptr ? RulesPhaseWords(r->Rules).Json : none);
  AJson.Key(u"RulesError").TextOrNull(r != nullptr ? r->RulesError : none);
  AJson.EndObject();
}

// Null when the log holds no start banner; an empty Registers array, by contrast, means a banner
// was found but there are no rows to show for it.
void WriteLastStart(TJsonWriter& AJson, const TStatusFacts& AFacts) {
  if (!AFacts.LastStart.Found) {
    AJson.Null();
    return;
  }
  AJson.BeginObject().Key(u"Time").Text(AFacts.LastStart.Time).Key(u"Version").Text(AFacts.LastStart.Version);
  AJson.Key(u"LibraryErrors").BeginArray();
  for (const String& e : AFacts.LastStart.LibraryErrors) AJson.Text(e);
  AJson.EndArray().Key(u"Registers").BeginArray();
  for (const TStatusRow& row : LastStartRows(AFacts)) WriteRegister(AJson, row);
  AJson.EndArray().Key(u"StopTime");
  // The banner flag decides, not whether the time is empty: a null StopTime says that no stop was
  // logged after this start.
  if (AFacts.LastStart.StopBanner)
    AJson.Text(AFacts.LastStart.StopTime);
  else
    AJson.Null();
  AJson.EndObject();
}

// The keys after Status depend on it: Type, Time and Text come with "found", Error with
// "unavailable", and "not found" stands alone.
void WriteEvent(TJsonWriter& AJson, const platform::TEventLogReadResult& AEvent) {
  AJson.BeginObject().Key(u"Status");
  switch (AEvent.Status) {
    case platform::TEventLogReadStatus::Found:
      AJson.Text(u"found").Key(u"Type").Text(EventTypeWords(AEvent.Entry.EventType).Json);
      AJson.Key(u"Time").Text(AEvent.Entry.Time).Key(u"Text").Text(AEvent.Entry.Text);
      break;
    case platform::TEventLogReadStatus::NotFound:
      AJson.Text(u"not found");
      break;
    case platform::TEventLogReadStatus::Unavailable:
      AJson.Text(u"unavailable").Key(u"Error").TextOrNull(AEvent.Error);
      break;
  }
  AJson.EndObject();
}

}  // namespace

String StatusJson(const TStatusFacts& AFacts) {
  TJsonWriter json;
  json.BeginObject();
  json.Key(u"Service").Text(service_identity::kServiceName).Key(u"State").Text(ServiceStateWords(AFacts.Service).Json);
  json.Key(u"ProcessId");
  // A process id of 0 stands for no process and is written as null, as is any id while the
  // service's state isn't known.
  if (ServiceKnown(AFacts) && AFacts.Service.ProcessId != 0)
    json.Number(AFacts.Service.ProcessId);
  else
    json.Null();
  // false: the process the service manager names has ended; null: it names none, or the system would not tell.
  json.Key(u"ProcessRunning");
  if (ServiceKnown(AFacts) && AFacts.ServiceProcess != platform::TProcessLiveness::Unknown)
    json.Bool(AFacts.ServiceProcess == platform::TProcessLiveness::Running);
  else
    json.Null();
  json.Key(u"Executable").TextOrNull(AFacts.Executable).Key(u"SettingsFile").TextOrNull(AFacts.SettingsFile);
  // Key writes the name and hands back the writer, so the helper's first output becomes that key's
  // value. LastStart and EventLog below work the same way.
  WriteRecovery(json.Key(u"Recovery"), AFacts.Recovery);
  json.Key(u"SettingsError").TextOrNull(AFacts.SettingsError);
  json.Key(u"Log")
      .Bool(AFacts.Log)
      .Key(u"LogFile")
      .TextOrNull(AFacts.LogFile)
      .Key(u"LogError")
      .TextOrNull(AFacts.LogError);
  json.Key(u"StateFile").TextOrNull(AFacts.StateFile);
  // Needs only a record that was read, so a stale one still shows when it was written.
  // SettingsApplied below needs a fresh one, because a record left by another process says nothing
  // of the settings in use now.
  json.Key(u"StateWritten").TextOrNull(AFacts.StateRead ? AFacts.Times.Written : String());
  json.Key(u"StateError").TextOrNull(AFacts.StateFresh ? String() : AFacts.StateError);
  json.Key(u"SettingsApplied").TextOrNull(AFacts.StateFresh ? AFacts.Times.Applied : String());
  const std::vector<int32_t> pending = PendingRegisters(AFacts);
  json.Key(u"SettingsPending");
  // An empty list alone would be ambiguous: false means that nothing is pending, null that it
  // can't be told. PendingRegisters is written as an array in both cases.
  if (PendingKnown(AFacts))
    json.Bool(!pending.empty());
  else
    json.Null();
  json.Key(u"PendingRegisters").BeginArray();
  for (int32_t com : pending) json.Number(com);
  json.EndArray();
  json.Key(u"Devices").BeginArray();
  for (const TPPPDevice& d : AFacts.Devices) WriteDeviceJson(json, d);
  json.EndArray();
  // Kept in a variable because the rows are gone through twice: for Registers here and for the
  // overall Starting flag further down.
  const std::vector<TStatusRow> rows = StatusRows(AFacts);
  json.Key(u"Registers").BeginArray();
  for (const TStatusRow& row : rows) WriteRegisterState(json, row);
  json.EndArray();
  WriteLastStart(json.Key(u"LastStart"), AFacts);
  WriteEvent(json.Key(u"EventLog"), AFacts.Event);
  // True when the service itself is starting or at least one register row is: with the service
  // past its start and one of three registers still starting, the result is true.
  bool starting = ServiceStarting(AFacts);
  for (const TStatusRow& row : rows) starting = starting || row.Starting;
  json.Key(u"Starting").Bool(starting).Key(u"SkippedSections").BeginArray();
  for (const TSkippedSection& k : AFacts.Skipped)
    json.BeginObject().Key(u"Section").Text(k.Section).Key(u"Reason").Text(k.Reason).EndObject();
  json.EndArray().Key(u"Up").Bool(AllUp(AFacts)).EndObject();
  return json.Result() + u"\n";
}
