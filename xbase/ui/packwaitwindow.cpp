#include "xbase/ui/packwaitwindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <string>

#include "xbase/enginestate.h"
#include "xbase/packrecovery.h"

namespace qorva {

namespace {

// The engine calls back about every 20 ms while it waits; a window not called back for this long
// belongs to a wait that is over (the open went on, or failed).
constexpr int kWaitOverMs = 150;

// Modal, so that no other command starts while the open waits; the open itself goes on in the
// callback below, which returns to the engine after each round of events.
class PackWaitDialog : public QDialog {
 public:
  explicit PackWaitDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("packWaitDialog");
    setWindowTitle(QString::fromUtf8("Tabelle wird gepackt"));
    setWindowModality(Qt::ApplicationModal);
    auto* column = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName("packWaitText");
    label_->setWordWrap(true);
    column->addWidget(label_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QString::fromUtf8("Abbrechen"), this);
    cancel->setObjectName("packWaitCancelButton");
    cancel->setDefault(true);
    row->addWidget(cancel);
    column->addLayout(row);
    // Closing the window (Esc, its frame's button) stops the wait as Abbrechen does.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { cancelled_ = true; });
    // The engine does not say when its wait ends: the window goes once it is no longer called, or
    // once the open goes on to show another window (its message, the table). It is hidden, never
    // deleted: a message shown meanwhile may have taken it for its parent.
    connect(&watch_, &QTimer::timeout, this, [this] {
      if (sinceCall_.elapsed() > kWaitOverMs) hide();
    });
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || watched == this || !watched->isWidgetType() || !isVisible()) return false;
    // A tip or a menu over this window is no next window.
    const auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType type = w->windowType();
    if (w->isWindow() && type != Qt::ToolTip && type != Qt::Popup) hide();
    return false;
  }
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    watch_.start(50);
  }
  void hideEvent(QHideEvent* event) override {
    watch_.stop();
    QDialog::hideEvent(event);
  }

 public:

  // A new wait (the waited time began again) makes a cancelled window a live one again.
  void waiting(const std::string& table, int64_t waitedMs) {
    if (waitedMs <= lastWaitedMs_) cancelled_ = false;
    lastWaitedMs_ = waitedMs;
    sinceCall_.start();
    const QString text = QString::fromStdString(XbAnsiToUtf8(XbMsgName(table))) +
                         QString::fromUtf8(" wird gerade von einem anderen Programm gepackt.\n"
                                           "Das \u00d6ffnen wartet, bis das Packen fertig ist.");
    if (label_->text() != text) label_->setText(text);
    if (!cancelled_ && !isVisible()) show();
  }
  bool cancelled() const { return cancelled_; }

 private:
  QLabel* label_;
  QTimer watch_;
  QElapsedTimer sinceCall_;
  int64_t lastWaitedMs_ = 0;
  bool cancelled_ = false;
};

QPointer<PackWaitDialog> waitDialog;
// The table whose wait the user stopped: further opens of it in the same command (an access layer
// opening again what it had open before) give up at once, until the window's loop runs again.
std::string stoppedTable;

bool ShowPackWait(const std::string& table, int64_t waitedMs) {
  // Only the window's thread has a window to show; an open elsewhere waits unseen.
  if (!qApp || QThread::currentThread() != qApp->thread()) return true;
  if (table == stoppedTable) return false;
  // One window for the whole run, of no parent: no window's end takes it along.
  if (!waitDialog) waitDialog = new PackWaitDialog(nullptr);
  waitDialog->waiting(table, waitedMs);
  // The engine sleeps between its looks: meanwhile the window paints and takes the user's input,
  // which the modal window keeps to itself.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 15);
  if (waitDialog && !waitDialog->cancelled()) return true;
  stoppedTable = table;
  // Back in the window's loop the command is over: what it told of the stopped wait is done with.
  QTimer::singleShot(0, [] {
    stoppedTable.clear();
    engineState.OpenWaitStopped = false;
  });
  return false;
}

}  // namespace

void InstallPackWaitWindow() { packRecovery.PackWait = ShowPackWait; }

bool PackWaitWindowShown() { return waitDialog && waitDialog->isVisible(); }

}  // namespace qorva
