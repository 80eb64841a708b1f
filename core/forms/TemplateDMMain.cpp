/*
 * Sets up the main connection with the stored procedures and settings stores that use it, and
 * keeps what a login reads: rights, program options and settings. SetUserID is the turning point:
 * it drops everything kept for the previous user before the new one is stored, and later reads
 * fill the caches again on demand. A rights check goes to the kept rights first and falls back to
 * a query of its own when they cannot answer. The CSV export walks a dataset row by row into a
 * file, and its dialog version wraps that in a wait cursor and disabled controls.
 */
#include "TemplateDMMain.h"
#include "CsvExport.h"

#include "ADODataSet.h"
#include "Catalog.h"
#include "Exceptions.h"
#include "FormConnectionPool.h"
#include "SQLini.h"
#include "SessionResume.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "FileIconProvider.h"

namespace {

// Reads owner->ADOConnection at the moment of the call, so the constructor has to create the
// connection before the first procedure.
TADOStoredProc *makeProc(TTemplateMainDM *owner, const char *name, const char *procedure) {
  return NewStoredProc(owner, name, procedure, owner->ADOConnection);
}

// Closes a procedure however the reading of its rows ends.
struct CloseOnExit {
  TDataSet &dataSet;
  ~CloseOnExit() { dataSet.Close(); }
};

// One CSV cell: NULL bare (or nothing, for files meant for other
// programs), everything else quoted with its quotes doubled, so no value can
// break the line or the file apart.
QString csvValue(const TField &field, TCsvNulls nulls) {
  // Null is tested before the blob type, so a null blob is written as a null and not as the (Blob)
  // placeholder. An empty string still gets its two quotes, which keeps it apart from a null in
  // either mode.
  if (field.IsNull())
    return nulls == TCsvNulls::Empty ? QString() : QStringLiteral("NULL");
  if (field.DataType() == TFieldType::ftBlob)
    return QStringLiteral("\"(Blob)\"");
  QString text = field.AsString();
  // The inner quotes are doubled before the outer ones are added: 5" pipe becomes "5"" pipe".
  text.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

TTemplateMainDM::TTemplateMainDM(QObject *parent) : QObject(parent) {
  ADOConnection = new TsaADOConnection(this);
  ADOConnection->setObjectName(QStringLiteral("ADOConnection"));
  // A restarted server or an ended session does not leave the program
  // without its connection: the next statement opens it again.
  ADOConnection->SetReopensWhenLost(true);
  // AfterConnect uses the pool without a test, so the pool has to exist before the connection is
  // first opened.
  FormConnections = std::make_unique<TFormConnectionPool>();
  // A new main session has no login yet: nothing joined to the old one is
  // lent any more. Once a user has logged in, a new session (the server lost
  // the old one) is logged in again as that user.
  ADOConnection->AfterConnect = [this](TADOConnection &opened) {
    FormConnections->Clear();
    if (UserID > 0)
      TSessionResume::Of(*this).LoginAgain(opened);
  };

  GetUserSecurityRightsSP = makeProc(this, "GetUserSecurityRightsSP", "Security_AccessRights_ForUserID;1");
  GetAccessRightsForActionNameSP =
      makeProc(this, "GetAccessRightsForActionNameSP", "Security_AccessRights_ForActionName_ForUserID;1");
  SettingsSP = makeProc(this, "SettingsSP", "sa_ProgramSettings;1");
  PlendrikSP = makeProc(this, "PlendrikSP", "Plendrik_Details;1");

  // Both stores use the same procedure and the same cache and differ in their UserID. They hold
  // the cache as a plain pointer, and SettingsCache remains its owner.
  SettingsCache = std::make_unique<TSettingsCache>();
  SettingsCache->Connection = ADOConnection;
  IniFile = std::make_unique<TsaSQLini>();
  IniFile->setObjectName(QStringLiteral("IniFile"));
  IniFile->StoredProcedure = SettingsSP;
  IniFile->UserID = 0;
  IniFile->Cache = SettingsCache.get();
  ProgramIniFile = std::make_unique<TsaSQLini>();
  ProgramIniFile->setObjectName(QStringLiteral("ProgramIniFile"));
  ProgramIniFile->StoredProcedure = SettingsSP;
  ProgramIniFile->UserID = 1;
  ProgramIniFile->Cache = SettingsCache.get();
}

TTemplateMainDM::~TTemplateMainDM() {
  // Done in the destructor's body, while the connection still exists: as a child object it is
  // deleted later, by ~QObject. When no such child is found there is nothing to end.
  if (auto *resume = findChild<TSessionResume *>(QString(), Qt::FindDirectChildrenOnly))
    resume->End();
}

QString TTemplateMainDM::ProgramFolder() const {
  return m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
}

void TTemplateMainDM::SetUserID(qint64 userId) {
  // Everything kept for the previous user goes before UserID changes, so no right, setting or
  // pooled connection of theirs can answer for the new one. Issue comes last, when UserID already
  // names the new user.
  FormConnections->Clear();
  SettingsCache->Clear();
  ForgetRights();
  ForgetProgramOptions();
  UserID = userId;
  IniFile->UserID = userId;
  ProgramIniFile->UserID = 1;
  TSessionResume::Of(*this).Issue();
}

TProcCall TTemplateMainDM::CommittedCall(const QString &procedure, TProcCall::Inputs inputs) {
  return Call(*ADOConnection, procedure, inputs);
}

bool TTemplateMainDM::ProcedureInstalled(const QString &procedure) {
  try {
    ADOConnection->Cat().ProcRef(procedure);
    return true;
  } catch (const EDatabaseError &e) {
    // 42883 is PostgreSQL's code for an undefined function. Any other error is passed on, so that
    // a lost connection, say, is not taken for a procedure that is not installed.
    if (e.SqlState() == QLatin1String("42883"))
      return false;
    throw;
  }
}

qint64 TTemplateMainDM::GetNextID(const QString &name) {
  const QVariant value = CommittedCall("sa_GetNextID", {{"IDName", name}}).Value("IDValue");
  if (value.isNull())
    throw EDatabaseError(QStringLiteral("No key could be obtained for \"%1\".").arg(name));
  return value.toLongLong();
}

void TTemplateMainDM::ForgetRights() {
  m_rightsRead = false;
  m_rights.clear();
}

void TTemplateMainDM::ForgetProgramOptions() { PlendrikSP->Close(); }

TDataSet &TTemplateMainDM::ProgramOptions() {
  // ForgetProgramOptions closes this procedure, and it is that closing which makes the next call
  // read the row again. The reference is to the shared dataset, so callers must not close it or
  // hold on to its values across a login.
  PlendrikSP->Open();
  return *PlendrikSP;
}

bool TTemplateMainDM::keptRight(const QString &actionName, const QString &formName, qint64 userId,
                                 bool &allowed) {
  if (!m_rightsRead) {
    // Set before the query, so a failing one is not repeated at every check; the next attempt
    // comes after ForgetRights.
    m_rightsRead = true;
    m_rightsUser = 0;
    try {
      const PgResult r = ADOConnection->Exec(
          QStringLiteral("SELECT \"UserID\", \"FormName\", \"ActionName\", \"Allow\" "
                         "FROM \"Security_AccessRights_ForSession\"()"),
          {}, true);
      for (int row = 0; row < r.Rows(); ++row) {
        // Every row carries the session's user. Without rows m_rightsUser stays 0, and each check
        // then takes the single query in HasActionRight.
        m_rightsUser = QByteArray(r.Value(row, 0)).toInt();
        // The separator keeps pairs apart that would otherwise join to the same text, such as AB
        // with C and A with BC. A null Allow is stored as 0 and so counts as refused.
        m_rights.insert(QString::fromUtf8(r.Value(row, 1)) + QChar(0x1f) + QString::fromUtf8(r.Value(row, 2)),
                        r.IsNull(row, 3) ? 0 : QByteArray(r.Value(row, 3)).toInt());
      }
    } catch (const EDatabaseError &) {
      // Asked one by one, each failing or not on its own.
      m_rights.clear();
      // Rows read before the failure are dropped as well, since a missing entry would be taken for
      // an unassigned right and allowed.
      m_rightsUser = 0;
    }
  }
  if (userId <= 0 || userId != m_rightsUser)
    return false;
  const auto it = m_rights.constFind(formName + QChar(0x1f) + actionName);
  // An entry of 1 allows, an entry of 0 refuses, and no entry at all allows.
  allowed = it == m_rights.constEnd() || *it == 1; // unassigned: allowed
  return true;
}

bool TTemplateMainDM::HasActionRight(const QString &actionName, const QString &formName, qint64 userId) {
  bool allowed = true;
  // Only the logged-in user can be answered from the kept rights; for another user, or when those
  // rights could not be read, the procedure below is asked.
  if (userId == UserID && keptRight(actionName, formName, userId, allowed))
    return allowed;
  TADOStoredProc &sp = *GetAccessRightsForActionNameSP;
  OpenWith(sp, {{"UserID", userId}, {"ActionName", actionName}, {"FormName", formName}});
  const CloseOnExit closer{sp};
  if (sp.IsEmpty())
    return true;
  sp.First();
  // The same rules as in keptRight: no row allows, a null Allow refuses. The two have to change
  // together, or the answer would depend on which path was taken.
  return !sp.FieldByName(u"Allow").IsNull() && sp.FieldByName(u"Allow").AsInteger() == 1;
}

QString TTemplateMainDM::GetProgramSetting(const QString &columnName) {
  return ProgramOptions().FieldByName(columnName).AsString();
}

void ExportDataSetToCsvFile(TDataSet &dataSet, const QString &fileName, TCsvNulls nulls) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  const auto writeLine = [&](const QString &line) {
    // A dataset without fields has nothing to write; a row of one empty
    // value is still a line.
    if (dataSet.FieldCount() == 0)
      return;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size())
      throw Exception(QStringLiteral("Cannot write to file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  };

  writeLine(dataSet.FieldNames().join(QLatin1Char(',')));
  // The export moves the dataset's own cursor and leaves it at the end; the former row is not
  // restored.
  dataSet.First();
  while (!dataSet.Eof()) {
    QStringList cells;
    cells.reserve(dataSet.FieldCount());
    for (int f = 0; f < dataSet.FieldCount(); ++f)
      cells << csvValue(dataSet.Fields(f), nulls);
    writeLine(cells.join(QLatin1Char(',')));
    dataSet.Next();
  }
  // QFile buffers its writes, so a full disk may show only here. close() returns nothing, so the
  // error would be lost without this call.
  if (!file.flush())
    throw Exception(QStringLiteral("Cannot write to file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  file.close();
}

void TTemplateMainDM::ExportDataSetToCsv(TDataSet &dataSet, const QString &fileName) {
  ExportDataSetToCsvFile(dataSet, fileName, TCsvNulls::Word);
}

void TTemplateMainDM::ExportDataSet(TDataSet &dataSet, const QString &defaultFileName) {
  if (!dataSet.Active())
    return;
  dataSet.DisableControls();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Undoes both steps in reverse order on every way out: a cancelled dialog, a finished export or
  // an exception from the file.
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
