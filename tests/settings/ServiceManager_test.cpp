#include <gtest/gtest.h>

#include "settings/PPPServiceSettings.h"
#include "settings/ServiceManager.h"

namespace {

using platform::TServiceQueryResult;
using platform::TServiceQueryStatus;

// Answers every query with one result and remembers the name asked for.
class TFakeManager : public TServiceControlManager {
 public:
  explicit TFakeManager(TServiceQueryResult AAnswer) : FAnswer(std::move(AAnswer)) {}
  TServiceQueryResult QueryBinaryPath(const String& AServiceName) const override {
    Asked = AServiceName;
    return FAnswer;
  }
  mutable String Asked;

 private:
  TServiceQueryResult FAnswer;
};

TEST(ServiceManager, Dequote) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Quote;
    const char16_t* Result;
  };
  const TCase cases[] = {
      {u"\"C:\\a b\\x.exe\"", u"\"", u"C:\\a b\\x.exe"},
      {u"\"\"", u"\"", u""},
      {u"\"", u"\"", u"\""},
      {u"\"abc", u"\"", u"\"abc"},
      {u"abc\"", u"\"", u"abc\""},
      {u"\"\"x\"\"", u"\"", u"\"x\""},  // one pair only
      {u"", u"\"", u""},
      {u"'a'", u"'", u"a"},
      {u"\"a\"", u"'", u"\"a\""},
      {u"\"\"a\"\"", u"\"\"", u"\"\"a\"\""},  // a quote of two characters never matches
      {u"\"a\"", u"", u"\"a\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    EXPECT_EQ(Dequote(c.Text, c.Quote), c.Result);
  }
}

TEST(ServiceManager, ConfigFileNameFromRecordedPath) {
  struct TCase {
    TServiceQueryStatus Status;
    const char16_t* Recorded;
    const char16_t* Binary;
    const char16_t* File;
  };
  const TCase cases[] = {
      {TServiceQueryStatus::Found, u"C:\\Tovrik\\tovriksvc.exe", u"C:\\Tovrik\\tovriksvc.exe",
       u"C:\\Tovrik\\tovriksvc.ini"},
      {TServiceQueryStatus::Found, u"\"C:\\Program Files\\Tovrik\\tovriksvc.exe\"",
       u"C:\\Program Files\\Tovrik\\tovriksvc.exe", u"C:\\Program Files\\Tovrik\\tovriksvc.ini"},
      // Quotes that do not enclose the whole text stay; the folder ends in the arguments.
      {TServiceQueryStatus::Found, u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\y",
       u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\y", u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\tovriksvc.ini"},
      {TServiceQueryStatus::Found, u"tovriksvc.exe", u"tovriksvc.exe", u"\\tovriksvc.ini"},
      // The service's own folder of a drive-relative path: the ":" goes, as the log settings cut it.
      {TServiceQueryStatus::Found, u"D:tovriksvc.exe", u"D:tovriksvc.exe", u"D\\tovriksvc.ini"},
      {TServiceQueryStatus::Found, u"\"\"", u"", u""},
      {TServiceQueryStatus::Found, u"", u"", u""},
      {TServiceQueryStatus::NotInstalled, u"", u"", u""},
      {TServiceQueryStatus::AccessDenied, u"C:\\x.exe", u"", u""},
      {TServiceQueryStatus::Unavailable, u"C:\\x.exe", u"", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Recorded));
    const TFakeManager manager({c.Status, c.Recorded});
    EXPECT_EQ(GetServiceBinaryPath(u"svc", manager), c.Binary);
    EXPECT_EQ(manager.Asked, u"svc");
    EXPECT_EQ(TPPPServiceSettings().GetPPPServiceConfigFileName(manager), c.File);
    EXPECT_EQ(manager.Asked, u"tovrikservice");
  }
}

// The system's manager knows no such service (POSIX has none at all).
TEST(ServiceManager, ServiceNotInstalled) {
  const TServiceQueryResult r = SystemServiceControlManager().QueryBinaryPath(u"tovrik_no_such_service_x");
  EXPECT_NE(r.Status, TServiceQueryStatus::Found);
  EXPECT_TRUE(r.BinaryPath.empty());
  EXPECT_EQ(GetServiceBinaryPath(u"tovrik_no_such_service_x"), u"");
#ifdef _WIN32
  EXPECT_EQ(r.Status, TServiceQueryStatus::NotInstalled);
#else
  EXPECT_EQ(r.Status, TServiceQueryStatus::Unavailable);
  EXPECT_EQ(TPPPServiceSettings().GetPPPServiceConfigFileName(), u"");
#endif
}

}  // namespace
