/*
 * Creates the main connection as a child of the module, so Qt deletes the two together, and
 * supplies the program folder, the user number and an export that does nothing.
 */
#include "TemplateDMMain.h"

#include "ADODataSet.h"
#include "SQLini.h"

#include <QCoreApplication>

TTemplateMainDM::TTemplateMainDM(QObject *parent) : QObject(parent) {
  ADOConnection = new TsaADOConnection(this);
  ADOConnection->setObjectName(QStringLiteral("ADOConnection"));
}

TTemplateMainDM::~TTemplateMainDM() = default;

QString TTemplateMainDM::ProgramFolder() const {
  return m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
}

void TTemplateMainDM::SetUserID(int userId) { UserID = userId; }

void TTemplateMainDM::ExportDataSet(TDataSet &, const QString &) {}
