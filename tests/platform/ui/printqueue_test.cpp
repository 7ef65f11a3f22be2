// The print server's queues against a server that takes the connection and never answers: every
// question comes back within seconds, told as a server that does not run, naming the server.
#include "platform/ui/printqueue.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/testsupport.h"
#include "tests/support/ui/fakeprintserver.h"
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

// What the print dialog and Qt's printer lists ask, on libcups' own connection, which waits a
// minute for each answer: the printers and the default printer.
void AskAsThePrintDialogDoes() {
  cups_dest_t* dests = nullptr;
  cupsFreeDests(cupsGetDests(&dests), dests);
  if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) cupsFreeDests(1, dest);
}

// While a guard lives, a server that did not answer is not asked again: each further question,
// the print dialog's too, is told at once; the guard's end gives the server back. (A server of the
// test's own that never answers and stops after a few seconds: a guard that did not keep the
// dialog's questions from it fails the test then, not a minute later.)
TEST(SilentPrintServer, AGuardKeepsTheServerOutOfReachUntilItEnds) {
  test::FakePrintServer server(0, 0, 6000);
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
    EXPECT_LT(test::SecondsFor(AskAsThePrintDialogDoes), 1.0) << "the print dialog waited for the server";
  }
  EXPECT_EQ(PrintServerName(), server.name());
}

// A server that does not run is told the same way, and no guard takes it out of reach. (Its
// socket lies in a folder of a short name: a socket's name is limited, libcups keeps 255
// characters of a server's, and the test's own folder may lie deeper than that.)
TEST(SilentPrintServer, AServerThatDoesNotRunIsToldTheSameWay) {
  char folder[] = "/tmp/qorva-cups-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string socket = std::string(folder) + "/cups.sock";
  {
    const test::ScopedEnv env("CUPS_SERVER", socket.c_str());
    cupsSetServer(nullptr);
    const PrintServerGuard guard;
    EXPECT_EQ(guard.silent(), "");
    EXPECT_EQ(PrintQueueRefusal("PDF"), "Druckdienst nicht erreichbar (" + socket + ")");
  }
  cupsSetServer(nullptr);
  ::rmdir(folder);
}

// A server that answers the first question and then no more, and one that answers every question
// after 1.5 s: a guard's look at it ends within a few seconds, tells it as one that does not
// answer, naming it, and keeps the print dialog's questions from it. (The servers stop after a
// few seconds: without the guard the dialog's questions wait until then, and the test fails then.)
TEST(HalfAnsweringPrintServer, TheLookOfAGuardEndsSoonAndKeepsTheDialogFromIt) {
  constexpr double kPatience = 3.5;
  for (const test::HalfAnsweringServer& c : test::kHalfAnsweringServers) {
    SCOPED_TRACE(c.what);
    test::FakePrintServer server(c.answers, c.delayMs, 8000);
    ASSERT_FALSE(server.name().empty()) << "no loopback socket";
    const std::string told = "Druckdienst nicht erreichbar (" + server.name() + ")";
    {
      std::optional<PrintServerGuard> guard;
      EXPECT_LT(test::SecondsFor([&guard] { guard.emplace(); }), kPatience);
      EXPECT_GE(server.answered(), 1) << "the server was not asked";
      EXPECT_EQ(guard->silent(), told);
      EXPECT_LT(test::SecondsFor(AskAsThePrintDialogDoes), 1.0) << "the print dialog waited for the server";
      std::string cause;
      EXPECT_LT(test::SecondsFor([&cause] { cause = PrintQueueRefusal("PDF"); }), 1.0);
      EXPECT_EQ(cause, told);
    }
    EXPECT_EQ(PrintServerName(), server.name()) << "given back";
    // Without a guard, one question that stops halfway is told the same way, soon.
    std::string cause;
    EXPECT_LT(test::SecondsFor([&cause] { EXPECT_EQ(DefaultPrintQueue(cause), ""); }), kPatience);
    EXPECT_EQ(cause, told);
  }
}

}  // namespace
}  // namespace qorva
