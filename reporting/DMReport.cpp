/*
 * Turns stored report definitions into PDF or CSV output and hands the result to the screen, a
 * printer, the mail program or the database. GenerateReport is the core: it loads the layout,
 * opens the report's data procedures with the caller's parameter string and renders to memory.
 * Preview, print, save and e-mail go through writeReport, which puts those bytes into a file,
 * while attaching sends them straight to a procedure. The CSV export skips the layout and writes
 * the data procedures' rows. Failures are mostly turned into a message and False by shown(), so
 * the public steps can be chained with plain tests.
 */
#include "DMReport.h"

#include "ADODataSet.h"
#include "Catalog.h"
#include "DMMain.h"
#include "DlgReportParam.h"
#include "FrmReportPreview.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "MessageService.h"
#include "ReportLayout.h"
#include "ReportParameter.h"
#include "ReportWidgets.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

TReportDM *ReportDM = nullptr;

namespace {

// The dynamic property that carries the report's key from FillReportMenu, on the menu item, to
// RunReportForForm.
const char *const kTag = "Tag";

// The hourglass while a report is made, given back however it ends.
struct WaitCursor {
  // Qt stacks override cursors, so each one set needs its own restore; the pairing in this struct
  // lets wait cursors nest.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void showError(const QString &text) {
  MessageDlg(text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, QApplication::activeWindow());
}

// Runs work; a failure is shown as an error and gives False (an abort
// stays silent).
bool shown(const std::function<void()> &work) {
  // EAbort is caught first so that it does not reach the handler that shows a message. Code that
  // has already told the user why calls Abort() to end with False and no second message.
  // Exceptions outside std::exception pass through to the caller.
  try {
    work();
    return true;
  } catch (const EAbort &) {
    return false;
  } catch (const std::exception &e) {
    showError(ErrorText(e));
    return false;
  }
}

// The parameter string with the session's user: a user named by the
// caller never changes who the report runs for.
TReportParameter sessionParameters(const QString &paramStr) {
  // The removal comes before the test, so a caller's @UserID is dropped even when no user is set.
  // With user 7, a string naming user 3 runs for 7; with UserID 0 the item is missing and bind()
  // passes null.
  TReportParameter params(paramStr);
  params.Remove(QStringLiteral("@UserID"));
  if (MainDM->UserID >= 1)
    params.Add(QStringLiteral("@UserID"), QString::number(MainDM->UserID));
  return params;
}

bool isIntegerType(Oid type) { return type == 20 || type == 21 || type == 23; }
bool isDateType(Oid type) { return type == 1082 || type == 1114 || type == 1184; }

// Goes by the procedure's arguments in the catalogue, not by the string: items the procedure does
// not know are ignored, and an input argument the string lacks is bound as null. The argument's
// type picks the conversion, and types not listed here are passed as text. The procedure needs its
// connection and name beforehand.
void bind(TADOStoredProc &proc, const TReportParameter &params) {
  const ProcInfo &info = proc.Connection()->Cat().Proc(proc.ProcedureName());
  TParameters &target = proc.Parameters();
  target.Clear();
  for (const ProcArg &arg : info.args) {
    if (!arg.IsInput())
      continue;
    // The parameter string writes names with "@" and the catalogue without: the argument ReportID
    // is looked up as "@ReportID" but bound under its bare name.
    const QString name = QLatin1Char('@') + arg.name;
    QVariant value;
    if (!params.Exists(name))
      value = QVariant();
    else if (isIntegerType(arg.type))
      value = params.GetInteger(name);
    else if (isDateType(arg.type))
      value = params.IsEmpty(name) ? QVariant() : QVariant(params.GetDateTime(name));
    else if (arg.type == 16)
      value = params.GetBoolean(name);
    else
      value = params.GetString(name);
    SetInputs(proc, {{arg.name, value}});
  }
}

// Keeps ASCII letters, digits, underscores, spaces, dots, round brackets and hyphens, and turns
// each other character into "_": "Rent/Area: 2" becomes "Rent_Area_ 2". Accented letters are
// replaced too, since \w covers only ASCII here. A blank name becomes "Report"; trimming serves
// that test alone and does not change the name returned.
QString safeFileName(QString name) {
  static const QRegularExpression unsafe(QStringLiteral("[^\\w .()-]"));
  name.replace(unsafe, QStringLiteral("_"));
  return name.trimmed().isEmpty() ? QStringLiteral("Report") : name;
}

} // namespace

