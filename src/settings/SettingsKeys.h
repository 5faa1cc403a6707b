#pragma once
// The keys of the "settings" section and the values they take when a file
// does not give them: the one home for the read, the save and the configuring
// program.
#include <cstdint>

namespace settings_key {
inline constexpr char16_t kSection[] = u"settings";
inline constexpr char16_t kLog[] = u"Log";
inline constexpr char16_t kLogFile[] = u"LogFile";
inline constexpr char16_t kAddFirewallRule[] = u"AddFirewallRule";
inline constexpr char16_t kLogMaxSizeMb[] = u"LogMaxSizeMB";
inline constexpr char16_t kLogMaxFiles[] = u"LogMaxFiles";
// All five, in the order a save writes them.
inline constexpr const char16_t* kAll[5] = {kLog, kLogFile, kAddFirewallRule, kLogMaxSizeMb, kLogMaxFiles};
}  // namespace settings_key

// Taken for an absent key, a key line without "=", and a value that is not an
// integer (the two log limits: also a negative one).
namespace settings_default {
inline constexpr bool kLog = false;
inline constexpr char16_t kLogFile[] = u"tovrikservice.log";
inline constexpr bool kAddFirewallRule = true;
// The log's size: at most (LogMaxFiles + 1) files of LogMaxSizeMB MiB, 60 MiB
// with these; 0 in either lets one file grow without limit.
inline constexpr int32_t kLogMaxSizeMb = 10;
inline constexpr int32_t kLogMaxFiles = 5;
}  // namespace settings_default

// The largest value each log limit takes; a larger one is taken as this bound.
// 1 GiB a file and 99 older files keep a mistyped value from filling the disk or
// making every rotation walk millions of names.
namespace settings_bound {
inline constexpr int32_t kLogMaxSizeMb = 1024;
inline constexpr int32_t kLogMaxFiles = 99;
}  // namespace settings_bound
