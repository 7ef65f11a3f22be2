// Prints onto a printer queue of a print server of the test's own: a print that never reaches the
// printer is told naming the printer and the cause, whether the queue is found unable to print
// before the pages are made or the server refuses the finished pages; a print the queue takes goes
// out without a word. Reports take the same way.
#include "foundation/ui/printjob.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <cstdlib>
#include <functional>
#include <string>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/ui/reportviewer.h"
#include "platform/services.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"
#include "tests/support/ui/printserver.h"

namespace qorva {
namespace {

class PrintQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.skipReason().empty()) GTEST_SKIP() << server_.skipReason();
    InitAllSettings();
    InitPrinterChoice();
    programState.TempDir = test::DosPath(scratch_.path());
    test::scriptedPrompter().clear();
  }
  void TearDown() override {
    services().ReportViewer = nullptr;
    services().TextPrint = nullptr;
    InitPrinterChoice();
    InitAllSettings();
    test::scriptedPrompter().clear();
  }
  // A print server out of reach as told: named.
  static std::string Unreachable() {
    return std::string("Druckdienst nicht erreichbar (") + std::getenv("CUPS_SERVER") + ")";
  }
  // What the user was told.
  static std::string Told() {
    std::string told;
    for (const AskRecord& a : test::scriptedPrompter().asked())
      if (a.kind == AskKind::Message) told += a.text;
    return told;
  }
  test::ScratchDir scratch_;
  test::PrintServer server_;
};

TEST_F(PrintQueueTest, APrintThatNeverReachesThePrinterIsToldNamingThePrinterAndTheCause) {
  struct Case {
    const char* what;
    std::function<void()> before;   // before the print starts
    std::function<void()> between;  // after the pages are made, before they go to the queue
    std::string told;
    std::function<void()> after;
  };
  test::PrintServer& s = server_;
  const Case cases[] = {
      {"the queue refuses jobs", [&] { s.run("cupsreject -r 'Papier leer' PDF"); }, nullptr,
       "Drucker \"PDF\": nimmt keine Auftr\u00e4ge an (Papier leer)", [&] { s.run("cupsaccept PDF"); }},
      {"the printer is stopped", [&] { s.run("cupsdisable -r Wartung PDF"); }, nullptr,
       "Drucker \"PDF\": angehalten (Wartung)", [&] { s.run("cupsenable PDF"); }},
      {"the queue refuses the finished pages", nullptr, [&] { s.run("cupsreject -r 'Papier leer' PDF"); },
       "Drucker \"PDF\": nimmt keine Auftr\u00e4ge an (Papier leer)", [&] { s.run("cupsaccept PDF"); }},
      {"the printer was removed", [&] { s.run("lpadmin -x PDF"); }, nullptr, "Drucker \"PDF\": nicht vorhanden",
       [&] {
         EXPECT_EQ(s.addQueue("PDF").exitCode, 0);
         s.run("lpadmin -d PDF");
       }},
      {"the print server stops before the pages go out", nullptr, [&] { s.stop(); },
       "Drucker \"PDF\": " + Unreachable(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::scriptedPrompter().clear();
    programState.ErrorFlag = false;
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_EQ(printer.printerName(), "PDF") << "the test server's default printer";
    if (c.before) c.before();
    PrintJob job(printer);
    QPainter painter;
    bool printed = job.begin(painter);
    if (printed) {
      painter.drawLine(0, 0, 1000, 1000);
      if (c.between) c.between();
      printed = job.finish(painter);
    }
    EXPECT_FALSE(printed);
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_EQ(Told(), c.told);
    if (c.after) {
      c.after();
      EXPECT_EQ(s.jobCount(), 0) << "no job reached the queue";
    }
  }
}

// A report printed from its viewer goes through the print dialog to the queue; a queue that refuses
// it is told, and the next print from the same viewer goes out.
TEST_F(PrintQueueTest, AReportGoesToTheQueueOrIsTold) {
  InstallTextOutputWindows(services());
  const std::filesystem::path report = scratch_ / "$OUT1.TMP";
  test::writeFile(report, "Bericht\r\n\f\r\nSeite 2\r\n");
  ReportViewerWindow viewer;
  viewer.PrintFileName = test::DosPath(report);
  auto print = [&viewer] {
    test::OnNextModalOf<QPrintDialog>([](QPrintDialog* d) {
      EXPECT_EQ(d->printer()->printerName(), "PDF");
      d->accept();
    });
    viewer.filePrintAction->trigger();
  };
  server_.run("cupsreject PDF");
  print();
  EXPECT_EQ(Told(), "Drucker \"PDF\": nimmt keine Auftr\u00e4ge an");
  EXPECT_EQ(server_.jobCount(), 0);

  server_.run("cupsaccept PDF");
  test::scriptedPrompter().clear();
  print();
  EXPECT_EQ(Told(), "") << "a print the queue took closes silently";
  EXPECT_TRUE(server_.waitForJobs()) << server_.log();
  EXPECT_EQ(server_.jobCount(), 1);
  EXPECT_GT(std::filesystem::file_size(server_.output()), 0u);
}

// The text printer's file goes to the default printer with its bytes as they are (its control codes
// for the printer among them); a printer that cannot take it is told.
TEST_F(PrintQueueTest, ATextPrintersFileGoesToTheDefaultPrinterAsItIs) {
  const std::filesystem::path port = scratch_ / "LPT1";
  test::writeFile(port, "\x1b" "EBandst\x84rke\r\n\f");
  EXPECT_TRUE(PrintRawTextFile(test::DosPath(port)));
  EXPECT_EQ(Told(), "");
  const test::PrintServer::Job job = server_.newestJob();
  EXPECT_EQ(job.format, "application/vnd.cups-raw");
  EXPECT_EQ(job.document, test::readFile(port));

  server_.run("cupsreject PDF");
  EXPECT_FALSE(PrintRawTextFile(test::DosPath(port)));
  EXPECT_EQ(Told(), "Drucker \"PDF\": nimmt keine Auftr\u00e4ge an");
  EXPECT_TRUE(programState.ErrorFlag);
  server_.stop();
  test::scriptedPrompter().clear();
  EXPECT_FALSE(PrintRawTextFile(test::DosPath(port)));
  EXPECT_EQ(Told(), "Textdrucker: " + Unreachable());
}

}  // namespace
}  // namespace qorva
