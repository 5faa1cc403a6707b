#include "StatusJson.h"

#include "CfgReport.h"
#include "JsonText.h"
#include "StatusRows.h"
#include "StatusWords.h"
#include "identity/ServiceIdentity.h"

namespace {

String OutcomeName(const TStatusRow& Row) {
  if (Row.Start == nullptr) return Row.Starting ? u"starting" : u"not started";
  switch (Row.Start->Outcome) {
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

void WriteRecovery(TJsonWriter& Json, const platform::ServiceRecoveryResult& R) {
  if (R.Status != platform::ServiceQueryStatus::Found) {
    Json.Null();
    return;
  }
  Json.BeginObject().Key(u"ResetPeriodSeconds").Number(R.Recovery.ResetPeriodSeconds).Key(u"Actions").BeginArray();
  for (const platform::RecoveryAction& a : R.Recovery.Actions)
    Json.BeginObject().Key(u"Type").Text(RecoveryActionWords(a).Json).Key(u"DelayMs").Number(a.DelayMs).EndObject();
  Json.EndArray().Key(u"OnNonCrashFailures").Bool(R.Recovery.OnNonCrashFailures).EndObject();
}

void WriteRegister(TJsonWriter& Json, const TStatusRow& Row, const TStatusFacts& S) {
  const TRegisterStart* r = Row.Start;
  const String none;
  Json.BeginObject();
  Json.Key(u"ComNumber").Number(Row.ComNumber).Key(u"Outcome").Text(OutcomeName(Row));
  Json.Key(u"InSettings").Bool(Row.Device != nullptr);
  Json.Key(u"Thread").TextOrNull(r != nullptr ? r->Thread : none);
  Json.Key(u"Document").TextOrNull(r != nullptr ? r->Document : none);
  Json.Key(u"RunErrors").Number(r != nullptr ? r->RunErrors : 0);
  Json.Key(u"LastRunError").TextOrNull(r != nullptr ? r->LastRunError : none);
  Json.Key(u"StopTime").TextOrNull(r != nullptr ? r->StopTime : none);
  Json.Key(u"LastRunErrorTime").TextOrNull(r != nullptr ? r->LastRunErrorTime : none);
  Json.Key(u"Starting").Bool(Row.Starting).Key(u"Up").Bool(RowUp(Row, S));
  Json.EndObject();
}

void WriteLastStart(TJsonWriter& Json, const TStatusFacts& S) {
  if (!S.LastStart.Found) {
    Json.Null();
    return;
  }
  Json.BeginObject().Key(u"Time").Text(S.LastStart.Time).Key(u"Version").Text(S.LastStart.Version);
  Json.Key(u"LibraryErrors").BeginArray();
  for (const String& e : S.LastStart.LibraryErrors) Json.Text(e);
  Json.EndArray().Key(u"Registers").BeginArray();
  for (const TStatusRow& row : StatusRows(S)) WriteRegister(Json, row, S);
  Json.EndArray().Key(u"StopTime");
  if (S.LastStart.StopBanner)
    Json.Text(S.LastStart.StopTime);
  else
    Json.Null();
  Json.EndObject();
}

void WriteEvent(TJsonWriter& Json, const platform::EventLogReadResult& Event) {
  Json.BeginObject().Key(u"Status");
  switch (Event.Status) {
    case platform::EventLogReadStatus::Found:
      Json.Text(u"found").Key(u"Type").Text(EventTypeWords(Event.Entry.EventType).Json);
      Json.Key(u"Time").Text(Event.Entry.Time).Key(u"Text").Text(Event.Entry.Text);
      break;
    case platform::EventLogReadStatus::NotFound:
      Json.Text(u"not found");
      break;
    case platform::EventLogReadStatus::Unavailable:
      Json.Text(u"unavailable").Key(u"Error").TextOrNull(Event.Error);
      break;
  }
  Json.EndObject();
}

}  // namespace

String StatusJson(const TStatusFacts& S) {
  TJsonWriter json;
  json.BeginObject();
  json.Key(u"Service").Text(service_identity::kServiceName).Key(u"State").Text(ServiceStateWords(S.Service).Json);
  json.Key(u"ProcessId");
  if (Known(S) && S.Service.ProcessId != 0)
    json.Number(S.Service.ProcessId);
  else
    json.Null();
  json.Key(u"Executable").TextOrNull(S.Executable).Key(u"SettingsFile").TextOrNull(S.SettingsFile);
  WriteRecovery(json.Key(u"Recovery"), S.Recovery);
  json.Key(u"SettingsError").TextOrNull(S.SettingsError);
  json.Key(u"Log").Bool(S.Log).Key(u"LogFile").TextOrNull(S.LogFile).Key(u"LogError").TextOrNull(S.LogError);
  json.Key(u"Devices").BeginArray();
  for (const TPPPDevice& d : S.Devices) WriteDeviceJson(json, d);
  json.EndArray();
  WriteLastStart(json.Key(u"LastStart"), S);
  WriteEvent(json.Key(u"EventLog"), S.Event);
  bool starting = ServiceStarting(S);
  for (const TStatusRow& row : StatusRows(S)) starting = starting || row.Starting;
  json.Key(u"Starting").Bool(starting).Key(u"SkippedSections").BeginArray();
  for (const TSkippedSection& k : S.Skipped)
    json.BeginObject().Key(u"Section").Text(k.Section).Key(u"Reason").Text(k.Reason).EndObject();
  json.EndArray().Key(u"Up").Bool(AllUp(S)).EndObject();
  return json.Result() + u"\n";
}
