/*
 * Shows the address of a web dashboard and opens it in the browser, once while the form is being
 * built and again on each press of the button. OpenDashboard reads the configured address, has
 * DashboardUrl add the user's ID, checks the result and hands it on to be opened. Its `asked` flag
 * separates the button from the automatic opening, which reports a missing address or browser on
 * the label alone. The startup check box is loaded in the constructor and stored in FormClose.
 */
#include "FrmDashboard.h"

#include "DesktopOpen.h"
#include "DMMain.h"
#include "FormActions.h"
#include "MessageService.h"
#include "SQLini.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

TDashboardFrm::TDashboardFrm(QWidget *parent) : TProjectTemplateChildFrm(parent) {
  setObjectName(QStringLiteral("DashboardFrm"));
  setWindowTitle(QStringLiteral("Dashboard"));
  ShowOnStartupCheck = new QCheckBox(QStringLiteral("Show at startup"), this);
  ShowOnStartupCheck->setObjectName(QStringLiteral("ShowOnStartupCheck"));
  AddressLbl = new QLabel(this);
  AddressLbl->setObjectName(QStringLiteral("AddressLbl"));
  AddressLbl->setWordWrap(true);
  auto *open = new QPushButton(QStringLiteral("&Open in Browser"), this);
  open->setObjectName(QStringLiteral("OpenBtn"));
  connect(open, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { OpenDashboard(true); }); });
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(AddressLbl);
  layout->addWidget(open, 0, Qt::AlignLeft);
  layout->addStretch(1);
  layout->addWidget(ShowOnStartupCheck);
  resize(420, 160);
  FormCreate();
  // A child window of the main window; without one (a form opened on its
  // own) it stays a window of its own.
  if (SwitchBar)
    SetModal(false);
  // The check box and label must exist by now, as both are filled here. The page opens with
  // `asked` false.
  RunGuarded(this, [this] {
    if (MainDM->IniFile)
      ShowOnStartupCheck->setChecked(
          MainDM->IniFile->ReadBool(QStringLiteral("Dashboard"), QStringLiteral("ShowOnStartup"), true, false));
    OpenDashboard();
  });
}

QUrl TDashboardFrm::DashboardUrl(const QString &configured, qint64 userId) {
  QUrl url(configured.trimmed(), QUrl::StrictMode);
  if (configured.trimmed().isEmpty() || !url.isValid())
    return QUrl();
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("Owner"), QStringLiteral("Win32"));
  query.addQueryItem(QStringLiteral("UserID"), QString::number(userId));
  url.setQuery(query);
  return url;
}

bool TDashboardFrm::OpenDashboard(bool asked) {
  const QString configured = MainDM->GetProgramSetting(QStringLiteral("DashboardURL"));
  if (configured.trimmed().isEmpty()) {
    const QString why = QStringLiteral("No dashboard address is set. An administrator sets it as the program option "
                                       "DashboardURL.");
    AddressLbl->setText(why);
    if (asked)
      MessageDlg(why, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return false;
  }
  const QUrl url = DashboardUrl(configured, MainDM->UserID);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
    MessageDlg(QStringLiteral("The dashboard address \"%1\" is not an http or https address.").arg(configured),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return false;
  }
  AddressLbl->setText(url.toDisplayString());
  // MainDM->OpenUrl, when set, replaces the desktop's opener, and its result decides between
  // success and the message below.
  if (MainDM->OpenUrl ? MainDM->OpenUrl(url) : OpenOnDesktop(url))
    return true;
  const QString why = QStringLiteral("No web browser could be started to open %1. Install one (and xdg-utils), or "
                                     "open the address yourself.")
                          .arg(url.toDisplayString());
  AddressLbl->setText(why);
  if (asked)
    MessageDlg(why, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
  return false;
}

void TDashboardFrm::FormClose() {
  // The check box is read before the base class carries on with the close.
  if (MainDM->IniFile)
    RunGuarded(this, [this] {
      MainDM->IniFile->WriteBool(QStringLiteral("Dashboard"), QStringLiteral("ShowOnStartup"), true,
                                 ShowOnStartupCheck->isChecked());
    });
  TProjectTemplateChildFrm::FormClose();
}
