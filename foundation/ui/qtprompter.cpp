#include "foundation/ui/qtprompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "foundation/programstate.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/ui/textscreenwindow.h"
#include "foundation/ui/choicelistdialog.h"
#include "foundation/ui/yesnodialog.h"
#include "foundation/ui/choiceradiodialog.h"
#include "foundation/ui/textdialog.h"

namespace qorva {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// A shown dialog comes back to the same spot as its predecessors: over the main window, fixed in size.
void ShowFixedOverMain(QDialog& d) {
  ScaleCenterForm(&d);
  d.setFixedSize(d.size());
}

QString DialogFilter(const FileDialogRequest& r) {
  if (r.filter.empty()) return {};
  const QString patterns = Q(r.filter).replace(QLatin1Char(';'), QLatin1Char(' '));
  const QString name = r.filterName.empty() ? patterns : Q(r.filterName);
  return name == patterns ? patterns : name + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

// A message box sizes itself by its text only: with a short text the window manager cuts its title
// ("QORVA - Kon... ntkraftfeder"). A spacer across the box's grid keeps it wide enough for the
// title in a bold face beside the frame's icon and buttons.
void WidenForTitle(QMessageBox& box) {
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  const int wanted = fm.horizontalAdvance(box.windowTitle()) + TitleFrameReserve(fm.height());
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// The window a question or a message speaks for: the modal window on top, else the active window,
// else the main window. The box belongs to it: the window manager keeps it above that window and
// gives the keyboard back to it when the box closes.
// A window that has just closed is no owner: the box would stand over nothing.
QWidget* PromptOwner() {
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
  if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
  if (QWidget* focus = QApplication::focusWidget(); focus && focus->window()->isVisible()) return focus->window();
  return GraphForm();
}

// While a box is open: the box's owner, and the field that had the keyboard before it, which has
// it again when the box has closed (else its owner has it), whichever window the window manager
// would choose. When that window has gone meanwhile, the main window has the keyboard: left to the
// window manager it may go to no window at all.
class PromptScope {
 public:
  PromptScope() : owner_(PromptOwner()), focus_(QApplication::focusWidget()) {}
  ~PromptScope() {
    QWidget* back = focus_ && focus_->isVisible() && focus_->isEnabled() ? focus_.data() : nullptr;
    QWidget* window = back ? back->window() : owner_.data();
    if (!window || !window->isVisible()) {
      back = nullptr;
      window = GraphForm() ? GraphForm()->window() : nullptr;
    }
    if (!window || !window->isVisible()) return;
    window->activateWindow();
    if (back) back->setFocus(Qt::ActiveWindowFocusReason);
  }
  PromptScope(const PromptScope&) = delete;
  PromptScope& operator=(const PromptScope&) = delete;
  QWidget* owner() const { return owner_; }

 private:
  QPointer<QWidget> owner_;
  QPointer<QWidget> focus_;
};

// A prompt has two lines above the entries. A longer one (a list of values) stands there whole in a
// box as high as the sized dialog leaves free, and scrolls when it is taller still: the entries and
// the buttons keep their place. Called once the dialog has its size.
constexpr int kPromptHeight = 39;
void FitLongPrompt(QDialog& d, QLabel* label) {
  const QMargins margins = d.layout()->contentsMargins();
  const int width = d.width() - margins.left() - margins.right();
  if (label->heightForWidth(width) <= kPromptHeight) return;
  auto* area = new QScrollArea(&d);
  area->setObjectName(QStringLiteral("promptScrollArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidgetResizable(true);
  delete d.layout()->replaceWidget(label, area);  // the label's former place in the layout
  label->setMinimumHeight(0);
  label->setMaximumHeight(QWIDGETSIZE_MAX);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  area->setWidget(label);
  area->setFixedHeight(0);
  const int free = d.height() - d.layout()->totalMinimumSize().height();
  const int whole = label->heightForWidth(width);
  area->setFixedHeight(std::clamp(whole, kPromptHeight, std::max(kPromptHeight, free)));
  area->installEventFilter(&d);  // the dialog sees Enter and Esc first here too
}

std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace

std::optional<int> QtPrompter::choice(const std::string& prompt, const std::vector<std::string>& entries,
                                      int preselect) {
  const int n = static_cast<int>(entries.size());
  PromptScope scope;
  if (n >= kListChoiceFrom) {
    ChoiceListDialog d(scope.owner());
    d.promptLabel->setText(Q(prompt));
    d.promptLabel->setFixedHeight(kPromptHeight);
    for (const auto& e : entries) d.choiceList->addItem(Q(e));
    d.choiceList->setCurrentRow(preselect);
    ShowFixedOverMain(d);
    FitLongPrompt(d, d.promptLabel);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.choiceList->currentRow();
  }
  ChoiceRadioDialog d(scope.owner());
  d.promptLabel->setText(Q(prompt));
  d.promptLabel->setFixedHeight(kPromptHeight);
  QStringList items;
  for (const auto& e : entries) items << Q(e);
  d.setItems(items);
  d.setItemIndex(preselect);
  ShowFixedOverMain(d);
  FitLongPrompt(d, d.promptLabel);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.itemIndex();
}

std::optional<bool> QtPrompter::yesNo(const std::string& prompt, bool presetYes) {
  PromptScope scope;
  YesNoDialog d(scope.owner());
  d.promptLabel->setText(Q(prompt));
  d.setYes(presetYes);
  ShowFixedOverMain(d);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.yes();
}

YesNoCancel QtPrompter::yesNoCancel(const std::string& caption, const std::string& text) {
  PromptScope scope;
  QMessageBox box(QMessageBox::Question, Q(caption), Q(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, scope.owner());
  box.setWindowModality(Qt::ApplicationModal);
  box.setEscapeButton(QMessageBox::Cancel);
  WidenForTitle(box);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return YesNoCancel::Yes;
    case QMessageBox::No:
      return YesNoCancel::No;
    default:
      return YesNoCancel::Cancel;
  }
}

std::optional<std::string> QtPrompter::askText(const std::string& prompt, int maxLength, const std::string& preset,
                                               const NumberCheck* check) {
  PromptScope scope;
  TextDialog d(scope.owner());
  d.promptLabel->setText(Q(prompt));
  const QString shown = Q(preset);
  // The limit holds for what is typed; a longer preset is shown whole, as a limit set on the edit
  // would cut it and an unedited answer would lose its end.
  if (maxLength > 0) d.inputEdit->setMaxLength(std::max<int>(maxLength, static_cast<int>(shown.size())));
  d.inputEdit->setText(shown);
  d.inputEdit->selectAll();
  if (check && *check) {
    d.setNumberCheck(*check, [this](const QString& m) { message("Fehler : ", m.toStdString()); },
                     [this] { beep(); });
  }
  ScaleForm(&d);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.inputEdit->text().toStdString();
}

std::optional<std::string> QtPrompter::text(const std::string& prompt, int maxLength, const std::string& preset) {
  return askText(prompt, maxLength, preset, nullptr);
}

std::optional<std::string> QtPrompter::number(const std::string& prompt, int maxLength, const std::string& preset,
                                              const NumberCheck& check) {
  return askText(prompt, maxLength, preset, &check);
}

void QtPrompter::message(const std::string& caption, const std::string& text) {
  // The box blocks the whole program until it is confirmed.
  PromptScope scope;
  QMessageBox box(QMessageBox::NoIcon, caption.empty() ? appTitle() : Q(caption), Q(text), QMessageBox::Ok,
                  scope.owner());
  box.setWindowModality(Qt::ApplicationModal);
  WidenForTitle(box);
  box.exec();
}

void QtPrompter::textScreen(const std::string& caption, const std::vector<std::string>& lines) {
  PromptScope scope;
  TextScreenWindow d(scope.owner());
  d.setWindowTitle(Q(caption));
  QStringList text;
  for (const auto& l : lines) text << Q(l);
  d.screenTextEdit->setPlainText(text.join(QLatin1Char('\n')));
  ScaleCenterForm(&d);
  d.exec();
}

std::optional<std::string> QtPrompter::openFile(const FileDialogRequest& r) {
  PromptScope scope;
  return Chosen(QFileDialog::getOpenFileName(scope.owner(), Q(r.title), Q(r.startDir), DialogFilter(r)));
}

std::optional<std::string> QtPrompter::saveFile(const FileDialogRequest& r) {
  // The program asks itself before an existing file is replaced (CheckOutputFile).
  QString start = Q(r.startDir);
  if (!r.fileName.empty()) start = QDir(start.isEmpty() ? QStringLiteral(".") : start).filePath(Q(r.fileName));
  PromptScope scope;
  return Chosen(QFileDialog::getSaveFileName(scope.owner(), Q(r.title), start, DialogFilter(r), nullptr,
                                             QFileDialog::DontConfirmOverwrite));
}

std::optional<std::string> QtPrompter::directory(const FileDialogRequest& r) {
  PromptScope scope;
  return Chosen(QFileDialog::getExistingDirectory(scope.owner(), Q(r.title), Q(r.startDir)));
}

void QtPrompter::beep() { QApplication::beep(); }

void QtPrompter::appTitle(const std::string& title) { appTitle_ = Q(title); }

QString QtPrompter::appTitle() const {
  return appTitle_.isEmpty() ? dosToQString(programState.ProgName) : appTitle_;
}

void QtPrompter::waitCursor(bool wait) {
  if (wait == waiting_) return;
  waiting_ = wait;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace qorva
