#include "CfgReport.h"

#include "CfgNames.h"
#include "CfgText.h"
#include "JsonText.h"
#include "settings/CaseFold.h"
#include "settings/IntegerSyntax.h"
#include "settings/RegisterKeys.h"
#include "settings/SettingsKeys.h"

namespace {

String Bool01(bool Value) { return Value ? u"1" : u"0"; }

// "Key=Value", as the settings file has it.
String KeyValue(const char16_t* AKey, const String& AValue) { return AKey + (u"=" + AValue); }

}  // namespace

String RegisterNotFound(int32_t ComNumber, const std::vector<TPPPDevice>& Devices) {
  const String missing = u"Касса COM" + IntToString(ComNumber) + u" в файле не найдена; ";
  if (Devices.empty()) return missing + u"в файле нет ни одной кассы";
  String present;
  for (const TPPPDevice& d : Devices) present += (present.empty() ? u"COM" : u", COM") + IntToString(d.ComNumber);
  return missing + u"в файле есть: " + present;
}

String SkipText(const String& Section, const TSectionSkip& Skip) {
  const String other = u" в секции [" + Skip.OtherSection + u"]";
  switch (Skip.Reason) {
    case TSkipReason::NotRegisterSection: {
      const TNearMiss miss = NearRegisterName(Section);
      return miss.Found ? u"не секция устройства — " + miss.Advice : String(u"не секция устройства");
    }
    case TSkipReason::MissingKey:
      return u"нет ключа " + Skip.Key;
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
  return String();
}

String DeviceRow(const TPPPDevice& D) {
  String row = u"COM" + IntToString(D.ComNumber);
  for (const String& pair :
       {KeyValue(register_key::TCPPort, IntToString(D.TCPPort)),
        KeyValue(register_key::TCPPortKKT, IntToString(D.TCPPortKKT)),
        KeyValue(register_key::SocksPort, IntToString(D.SocksPort)), KeyValue(register_key::IP, D.IP),
        KeyValue(register_key::IPKKT, D.IPKKT), KeyValue(register_key::DNS, D.DNS)})
    row += u" " + pair;
  return row;
}

String ListText(const String& FileName, const TPPPServiceSettings& S) {
  String out = u"Файл: " + FileName + u"\n";
  out += KeyValue(settings_key::Log, Bool01(S.Log())) + u"\n";
  out += KeyValue(settings_key::LogFile, S.LogFile()) + u"\n";
  out += KeyValue(settings_key::AddFirewallRule, Bool01(S.AddFirewallRule())) + u"\n";
  out += KeyValue(settings_key::LogMaxSizeMB, IntToString(S.LogMaxSizeMB())) + u"\n";
  out += KeyValue(settings_key::LogMaxFiles, IntToString(S.LogMaxFiles())) + u"\n";
  out += u"Устройств: " + IntToString(static_cast<long long>(S.Devices().size())) + u"\n";
  for (const TPPPDevice& d : S.Devices()) out += DeviceRow(d) + u"\n";
  return out;
}

void WriteDeviceJson(TJsonWriter& AJson, const TPPPDevice& ADevice) {
  AJson.BeginObject();
  AJson.Key(u"ComNumber").Number(ADevice.ComNumber).Key(u"TCPPort").Number(ADevice.TCPPort);
  AJson.Key(u"TCPPortKKT").Number(ADevice.TCPPortKKT).Key(u"SocksPort").Number(ADevice.SocksPort);
  AJson.Key(u"IP").Text(ADevice.IP).Key(u"IPKKT").Text(ADevice.IPKKT).Key(u"DNS").Text(ADevice.DNS);
  AJson.EndObject();
}

String ListJson(const TPPPServiceSettings& S) {
  TJsonWriter json;
  json.BeginObject();
  json.Key(u"Log").Bool(S.Log()).Key(u"LogFile").Text(S.LogFile());
  json.Key(u"AddFirewallRule").Bool(S.AddFirewallRule());
  json.Key(u"LogMaxSizeMB").Number(S.LogMaxSizeMB()).Key(u"LogMaxFiles").Number(S.LogMaxFiles());
  json.Key(u"Devices").BeginArray();
  for (const TPPPDevice& d : S.Devices()) WriteDeviceJson(json, d);
  json.EndArray().EndObject();
  return json.Result() + u"\n";
}

bool IsSettingsSection(const String& Section) { return SameTextFolded(Section, settings_key::Section); }

void TReadRecord::SectionAccepted(const String& Section, const TPPPDevice& Device) {
  TVerdict v;
  v.Section = Section;
  v.Accepted = true;
  v.Device = Device;
  FVerdicts.push_back(std::move(v));
}

void TReadRecord::SectionSkipped(const String& Section, const TSectionSkip& Skip) {
  TVerdict v;
  v.Section = Section;
  v.Skip = Skip;
  FVerdicts.push_back(std::move(v));
}

void TReadRecord::ValueDefaulted(const String& Section, const String& Key, const String& Text, bool HasValue) {
  if (FVerdicts.empty()) return;
  int32_t number = 0;
  // A number is refused only where it may not be negative (the log limits).
  const String why = TryStrToInt32(Text, number) ? u" меньше нуля" : u" не число";
  FVerdicts.back().Warnings.push_back(HasValue
                                          ? u"значение " + Key + u"=" + Text + why + u", взято значение по умолчанию"
                                          : u"у ключа " + Key + u" нет \"=\", взято значение по умолчанию");
}

void TReadRecord::SectionRepeated(const String& Section, size_t Occurrences) {
  if (FVerdicts.empty()) return;
  FVerdicts.back().Warnings.push_back(u"заголовок секции повторяется (" +
                                      IntToString(static_cast<long long>(Occurrences)) + u"), её строки объединены");
}
