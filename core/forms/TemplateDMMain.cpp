#include "TemplateDMMain.h"

#include "ADODataSet.h"
#include "Exceptions.h"
#include "SQLini.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "FileIconProvider.h"

namespace {

TADOStoredProc *makeProc(TTemplateMainDM *owner, const char *name, const char *procedure) {
  return NewStoredProc(owner, name, procedure, owner->ADOConnection);
}

// Closes a procedure however the reading of its rows ends.
struct CloseOnExit {
  TDataSet &dataSet;
  ~CloseOnExit() { dataSet.Close(); }
};

// One CSV cell: NULL bare, everything else quoted with its quotes doubled,
// so no value can break the line or the file apart.
QString csvValue(const TField &field) {
  if (field.IsNull())
    return QStringLiteral("NULL");
  if (field.DataType() == TFieldType::ftBlob)
    return QStringLiteral("\"(Blob)\"");
  QString text = field.AsString();
  text.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

TTemplateMainDM::TTemplateMainDM(QObject *parent) : QObject(parent) {
  ADOConnection = new TsaADOConnection(this);
  ADOConnection->setObjectName(QStringLiteral("ADOConnection"));

  IDProc = makeProc(this, "IDProc", "sa_GetNextID;1");
  GetUserSecurityRightsSP = makeProc(this, "GetUserSecurityRightsSP", "Security_AccessRights_ForUserID;1");
  GetAccessRightsForActionNameSP =
      makeProc(this, "GetAccessRightsForActionNameSP", "Security_AccessRights_ForActionName_ForUserID;1");
  SettingsSP = makeProc(this, "SettingsSP", "sa_ProgramSettings;1");
  AutoLoginSP = makeProc(this, "AutoLoginSP", "Security_CheckAutoLogin_ByUserName;1");
  PlendrikSP = makeProc(this, "PlendrikSP", "Plendrik_Details;1");

  IniFile = std::make_unique<TsaSQLini>();
  IniFile->setObjectName(QStringLiteral("IniFile"));
  IniFile->StoredProcedure = SettingsSP;
  IniFile->UserID = 0;
  ProgramIniFile = std::make_unique<TsaSQLini>();
  ProgramIniFile->setObjectName(QStringLiteral("ProgramIniFile"));
  ProgramIniFile->StoredProcedure = SettingsSP;
  ProgramIniFile->UserID = 1;
}

TTemplateMainDM::~TTemplateMainDM() = default;

QString TTemplateMainDM::ProgramFolder() const {
  return m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
}

void TTemplateMainDM::SetUserID(int userId) {
  UserID = userId;
  IniFile->UserID = userId;
  ProgramIniFile->UserID = 1;
}

int TTemplateMainDM::GetNextID(const QString &name) {
  TParameters &params = IDProc->Parameters();
  params.ParamByName(u"@IDName").SetValue(name);
  // Not sent, and no value of an earlier call left to be mistaken for this one's.
  params.ParamByName(u"@IDValue").Unassign();
  IDProc->ExecProc();
  const QVariant value = params.ParamByName(u"@IDValue").Value();
  if (value.isNull())
    throw EDatabaseError(QStringLiteral("No key could be obtained for \"%1\".").arg(name));
  return value.toInt();
}

bool TTemplateMainDM::HasActionRight(const QString &actionName, const QString &formName, int userId) {
  TADOStoredProc &sp = *GetAccessRightsForActionNameSP;
  sp.Close();
  sp.Parameters().ParamByName(u"@UserID").SetValue(userId);
  sp.Parameters().ParamByName(u"@ActionName").SetValue(actionName);
  sp.Parameters().ParamByName(u"@FormName").SetValue(formName);
  sp.Open();
  const CloseOnExit closer{sp};
  if (sp.IsEmpty())
    return true;
  sp.First();
  return !sp.FieldByName(u"Allow").IsNull() && sp.FieldByName(u"Allow").AsInteger() == 1;
}

QString TTemplateMainDM::GetProgramSetting(const QString &columnName) {
  if (PlendrikSP->Active())
    PlendrikSP->Requery();
  else
    PlendrikSP->Open();
  return PlendrikSP->FieldByName(columnName).AsString();
}

void TTemplateMainDM::ExportDataSetToCsv(TDataSet &dataSet, const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  const auto writeLine = [&](const QString &line) {
    if (line.isEmpty())
      return;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size())
      throw Exception(QStringLiteral("Cannot write to file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  };

  writeLine(dataSet.FieldNames().join(QLatin1Char(',')));
  dataSet.First();
  while (!dataSet.Eof()) {
    QStringList cells;
    cells.reserve(dataSet.FieldCount());
    for (int f = 0; f < dataSet.FieldCount(); ++f)
      cells << csvValue(dataSet.Fields(f));
    writeLine(cells.join(QLatin1Char(',')));
    dataSet.Next();
  }
  if (!file.flush())
    throw Exception(QStringLiteral("Cannot write to file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  file.close();
}

void TTemplateMainDM::ExportDataSet(TDataSet &dataSet, const QString &defaultFileName) {
  if (!dataSet.Active())
    return;
  dataSet.DisableControls();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restore {
    TDataSet &dataSet;
    ~Restore() {
      QApplication::restoreOverrideCursor();
      dataSet.EnableControls();
    }
  } restore{dataSet};

  QFileDialog saveDlg(QApplication::activeWindow());
  TNameOnlyIconProvider icons;
  saveDlg.setIconProvider(&icons);
  saveDlg.setObjectName(QStringLiteral("SaveDlg"));
  saveDlg.setAcceptMode(QFileDialog::AcceptSave);
  saveDlg.setFileMode(QFileDialog::AnyFile);
  saveDlg.setDefaultSuffix(QStringLiteral("csv"));
  saveDlg.setNameFilter(QStringLiteral("CSV (Comma delimited) (*.csv)"));
  // The save box never asked before replacing a file; nor does this one,
  // which keeps every message box in the message service.
  saveDlg.setOption(QFileDialog::DontConfirmOverwrite);
  saveDlg.selectFile(defaultFileName);
  if (saveDlg.exec() != QDialog::Accepted || saveDlg.selectedFiles().isEmpty())
    return;
  ExportDataSetToCsv(dataSet, saveDlg.selectedFiles().constFirst());
}
