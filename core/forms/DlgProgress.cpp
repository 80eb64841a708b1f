/*
 * Shows a bar that the caller drives from its own loop: SetTotalParts first, then StepIt for each
 * part, with a look at Cancelled in between. StepIt pumps the event queue, which is how a click on
 * Cancel gets through while the loop runs. Nothing here stops the work itself.
 */
#include "DlgProgress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

TProgressDlg *ProgressDlg = nullptr;

TProgressDlg::TProgressDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("ProgressDlg"));
  setWindowTitle(QString());
  ProgressBar = new QProgressBar(Body());
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setTextVisible(false);
  // A range of 0 to 0 shows a busy bar until SetTotalParts gives a real total.
  ProgressBar->setRange(0, 0);
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(12, 12, 12, 4);
  layout->addWidget(ProgressBar);
  TemplateOkBtn->hide();
  connect(ProgressBar, &QProgressBar::valueChanged, this, &TProgressDlg::showPercentage);
  resize(300, 100);
  FormCreate();
}

void TProgressDlg::FormCreate() {
  TProjectTemplateMenuBaseDlg::FormCreate();
  Cancelled = false;
}

void TProgressDlg::SetTotalParts(int Count) {
  // Keeps the reset from reaching showPercentage, so the title changes only with the first step.
  const QSignalBlocker quiet(ProgressBar);
  ProgressBar->setRange(0, std::max(Count, 0));
  ProgressBar->setValue(0);
}

void TProgressDlg::StepIt() {
  if (!isVisible())
    show();
  // Steps beyond the total stay at the maximum, so the title does not pass 100.
  ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
  QApplication::processEvents();
}

void TProgressDlg::showPercentage() {
  const int total = ProgressBar->maximum() - ProgressBar->minimum();
  // Whole percents, rounded down: 3 of 8 gives 37. A total of 0 gives 0 instead of a division by
  // zero.
  const int percent = total > 0 ? (ProgressBar->value() - ProgressBar->minimum()) * 100 / total : 0;
  setWindowTitle(QString::number(percent) + tr("% completed"));
}

void TProgressDlg::CancelClicked() {
  Cancelled = true;
  // Shows that the request was taken, and makes later clicks and Escape do nothing.
  TemplateCancelBtn->setEnabled(false);
}

void TProgressDlg::keyPressEvent(QKeyEvent *event) {
  // Escape is the Cancel button here too, and does not close the dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (TemplateCancelBtn->isEnabled())
      TemplateCancelBtn->click();
    return;
  }
  TProjectTemplateMenuBaseDlg::keyPressEvent(event);
}
