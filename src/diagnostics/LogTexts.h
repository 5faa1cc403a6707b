#pragma once
// The log lines of a start and a stop that tovrikcfg status reads back: the
// service and the link write them from here and the reader recognises them
// from here, so a changed text cannot leave status reading the old one.
#include <cstddef>

#include "platform/text.h"

namespace log_text {

// A banner is its title between two rules of 61 "=".
inline constexpr char16_t kBannerRuleCharacter = u'=';
inline constexpr size_t kBannerRuleLength = 61;
inline String BannerRule() { return String(kBannerRuleLength, kBannerRuleCharacter); }
inline constexpr char16_t kStartTitle[] = u"  Запуск службы";
inline constexpr char16_t kStopTitle[] = u"  Остановка службы";
// Followed by the executable's version, right after the start banner.
inline constexpr char16_t kVersion[] = u"version ";
// Followed by the library's path, the system's reason or a missing entry point.
inline constexpr char16_t kLibraryError[] = u"LoadLibrary error: ";

// The link worker writes through a TLogger of this name, which puts the name
// and one blank before each text; the COM number follows these two.
inline constexpr char16_t kLinkLogger[] = u"TPPPServiceV2";
inline constexpr char16_t kLinkStarting[] = u"Starting varnok on COM";
inline constexpr char16_t kLinkStopping[] = u"Stopping PPPService on COM";

// The link thread's own lines, which carry no register: its first line, the
// refusal of its initialisation (the next debug line is the refused document)
// and each error its runs return (the code follows).
inline constexpr char16_t kThreadStarted[] = u"Thread started";
inline constexpr char16_t kInitError[] = u"varnok initialization error: ";
inline constexpr char16_t kRunError[] = u"varnok run error ";
// A run of equal run errors after its first line: kRunError, the code, then
// kRepeated, the count and kTimes.
inline constexpr char16_t kRepeated[] = u" repeated ";
inline constexpr char16_t kTimes[] = u" times";

}  // namespace log_text
