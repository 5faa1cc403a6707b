#include <gtest/gtest.h>

#include "settings/PPPServiceSettings.h"
#include "settings/ServiceManager.h"

namespace {

using platform::TServiceQueryResult;
using platform::TServiceQueryStatus;

// Answers every query with one result and remembers the name asked for.
class FakeManager : public TServiceControlManager {
 public:
  explicit FakeManager(TServiceQueryResult answer) : answer_(std::move(answer)) {}
  TServiceQueryResult QueryBinaryPath(const String& AServiceName) const override {
    asked = AServiceName;
    return answer_;
  }
  mutable String asked;

 private:
  TServiceQueryResult answer_;
};

TEST(ServiceManager, Dequote) {
  struct Case {
    const char16_t* text;
    const char16_t* quote;
    const char16_t* result;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    EXPECT_EQ(Dequote(c.text, c.quote), c.result);
  }
}

TEST(ServiceManager, ConfigFileNameFromRecordedPath) {
  struct Case {
    TServiceQueryStatus status;
    const char16_t* recorded;
    const char16_t* binary;
    const char16_t* file;
  };
  const Case cases[] = {
      {TServiceQueryStatus::Found, u"C:\\Tovrik\\tovriksvc.exe", u"C:\\Tovrik\\tovriksvc.exe",
       u"C:\\Tovrik\\tovriksvc.ini"},
      {TServiceQueryStatus::Found, u"\"C:\\Program Files\\Tovrik\\tovriksvc.exe\"",
       u"C:\\Program Files\\Tovrik\\tovriksvc.exe", u"C:\\Program Files\\Tovrik\\tovriksvc.ini"},
      // Quotes that do not enclose the whole text stay; the folder ends in the arguments.
      {TServiceQueryStatus::Found, u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\y",
       u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\y", u"\"C:\\A B\\tovriksvc.exe\" -x D:\\logs\\tovriksvc.ini"},
      {TServiceQueryStatus::Found, u"tovriksvc.exe", u"tovriksvc.exe", u"\\tovriksvc.ini"},
      {TServiceQueryStatus::Found, u"D:tovriksvc.exe", u"D:tovriksvc.exe", u"D:\\tovriksvc.ini"},
      {TServiceQueryStatus::Found, u"\"\"", u"", u""},
      {TServiceQueryStatus::Found, u"", u"", u""},
      {TServiceQueryStatus::NotInstalled, u"", u"", u""},
      {TServiceQueryStatus::AccessDenied, u"C:\\x.exe", u"", u""},
      {TServiceQueryStatus::Unavailable, u"C:\\x.exe", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.recorded));
    const FakeManager manager({c.status, c.recorded});
    EXPECT_EQ(GetServiceBinaryPath(u"svc", manager), c.binary);
    EXPECT_EQ(manager.asked, u"svc");
    EXPECT_EQ(TPPPServiceSettings().GetPPPServiceConfigFileName(manager), c.file);
    EXPECT_EQ(manager.asked, u"tovrikservice");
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
