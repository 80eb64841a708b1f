#include "DlgAbout.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "TemplateDMMain.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutDlg::TAboutDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("TAboutDlg"));
  setWindowTitle(QStringLiteral("About"));
  const QString title = QLatin1String(TTemplateMainDM::ApplicationTitle);
  ProgramLbl = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()), Body());
  ProgramLbl->setObjectName(QStringLiteral("ProgramLbl"));
  VersionLbl = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(TAVIMOR_VERSION)), Body());
  VersionLbl->setObjectName(QStringLiteral("VersionLbl"));
  DatabaseVersionLbl = new QLabel(QStringLiteral("Database version %1").arg(DatabaseVersion()), Body());
  DatabaseVersionLbl->setObjectName(QStringLiteral("DatabaseVersionLbl"));
  auto *layout = new QVBoxLayout(Body());
  for (QLabel *label : {ProgramLbl, VersionLbl, DatabaseVersionLbl}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
  }
  layout->addStretch(1);
  // Nothing to cancel: one button closes it.
  if (TemplateCancelBtn)
    TemplateCancelBtn->hide();
}

QString TAboutDlg::DatabaseVersion() {
  if (!MainDM || !MainDM->ADOConnection)
    return QStringLiteral("unknown (not connected)");
  try {
    return CommittedCall("sa_DatabaseVersionStr").Out<QString>("DatabaseVersion");
  } catch (const std::exception &) {
    return QStringLiteral("unknown (the database did not say)");
  }
}
