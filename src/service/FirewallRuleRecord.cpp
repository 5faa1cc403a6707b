/*
 * Builds and recognises firewall rule names and keeps the list of them in a registry value.
 * Remember and Forget each read the whole list, change it and write it back through the store. No
 * lock is taken here, so callers have to keep such changes from overlapping, as the keeper does
 * with its own lock.
 */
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

class TRegistryRuleStore : public TRuleListStore {
 public:
  bool Read(std::vector<String>& ANames) override {
    ANames.clear();
    platform::TLocalMachineRegistry reg;
    // No key, or no value: nothing was ever recorded.
    if (!reg.OpenKey(kParametersKey, false)) return true;
    // A value that exists but cannot be read gives false, so it is not mistaken for an empty list.
    return reg.ReadStrings(kRulesValue, ANames) || !reg.HasValue(kRulesValue);
  }
  bool Write(const std::vector<String>& ANames) override {
    platform::TLocalMachineRegistry reg;
    if (!reg.OpenKey(kParametersKey, !ANames.empty())) return ANames.empty();
    // An empty list is kept as no value at all, which Read reports as success with no names.
    return ANames.empty() ? reg.DeleteValue(kRulesValue) : reg.WriteStrings(kRulesValue, ANames);
  }
};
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
  // A minus sign and ten digits cover every int32_t down to -2147483648, so each name
  // FirewallRuleName builds passes, such as tovrikservice_5001_IN.
  if (at == digits || at - digits > 10) return false;
  const String rest = AName.substr(at);
  return rest == u"_IN" || rest == u"_OUT";
}

TRuleListStore& MachineRuleStore() {
  static TRegistryRuleStore store;
  return store;
}

bool TFirewallRuleRecord::Read(std::vector<String>& ARules) {
  std::vector<String> names;
  ARules.clear();
  if (!FStore.Read(names)) return false;
  // Repeats and names of another form are dropped here, and so leave the store too at the next
  // write.
  for (const String& n : names)
    if (IsFirewallRuleName(n) && std::find(ARules.begin(), ARules.end(), n) == ARules.end()) ARules.push_back(n);
  return true;
}

std::vector<String> TFirewallRuleRecord::Rules() {
  std::vector<String> rules;
  Read(rules);
  return rules;
}

// A record that cannot be read is not written over: that would lose the
// names already in it.
bool TFirewallRuleRecord::Remember(const String& AName) {
  std::vector<String> rules;
  if (!Read(rules)) return false;
  if (std::find(rules.begin(), rules.end(), AName) != rules.end()) return true;
  rules.push_back(AName);
  return FStore.Write(rules);
}

bool TFirewallRuleRecord::Forget(const String& AName) {
  std::vector<String> rules;
  if (!Read(rules)) return false;
  const auto it = std::find(rules.begin(), rules.end(), AName);
  // A name not on the list counts as forgotten, without a write.
  if (it == rules.end()) return true;
  rules.erase(it);
  return FStore.Write(rules);
}
