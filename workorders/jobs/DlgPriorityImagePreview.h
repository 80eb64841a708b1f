#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QScrollArea;
class TADOStoredProc;

// Shows the program's priority picture (what each job priority means), at
// the size the user last left it. The form creates it on its
// PriorityImageBtn, shows it modally and frees it.
class TPriorityImagePreviewDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TPriorityImagePreviewDlg(QWidget *parent = nullptr);

  TADOStoredProc *PriorityImageSP = nullptr;
  QScrollArea *PreviewScroller = nullptr;
  QLabel *JobPriorityImagePreview = nullptr;

protected:
  void done(int result) override;
};
