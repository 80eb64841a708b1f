/*
 * Shows the program's title and version, the database's version and the legal terms on two tabs.
 * All texts are set once in the constructor, which asks the database for its version through
 * DatabaseVersion. That call turns a missing connection or a failed query into a readable text, so
 * the dialog can open without a database.
 */
#include "DlgAbout.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "TemplateDMMain.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

QString TAboutDlg::VersionLine(const QString &productVersion) {
  const QString title = QLatin1String(TTemplateMainDM::ApplicationTitle);
  // An empty version leaves out the " Version : " part too, so the title never ends in a dangling
  // label.
  return productVersion.isEmpty() ? title : title + QStringLiteral(" Version : ") + productVersion;
}

TAboutDlg::TAboutDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("TAboutDlg"));
  const QString title = QLatin1String(TTemplateMainDM::ApplicationTitle);
  setWindowTitle(QStringLiteral("About ") + title);
  setFixedSize(419, 356);

  AboutPageControl = new QTabWidget(Body());
  AboutPageControl->setObjectName(QStringLiteral("AboutPageControl"));
  AboutPageControl->setTabPosition(QTabWidget::South);
  // The page is made without a parent; addTab below hands it to the tab widget, which then owns
  // it.
  auto *about = new QWidget;
  about->setObjectName(QStringLiteral("AboutTS"));
  auto *picture = new QLabel;
  picture->setObjectName(QStringLiteral("ProgramImage"));
  picture->setPixmap(QApplication::windowIcon().pixmap(64, 64));
  picture->setAlignment(Qt::AlignCenter);
  // The label shows rich text because of the bold tags, so the title is escaped: an ampersand or
  // angle bracket in it would otherwise be read as markup.
  ProgramLbl = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
  ProgramLbl->setObjectName(QStringLiteral("ProgramLbl"));
  // TAVIMOR_VERSION has to expand to a string literal, because QStringLiteral does not take a
  // run-time value.
  VersionLbl = new QLabel(VersionLine(QStringLiteral(TAVIMOR_VERSION)));
  VersionLbl->setObjectName(QStringLiteral("VersionLbl"));
  DatabaseVersionLbl = new QLabel(QStringLiteral("Database version %1").arg(DatabaseVersion()));
  DatabaseVersionLbl->setObjectName(QStringLiteral("DatabaseVersionLbl"));
  auto *notice = new QLabel(QStringLiteral("Use of this program is subject to the terms on the Legal tab."));
  notice->setObjectName(QStringLiteral("NoticeLbl"));
  notice->setWordWrap(true);
  // Each address fills two places, the link's target and its visible text. Passing both to one arg
  // call replaces them in a single pass, so a percent sign inside an address is not taken for a
  // placeholder.
  auto *links = new QLabel(QStringLiteral("Support: <a href=\"mailto:%1\">%1</a><br>Web: <a href=\"%2\">%2</a>")
                               .arg(QLatin1String(SupportAddress), QLatin1String(WebAddress)));
  links->setObjectName(QStringLiteral("LinksLbl"));
  links->setTextFormat(Qt::RichText);
  links->setOpenExternalLinks(true);
  auto *layout = new QVBoxLayout(about);
  layout->addWidget(picture);
  // Selectable text lets the user copy the versions.
  for (QLabel *label : {ProgramLbl, VersionLbl, DatabaseVersionLbl}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
  }
  layout->addWidget(notice);
  layout->addStretch(1);
  layout->addWidget(links);
  AboutPageControl->addTab(about, QStringLiteral("About"));

  auto *legal = new QPlainTextEdit;
  legal->setObjectName(QStringLiteral("LegalMemo"));
  legal->setReadOnly(true);
  legal->setPlainText(QStringLiteral(
      "This program is provided as is, without warranty of any kind, express or implied. In no event shall its "
      "makers be liable for any claim, damages or other liability arising from its use. It is licensed, not sold: "
      "use it within the terms of your licence, and do not copy or pass it on beyond them."));
  AboutPageControl->addTab(legal, QStringLiteral("Legal"));
  auto *body = new QVBoxLayout(Body());
  body->setContentsMargins(4, 4, 4, 4);
  body->addWidget(AboutPageControl);
  // Nothing to cancel: one button closes it.
  if (TemplateCancelBtn)
    TemplateCancelBtn->hide();
}

QString TAboutDlg::DatabaseVersion() {
  // Both pointers are tested first because the dialog may be opened before the main module or its
  // connection exists.
  if (!MainDM || !MainDM->ADOConnection)
    return QStringLiteral("unknown (not connected)");
  // The constructor calls this while building a label, so an exception let through here would keep
  // the whole dialog from opening.
  try {
    return CommittedCall("sa_DatabaseVersionStr").Out<QString>("DatabaseVersion");
  } catch (const std::exception &) {
    return QStringLiteral("unknown (the database did not say)");
  }
}
