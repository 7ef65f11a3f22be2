#include "foundation/ui/qttext.h"

#include <QAbstractSpinBox>
#include <QTextCursor>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QValidator>
#include <algorithm>
#include <functional>

#include "foundation/utilstr.h"
#include "foundation/windowtext.h"
#include "platform/codepage.h"
#include "platform/prompts.h"

namespace qorva {

QString dosToQString(const std::string& dos) { return QString::fromStdString(DosToUtf8(dos)); }

std::string qStringToDos(const QString& text) { return Utf8ToDos(text.toStdString()); }

bool qStringToDos(const QString& text, std::string& dos, std::string& refusal) {
  char32_t refused = 0;
  if (DosFromUtf8(text.toStdString(), dos, refused)) {
    refusal.clear();
    return true;
  }
  refusal = UnstorableTextMessage(dos, refused);
  return false;
}

namespace {

// The characters of text that a field cannot take, in order: what is not TypableDosChar. A field
// of several lines takes its line breaks.
std::u32string Unstorable(const QString& text, bool lines) {
  std::u32string out;
  for (char32_t u : text.toUcs4()) {
    unsigned char d = 0;
    if (!TypableDosChar(u, d) && !(lines && u == U'\n')) out += u;
  }
  return out;
}

// An edit is refused when it brings in a character the field cannot take: more of them than the
// field held before (a text the program put there itself is not the user's to answer for). The
// first character brought in is the one named.
bool BringsIn(const QString& before, const QString& after, bool lines, char32_t& which) {
  const std::u32string had = Unstorable(before, lines), has = Unstorable(after, lines);
  if (has.size() <= had.size()) return false;
  which = has.front();
  for (char32_t u : has)
    if (had.find(u) == std::u32string::npos) {
      which = u;
      break;
    }
  return true;
}

// How long the notice of a refusal stays after the last one, in milliseconds.
constexpr int kNoticeShownMs = 8000;

// The notice of a refused character: a small window under the field that never takes the
// keyboard. The next keys are meant for the text, so a message box, which would take them (the
// space of "5 € netto" pressing its OK) and in a grid end the cell's edit, is no place for it.
// It lies over the fields and buttons below the field, so it takes no click either: a click meant
// for the control under it reaches that control. It stays a while, and goes when the keyboard
// leaves the field and with its window when that is hidden or moved.
class RefusalNotice : public QLabel {
 public:
  // The X11 platform gives a tool tip "stays on top" itself; asked for here as well, or it makes the
  // window anew at its first showing and the new one takes clicks after all.
  explicit RefusalNotice(QWidget* window)
      : QLabel(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput) {
    setObjectName(kRefusalNoticeName);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(6);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    // The user has gone on to another control: the notice would only hide what lies under it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
      if (old && old == field_) hide();
    });
  }

  void showUnder(QWidget* field, const QString& message) {
    field_ = field;
    setText(message);
    const QRect screen = field->screen() ? field->screen()->availableGeometry() : QRect();
    const int width = std::clamp(field->width(), 320, 480);
    resize(width, heightForWidth(width));
    QPoint at = field->mapToGlobal(QPoint(0, field->height() + 2));
    if (screen.isValid()) {
      if (at.y() + height() > screen.bottom()) at.setY(field->mapToGlobal(QPoint(0, 0)).y() - height() - 2);
      at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - width)));
    }
    move(at);
    show();
    raise();
    timer_.start(kNoticeShownMs);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent()) {
      switch (event->type()) {
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowDeactivate: hide(); break;
        default: break;
      }
    }
    return false;
  }

 private:
  QTimer timer_;
  QPointer<QWidget> field_;  // the field the notice speaks of
};

// The message that names the refused character; the text quoted on one line.
QString RefusalMessage(const QString& text, char32_t which) {
  QString line = text;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return dosToQString(UnstorableTextMessage(qStringToDos(line), which));
}

