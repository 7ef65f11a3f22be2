// helpkey: F1 presses the help button of the window it is typed in.
#include "foundation/ui/helpkey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qorva {

namespace {

bool Usable(const QAbstractButton* b) { return b->isVisible() && b->isEnabled(); }

class HelpKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    // The event reaches the filter once for each widget it passes on its way up: act on the first.
    if (QWidget* focus = QApplication::focusWidget(); focus && widget != focus && widget->isAncestorOf(focus)) return false;
    QAbstractButton* help = HelpButtonOf(widget->window());
    if (!help) return false;
    help->click();
    return true;
  }
};

}  // namespace

QAbstractButton* HelpButtonOf(QWidget* w) {
  if (!w) return nullptr;
  QAbstractButton* textButton = nullptr;
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
    if (b->window() != w || !Usable(b)) continue;
    const QString name = b->objectName();
    if (name == QLatin1String("helpButton") || name.endsWith(QLatin1String("HelpButton"))) return b;
    if (name == QLatin1String("helpTextButton") && !textButton) textButton = b;
  }
  return textButton;
}

void InstallHelpKey() {
  static HelpKeyFilter* installed = nullptr;
  if (installed || !qApp) return;
  installed = new HelpKeyFilter(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace qorva
