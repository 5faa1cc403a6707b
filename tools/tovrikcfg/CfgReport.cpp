/*
 * Words the settings and the outcome of reading them, as Russian text or as JSON. Both list forms
 * walk the kServiceKeys and kRegisterKeys tables, so their output follows the order of the tables.
 * TReadRecord gathers one verdict per reported section while a file is read; defaulted values and
 * repeated headers are attached as warnings to the latest verdict, so the section must be reported
 * before them.
 */
#include "CfgReport.h"

#include "CfgNames.h"
#include "CfgText.h"
#include "JsonText.h"
#include "settings/IniSyntax.h"
#include "settings/PPPDevice.h"
#include "settings/ServiceValues.h"

namespace {

// "Key=Value", as the settings file has it.
String KeyValue(const char16_t* AKey, const String& AValue) { return AKey + (u"=" + AValue); }

}  // namespace

// Lists the registers that are present, so that the user can pick a right number: devices 3 and 7
// give "COM3, COM7". An empty list has its own wording.
String RegisterNotFound(int32_t AComNumber, const std::vector<TPPPDevice>& ADevices) {
  const String missing = u"Касса COM" + IntToString(AComNumber) + u" в файле не найдена; ";
  if (ADevices.empty()) return missing + u"в файле нет ни одной кассы";
  String present;
  for (const TPPPDevice& d : ADevices) present += (present.empty() ? u"COM" : u", COM") + IntToString(d.ComNumber);
  return missing + u"в файле есть: " + present;
}

// The name of the other section is added only where two sections collide; IPEqualsIPKKT is a clash
// within one section. A name that is not a register section also gets the advice of
// NearRegisterName when it looks like a mistyped one.
String SkipText(const String& ASection, const TSectionSkip& ASkip) {
  const String other = u" в секции [" + ASkip.OtherSection + u"]";
  switch (ASkip.Reason) {
    case TSkipReason::NotRegisterSection: {
      const TNearMiss miss = NearRegisterName(ASection);
      return miss.Found ? u"не секция устройства — " + miss.Advice : String(u"не секция устройства");
    }
    case TSkipReason::MissingKey:
      return u"нет ключа " + ASkip.Key;
    case TSkipReason::ComNumberUsed:
      return u"номер COM порта уже занят" + other;
    case TSkipReason::TCPPortUsed:
      return u"TCP порт уже занят" + other;
    case TSkipReason::IPUsedAsIP:
      return u"адрес IP уже занят как IP" + other;
    case TSkipReason::IPKKTUsedAsIPKKT:
      return u"адрес IPKKT уже занят как IPKKT" + other;
    case TSkipReason::IPKKTUsedAsIP:
      return u"адрес IPKKT уже занят как IP" + other;
    case TSkipReason::IPUsedAsIPKKT:
      return u"адрес IP уже занят как IPKKT" + other;
    case TSkipReason::IPEqualsIPKKT:
      return u"адрес IP совпадает с IPKKT";
  }
  // Reached only by a reason without a case above; a new TSkipReason needs its own case or its
  // text stays empty.
  return String();
}

// Gives one line without a line break, which callers add themselves.
String DeviceRow(const TPPPDevice& AD) {
  String row = u"COM" + IntToString(AD.ComNumber);
  for (const TRegisterKey& key : kRegisterKeys) row += u" " + KeyValue(key.Name, RegisterValueText(AD, key));
  return row;
}

String ListText(const String& AFileName, const TPPPServiceSettings& AS) {
  String out = u"Файл: " + AFileName + u"\n";
  for (const TServiceKey& key : kServiceKeys) out += KeyValue(key.Name, ServiceValueText(AS.Values(), key)) + u"\n";
  out += u"Устройств: " + IntToString(static_cast<long long>(AS.Devices().size())) + u"\n";
  for (const TPPPDevice& d : AS.Devices()) out += DeviceRow(d) + u"\n";
  return out;
}

void WriteDeviceJson(TJsonWriter& AJson, const TPPPDevice& ADevice) {
  AJson.BeginObject();
  AJson.Key(u"ComNumber").Number(ADevice.ComNumber);
  for (const TRegisterKey& key : kRegisterKeys) {
    AJson.Key(key.Name);
    // A null Integer marks a text key. The Text pointer is then used without a test, so an entry
    // of kRegisterKeys must have one of the two set.
    if (key.Integer != nullptr)
      AJson.Number(ADevice.*key.Integer);
    else
      AJson.Text(ADevice.*key.Text);
  }
  AJson.EndObject();
}

