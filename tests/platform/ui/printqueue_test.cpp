// The print server's queues against a server that takes the connection and never answers: every
// question comes back within seconds, told as a server that does not run, naming the server.
#include "platform/ui/printqueue.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/testsupport.h"
#include "tests/support/ui/silentprintserver.h"

namespace qorva {
namespace {

// A minute per answer is what libcups waits by itself; the print calls must be done long before.
constexpr double kPatience = 30;

TEST(SilentPrintServer, EveryQuestionComesBackSoonTellingTheServerOutOfReach) {
  test::SilentPrintServer server;
  ASSERT_FALSE(server.name().empty()) << "no loopback socket";
  const std::string told = "Druckdienst nicht erreichbar (" + server.name() + ")";
  test::ScratchDir dir;
  test::writeFile(dir / "seite.txt", "Seite\f");
  struct Case {
    const char* what;
    std::function<std::string()> ask;
  };
  const Case cases[] = {
      {"the server itself", [] { return PrintServerRefusal(); }},
      {"a queue", [] { return PrintQueueRefusal("PDF"); }},
      {"the default printer",
       [] {
         std::string cause;
         EXPECT_EQ(DefaultPrintQueue(cause), "");
         return cause;
       }},
      {"a print file",
       [&dir] {
         std::string cause;
         EXPECT_EQ(SubmitPrintFile("PDF", (dir / "seite.txt").string(), "Bericht", {{"raw", ""}}, cause), 0);
         return cause;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string cause;
    EXPECT_LT(test::SecondsFor([&] { cause = c.ask(); }), kPatience);
    EXPECT_EQ(cause, told);
  }
}

// While a guard lives, a server that did not answer is not asked again: each further question is
// told at once; the guard's end gives the server back.
TEST(SilentPrintServer, AGuardKeepsTheServerOutOfReachUntilItEnds) {
  test::SilentPrintServer server;
  ASSERT_FALSE(server.name().empty()) << "no loopback socket";
  const std::string told = "Druckdienst nicht erreichbar (" + server.name() + ")";
  {
    const PrintServerGuard guard;
    EXPECT_EQ(guard.silent(), told);
    const PrintServerGuard inner;
    EXPECT_EQ(inner.silent(), told);
    EXPECT_EQ(PrintServerName(), server.name()) << "named as the user set it";
    for (int i = 0; i < 5; ++i) {
      std::string cause;
      EXPECT_LT(test::SecondsFor([&] { cause = PrintQueueRefusal("PDF"); }), 1.0) << "not asked again";
      EXPECT_EQ(cause, told);
    }
  }
  EXPECT_EQ(PrintServerName(), server.name());
}

// A server that does not run is told the same way, and no guard takes it out of reach.
TEST(SilentPrintServer, AServerThatDoesNotRunIsToldTheSameWay) {
  test::ScratchDir dir;
  {
    const test::ScopedEnv env("CUPS_SERVER", (dir / "cups.sock").string().c_str());
    cupsSetServer(nullptr);
    const PrintServerGuard guard;
    EXPECT_EQ(guard.silent(), "");
    EXPECT_EQ(PrintQueueRefusal("PDF"), "Druckdienst nicht erreichbar (" + (dir / "cups.sock").string() + ")");
  }
  cupsSetServer(nullptr);
}

}  // namespace
}  // namespace qorva
