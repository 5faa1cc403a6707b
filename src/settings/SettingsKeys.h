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
inline constexpr char16_t kRetryMaxSeconds[] = u"RetryMaxSeconds";
inline constexpr char16_t kErrorWindowSeconds[] = u"ErrorWindowSeconds";
// All seven, in the order a save writes them.
inline constexpr const char16_t* kAll[7] = {kLog,         kLogFile,         kAddFirewallRule,   kLogMaxSizeMb,
                                            kLogMaxFiles, kRetryMaxSeconds, kErrorWindowSeconds};
}  // namespace settings_key

// Taken for an absent key, a key line without "=", and a value that is not an
// integer (the bounded integers: also a negative one).
namespace settings_default {
inline constexpr bool kLog = false;
inline constexpr char16_t kLogFile[] = u"tovrikservice.log";
inline constexpr bool kAddFirewallRule = true;
// The log's size: at most (LogMaxFiles + 1) files of LogMaxSizeMB MiB, 60 MiB
// with these; 0 in either lets one file grow without limit.
inline constexpr int32_t kLogMaxSizeMb = 10;
inline constexpr int32_t kLogMaxFiles = 5;
// A link tried again waits at most RetryMaxSeconds between its attempts, and a
// context whose runs return only errors for ErrorWindowSeconds is made again.
inline constexpr int32_t kRetryMaxSeconds = 60;
inline constexpr int32_t kErrorWindowSeconds = 60;
}  // namespace settings_default

// The largest value each bounded integer takes; a larger one is taken as this
// bound. 1 GiB a file and 99 older files keep a mistyped value from filling the
// disk or making every rotation walk millions of names; an hour keeps a link
// from being left alone for longer.
namespace settings_bound {
inline constexpr int32_t kLogMaxSizeMb = 1024;
inline constexpr int32_t kLogMaxFiles = 99;
inline constexpr int32_t kRetryMaxSeconds = 3600;
inline constexpr int32_t kErrorWindowSeconds = 3600;
}  // namespace settings_bound

// The smallest value each bounded integer takes; a smaller one of zero or more
// is taken as this. The waits start at 5 s, so a smaller cap means nothing; a
// window of a few seconds would release and make again a context for every
// passing hiccup of its port.
namespace settings_least {
inline constexpr int32_t kLogMaxSizeMb = 0;
inline constexpr int32_t kLogMaxFiles = 0;
inline constexpr int32_t kRetryMaxSeconds = 5;
inline constexpr int32_t kErrorWindowSeconds = 10;
}  // namespace settings_least
