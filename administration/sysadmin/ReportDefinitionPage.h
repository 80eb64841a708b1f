#pragma once

#include <QByteArray>
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TDeclaredEnabling;

struct TReportProcRow {
  QString ProcName;
  QString RPDSName;
};

struct TReportParamRow {
  QString ParamName;
  QString ParamCaption;
  QString ParamType;
  bool Required = false;
  QString LookupProcName;
  QString LookupFieldName;
  QString LookupSelected;
};

// A report as the page edits it: the header, its procedures, forms and
// parameters in order, and its layout.
struct TReportDefinition {
  qint64 ReportID = 0;
  QString ReportName;
  QVariant ReportCategoryID;
  qint64 ChildReportID = 0;
  QString ReportDesc;
  bool Export = false;
  bool InActive = false;
  QByteArray Report;
  bool LayoutChanged = false;
  std::vector<TReportProcRow> Procs;
  QStringList Forms;
  std::vector<TReportParamRow> Params;
};

// The parameters of a report after its procedures changed: those the
// procedures still take keep what was set for them, in their order; new
// ones follow, captioned by their name without "@".
std::vector<TReportParamRow> MergeReportParams(const std::vector<TReportParamRow> &kept,
                                               const std::vector<std::pair<QString, QString>> &taken);

// The layout editor Design hands a report's layout to: the layout text,
// checked by the report engine before it is taken back.
class TReportLayoutDlg : public QDialog {
  Q_OBJECT
public:
  explicit TReportLayoutDlg(const QByteArray &layout, QWidget *parent = nullptr);
  QByteArray Layout() const;
  void OKBtnClick();

  QPlainTextEdit *LayoutEdit = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
};

// The report-definition page of the system administration dialog. A report
// is edited from "Edit Report" to "Save Report" or "Cancel Changes" and
// saved whole by one call of the server; copy, delete, restore, export and
// import act at once, outside an edit.
class TReportDefinitionPage : public QWidget {
  Q_OBJECT
public:
  explicit TReportDefinitionPage(QWidget *parent = nullptr);

  void OpenPage();
  void ClosePage();
  bool Editing() const { return m_editing; }

  void FilterReports();
  bool SelectReport(const QString &name);
  void ReportListSPAfterScroll();
  void LoadReport(qint64 reportId);

  void RzToolbarButton1Click(); // Edit Report
  void RzToolbarButton2Click(); // Save Report
  void RzToolbarButton4Click(); // Cancel Changes
  void RzToolbarButton5Click(); // Delete Report
  void ReportCopyBtnClick();
  void ReportDesignBtnClick();
  void ReportAddProcBtnClick();
  void ReportDelProcBtnClick();
  void ReportAddFormBtnClick();
  void ReportDelFormBtnClick();
  void ReportDeleteParamBtnClick();
  void ReportParamUpbtnClick();
  void ReportParamDownBtnClick();
  void RefreshReportParams();
  void ReportClearLookupBtnClick();
  void LoadParamLookupFields();
  // The history menu as "Restore Report" shows it, and one entry restored.
  QMenu *ReportHistoryMenu();
  void RestoreHistoryItemClick(qint64 reportHistoryId);
  bool ExportReport(const QString &fileName);
  bool ImportReport(const QString &fileName);
  void SelectParam(int row);

  const TReportDefinition &Report() const { return m_report; }
  qint64 CurrentReportID = 0;

  QLineEdit *FilterReportNameEdit = nullptr;
  QComboBox *FilterReportCategoryLuCmb = nullptr;
  QComboBox *FilterReportFormLuCmb = nullptr;
  QPushButton *FilterReportBtn = nullptr;
  QListWidget *ReportListGrid = nullptr;
  QToolButton *RzToolbarButton1 = nullptr;
  QToolButton *RzToolbarButton2 = nullptr;
  QToolButton *RzToolbarButton4 = nullptr;
  QToolButton *RzToolbarButton5 = nullptr;
  QToolButton *ReportCopyBtn = nullptr;
  QToolButton *ReportExportBtn = nullptr;
  QToolButton *ReportImportBtn = nullptr;
  QToolButton *ReportDesignBtn = nullptr;
  QToolButton *ReportRestoreHistoryBtn = nullptr;
  QGroupBox *ReportDetailPnl = nullptr;
  QLineEdit *ReportNameEdit = nullptr;
  QComboBox *ReportCategoryLuCmb = nullptr;
  QComboBox *ChildReportLuCmb = nullptr;
  QPlainTextEdit *ReportDescMemo = nullptr;
  QCheckBox *ExportChk = nullptr;
  QCheckBox *InActiveChk = nullptr;
  QTableWidget *ReportProcGrid = nullptr;
  QToolButton *ReportAddProcBtn = nullptr;
  QToolButton *ReportDelProcBtn = nullptr;
  QTableWidget *ReportFormGrid = nullptr;
  QToolButton *ReportAddFormBtn = nullptr;
  QToolButton *ReportDelFormBtn = nullptr;
  QTableWidget *ReportParamGrid = nullptr;
  QToolButton *ReportParamUpbtn = nullptr;
  QToolButton *ReportParamDownBtn = nullptr;
  QToolButton *ReportDeleteParamBtn = nullptr;
  QPushButton *ReportRefreshParamBtn = nullptr;
  QGroupBox *ReportParamLookupPnl = nullptr;
  QComboBox *ReportLookupProcEdit = nullptr;
  QComboBox *ReportLookupFieldCmb = nullptr;
  QComboBox *ReportLookupSelectedCmb = nullptr;
  QPushButton *ReportClearLookupBtn = nullptr;
  TDeclaredEnabling *Enabling = nullptr;

private:
  void declareEnabling();
  void build();
  void SetReportEditState(bool editing);
  void showReport();
  void showProcs();
  void showForms();
  void showParams();
  void showParamLookup();
  void takeHeader();
  void takeGrids();
  void takeParamLookup();
  QString definitionJson() const;
  QString procNamesJson() const;
  QComboBox *procCombo(const QString &value);
  QComboBox *formCombo(const QString &value);
  void moveParam(int step);
  void reloadChildList();

  TReportDefinition m_report;
  QStringList m_procNames;  // the report procedures on offer
  QStringList m_procShort;  // their short names, as the grid shows them
  QStringList m_formNames;
  QStringList m_lookupProcs;
  int m_param = -1;
  bool m_editing = false;
  bool m_showing = false;
};
