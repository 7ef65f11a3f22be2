// The keyboard after a print under a real window manager (run by tests/support/under-wm.sh): the
// print window closes after the box that says where the file went, and the main window has the
// keyboard again, print after print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/ui/qtprompter.h"
#include "foundation/ui/windowsizing.h"
#include "graphics/graphicsstate.h"
#include "platform/prompts.h"
#include "shell/ui/printwindow.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"

namespace qorva {
namespace {

// The window's prompter, the PDF file named in the save dialog.
struct NamingPrompter : QtPrompter {
  std::string file;
  std::optional<std::string> saveFile(const FileDialogRequest&) override { return file; }
};

// Confirms each box with Return as it comes (the question whether to replace the file, then the
// box that says where it went) and notes whether the last one said where the file went.
void ReturnOnEveryBox(bool& told) {
  test::OnNextModalOf<QMessageBox>(
      [&told](QMessageBox* box) {
        (void)QTest::qWaitForWindowActive(box, 20000);
        QTest::qWait(400);  // at a person's pace: the window manager has done its part
        told = box->text().startsWith("Ausdruck in die Datei ");
        if (!told) ReturnOnEveryBox(told);
        QTest::keyClick(box, Qt::Key_Return);
      },
      nullptr, "no box said where the file went");
}

TEST(PrintKeyboard, AfterAPrintIntoAFileTheMainWindowHasTheKeyboard) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "not on an X server (run by under-wm.sh)";
  InitAllSettings();
  InitGraphicsState();
  line(0, 0, 100, 100);
  test::ScratchDir dir;
  QMainWindow main;
  main.resize(800, 600);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 20000)) << "the main window never had the keyboard";
  SetGraphForm(&main);
  auto prompter = std::make_unique<NamingPrompter>();
  prompter->file = (dir / "druck.pdf").string();
  std::unique_ptr<Prompter> previous = installPrompter(std::move(prompter));
  for (int print = 1; print <= 6; ++print) {
    SCOPED_TRACE(print);
    bool told = false;
    test::OnNextModalOf<QDialog>([&](QDialog* d) {
      auto* w = dynamic_cast<PrintWindow*>(d);
      ASSERT_NE(w, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowActive(w, 20000));
      QTest::qWait(400);
      ReturnOnEveryBox(told);
      QTest::keyClick(w->okButton, Qt::Key_Return);
    });
    EXPECT_EQ(ShowPrintWindow(&main, false), Outcome::Done);
    EXPECT_TRUE(told);
    EXPECT_TRUE(QTest::qWaitFor([&main] { return QApplication::activeWindow() == &main; }, 5000))
        << "the keyboard is with " << (QApplication::activeWindow() ? "another window of the program" : "no window of the program");
    // A key typed now reaches the main window.
    EXPECT_TRUE(main.isActiveWindow());
  }
  installPrompter(std::move(previous));
  SetGraphForm(nullptr);
  InitGraphicsState();
  InitAllSettings();
}

}  // namespace
}  // namespace qorva
