// F1 presses the help button of the window it is typed in: the visible one (the current page's in a
// window with pages), else the help-text button; a window without either ignores it.
#include "foundation/ui/helpkey.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace qorva {
namespace {

// Makes a button whose text and object name are both name, counting its clicks in clicks. The
// counter is captured by reference, so it must outlive the button. The button is added to parent's
// layout when parent has one.
QPushButton* AddButton(QWidget* parent, const char* name, int& clicks) {
  auto* b = new QPushButton(QString::fromLatin1(name), parent);
  b->setObjectName(QString::fromLatin1(name));
  QObject::connect(b, &QPushButton::clicked, [&clicks] { ++clicks; });
  if (parent->layout()) parent->layout()->addWidget(b);
  return b;
}

// Each tab page holds its own help button. F1 in the line edit clicks only the current page's
// button, never the help-text button. Shift+F1 clicks nothing, so the total stays at 2.
TEST(HelpKey, F1PressesTheWindowsVisibleHelpButton) {
  InstallHelpKey();
  QDialog dialog;
  auto* column = new QVBoxLayout(&dialog);
  auto* edit = new QLineEdit(&dialog);
  column->addWidget(edit);
  auto* pages = new QTabWidget(&dialog);
  column->addWidget(pages);
  int first = 0, second = 0, text = 0;
  for (const char* name : {"graphicsHelpButton", "layerHelpButton"}) {
    auto* page = new QWidget;
    new QVBoxLayout(page);
    AddButton(page, name, name[0] == 'g' ? first : second);
    pages->addTab(page, QString::fromLatin1(name));
  }
  AddButton(&dialog, "helpTextButton", text);
  dialog.show();
  edit->setFocus();
  QApplication::processEvents();

  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(first, 1);
  pages->setCurrentIndex(1);
  QApplication::processEvents();
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(second, 1) << "the current page's button";
  EXPECT_EQ(first, 1);
  EXPECT_EQ(text, 0);
  QTest::keyClick(edit, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(first + second + text, 2) << "only F1 alone";
}

// With no page help button, F1 falls back to the help-text button and leaves okButton alone. A
// disabled helpButton does not count: HelpButtonOf returns null and F1 clicks nothing.
TEST(HelpKey, TheHelpTextButtonOrNothing) {
  InstallHelpKey();
  int text = 0, other = 0;
  QDialog withText;
  new QVBoxLayout(&withText);
  auto* edit = new QLineEdit(&withText);
  withText.layout()->addWidget(edit);
  AddButton(&withText, "helpTextButton", text);
  AddButton(&withText, "okButton", other);
  withText.show();
  edit->setFocus();
  QApplication::processEvents();
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(text, 1);
  EXPECT_EQ(other, 0);

  QDialog without;
  new QVBoxLayout(&without);
  auto* hidden = AddButton(&without, "helpButton", other);
  hidden->setEnabled(false);
  without.show();
  QApplication::processEvents();
  EXPECT_EQ(HelpButtonOf(&without), nullptr);
  QTest::keyClick(&without, Qt::Key_F1);
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace qorva
