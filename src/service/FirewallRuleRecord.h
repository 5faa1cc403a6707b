#pragma once
// The firewall rules the service added and has not yet seen deleted. They are
// kept in the registry, beside the service's own settings, so that neither a
// crash, a shutdown, a failed start nor a changed register loses one: whatever
// is recorded can be deleted later, by the next start, /uninstall or the
// package's removal.
#include <cstdint>
#include <vector>

#include "platform/text.h"

// The name of a register's rule: "tovrikservice_" + port + "_IN" or "_OUT".
String FirewallRuleName(int32_t ATCPPort, bool AInbound);
// True for a name that FirewallRuleName can give; nothing else is ever put on
// a command line.
bool IsFirewallRuleName(const String& AName);

// Where the record is kept: one list of names.
class TRuleListStore {
 public:
  virtual ~TRuleListStore() = default;
  // A list never written reads as empty; false when it could not be read.
  virtual bool Read(std::vector<String>& ANames) = 0;
  // An empty list removes it.
  virtual bool Write(const std::vector<String>& ANames) = 0;
};

// The service's own store: the REG_MULTI_SZ value FirewallRules below
// HKLM\SYSTEM\CurrentControlSet\Services\tovrikservice\Parameters.
TRuleListStore& MachineRuleStore();

// Every operation is tolerant: a store that cannot be read or written leaves
// the record as it was, and the caller goes on.
class TFirewallRuleRecord {
 public:
  explicit TFirewallRuleRecord(TRuleListStore& AStore = MachineRuleStore()) : FStore(AStore) {}
  // The recorded names in the order they were recorded; names that are not
  // the service's are left out.
  std::vector<String> Rules();
  // Recorded once; false when the record could not be written.
  bool Remember(const String& AName);
  bool Forget(const String& AName);

 private:
  // The service's names, once each; false when the store could not be read.
  bool Read(std::vector<String>& ARules);

  TRuleListStore& FStore;
};
