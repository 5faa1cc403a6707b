/*
 * Saves the service's state as settings-file text and reads it back: one section for the service
 * and its last apply, then one for each register. Writing goes through an in-memory INI object,
 * with free text flattened to one line, phases turned into fixed words and COM lists into spaced
 * numbers; reading turns the words and lists back. The two name tables serve both directions, so
 * writer and reader agree. Time stamps have their own pair of conversions to and from
 * milliseconds.
 */
#include "settings/LinkStateRecord.h"

#include <cstdio>

#include "platform/clock.h"
#include "settings/IniFile.h"
#include "settings/IniSyntax.h"

namespace {

const char16_t kServiceSection[] = u"service";

struct TPhaseName {
  TLinkPhase Phase;
  const char16_t* Name;
};
// These words are the file format: after a word is changed, records written with the old one read
// back as Failing.
constexpr TPhaseName kLinkPhases[] = {
    {TLinkPhase::Starting, u"starting"},         {TLinkPhase::Running, u"running"}, {TLinkPhase::Failing, u"failing"},
    {TLinkPhase::Retrying, u"waiting to retry"}, {TLinkPhase::Stopped, u"stopped"}, {TLinkPhase::GivenUp, u"given up"},
};

struct TRulesName {
  TRulesPhase Phase;
  const char16_t* Name;
};
constexpr TRulesName kRulesPhases[] = {
    {TRulesPhase::Off, u"off"},
    {TRulesPhase::Adding, u"adding"},
    {TRulesPhase::InPlace, u"in place"},
    {TRulesPhase::Failed, u"failed"},
    {TRulesPhase::FirewallDisabled, u"firewall disabled"},
};

// A text on one line of the file: the library's and the system's messages
// may hold line breaks, which would end the value and could start a section.
String OneLine(const String& AText);

// COM numbers as "3 4 17", and back (what is not a number is left out).
String ComList(const std::vector<int32_t>& AComs) {
  String out;
  for (int32_t com : AComs) out += (out.empty() ? u"" : u" ") + IntToString(com);
  return out;
}

std::vector<int32_t> ComListFrom(const String& AText) {
  std::vector<int32_t> out;
  size_t i = 0;
  while (i < AText.size()) {
    while (i < AText.size() && AText[i] == u' ') ++i;
    size_t end = AText.find(u' ', i);
    if (end == String::npos) end = AText.size();
    int32_t com = 0;
    // Extra spaces give no entry, and a bad word is left out alone: "3 x 17" gives 3 and 17.
    if (end > i && TryStrToInt32(AText.substr(i, end - i), com)) out.push_back(com);
    i = end;
  }
  return out;
}

// Each control character, a tab too, becomes one space and the length stays, so a message holding
// CR LF and then "[b]" remains one value.
String OneLine(const String& AText) {
  String out = AText;
  for (char16_t& c : out)
    if (c < u' ') c = u' ';
  return out;
}

}  // namespace

// Points to a literal, so there is nothing to free; a phase without a row gives an empty text, not
// null.
const char16_t* LinkPhaseName(TLinkPhase APhase) {
  for (const TPhaseName& p : kLinkPhases)
    if (p.Phase == APhase) return p.Name;
  return u"";
}

const char16_t* RulesPhaseName(TRulesPhase APhase) {
  for (const TRulesName& p : kRulesPhases)
    if (p.Phase == APhase) return p.Name;
  return u"";
}

// The match is exact, letter case included. On false the phase is left as it was, so the caller
// chooses the fallback.
bool LinkPhaseFromName(const String& AName, TLinkPhase& APhase) {
  for (const TPhaseName& p : kLinkPhases)
    if (AName == p.Name) {
      APhase = p.Phase;
      return true;
    }
  return false;
}

bool RulesPhaseFromName(const String& AName, TRulesPhase& APhase) {
  for (const TRulesName& p : kRulesPhases)
    if (AName == p.Name) {
      APhase = p.Phase;
      return true;
    }
  return false;
}

// Copies the connection fields only; SetDevice has to name the same ones, or a round trip would
// lose some.
TPPPDevice TRegisterStateRecord::Device() const {
  TPPPDevice d;
  d.ComNumber = ComNumber;
  d.TCPPort = TCPPort;
  d.TCPPortKKT = TCPPortKKT;
  d.SocksPort = SocksPort;
  d.IP = IP;
  d.IPKKT = IPKKT;
  d.DNS = DNS;
  return d;
}

