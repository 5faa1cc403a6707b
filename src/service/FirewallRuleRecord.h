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

// Every operation is tolerant: a registry that cannot be read or written
// leaves the record as it was, and the caller goes on.
class TFirewallRuleRecord {
 public:
  // The recorded names in the order they were recorded; names that are not
  // the service's are left out.
  std::vector<String> Rules();
  // Recorded once; false when the record could not be written.
  bool Remember(const String& AName);
  bool Forget(const String& AName);
};
