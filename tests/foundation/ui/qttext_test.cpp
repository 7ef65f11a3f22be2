// DOS texts of the program in and out of Qt strings, and the guard on what the text fields take.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <string>

#include "foundation/desktopsettings.h"
#include "foundation/settings.h"
#include "foundation/ui/qttext.h"
#include "platform/scriptedprompter.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

using test::scriptedPrompter;

TEST(QtText, DosTextsBecomeQStringsAndBack) {
  InitAllSettings();
  EXPECT_EQ(dosToQString("Gr\x94\xE1" "e 20\xF8" "C"), QString::fromUtf8("Gr\u00f6\u00dfe 20\u00b0C"));
  EXPECT_EQ(dosToQString("kg/dm\xFC"), QString::fromUtf8("kg/dm\u00b3"));
  EXPECT_EQ(dosToQString("N/mm\xFD").size(), 5);
  EXPECT_EQ(qStringToDos(QString::fromUtf8("\u00c4nderung 5\u00b0 \u00b1 1 mm\u00b2 \u00b3 \u03c3 \u2264 \u03a9")),
            "\x8Enderung 5\xF8 \xF1 1 mm\xFD \xFC \xE5 \xF3 \xEA");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(qStringToDos(dosToQString(all)), all);
  const std::string longText(400, '\x81');
  EXPECT_EQ(qStringToDos(dosToQString(longText)), longText);
}

TEST(QtText, ATextWithACharacterTheCodePageLacksIsRefusedNamingIt) {
  InitAllSettings();
  std::string dos, refusal;
  EXPECT_TRUE(qStringToDos(QString::fromUtf8("sigma \u03c3 \u2264 \u03a9"), dos, refusal));
  EXPECT_EQ(dos, "sigma \xE5 \xF3 \xEA");
  EXPECT_EQ(refusal, "");
  EXPECT_FALSE(qStringToDos(QString::fromUtf8("sigma \u03c3 \u2264 \u03a9 \u20ac"), dos, refusal));
  EXPECT_EQ(refusal, "Ung\x81ltige Eingabe \"sigma \xE5 \xF3 \xEA ?\" ! Der Text enth\x84lt Zeichen, die das Programm "
                     "nicht verwenden kann: U+20AC.");
  EXPECT_EQ(qStringToDos(QString::fromUtf8("\u20ac")), "?");  // only shown again
}

TEST(QtText, PlainAsciiShowsTransliteration) {
  InitAllSettings();
  desktopSettings.PlainAscii = 1;
  EXPECT_EQ(dosToQString("Gr\x94\xE1" "e"), QString("Groesse"));
  InitAllSettings();
}

// What the user types, pastes or drops into a text field is kept whole or not taken at all; a
// character the program cannot keep is named once the edit is over.
class GuardedTextFields : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    GuardTextInput();
    scriptedPrompter().clear();
  }
  static void TypeChar(QWidget* w, const QString& c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
    QApplication::sendEvent(w, &press);
  }
  // The messages the guard showed, after the edit's events are done.
  static std::string Told() {
    QApplication::processEvents();
    std::string told;
    for (const AskRecord& a : scriptedPrompter().asked()) told += a.text;
    return told;
  }
  const std::string refusedEuro = "Der Text enth\xC3\xA4lt Zeichen, die das Programm nicht verwenden kann: U+20AC.";
};

TEST_F(GuardedTextFields, ALineEditTakesTheCodePageAndRefusesTheRest) {
  QLineEdit edit;
  edit.show();
  for (const char* c : {"s", "\u03c3", " ", "\u2264", "\u03a9", "\u2554"}) TypeChar(&edit, QString::fromUtf8(c));
  EXPECT_EQ(edit.text(), QString::fromUtf8("s\u03c3 \u2264\u03a9\u2554"));
  EXPECT_EQ(Told(), "");
  TypeChar(&edit, QString::fromUtf8("\u20ac"));
  EXPECT_EQ(edit.text(), QString::fromUtf8("s\u03c3 \u2264\u03a9\u2554"));
  EXPECT_NE(Told().find(refusedEuro), std::string::npos) << Told();
  // A paste is taken whole or not at all.
  scriptedPrompter().clear();
  QApplication::clipboard()->setText(QString::fromUtf8(" Preis 5 \u20ac"));
  edit.end(false);
  edit.paste();
  EXPECT_EQ(edit.text(), QString::fromUtf8("s\u03c3 \u2264\u03a9\u2554"));
  EXPECT_NE(Told().find(refusedEuro), std::string::npos);
  QApplication::clipboard()->setText(QString::fromUtf8(" \u00e4\u00df"));
  edit.paste();
  EXPECT_EQ(edit.text(), QString::fromUtf8("s\u03c3 \u2264\u03a9\u2554 \u00e4\u00df"));
  // What the program itself puts there is its own business, and editing beside it goes on.
  scriptedPrompter().clear();
  edit.setText(QString::fromUtf8("\u20ac"));
  TypeChar(&edit, "1");
  EXPECT_EQ(edit.text(), QString::fromUtf8("\u20ac1"));
  EXPECT_EQ(Told(), "");
}

TEST_F(GuardedTextFields, APlainTextEditKeepsWhatItHeldAroundARefusedEdit) {
  QPlainTextEdit edit;
  edit.show();
  edit.setPlainText(QString::fromUtf8("Zeile 1\nZeile \u03a9"));
  edit.moveCursor(QTextCursor::End);
  TypeChar(&edit, QString::fromUtf8("\u20ac"));
  EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("Zeile 1\nZeile \u03a9"));
  EXPECT_NE(Told().find(refusedEuro), std::string::npos);
  TypeChar(&edit, QString::fromUtf8("\u2264"));
  EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("Zeile 1\nZeile \u03a9\u2264"));
}

}  // namespace
}  // namespace qorva