void TRegisterStateRecord::SetDevice(const TPPPDevice& ADevice) {
  ComNumber = ADevice.ComNumber;
  TCPPort = ADevice.TCPPort;
  TCPPortKKT = ADevice.TCPPortKKT;
  SocksPort = ADevice.SocksPort;
  IP = ADevice.IP;
  IPKKT = ADevice.IPKKT;
  DNS = ADevice.DNS;
}

String StateStampNow() { return StateStamp(platform::UtcMilliseconds()); }

String StateStamp(int64_t AUtcMilliseconds) {
  const platform::TLocalTime t = platform::CalendarTime(AUtcMilliseconds);
  char text[40];
  // Leading zeros make the stamp 24 characters long for a four-digit year, the one length
  // StateStampMilliseconds accepts.
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                t.Second, t.Millisecond);
  return AsciiToString(text);
}

bool StateStampMilliseconds(const String& AStamp, int64_t& AUtcMilliseconds) {
  // "2026-12-18T11:22:33.456Z": the separators where the form has them, digits elsewhere.
  static const char16_t kForm[] = u"yyyy-mm-ddThh:mm:ss.zzzZ";
  // The array's size counts its closing zero, hence the minus one. Equal lengths also keep the
  // index inside the form below.
  if (AStamp.size() != sizeof kForm / sizeof kForm[0] - 1) return false;
  int fields[7] = {};
  int field = 0;
  for (size_t i = 0; i < AStamp.size(); ++i) {
    const char16_t form = kForm[i];
    if (form == u'-' || form == u'T' || form == u':' || form == u'.' || form == u'Z') {
      if (AStamp[i] != form) return false;
      // Seven separators close seven fields, so the index reaches 7 only at the final "Z", when no
      // digit is left to store.
      ++field;
      continue;
    }
    if (AStamp[i] < u'0' || AStamp[i] > u'9') return false;
    fields[field] = fields[field] * 10 + (AStamp[i] - u'0');
  }
  platform::TLocalTime t;
  t.Year = fields[0];
  t.Month = fields[1];
  t.Day = fields[2];
  t.Hour = fields[3];
  t.Minute = fields[4];
  t.Second = fields[5];
  t.Millisecond = fields[6];
  // A second of 60 is let through, as a leap second has it. Milliseconds need no check, since
  // three digits give 999 at most.
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 || t.Hour > 23 || t.Minute > 59 || t.Second > 60)
    return false;
  AUtcMilliseconds = platform::CalendarMilliseconds(t);
  return true;
}

bool RegisterUp(const TRegisterStateRecord& ARegister) {
  // Rules still being added, or failed, keep a running link from counting as up; rules switched
  // off or a disabled firewall do not.
  return ARegister.Phase == TLinkPhase::Running &&
         (ARegister.Rules == TRulesPhase::Off || ARegister.Rules == TRulesPhase::InPlace ||
          ARegister.Rules == TRulesPhase::FirewallDisabled);
}

std::string WriteStateRecord(const TServiceStateRecord& ARecord) {
  TIniFile ini;
  // A new object starts as Ansi, so without this the record would be saved in that encoding.
  ini.SetEncoding(TTextEncoding::Utf8);
  ini.WriteString(kServiceSection, u"ProcessId", IntToString(static_cast<long long>(ARecord.ProcessId)));
  ini.WriteString(kServiceSection, u"Written", OneLine(ARecord.Written));
  ini.WriteString(kServiceSection, u"Applied", OneLine(ARecord.Applied));
  const TApplyOutcome& apply = ARecord.LastApply;
  ini.WriteInteger(kServiceSection, u"ApplySerial", apply.Serial);
  ini.WriteString(kServiceSection, u"ApplyRefused", OneLine(apply.Refused));
  ini.WriteString(kServiceSection, u"ApplyAdded", ComList(apply.Added));
  ini.WriteString(kServiceSection, u"ApplyChanged", ComList(apply.Changed));
  ini.WriteString(kServiceSection, u"ApplyRemoved", ComList(apply.Removed));
  ini.WriteString(kServiceSection, u"ApplyFailed", OneLine(apply.Failed));
  for (const TRegisterStateRecord& r : ARecord.Registers) {
    // The number makes the section's name, so two registers with one number would share a section
    // and the later would replace the earlier's values.
    const String section = u"COM" + IntToString(r.ComNumber);
    // The reader tells a register's section by this key, not by the section's name.
    ini.WriteInteger(section, u"ComNumber", r.ComNumber);
    ini.WriteInteger(section, u"TCPPort", r.TCPPort);
    ini.WriteInteger(section, u"TCPPortKKT", r.TCPPortKKT);
    ini.WriteInteger(section, u"SocksPort", r.SocksPort);
    ini.WriteString(section, u"IP", OneLine(r.IP));
    ini.WriteString(section, u"IPKKT", OneLine(r.IPKKT));
    ini.WriteString(section, u"DNS", OneLine(r.DNS));
    ini.WriteString(section, u"State", LinkPhaseName(r.Phase));
    ini.WriteString(section, u"Since", OneLine(r.Since));
    ini.WriteInteger(section, u"Attempts", r.Attempts);
    ini.WriteString(section, u"LastError", OneLine(r.LastError));
    ini.WriteString(section, u"LastErrorTime", OneLine(r.LastErrorTime));
    ini.WriteInteger(section, u"RetryInSeconds", r.RetryInSeconds);
    ini.WriteString(section, u"Rules", RulesPhaseName(r.Rules));
    ini.WriteString(section, u"RulesError", OneLine(r.RulesError));
  }
  return ini.SaveToBytes();
}

