#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;

// "About": the program's name and version, and the version of the database
// it is connected to.
class TAboutDlg : public TTemplateMenuBaseDlg {
  // No signals or slots of its own: it needs no meta-object.
public:
  explicit TAboutDlg(QWidget *parent = nullptr);

  QLabel *ProgramLbl = nullptr;
  QLabel *VersionLbl = nullptr;
  QLabel *DatabaseVersionLbl = nullptr;

  // The database's version, or why it is not known.
  static QString DatabaseVersion();
};
