#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QPushButton;

// What the user wants done with a stored file: the dialog's results.
enum TViewDocumentAction : int { vdaPrint = 5, vdaOpen = 6, vdaSave = 7 };

// Asks whether a stored file is to be opened, saved or printed.
class TViewDocumentDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TViewDocumentDlg(QWidget *parent = nullptr);

  QLabel *FileNameLbl = nullptr;
  QLabel *FileTypeLbl = nullptr;
  QPushButton *OpenBtn = nullptr;
  QPushButton *SaveBtn = nullptr;
  QPushButton *PrintBtn = nullptr;

  // Shows the name and the type of file its extension stands for.
  void SetFileName(const QString &FileName);
  QString FileName() const { return m_fileName; }

private:
  QString m_fileName;
};