bool ReadStateRecord(const std::string& ABytes, TServiceStateRecord& ARecord) {
  TIniFile ini;
  ini.LoadFromBytes(ABytes);
  // Filled apart and moved out at the end, so a false result leaves the caller's record untouched.
  TServiceStateRecord record;
  int32_t pid = 0;
  // A positive process number is the one thing required; other keys that are missing give empty
  // texts, zeros or the fallback phases.
  if (!TryStrToInt32(ini.ReadString(kServiceSection, u"ProcessId", String()), pid) || pid <= 0) return false;
  record.ProcessId = static_cast<uint32_t>(pid);
  record.Written = ini.ReadString(kServiceSection, u"Written", String());
  record.Applied = ini.ReadString(kServiceSection, u"Applied", String());
  TApplyOutcome& apply = record.LastApply;
  apply.Serial = ini.ReadInteger(kServiceSection, u"ApplySerial", 0);
  apply.Refused = ini.ReadString(kServiceSection, u"ApplyRefused", String());
  apply.Added = ComListFrom(ini.ReadString(kServiceSection, u"ApplyAdded", String()));
  apply.Changed = ComListFrom(ini.ReadString(kServiceSection, u"ApplyChanged", String()));
  apply.Removed = ComListFrom(ini.ReadString(kServiceSection, u"ApplyRemoved", String()));
  apply.Failed = ini.ReadString(kServiceSection, u"ApplyFailed", String());
  for (const TIniSection& s : ini.Sections()) {
    // Passes over the service section, which is written without this key, and keeps the registers
    // in file order.
    if (!ini.ValueExists(s.Name(), u"ComNumber")) continue;
    TRegisterStateRecord r;
    r.ComNumber = ini.ReadInteger(s.Name(), u"ComNumber", 0);
    r.TCPPort = ini.ReadInteger(s.Name(), u"TCPPort", 0);
    r.TCPPortKKT = ini.ReadInteger(s.Name(), u"TCPPortKKT", 0);
    r.SocksPort = ini.ReadInteger(s.Name(), u"SocksPort", 0);
    r.IP = ini.ReadString(s.Name(), u"IP", String());
    r.IPKKT = ini.ReadString(s.Name(), u"IPKKT", String());
    r.DNS = ini.ReadString(s.Name(), u"DNS", String());
    // A state this reader does not know counts as not running.
    if (!LinkPhaseFromName(ini.ReadString(s.Name(), u"State", String()), r.Phase)) r.Phase = TLinkPhase::Failing;
    r.Since = ini.ReadString(s.Name(), u"Since", String());
    r.Attempts = ini.ReadInteger(s.Name(), u"Attempts", 0);
    r.LastError = ini.ReadString(s.Name(), u"LastError", String());
    r.LastErrorTime = ini.ReadString(s.Name(), u"LastErrorTime", String());
    r.RetryInSeconds = ini.ReadInteger(s.Name(), u"RetryInSeconds", 0);
    // An unknown or missing word counts as failed, so RegisterUp will not report such a register
    // as up.
    if (!RulesPhaseFromName(ini.ReadString(s.Name(), u"Rules", String()), r.Rules)) r.Rules = TRulesPhase::Failed;
    r.RulesError = ini.ReadString(s.Name(), u"RulesError", String());
    record.Registers.push_back(std::move(r));
  }
  ARecord = std::move(record);
  return true;
}
