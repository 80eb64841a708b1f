#pragma once

#include "SelectedColumns.h"
#include "TemplateFrmMenuBase.h"

#include <QVariant>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class TDeclaredEnabling;
class TLookupDefinitionPage;
class TReportDefinitionPage;

// A search filter of a form as the page edits it.
struct TSearchFilterRow {
  QVariant SearchID;
  int FormID = 0;
  QString DisplayName;
  int FieldOrderID = 0;
  QString ProcName;
  QString FieldType;
  QString LookupProcName;
  QString LookupField;
  QString LookupSelected;
  bool InActive = false;
};

// The administrator's editor of what drives the record forms: on the
// search-field page, each form's search filters and default result
// columns. Edits are held in the page until Save sends them to the server
// in one step; Cancel drops them.
class TSysAdminDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSysAdminDlg(QWidget *parent = nullptr);

  // --- the frame
  void ExitBtnClick();
  // The page change as the tabs ask for it; false (and the page stays) when
  // the current page holds unsaved work.
  bool PageControlChanging(int newIndex);
  bool FormCloseQuery();

  // --- the search-field page
  void FormListSPAfterScroll();
  void NewSearchFieldBtnClick();
  void EditSearchFieldBtnClick();
  void SaveSearchFieldBtnClick();
  void CancelSearchFieldBtnClick();
  void SearchFilterUpBtnClick();
  void SearchFilterDownBtnClick();
  void SelectedStringPropertyBtnClick();
  void LookupSelectedStringPropertyBtnClick();
  void SearchFieldTimerTimer();
  void SearchExportBtnClick();
  void SearchImportBtnClick();
  // Export and import of the current filter to and from a file the user
  // chose; true when it was done.
  bool ExportSearchFilter(const QString &fileName);
  bool ImportSearchFilter(const QString &fileName);
  // Selects a form of the list by caption; false when it is not listed.
  bool SelectForm(const QString &caption);
  void SelectFilter(int row);

  bool SearchEditing() const { return m_searchEditing; }
  int CurrentFormID = 0;
  const std::vector<TSearchFilterRow> &Filters() const { return m_filters; }
  const std::vector<TSelectedField> &ResultColumns() const { return m_resultColumns; }
  const std::vector<TSelectedField> &LookupColumns() const { return m_lookupColumns; }

  QTabWidget *PageControl = nullptr;
  QWidget *SearchFieldTab = nullptr;
  TReportDefinitionPage *ReportTab = nullptr;
  TLookupDefinitionPage *LookupTab = nullptr;
  QListWidget *FormListGrid = nullptr;
  QTableWidget *SearchFieldGrid = nullptr;
  QGroupBox *FilterOptionPnl = nullptr;
  QLineEdit *DisplayNameEdit = nullptr;
  QComboBox *ProcNameLUCmb = nullptr;
  QComboBox *FieldTypeCmb = nullptr;
  QSpinBox *FieldOrderEdit = nullptr;
  QCheckBox *InActiveChk = nullptr;
  QGroupBox *LookupPnl = nullptr;
  QComboBox *LookupProcNameLUCmb = nullptr;
  QComboBox *LookupFieldCmb = nullptr;
  QTableWidget *LookupSelectedGrid = nullptr;
  TDeclaredEnabling *Enabling = nullptr;
  QPushButton *LookupSelectedStringPropertyBtn = nullptr;
  QTableWidget *SelectedGrid = nullptr;
  QPushButton *SelectedStringPropertyBtn = nullptr;
  QToolButton *SearchImportBtn = nullptr;
  QToolButton *NewSearchFieldBtn = nullptr;
  QToolButton *EditSearchFieldBtn = nullptr;
  QToolButton *SaveSearchFieldBtn = nullptr;
  QToolButton *CancelSearchFieldBtn = nullptr;
  QToolButton *SearchFilterUpBtn = nullptr;
  QToolButton *SearchFilterDownBtn = nullptr;
  QToolButton *SearchExportBtn = nullptr;
  QTimer *SearchFieldTimer = nullptr;

protected:
  void OkClicked() override;
  void CancelClicked() override;

private:
  void buildSearchPage();
  void openSearchPage();
  void SetSearchBrowseState(bool browse);
  // Which controls of the search-field page are enabled in browse and in
  // an edit of a form's filters.
  void declareEnabling();
  void UpdateLookupPanel();
  void LoadSearchForm(int formId);
  void LoadSearchColumns();
  void LoadLookupColumns();
  void showFilters();
  void showFilter();
  void takeEditors();
  void keepLookupColumns();
  void showColumns(QTableWidget *grid, const std::vector<TSelectedField> &columns);
  void moveFilter(int step);
  bool editColumns(QTableWidget *grid, const QString &procedure, std::vector<TSelectedField> &columns);

  std::vector<TSearchFilterRow> m_filters;
  std::vector<TSelectedField> m_resultColumns;
  std::vector<TSelectedField> m_lookupColumns;
  QString m_searchProcName;
  int m_row = -1;
  int m_page = 0;
  bool m_searchEditing = false;
  bool m_deleteLayouts = false;
  bool m_showing = false;
};

// Makes the dialog known to the form registry.
void RegisterSysAdminForms();
