#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TADOStoredProc;
class TDataSet;
class TLookupComboBox;

// The report data module: turns a stored report definition and a report
// parameter string into a PDF in memory, and previews, prints, saves,
// e-mails or attaches it; exports the report's data as CSV; fills Reports
// menus and builds the parameter controls of the run dialog and the report
// list. Works on MainDM's connection, on the user-interface thread.
class TReportDM : public QObject {
  Q_OBJECT
public:
  explicit TReportDM(QObject *parent = nullptr);

  // False after telling the user why (empty report, failing procedure,
  // invalid layout...); on True pdf holds the document.
  bool GenerateReport(qint64 ReportID, const QString &ParamStr, QByteArray &pdf);
  QString GetReportFileName(qint64 ReportID);
  bool SaveReportToFile(qint64 ReportID, const QString &ParamStr, const QString &FileName);
  bool PreviewReport(qint64 ReportID, const QString &ParamStr);
  // False also when the user cancelled the print dialog.
  bool PrintReport(qint64 ReportID, const QString &ParamStr);
  bool EmailReport(qint64 ReportID, const QString &ParamStr);
  bool AttachReportDocument(qint64 ReportID, int DocumentTypeID, qint64 DocumentCategoryID, const QString &ParamStr,
                            qint64 PrimaryID);
  // Asks for the file, then ExportReportCsvTo; True when cancelled.
  bool ExportReportCsv(qint64 ReportID, const QString &ParamStr);
  // One file per data procedure: the file name without its extension, "_",
  // the procedure and ".csv". A failure is shown and gives False.
  bool ExportReportCsvTo(qint64 ReportID, const QString &ParamStr, const QString &FileName);
  // Binds the procedure's input parameters from the parameter string.
  void BindProcParameters(TADOStoredProc &Proc, const QString &ParamStr);

  void FillReportMenu(QWidget *Form, QMenu *Menu, const std::function<void(QAction *)> &OnClick);
  void RunReportForForm(QAction *MenuItem, qint64 PrimaryID, const std::vector<qint64> &SelectedIDs,
                        const std::vector<int> &DocumentTypeIDs, const QString &FormName);

  // One parameter row in ScrollBox (a widget with a vertical box layout),
  // its controls owned by Owner.
  void BuildParameterControls(QWidget *Owner, QWidget *ScrollBox, QList<QWidget *> &ParamLabels,
                              QList<QWidget *> &ParamControls, const QString &ParamName,
                              const QString &ParamCaption, const QString &ParamType,
                              const QString &LookupProcName, const QString &LookupFieldName,
                              const QString &LookupSelected, bool Required, bool ScheduleMode);
  // A row of controls for every parameter of a report, in its order.
  void BuildReportParameterControls(QWidget *Owner, QWidget *ScrollBox, qint64 ReportID,
                                    QList<QWidget *> &ParamLabels, QList<QWidget *> &ParamControls,
                                    bool ScheduleMode);
  QString BuildParameterString(const QList<QWidget *> &ParamControls);
  // Puts the values of a parameter string back into the controls it names;
  // items that name no control are ignored.
  void SetParameterValues(const QList<QWidget *> &ParamControls, const QString &ParamStr);
  bool CheckRequiredParameters(const QList<QWidget *> &ParamControls, const QList<QWidget *> &ParamLabels);
  void ParamLookupBeforeDropDown(TLookupComboBox *control);

  // The mail client: started with "--subject", the file name and "--attach",
  // the file (xdg-email's arguments).
  QString MailProgram = QStringLiteral("xdg-email");
  // Where e-mailed reports wait for the mail program; empty: the user's
  // cache folder.
  QString MailAttachmentFolder;
  // The file the last preview, print or e-mail wrote.
  QString LastOutputFile;

private:
  QString tempReportFile(qint64 ReportID, bool stamped);
  // A new file, in a folder of its own that outlives the program, for one
  // e-mail's report.
  QString mailAttachmentFile(qint64 ReportID);
  bool writeReport(qint64 ReportID, const QString &ParamStr, const QString &fileName);
  TADOStoredProc *openDataProc(QObject *owner, const QString &procName, const QString &paramStr);
};

extern TReportDM *ReportDM;

// The data procedure (or lookup or chart procedure) a definition names,
// checked against the catalogue; an unknown one is an error naming it.
void CheckDefinedProcedure(const QString &procName, const QString &what);
