// changeentrywindow: the change entry window.
#include "shell/ui/changeentrywindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/machinefacts.h"
#include "foundation/utilstr.h"
#include "shell/drawingchanges.h"
#include "spring/spring.h"

namespace qorva {

namespace {
// The memo handler below trims the description to this length.
constexpr int kMaxDescription = 255;  // the length of a record's description
}  // namespace

// The fields stay empty until ShowRecord fills them from a record.
ChangeEntryWindow::ChangeEntryWindow(DrawingData& drawing, QWidget* parent) : QDialog(parent), drawing_(drawing) {
  setObjectName("ChangeEntryWindow");
  auto* grid = new QGridLayout(this);
  auto label = [this](QLabel*& l, const char* name, const QString& text) {
    l = new QLabel(text, this);
    l->setObjectName(name);
  };
  auto edit = [this](QLineEdit*& e, const char* name, int maxLength) {
    e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
  };
  // Without auto-default, a focused button does not take over Enter, so Enter keeps pressing OK.
  auto button = [this](QPushButton*& b, const char* name, const QString& text) {
    b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
  };
  label(changeIndexLabel, "changeIndexLabel", dosToQString("\x8Enderungstext"));
  // The limits are 20 characters for the index text, 10 for the date and 5 for the editor.
  edit(changeIndexEdit, "changeIndexEdit", 20);
  label(dateLabel, "dateLabel", "Datum");
  edit(dateEdit, "dateEdit", 10);
  edit(editorNameEdit, "editorNameEdit", 5);
  label(editorNameLabel, "editorNameLabel", "Bearbeiter");
  label(descriptionLabel, "descriptionLabel", "Beschreibung");
  button(okButton, "okButton", "OK");
  button(cancelButton, "cancelButton", "Abbrechen");
  button(helpButton, "helpButton", "&Hilfe");
  descriptionTextEdit = new QPlainTextEdit(this);
  descriptionTextEdit->setObjectName("descriptionTextEdit");
  // The caption shows the date at construction; a click writes DateStr at the time of the click.
  button(todayButton, "todayButton", dosToQString("<" + DateStr()));

  grid->addWidget(changeIndexLabel, 0, 0);
  grid->addWidget(changeIndexEdit, 0, 1, 1, 2);
  grid->addWidget(dateLabel, 1, 0);
  grid->addWidget(dateEdit, 1, 1);
  grid->addWidget(todayButton, 1, 2);
  grid->addWidget(editorNameLabel, 2, 0);
  grid->addWidget(editorNameEdit, 2, 1);
  grid->addWidget(descriptionLabel, 3, 0);
  grid->addWidget(descriptionTextEdit, 4, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  buttons->addWidget(helpButton);
  grid->addLayout(buttons, 5, 0, 1, 3);
  okButton->setDefault(true);

  // Tab goes through the fields in the order of the screen, then to the buttons; in the memo Tab
  // moves on as well instead of typing a tab.
  descriptionTextEdit->setTabChangesFocus(true);
  setTabOrder(changeIndexEdit, dateEdit);
  setTabOrder(dateEdit, editorNameEdit);
  setTabOrder(editorNameEdit, descriptionTextEdit);
  setTabOrder(descriptionTextEdit, todayButton);
  setTabOrder(todayButton, okButton);
  setTabOrder(okButton, cancelButton);
  setTabOrder(cancelButton, helpButton);

  // The memo holds at most 255 characters, as the record does: what goes beyond is taken back where
  // it was typed or pasted, so typing stops at the limit and the text stays as it was typed.
  connect(descriptionTextEdit, &QPlainTextEdit::textChanged, this, [this] {
    // For example, pasting 10 characters into a 250-character text gives 260 characters and over =
    // 5.
    const int over = static_cast<int>(descriptionTextEdit->toPlainText().size()) - kMaxDescription;
    if (over <= 0) return;
    QTextCursor c = descriptionTextEdit->textCursor();
    // When the cursor stands at least `over` characters in, the surplus just before it is removed,
    // i.e. the end of what was typed or pasted: cursor at 100, over 5 removes characters 95 to 99.
    if (c.position() >= over) {
      c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, over);
    } else {
      c.movePosition(QTextCursor::End);
      c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, over);
    }
    // The removal fires textChanged again; the text is then 255 characters, so that call returns
    // at once.
    c.removeSelectedText();
    // Puts the caret where the removed text was.
    descriptionTextEdit->setTextCursor(c);
  });
  connect(todayButton, &QPushButton::clicked, this, [this] { dateEdit->setText(dosToQString(DateStr())); });
  connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
  connect(helpButton, &QPushButton::clicked, this, [] { ShowHelpText(3000, "", 1); });
  ScaleCenterForm(this);
}

// RecordNo and the caption are set even for an out-of-range n; the fields then stay empty, and
// ok() still stores to that RecordNo.
void ChangeEntryWindow::ShowRecord(uint16_t n) {
  RecordNo = n;
  setWindowTitle(dosToQString("\x8Enderung " + IntStr(n)));
  if (n < 1 || n > MaxChangeRecords) return;
  // Indexed by n directly, so records are numbered from 1 to MaxChangeRecords.
  const ChangeRecord& r = drawing_.ChangeRecords[n];
  changeIndexEdit->setText(dosToQString(r.ChangeIndex));
  dateEdit->setText(dosToQString(r.Date));
  editorNameEdit->setText(dosToQString(r.Editor));
  descriptionTextEdit->setPlainText(dosToQString(r.Description));
}

void ChangeEntryWindow::ok() {
  // Cleared before storing, so a former Cancel's flag does not carry over into an OK.
  programState.ErrorFlag = false;
  StoreChangeEntry(drawing_, RecordNo, qStringToDos(changeIndexEdit->text()), qStringToDos(dateEdit->text()),
                   qStringToDos(editorNameEdit->text()), qStringToDos(descriptionTextEdit->toPlainText()));
  accept();
}

void ChangeEntryWindow::keyPressEvent(QKeyEvent* e) {
  // Esc is the Abbrechen button; only the title bar closes without a word.
  if (e->key() == Qt::Key_Escape) {
    cancel();
    return;
  }
  QDialog::keyPressEvent(e);
}

void ChangeEntryWindow::cancel() {
  // Only the Abbrechen button and Esc come here; closing by the title bar rejects without touching
  // ErrorFlag.
  programState.ErrorFlag = true;
  reject();
}

Outcome EditChangeEntry(DrawingData& drawing, uint16_t n) {
  // Opened over GraphForm(), modal to it.
  ChangeEntryWindow form(drawing, GraphForm());
  form.ShowRecord(n);
  return form.exec() == QDialog::Accepted ? Outcome::Done : Outcome::Cancelled;
}

}  // namespace qorva
