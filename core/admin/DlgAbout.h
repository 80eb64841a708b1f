#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QTabWidget;

// "About": the program's name and version, the version of the database it
// is connected to, the terms of use and where to find help; a second tab
// holds the legal terms.
class TAboutDlg : public TTemplateMenuBaseDlg {
  // No signals or slots of its own: it needs no meta-object.
public:
  static constexpr const char *SupportAddress = "support@tavimor.example";
  static constexpr const char *WebAddress = "https://www.tavimor.example";

  explicit TAboutDlg(QWidget *parent = nullptr);

  QTabWidget *AboutPageControl = nullptr;
  QLabel *ProgramLbl = nullptr;
  QLabel *VersionLbl = nullptr;
  QLabel *DatabaseVersionLbl = nullptr;

  // The title and the program's version ("Tavimor Version : 1.1.0"); the
  // title alone without a version.
  static QString VersionLine(const QString &productVersion);
  // The database's version, or why it is not known.
  static QString DatabaseVersion();
};
