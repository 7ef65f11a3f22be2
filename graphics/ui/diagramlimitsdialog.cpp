/*
 * A modal dialog for the four axis limits of a diagram. The corner edits open with the last
 * confirmed limits from diagramState. Calculate overwrites them with the limits stored through
 * SetProposedLimits, and OK parses the edits back into diagramState.DiagramEnteredLimits.
 * RunDiagramLimitsDialog stores the request's limits, fills the edits from them at once, sets the
 * axis and window titles and runs the dialog. InstallDiagramLimitsDialog hands that function to
 * Services. Cancel and Escape set programState.ErrorFlag before rejecting, while OK leaves the
 * flag as it was.
 */
#include "graphics/ui/diagramlimitsdialog.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/utilstr.h"
#include "graphics/diagramstate.h"

namespace qorva {

namespace {

// The edit is a Qt child of the parent and is deleted with it. Each edit is 97 by 24 pixels.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(x, y, 97, 24);
  return e;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* b = new QPushButton(dosToQString(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, 105, 28);
  // No button becomes default by taking focus, so Enter goes to okButton, the one set as default.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

DiagramLimitsDialog::DiagramLimitsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DiagramLimitsDialog"));
  setModal(true);
  resize(488, 375);

  // The group box stands for the diagram area; the edits sit at its corners.
  limitsGroupBox = new QGroupBox(this);
  limitsGroupBox->setObjectName(QStringLiteral("limitsGroupBox"));
  limitsGroupBox->setGeometry(120, 40, 300, 220);
  // The edits are children of the dialog, not of the box, so disabling the box greys only its
  // frame and leaves the edits usable.
  limitsGroupBox->setEnabled(false);
  yAxisLabel = new QLabel(this);
  yAxisLabel->setObjectName(QStringLiteral("yAxisLabel"));
  yAxisLabel->setGeometry(10, 14, 200, 20);
  // yMax sits at the box's top left, yMin at its bottom left, and xMin and xMax below its two
  // lower corners.
  yMaxEdit = MakeEdit(this, "yMaxEdit", 12, 40);
  yMinEdit = MakeEdit(this, "yMinEdit", 12, 236);
  xMinEdit = MakeEdit(this, "xMinEdit", 72, 268);
  xMaxEdit = MakeEdit(this, "xMaxEdit", 372, 268);
  xAxisLabel = new QLabel(this);
  xAxisLabel->setObjectName(QStringLiteral("xAxisLabel"));
  xAxisLabel->setGeometry(372, 296, 110, 20);

  calculateButton = MakeButton(this, "calculateButton", "Calculate", 12, 330);
  okButton = MakeButton(this, "okButton", "OK", 130, 330);
  cancelButton = MakeButton(this, "cancelButton", "Abbrechen", 248, 330);
  helpButton = MakeButton(this, "helpButton", "&Hilfetext", 366, 330);
  okButton->setDefault(true);

  setTabOrder(calculateButton, yMaxEdit);
  setTabOrder(yMaxEdit, yMinEdit);
  setTabOrder(yMinEdit, xMinEdit);
  setTabOrder(xMinEdit, xMaxEdit);
  setTabOrder(xMaxEdit, okButton);
  setTabOrder(okButton, cancelButton);
  setTabOrder(cancelButton, helpButton);

  // With this as the context object, the connections end when the dialog is destroyed.
  connect(calculateButton, &QPushButton::clicked, this, [this] { calculateButtonClicked(); });
  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClicked(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });
  connect(helpButton, &QPushButton::clicked, this, [this] { helpButtonClicked(); });

  ScaleCenterForm(this);
  // RunDiagramLimitsDialog replaces this title with the request's title.
  setWindowTitle(dosToQString(programState.ProgName));
  // The last confirmed limits (0, 0, 1, 1 on first use).
  const auto& e = diagramState.DiagramEnteredLimits;
  // Index order is xmin, ymin, xmax, ymax, the same order okButtonClicked stores them in.
  xMinEdit->setText(dosToQString(RealStr3(e[0])));
  yMinEdit->setText(dosToQString(RealStr3(e[1])));
  xMaxEdit->setText(dosToQString(RealStr3(e[2])));
  yMaxEdit->setText(dosToQString(RealStr3(e[3])));
  // Focus starts on Calculate. Since no button is auto-default, Enter still presses OK.
  calculateButton->setFocus();
}

// Only stores the values: the edits show them once calculateButtonClicked runs.
void SetProposedLimits(DiagramLimitsDialog& form, long double xmin, long double ymin, long double xmax,
                       long double ymax) {
  form.ProposedXMin = xmin;
  form.ProposedYMin = ymin;
  form.ProposedXMax = xmax;
  form.ProposedYMax = ymax;
}

void DiagramLimitsDialog::calculateButtonClicked() {
  // Anything typed into the edits is overwritten.
  xMinEdit->setText(dosToQString(RealStr3(ProposedXMin)));
  yMinEdit->setText(dosToQString(RealStr3(ProposedYMin)));
  xMaxEdit->setText(dosToQString(RealStr3(ProposedXMax)));
  yMaxEdit->setText(dosToQString(RealStr3(ProposedYMax)));
}

void DiagramLimitsDialog::okButtonClicked() {
  auto& e = diagramState.DiagramEnteredLimits;
  // Each edit is parsed by StrToReal and stored as it stands, before accept().
  e[0] = StrToReal(qStringToDos(xMinEdit->text()));
  e[1] = StrToReal(qStringToDos(yMinEdit->text()));
  e[2] = StrToReal(qStringToDos(xMaxEdit->text()));
  e[3] = StrToReal(qStringToDos(yMaxEdit->text()));
  accept();
}

void DiagramLimitsDialog::cancelButtonClicked() {
  programState.ErrorFlag = true;
  QDialog::reject();
}

void DiagramLimitsDialog::helpButtonClicked() {
  ShowHelpText(1950, "", 1);
  // ErrorFlag is cleared after the help text is shown, and the dialog stays open.
  programState.ErrorFlag = false;
}

// Closing through the title bar ends here, so it rejects without setting ErrorFlag, unlike Cancel
// and Escape.
void DiagramLimitsDialog::reject() { QDialog::reject(); }

void DiagramLimitsDialog::keyPressEvent(QKeyEvent* event) {
  // Only a plain Escape is handled as Cancel. Escape with modifiers, and every other key, go to
  // QDialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cancelButtonClicked();
    return;
  }
  QDialog::keyPressEvent(event);
}

void RunDiagramLimitsDialog(const DiagramLimitsRequest& request) {
  // The dialog lives on the stack with GraphForm as its parent. exec() blocks until it is accepted
  // or rejected.
  DiagramLimitsDialog form(GraphForm());
  SetProposedLimits(form, request.xmin, request.ymin, request.xmax, request.ymax);
  // The limits calculated from this diagram's values are proposed, not those of an earlier diagram
  // (or 0, 0, 1, 1 before the first): OK takes them as they are.
  form.calculateButtonClicked();
  form.xAxisLabel->setText(dosToQString(request.xTitle));
  form.yAxisLabel->setText(dosToQString(request.yTitle));
  form.setWindowTitle(dosToQString(request.title));
  form.exec();
}

// Services calls RunDiagramLimitsDialog whenever a diagram's limits are asked for.
void InstallDiagramLimitsDialog(Services& s) { s.DiagramLimitsDialog = RunDiagramLimitsDialog; }

}  // namespace qorva
