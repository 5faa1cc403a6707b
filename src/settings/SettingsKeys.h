#pragma once
// The keys of the "settings" section and the values they take when a file
// does not give them: the one home for the read, the save and the configuring
// program.
#include <cstdint>

namespace settings_key {
inline constexpr char16_t Section[] = u"settings";
inline constexpr char16_t Log[] = u"Log";
inline constexpr char16_t LogFile[] = u"LogFile";
inline constexpr char16_t AddFirewallRule[] = u"AddFirewallRule";
inline constexpr char16_t LogMaxSizeMB[] = u"LogMaxSizeMB";
inline constexpr char16_t LogMaxFiles[] = u"LogMaxFiles";
// All five, in the order a save writes them.
inline constexpr const char16_t* All[5] = {Log, LogFile, AddFirewallRule, LogMaxSizeMB, LogMaxFiles};
}  // namespace settings_key

// Taken for an absent key, a key line without "=", and a value that is not an
// integer (the two log limits: also a negative one).
namespace settings_default {
inline constexpr bool Log = false;
inline constexpr char16_t LogFile[] = u"tovrikservice.log";
inline constexpr bool AddFirewallRule = true;
// The log's size: at most (LogMaxFiles + 1) files of LogMaxSizeMB MiB, 60 MiB
// with these; 0 in either lets one file grow without limit.
inline constexpr int32_t LogMaxSizeMB = 10;
inline constexpr int32_t LogMaxFiles = 5;
}  // namespace settings_default
