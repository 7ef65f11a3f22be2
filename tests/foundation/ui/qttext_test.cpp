// DOS texts of the program in and out of Qt strings, and the guard on what the text fields take.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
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
// character the program cannot keep is named, with a beep, in a notice under the field that leaves
// the keyboard where it was.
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
  // Types text key by key into whichever widget has the keyboard, letting each key's events run.
  static void TypeText(const QString& text) {
    for (QChar c : text) {
      TypeChar(QApplication::focusWidget(), QString(c));
      QApplication::processEvents();
    }
  }
  // Shows w as the active window with the keyboard in field.
  static void Focus(QWidget* w, QWidget* field) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    field->setFocus();
  }
  // What the notice of w's window says once the edit's events are done ("" when it is not shown);
  // the notice is then put away for the next refusal.
  static std::string Told(QWidget* w) {
    QApplication::processEvents();
    auto* notice = w->window()->findChild<QLabel*>(kRefusalNoticeName);
    if (!notice || !notice->isVisible()) return "";
    const std::string told = notice->text().toStdString();
    notice->hide();
    return told;
  }
  static size_t Beeps() {
    size_t n = 0;
    for (const AskRecord& a : scriptedPrompter().asked()) n += a.kind == AskKind::Beep ? 1 : 0;
    return n;
  }
  const std::string refusedEuro = "Der Text enth\xC3\xA4lt Zeichen, die das Programm nicht verwenden kann: U+20AC.";
};

TEST_F(GuardedTextFields, ALineEditTakesTheCodePageAndRefusesTheRest) {
  QLineEdit edit;
  edit.show();
  for (const char* c : {"s", "\u03c3", " ", "\u2264", "\u03a9", "\u2554"}) TypeChar(&edit, QString::fromUtf8(c));
  EXPECT_EQ(edit.text(), QString::fromUtf8("s\u03c3 \u2264\u03a9\u2554"));
  EXPECT_EQ(Told(&edit), "");
  TypeChar(&edit, QString::fromUtf8("\u20ac"));
  EXPECT_EQ(edit.text(), QString::fromUtf8("s\u03c3 \u2264\u03a9\u2554"));
  EXPECT_NE(Told(&edit).find(refusedEuro), std::string::npos);
  EXPECT_EQ(Beeps(), 1u);
  // A paste is taken whole or not at all.
  QApplication::clipboard()->setText(QString::fromUtf8(" Preis 5 \u20ac"));
  edit.end(false);
  edit.paste();
  EXPECT_EQ(edit.text(), QString::fromUtf8("s\u03c3 \u2264\u03a9\u2554"));
  EXPECT_NE(Told(&edit).find(refusedEuro), std::string::npos);
  QApplication::clipboard()->setText(QString::fromUtf8(" \u00e4\u00df"));
  edit.paste();
  EXPECT_EQ(edit.text(), QString::fromUtf8("s\u03c3 \u2264\u03a9\u2554 \u00e4\u00df"));
  // What the program itself puts there is its own business, and editing beside it goes on.
  edit.setText(QString::fromUtf8("\u20ac"));
  TypeChar(&edit, "1");
  EXPECT_EQ(edit.text(), QString::fromUtf8("\u20ac1"));
  EXPECT_EQ(Told(&edit), "");
}

// Typed at a normal pace: the refused character is left out, the keys after it go on into the
// field, and the message stands under the field while the keyboard stays in it.
TEST_F(GuardedTextFields, TypingGoesOnIntoTheFieldPastARefusedCharacter) {
  QDialog form;
  auto* edit = new QLineEdit(&form);
  auto* ok = new QPushButton("OK", &form);
  ok->setDefault(true);
  bool accepted = false;
  QObject::connect(ok, &QPushButton::clicked, [&] { accepted = true; });
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(edit);
  layout->addWidget(ok);
  Focus(&form, edit);
  TypeText(QString::fromUtf8("Preis 5 \u20ac netto"));
  EXPECT_EQ(edit->text(), "Preis 5  netto");
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(QApplication::activeWindow(), &form);
  EXPECT_FALSE(accepted) << "the space after the refusal pressed no button";
  auto* notice = form.findChild<QLabel*>(kRefusalNoticeName);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_NE(notice->text().toStdString().find(refusedEuro), std::string::npos);
  EXPECT_GE(notice->geometry().top(), edit->mapToGlobal(QPoint(0, edit->height())).y()) << "under the field";
  EXPECT_EQ(scriptedPrompter().asked().size(), Beeps()) << "no message box";
  // The notice goes with its window.
  form.hide();
  EXPECT_FALSE(notice->isVisible());
}

// The notice speaks of one field: when the keyboard goes on to another control, it goes too and
// hides nothing the user is about to read or click.
TEST_F(GuardedTextFields, TheNoticeGoesWhenTheKeyboardLeavesTheField) {
  QDialog form;
  auto* edit = new QLineEdit(&form);
  auto* next = new QLineEdit(&form);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(edit);
  layout->addWidget(next);
  Focus(&form, edit);
  TypeText(QString::fromUtf8("5 \u20ac"));
  auto* notice = form.findChild<QLabel*>(kRefusalNoticeName);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  TypeText("x");
  EXPECT_TRUE(notice->isVisible()) << "typing on in the field keeps it";
  next->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(notice->isVisible());
  EXPECT_EQ(edit->text(), "5 x");
}

// Control characters are refused like a character the code page lacks, in a line pasted or typed;
// a field of several lines takes its line breaks and nothing else of them.
TEST_F(GuardedTextFields, ControlCharactersAreRefusedNamingThem) {
  const struct {
    const char* pasted;
    const char* named;
  } cases[] = {
      {"Feder\x1B]0;Titel\x07", "U+001B."},
      {"a\tb", "U+0009."},
      {"x\x7F", "U+007F."},
      {"x\xC2\x9B" "2J", "U+009B."},
      {"\u263a", "U+263A."},
  };
  QLineEdit line;
  QPlainTextEdit memo;
  line.show();
  memo.show();
  QApplication::processEvents();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    line.setText("alt");
    line.end(false);
    QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    line.paste();
    EXPECT_EQ(line.text(), "alt");
    EXPECT_NE(Told(&line).find(c.named), std::string::npos);
    memo.setPlainText("alt");
    memo.moveCursor(QTextCursor::End);
    memo.paste();
    EXPECT_EQ(memo.toPlainText(), "alt");
    EXPECT_NE(Told(&memo).find(c.named), std::string::npos);
  }
  // A control character typed is refused too.
  TypeChar(&memo, "\x1B");
  EXPECT_EQ(memo.toPlainText(), "alt");
  QApplication::clipboard()->setText("\nZeile 2");
  memo.paste();
  EXPECT_EQ(memo.toPlainText(), "alt\nZeile 2");
  EXPECT_EQ(Told(&memo), "");
}

TEST_F(GuardedTextFields, APlainTextEditKeepsWhatItHeldAroundARefusedEdit) {
  QPlainTextEdit edit;
  edit.show();
  edit.setPlainText(QString::fromUtf8("Zeile 1\nZeile \u03a9"));
  edit.moveCursor(QTextCursor::End);
  TypeChar(&edit, QString::fromUtf8("\u20ac"));
  EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("Zeile 1\nZeile \u03a9"));
  EXPECT_NE(Told(&edit).find(refusedEuro), std::string::npos);
  TypeChar(&edit, QString::fromUtf8("\u2264"));
  EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("Zeile 1\nZeile \u03a9\u2264"));
}

}  // namespace
}  // namespace qorva
