#include "service/FirewallRuleRecord.h"

#include <algorithm>

#include "identity/ServiceIdentity.h"
#include "platform/registry.h"

namespace {
// Below HKEY_LOCAL_MACHINE; the service's key and all below it go when the
// service is deleted, by which time /uninstall has deleted the rules.
const String kParametersKey =
    String(u"SYSTEM\\CurrentControlSet\\Services\\") + service_identity::kServiceName + u"\\Parameters";
constexpr char16_t kRulesValue[] = u"FirewallRules";
constexpr char16_t kRulePrefix[] = u"tovrikservice_";

std::vector<String> ReadRules(platform::TLocalMachineRegistry& AReg) {
  std::vector<String> names, rules;
  if (!AReg.ReadStrings(kRulesValue, names)) return rules;
  for (const String& n : names)
    if (IsFirewallRuleName(n) && std::find(rules.begin(), rules.end(), n) == rules.end()) rules.push_back(n);
  return rules;
}

bool WriteRules(platform::TLocalMachineRegistry& AReg, const std::vector<String>& ARules) {
  return ARules.empty() ? AReg.DeleteValue(kRulesValue) : AReg.WriteStrings(kRulesValue, ARules);
}
}  // namespace

String FirewallRuleName(int32_t ATCPPort, bool AInbound) {
  return kRulePrefix + IntToString(ATCPPort) + (AInbound ? u"_IN" : u"_OUT");
}

bool IsFirewallRuleName(const String& AName) {
  const String prefix = kRulePrefix;
  if (AName.compare(0, prefix.size(), prefix) != 0) return false;
  size_t at = prefix.size();
  if (at < AName.size() && AName[at] == u'-') ++at;
  const size_t digits = at;
  while (at < AName.size() && AName[at] >= u'0' && AName[at] <= u'9') ++at;
  if (at == digits || at - digits > 10) return false;
  const String rest = AName.substr(at);
  return rest == u"_IN" || rest == u"_OUT";
}

std::vector<String> TFirewallRuleRecord::Rules() {
  platform::TLocalMachineRegistry reg;
  if (!reg.OpenKey(kParametersKey, false)) return {};
  return ReadRules(reg);
}

bool TFirewallRuleRecord::Remember(const String& AName) {
  platform::TLocalMachineRegistry reg;
  if (!reg.OpenKey(kParametersKey, true)) return false;
  std::vector<String> rules = ReadRules(reg);
  if (std::find(rules.begin(), rules.end(), AName) != rules.end()) return true;
  rules.push_back(AName);
  return WriteRules(reg, rules);
}

bool TFirewallRuleRecord::Forget(const String& AName) {
  platform::TLocalMachineRegistry reg;
  // No key: nothing was ever recorded, and there is nothing to forget.
  if (!reg.OpenKey(kParametersKey, false)) return true;
  std::vector<String> rules = ReadRules(reg);
  const auto it = std::find(rules.begin(), rules.end(), AName);
  if (it == rules.end()) return true;
  rules.erase(it);
  return WriteRules(reg, rules);
}