// Values keep their JSON types: flags are booleans, limits are numbers and texts are strings.
String ListJson(const TPPPServiceSettings& AS) {
  TJsonWriter json;
  json.BeginObject();
  for (const TServiceKey& key : kServiceKeys) {
    json.Key(key.Name);
    // Each key must be followed by one value, so a new TServiceKeyKind needs a case here, or its
    // key would be written with none.
    switch (key.Kind) {
      case TServiceKeyKind::Flag:
        json.Bool(AS.Values().*key.Flag);
        break;
      case TServiceKeyKind::Text:
        json.Text(AS.Values().*key.Text);
        break;
      case TServiceKeyKind::Limit:
        json.Number(AS.Values().*key.Limit);
        break;
    }
  }
  json.Key(u"Devices").BeginArray();
  for (const TPPPDevice& d : AS.Devices()) WriteDeviceJson(json, d);
  json.EndArray().EndObject();
  return json.Result() + u"\n";
}

// Letter case is ignored. RemoveRegister relies on this to leave the settings section out when it
// collects skipped sections.
bool IsSettingsSection(const String& ASection) { return SameTextFolded(ASection, settings_key::kSection); }

void TReadRecord::SectionAccepted(const String& ASection, const TPPPDevice& ADevice) {
  TVerdict v;
  v.Section = ASection;
  v.Accepted = true;
  v.Device = ADevice;
  FVerdicts.push_back(std::move(v));
}

// Device is not filled in here, so readers must test Accepted before they use it, as
// RemoveRegister does.
void TReadRecord::SectionSkipped(const String& ASection, const TSectionSkip& ASkip) {
  TVerdict v;
  v.Section = ASection;
  v.Skip = ASkip;
  FVerdicts.push_back(std::move(v));
}

// The tests run from the least readable value to the most: no "=", not a number, above the upper
// bound, below the lower one, negative. With no verdict yet there is nothing to attach to, and the
// warning is dropped.
void TReadRecord::ValueDefaulted(const String& ASection, const String& AKey, const String& AText, bool AHasValue) {
  if (FVerdicts.empty()) return;
  std::vector<String>& warnings = FVerdicts.back().Warnings;
  if (!AHasValue) {
    warnings.push_back(u"у ключа " + AKey + u" нет \"=\", взято значение по умолчанию");
    return;
  }
  int32_t number = 0;
  if (!TryStrToInt32(AText, number)) {
    warnings.push_back(u"значение " + AKey + u"=" + AText + u" не число, взято значение по умолчанию");
    return;
  }
  // A number is refused only by the bounded integers: below zero, or outside
  // their bounds.
  const TServiceKey* key = FindServiceKey(AKey);
  // With a MaxLimit of 100, the text 500 is reported as replaced by 100. A negative number skips
  // both bound tests, because its message speaks of the default value and not of a bound.
  if (number >= 0 && key != nullptr && number > key->MaxLimit) {
    const String bound = IntToString(key->MaxLimit);
    warnings.push_back(u"значение " + AKey + u"=" + AText + u" больше допустимого " + bound + u", взято " + bound);
    return;
  }
  if (number >= 0 && key != nullptr && number < key->MinLimit) {
    const String bound = IntToString(key->MinLimit);
    warnings.push_back(u"значение " + AKey + u"=" + AText + u" меньше допустимого " + bound + u", взято " + bound);
    return;
  }
  warnings.push_back(u"значение " + AKey + u"=" + AText + u" меньше нуля, взято значение по умолчанию");
}

// AOccurrences only goes into the message; the warning lands on the latest verdict, whatever
// ASection says.
void TReadRecord::SectionRepeated(const String& ASection, size_t AOccurrences) {
  if (FVerdicts.empty()) return;
  FVerdicts.back().Warnings.push_back(u"заголовок секции повторяется (" +
                                      IntToString(static_cast<long long>(AOccurrences)) + u"), её строки объединены");
}
