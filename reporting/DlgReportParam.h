#pragma once

#include "TemplateFrmMenuBase.h"

#include <QList>
#include <functional>
#include <vector>

class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TADOStoredProc;
class TDeclaredEnabling;

// The run dialog of a report chosen on a record form's Reports menu: asks
// the report's parameters and runs it for the form's record, or for every
// selected search row, to preview, printer, PDF file, CSV, e-mail or a
// document of the record.
class TReportParamDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TReportParamDlg(QWidget *parent = nullptr);

  void SetPrimaryID(qint64 primaryId) { PrimaryID = primaryId; }
  // False (after saying why) when the report cannot be loaded.
  bool LoadReport(qint64 reportId);

  qint64 ReportID = 0;
  qint64 PrimaryID = 0;
  std::vector<qint64> SelectedIDs;
  std::vector<int> DocumentTypeIDs;
  QString FormName;
  bool Cancelled = false;

  QList<QWidget *> ParamControls;
  QList<QWidget *> ParamLabels;

  QScrollArea *ReportScrollBox = nullptr;
  QPushButton *PreviewBtn = nullptr;
  QPushButton *PrintBtn = nullptr;
  QPushButton *SaveBtn = nullptr;
  QPushButton *ExportBtn = nullptr;
  QPushButton *EmailBtn = nullptr;
  QPushButton *AttachBtn = nullptr;
  QProgressBar *ProgressBar = nullptr;
  QRadioButton *OneCheck = nullptr;
  QRadioButton *AllCheck = nullptr;
  QPushButton *CancelBtn = nullptr;
  QMenu *DocumenttMenu = nullptr;
  TADOStoredProc *ReportDetailSP = nullptr;
  TADOStoredProc *ReportParamsSP = nullptr;
  TADOStoredProc *DocumentTypesSP = nullptr;
  // The buttons' enabling: the report's kind, one record or all.
  TDeclaredEnabling *Enabling = nullptr;

  // The parameter string of record key.
  QString ParameterString(qint64 key);
  void DocumentTypeMenuClick(int documentTypeId);

private:
  enum class Output { Preview, Print, Save, Export, Email, Attach };
  void run(QPushButton *button, Output output);
  bool runOne(Output output, qint64 key, const QString &fileName, int documentTypeId, qint64 categoryId);
  // Every selected key (or the record alone) until one fails or Cancel.
  void runAll(const std::function<bool(qint64)> &runKey);
  void attach(int documentTypeId);
  void modeChanged();
  // The button whose work runs (none: nullptr); it is not pressed again.
  void busyWith(QPushButton *button);
  QWidget *m_params = nullptr;
  bool m_exportOnly = false;
  QPushButton *m_busy = nullptr;
};
