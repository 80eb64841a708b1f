#pragma once

#include "TemplateFrmMenuBase.h"

class QProgressBar;

// Progress of a long run, shown by its first step; Cancel does not close it
// but tells the caller to stop.
class TProgressDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TProgressDlg(QWidget *parent = nullptr);

  QProgressBar *ProgressBar = nullptr;
  bool Cancelled = false;

  void FormCreate() override;
  void SetTotalParts(int Count);
  // Shows the dialog (not modally), advances one step and lets the
  // application handle what is waiting, the Cancel click among it.
  void StepIt();
  void SetCancelled(bool Value) { Cancelled = Value; }

protected:
  void CancelClicked() override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void showPercentage();
};

extern TProgressDlg *ProgressDlg;