void CheckDefinedProcedure(const QString &procName, const QString &what) {
  // A suffix after a semicolon is not part of the name looked up: "GetRent;1" is checked as
  // "GetRent".
  const QString bare = procName.section(QLatin1Char(';'), 0, 0).trimmed();
  // A blank name is given the same SQL state as an unknown procedure, so both end in the one
  // message that names the definition's text. Other database errors, such as a lost connection,
  // are passed on unchanged.
  try {
    if (bare.isEmpty())
      throw EDatabaseError(QString(), QStringLiteral("42883"));
    MainDM->ADOConnection->Cat().Proc(bare);
  } catch (const EDatabaseError &e) {
    if (e.SqlState() == QLatin1String("42883"))
      throw EDatabaseError(QStringLiteral("The %1 \"%2\" does not exist.").arg(what, procName), e.SqlState());
    throw;
  }
}

TReportDM::TReportDM(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("ReportDM")); }

// The procedure returned is open and belongs to owner, which deletes it; the caller must keep
// owner alive for as long as the data is read. The name is checked before anything is created.
TADOStoredProc *TReportDM::openDataProc(QObject *owner, const QString &procName, const QString &paramStr) {
  CheckDefinedProcedure(procName, QStringLiteral("report procedure"));
  auto *proc = new TADOStoredProc(owner);
  proc->setObjectName(procName.section(QLatin1Char(';'), 0, 0) +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
  proc->SetConnection(MainDM->ADOConnection);
  proc->SetProcedureName(procName);
  // Comes after the connection and the name are set, because binding looks up the arguments
  // through both, and before Open, which runs with these values.
  BindProcParameters(*proc, paramStr);
  proc->Open();
  return proc;
}

void TReportDM::BindProcParameters(TADOStoredProc &Proc, const QString &ParamStr) {
  bind(Proc, sessionParameters(ParamStr));
}

bool TReportDM::GenerateReport(qint64 ReportID, const QString &ParamStr, QByteArray &pdf) {
  // Cleared first and filled only by the last step, so a failed run leaves it empty and not
  // holding an earlier report.
  pdf.clear();
  const WaitCursor wait;
  TADOStoredProc reportDetailSP;
  reportDetailSP.SetConnection(MainDM->ADOConnection);
  reportDetailSP.SetProcedureName(QStringLiteral("sa_Report_GetDetail_ByReportID"));
  QObject run; // owns the data procedures of this run
  return shown([&] {
    OpenWith(reportDetailSP, {{"ReportID", ReportID}});
    // A missing definition and a null layout get the same message. Abort() then makes shown() give
    // False without a further one.
    if (reportDetailSP.IsEmpty() || reportDetailSP.FieldByName(u"Report").IsNull()) {
      showError(QStringLiteral("Can not generate report. Report is empty."));
      Abort();
    }
    const TReportLayout layout = TReportLayout::Parse(reportDetailSP.FieldByName(u"Report").AsBytes());
    TADOStoredProc reportProcsSP;
    reportProcsSP.SetConnection(MainDM->ADOConnection);
    reportProcsSP.SetProcedureName(QStringLiteral("sa_Report_GetReportProc_ByReportID"));
    OpenWith(reportProcsSP, {{"ReportID", ReportID}});
    TReportData data;
    // Each data procedure gets the same parameter string and is filed under its RPDSName. They
    // stay open until rendering is done, since run outlives this block.
    for (reportProcsSP.First(); !reportProcsSP.Eof(); reportProcsSP.Next())
      data.insert(reportProcsSP.FieldByName(u"RPDSName").AsString(),
                  openDataProc(&run, reportProcsSP.FieldByName(u"ProcName").AsString(), ParamStr));
    pdf = RenderReportPdf(layout, data);
  });
}

// Not wrapped in shown(): a failure reaches the caller as an exception, and the callers here run
// it inside a shown() of their own. FileName goes in as null and is read back as output.
QString TReportDM::GetReportFileName(qint64 ReportID) {
  return safeFileName(CommittedCall("sa_Report_GetReportFileName_ByReportIDPrimaryID",
                                    {{"ReportID", ReportID}, {"PrimaryID", QVariant()}, {"FileName", QVariant()}})
                          .Out<QString>("FileName"));
}

// A stamped name adds the report's key and the time to the milliseconds, so a new run does not
// overwrite a file that a preview may still have open. The folder is joined without a separator,
// so GetTempFolder must end with one.
QString TReportDM::tempReportFile(qint64 ReportID, bool stamped) {
  QString name = GetReportFileName(ReportID);
  if (stamped)
    name += QStringLiteral("_%1_%2").arg(ReportID).arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
  QString path = MainDM->GetTempFolder() + name + QStringLiteral(".pdf");
  // Two runs within one millisecond still get files of their own.
  for (int n = 2; stamped && QFile::exists(path); ++n)
    path = MainDM->GetTempFolder() + name + QStringLiteral("_%1.pdf").arg(n);
  // Matters for unstamped names only, where the file of an earlier run gives way; the loop above
  // leaves a stamped name that is not taken.
  if (QFile::exists(path))
    QFile::remove(path);
  return path;
}

// The report is made completely before the file is opened, so a failing report does not truncate a
// file that is already there.
bool TReportDM::writeReport(qint64 ReportID, const QString &ParamStr, const QString &fileName) {
  QByteArray pdf;
  if (!GenerateReport(ReportID, ParamStr, pdf))
    return false;
  return shown([&] {
    QFile file(fileName);
    // A short write counts as a failure, and flush is part of the test because QFile buffers: a
    // full disk may show only when the buffer is written out.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size() || !file.flush())
      throw Exception(QStringLiteral("Cannot write the file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  });
}

bool TReportDM::SaveReportToFile(qint64 ReportID, const QString &ParamStr, const QString &FileName) {
  return writeReport(ReportID, ParamStr, FileName);
}

bool TReportDM::PreviewReport(qint64 ReportID, const QString &ParamStr) {
  QString file;
  // The steps stop at the first failure, which has already been shown. LastOutputFile changes only
  // once the file is written, and keeps the new name even if the preview then fails.
  if (!shown([&] { file = tempReportFile(ReportID, true); }) || !writeReport(ReportID, ParamStr, file))
    return false;
  LastOutputFile = file;
  return shown([&] { ShowReportPreview(file, QFileInfo(file).completeBaseName()); });
}

bool TReportDM::PrintReport(qint64 ReportID, const QString &ParamStr) {
  QString file;
  if (!shown([&] { file = tempReportFile(ReportID, true); }) || !writeReport(ReportID, ParamStr, file))
    return false;
  LastOutputFile = file;
  return shown([&] {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty())
      throw Exception(QStringLiteral("No printer is installed."));
    // The system's default printer is used if there is one, otherwise the first in the list, which
    // is known not to be empty here.
    QPrinter printer(QPrinterInfo::defaultPrinter().isNull() ? printers.constFirst()
                                                             : QPrinterInfo::defaultPrinter());
    printer.setDocName(QFileInfo(file).completeBaseName());
    // With a single printer there is nothing to choose, so printing starts without a dialog.
    // Cancelling the dialog aborts, which gives False with no message; the PDF stays in the
    // temporary folder.
    if (printers.size() >= 2) {
      QPrintDialog dialog(&printer, QApplication::activeWindow());
      dialog.setObjectName(QStringLiteral("PrintDialog"));
      if (dialog.exec() != QDialog::Accepted)
        Abort();
    }
    PrintPdfFile(file, printer);
  });
}

QString TReportDM::mailAttachmentFile(qint64 ReportID) {
  // The mail program reads the attachment when it gets round to it, maybe
  // after this program has closed: each e-mail's report gets a folder of its
  // own outside the session's temporary folder, and folders a week old go.
  QDir root(MailAttachmentFolder.isEmpty()
                ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/mail-attachments")
                : MailAttachmentFolder);
  // Creates the folder with its missing parents and also succeeds when it is already there.
  if (!root.mkpath(QStringLiteral(".")))
    throw Exception(QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(root.path())));
  // Only the user's own account may list or enter the folder, as reports stay in it for days.
  QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-7);
  // Age goes by the folder's last change: one of eight days is removed, one of six stays. Leaving
  // out the dot entries keeps the root and its parent from being deleted. A folder that cannot be
  // removed does not stop the e-mail.
  for (const QFileInfo &old : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (old.lastModified() < weekAgo)
      QDir(old.absoluteFilePath()).removeRecursively();
  QTemporaryDir folder(root.filePath(QStringLiteral("XXXXXX")));
  if (!folder.isValid())
    throw Exception(QStringLiteral("Cannot create a temporary folder. %1").arg(folder.errorString()));
  // Otherwise the folder would be deleted on return, before the report is written into it.
  folder.setAutoRemove(false);
  // The name needs no stamp because the folder is unique, and it should stay readable: EmailReport
  // uses it as the subject.
  return QDir(folder.path()).filePath(GetReportFileName(ReportID) + QStringLiteral(".pdf"));
}

bool TReportDM::EmailReport(qint64 ReportID, const QString &ParamStr) {
  QString file;
  if (!shown([&] { file = mailAttachmentFile(ReportID); }) || !writeReport(ReportID, ParamStr, file))
    return false;
  LastOutputFile = file;
  return shown([&] {
    const QStringList arguments{QStringLiteral("--subject"), QFileInfo(file).fileName(), QStringLiteral("--attach"),
                                file};
    // True means that the mail program was started, not that the message was sent. The arguments
    // go as a list without a shell, so spaces in the file name need no quoting.
    if (!QProcess::startDetached(MailProgram, arguments))
      throw Exception(QStringLiteral("The mail program \"%1\" could not be started.").arg(MailProgram));
  });
}

bool TReportDM::AttachReportDocument(qint64 ReportID, int DocumentTypeID, qint64 DocumentCategoryID,
                                     const QString &ParamStr, qint64 PrimaryID) {
  QByteArray pdf;
  if (!GenerateReport(ReportID, ParamStr, pdf))
    return false;
  // GenerateReport has given its own wait cursor back by now, so the upload sets another.
  const WaitCursor wait;
  return shown([&] {
    // A category of zero or less means none and is sent as null.
    CommittedCall("sa_Report_AttachDocument_ByReportPrimaryCategory",
                  {{"ReportID", ReportID},
                   {"Report", pdf},
                   {"PrimaryID", PrimaryID},
                   {"DocumentTypeID", DocumentTypeID},
                   {"DocumentCategoryID", DocumentCategoryID > 0 ? QVariant(DocumentCategoryID) : QVariant()}});
  });
}

bool TReportDM::ExportReportCsv(qint64 ReportID, const QString &ParamStr) {
  QString chosen;
  if (!shown([&] {
        chosen = AskSaveFileName(QApplication::activeWindow(), QStringLiteral("csv"), QStringLiteral("CSV (*.csv)"),
                                 GetReportFileName(ReportID) + QStringLiteral(".csv"));
      }))
    return false;
  // An empty name means the user cancelled, which counts as success and exports nothing; a failure
  // while asking has already returned False above.
  return chosen.isEmpty() || ExportReportCsvTo(ReportID, ParamStr, chosen);
}

bool TReportDM::ExportReportCsvTo(qint64 ReportID, const QString &ParamStr, const QString &FileName) {
  const QFileInfo info(FileName);
  // Only the last extension is dropped: "out/rent.v2.csv" gives "out/rent.v2", and with several
  // procedures GetRent is written to "out/rent.v2_GetRent.csv".
  const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
  QStringList written;
  const bool done = shown([&] {
    TADOStoredProc reportProcsSP;
    reportProcsSP.SetConnection(MainDM->ADOConnection);
    reportProcsSP.SetProcedureName(QStringLiteral("sa_Report_GetReportProc_ByReportID"));
    OpenWith(reportProcsSP, {{"ReportID", ReportID}});
    // A report of one data procedure goes to the file the user chose; one
    // of several writes a file per procedure, named after it, and says so.
    const bool several = reportProcsSP.RecordCount() > 1;
    for (reportProcsSP.First(); !reportProcsSP.Eof(); reportProcsSP.Next()) {
      const QString procName = reportProcsSP.FieldByName(u"ProcName").AsString();
      const WaitCursor wait;
      // Declared inside the loop so that each data set is freed before the next one is opened.
      QObject run;
      TADOStoredProc *proc = openDataProc(&run, procName, ParamStr);
      const QString file =
          several ? base + QLatin1Char('_') + safeFileName(procName) + QStringLiteral(".csv") : FileName;
      MainDM->ExportDataSetToCsv(*proc, file);
      // Noted only after the export succeeds. If a later procedure fails, the files written before
      // it stay, but just the error is shown and not the list.
      written << QDir::toNativeSeparators(file);
    }
  });
  if (done && written.size() > 1)
    MessageDlg(QStringLiteral("The report has %1 sets of data; each was written to a file of its own:\r\n%2")
                   .arg(written.size())
                   .arg(written.join(QStringLiteral("\r\n"))),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, QApplication::activeWindow());
  return done;
}

// Asks for the reports by the form's runtime class name and the session's user, so renaming a form
// class changes which reports its menu offers. Items are added to what the menu already holds, and
// errors go to the caller.
void TReportDM::FillReportMenu(QWidget *Form, QMenu *Menu, const std::function<void(QAction *)> &OnClick) {
  TADOStoredProc reportListSP;
  reportListSP.SetConnection(MainDM->ADOConnection);
  reportListSP.SetProcedureName(QStringLiteral("sa_Report_ReportList_ByUserIDFormName"));
  OpenWith(reportListSP,
           {{"FormName", QString::fromLatin1(Form->metaObject()->className())}, {"UserID", MainDM->UserID}});
  for (reportListSP.First(); !reportListSP.Eof(); reportListSP.Next()) {
    QAction *item = Menu->addAction(reportListSP.FieldByName(u"ReportName").AsString());
    // The menu would own the item otherwise; with the form as parent it lives as long as the form.
    item->setParent(Form);
    item->setProperty(kTag, reportListSP.FieldByName(u"ReportID").AsLargeInt());
    // With the form as context the connection ends when the form is destroyed. OnClick is copied
    // into the handler, so the caller's function object need not outlive this call.
    QObject::connect(item, &QAction::triggered, Form, [OnClick, item] { OnClick(item); });
  }
}

void TReportDM::RunReportForForm(QAction *MenuItem, qint64 PrimaryID, const std::vector<qint64> &SelectedIDs,
                                 const std::vector<int> &DocumentTypeIDs, const QString &FormName) {
  TReportParamDlg dialog(QApplication::activeWindow());
  dialog.SetPrimaryID(PrimaryID);
  dialog.SelectedIDs = SelectedIDs;
  dialog.DocumentTypeIDs = DocumentTypeIDs;
  dialog.FormName = FormName;
  // The dialog gets its keys, document types and form name before the report is loaded. Without a
  // menu item the key is 0, and the dialog is not shown when loading gives False.
  if (!dialog.LoadReport(MenuItem ? MenuItem->property(kTag).toLongLong() : 0))
    return;
  dialog.exec();
}