// The refusal is told once the edit is over, not from inside the field's own handling of it, and
// only when the field did refuse the text (refused() tells): a beep, and the message in the notice
// under the field, which keeps the keyboard.
void TellRefused(QWidget* field, const QString& text, char32_t which, std::function<bool()> refused) {
  static bool pending = false;
  if (pending) return;
  pending = true;
  const QString message = RefusalMessage(text, which);
  QMetaObject::invokeMethod(
      qApp,
      [message, refused = std::move(refused), field = QPointer<QWidget>(field)] {
        pending = false;
        if (!field || !refused()) return;
        prompter().beep();
        QWidget* window = field->window();
        auto* notice =
            dynamic_cast<RefusalNotice*>(window->findChild<QLabel*>(kRefusalNoticeName, Qt::FindDirectChildrenOnly));
        if (!notice) notice = new RefusalNotice(window);
        notice->showUnder(field, message);
      },
      Qt::QueuedConnection);
}

constexpr const char* kHeldText = "qorvaHeldText";
constexpr const char* kRefusedText = "qorvaRefusedText";

// A line edit takes an edit only while it brings in nothing a program text cannot hold; what it held is
// kept as the line edit tells its changes.
class StorableTextValidator : public QValidator {
 public:
  explicit StorableTextValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {}
  State validate(QString& input, int&) const override {
    char32_t which = 0;
    if (!BringsIn(edit_->property(kHeldText).toString(), input, false, which)) return Acceptable;
    // A text the program sets is checked too, but taken all the same: it then reaches textChanged.
    QLineEdit* edit = edit_;
    edit->setProperty(kRefusedText, input);
    TellRefused(edit, input, which, [edit, input] {
      const bool refused = edit->property(kRefusedText).toString() == input;
      edit->setProperty(kRefusedText, QVariant());
      return refused;
    });
    return Invalid;
  }

 private:
  QLineEdit* edit_;
};

void GuardLineEdit(QLineEdit* edit) {
  // A field that checks its text already (a spin box's) keeps its own check.
  if (edit->validator() || qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) return;
  edit->setProperty(kHeldText, edit->text());
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& t) {
    edit->setProperty(kHeldText, t);
    if (edit->property(kRefusedText).toString() == t) edit->setProperty(kRefusedText, QVariant());
  });
  edit->setValidator(new StorableTextValidator(edit));
}

// Text edits have no check of their own: an edit that brings such a character in is taken back.
template <class Edit>
void GuardTextEdit(Edit* edit) {
  edit->setProperty(kHeldText, edit->toPlainText());
  QObject::connect(edit, &Edit::textChanged, edit, [edit] {
    // A viewer (a report, a list) takes no edits: its text is not looked through.
    if (edit->isReadOnly() || edit->property("qorvaRestoring").toBool()) return;
    const QString now = edit->toPlainText();
    const QString held = edit->property(kHeldText).toString();
    char32_t which = 0;
    if (!BringsIn(held, now, true, which)) {
      edit->setProperty(kHeldText, now);
      return;
    }
    const int at = edit->textCursor().position() - static_cast<int>(now.size() - held.size());
    edit->setProperty("qorvaRestoring", true);
    edit->setPlainText(held);
    edit->setProperty("qorvaRestoring", false);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(std::clamp(at, 0, static_cast<int>(held.size())));
    edit->setTextCursor(cursor);
    TellRefused(edit, now, which, [] { return true; });
  });
}

bool InFileDialog(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (qobject_cast<const QFileDialog*>(w)) return true;
  return false;
}

class TextInputGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
    if (watched->property("qorvaGuarded").toBool()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (InFileDialog(w)) return false;
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
      GuardLineEdit(line);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
      GuardTextEdit(plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
      GuardTextEdit(rich);
    } else {
      return false;
    }
    w->setProperty("qorvaGuarded", true);
    return false;
  }
};

}  // namespace

void GuardTextInput() {
  static QPointer<QObject> guard;
  if (!qApp || guard) return;
  guard = new TextInputGuard(qApp);
  qApp->installEventFilter(guard);
}

}  // namespace qorva
