#pragma once

// The Validation and Duplicate pages of a record form, and the validation
// rules the administrators keep per table.
//
// How a record form uses it (in its FormCreate, after its editors and field
// bindings exist; bindings must be children of the form, e.g.
// new TFieldBindings(JobSP, this), so the control map can find them):
//
//   Validation = new TValidationPage(this);           // builds SearchPageControl
//   Validation->InsertResultsPage(SearchResultsTS);    // page 0, the default
//   splitter->addWidget(Validation);                   // upper pane
//   Validation->BuildControlMap();                     // from the form's bindings
//   Validation->AddControlMapping(NotesEdit, "JobSP", "Notes"); // what the scan misses
//   ActionList gets Validation->ClearAllValidationMessagesAction and the
//   three duplicate actions; the duplicate page calls back through
//   NoOpHook / CancelRecord / SetPrimaryID / EditRecord.
//
// A form that already has a page control passes it instead:
//   Validation = new TValidationPage(this, SearchPageControl);
//
// The save road:
//   Validation->ClearValidationMessages();
//   if (!Validation->ValidateDataSet(*JobSP, QString(), "Job")) return; // page shown
//
// SetFormState brings the results page back with ShowResultsPage().

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TADOConnection;
class TADOStoredProc;
class TDataSet;
class TField;
class TFieldBindings;
class TGridLink;

// TValidationRuleType: 1 to 21.
enum TValidationRuleType {
  vrtRequired = 1,
  vrtGreaterThanValue, vrtLessThanValue, vrtEqualToValue,
  vrtGreaterThanField, vrtLessThanField, vrtEqualToField,
  vrtGreaterThanToday, vrtLessThanToday, vrtEqualToToday,
  vrtGreaterOrEqualValue, vrtLessOrEqualValue,
  vrtGreaterOrEqualField, vrtLessOrEqualField,
  vrtGreaterOrEqualToday, vrtLessOrEqualToday,
  vrtNotEqualToValue, vrtNotEqualToField,
  vrtInList, vrtNotInList,
  vrtRuleProcedure
};

// TRuleApplyState: 1 always, 2 only inserting, 3 only editing.
enum TRuleApplyState { rasAlways = 1, rasInsert = 2, rasEdit = 3 };

// One failure line of the validation list.
struct TNodeData2 {
  QString FieldName;
  QString DatasetName;
  QString Message;
  int DataTableID = -1;
  int Level = 0;
};

// One row of the control map: which control shows which field of which
// dataset.
struct TControlMapping {
  QPointer<QWidget> Control;
  QString DatasetName;
  QString FieldName;
};

// One rule row as ValidateDataSet applies it.
struct TValidityRule {
  QString FieldName;
  QString DisplayName;
  bool RequiredToSave = true;
  int ApplyStateID = rasAlways;
  int RuleTypeID = vrtRequired;
  QVariant RuleValue;
  QString RuleValueDescriptionList;
  QString Message;
};

class TValidationPage : public QWidget {
  Q_OBJECT
public:
  // form: the record form whose controls are mapped and focused.
  // pageControl: the form's own page control; null builds one here
  // (SearchPageControl, tabs hidden) that fills this widget.
  explicit TValidationPage(QWidget *form, QTabWidget *pageControl = nullptr);
  ~TValidationPage() override;

  // The connection of the rule lists and rule procedures; MainDM's main
  // connection when none is set.
  void SetConnection(TADOConnection *connection);

  // --- pages
  QTabWidget *SearchPageControl = nullptr;
  QWidget *ValidationTS = nullptr;
  QTreeWidget *ValidationTV = nullptr;
  QWidget *DuplicationTS = nullptr;
  QTableView *sa_PossibleDuplicatesGrid = nullptr;
  TADOStoredProc *sa_PossibleDuplicatesSP = nullptr;
  // Puts the form's results page first and makes it the default.
  void InsertResultsPage(QWidget *searchResultsTS, const QString &caption = QStringLiteral("Search Results"));
  void ShowResultsPage();
  void ShowValidationPage();
  void ShowDuplicationPage();

  // --- actions (category in the "Category" property)
  QAction *ClearAllValidationMessagesAction = nullptr;
  QAction *ViewSelectedDuplicateAction = nullptr;
  QAction *CancelNewDuplicateAction = nullptr;
  QAction *ContinueWithNewDuplicationAction = nullptr;

  // --- what the duplicate actions call on the form
  std::function<void(qint64)> NoOpHook;
  std::function<void()> CancelRecord;   // the action of TemplateCancelBtn
  std::function<void(qint64)> SetPrimaryID;
  std::function<void()> EditRecord;     // the action of TemplateEditBtn

  // --- procedures on the main connection
  TADOStoredProc *sa_MandatoryFields_FieldList_ForTableNameSP = nullptr;
  TADOStoredProc *sa_MandatoryFields_FieldRuleListSP = nullptr;
  TADOStoredProc *LU_DataTable_List_AllSP = nullptr;

  // --- the control map (ControlMemTable)
  // Empties the map and adds every editor of a field binding found among
  // the form's children (TFieldBindings and loose TFieldBinding objects);
  // the dataset name is the binding dataset's objectName.
  void BuildControlMap();
  void AddControlMapping(QWidget *control, const QString &datasetName, const QString &fieldName);
  void AddControlMappings(const TFieldBindings &bindings, const QString &datasetName = QString());
  // Case-insensitive on both names; controls that are gone are left out.
  QList<QWidget *> MappedControls(const QString &datasetName, const QString &fieldName) const;
  const std::vector<TControlMapping> &ControlMemTable() const { return m_controlMap; }

  // --- validation
  // Applies the rules of tableName to the current record of dataSet. An
  // empty datasetName takes dataSet's objectName. True when no rule failed;
  // earlier failures are kept. Unless silent, failures bring ValidationTS
  // forward. The today rules (8-10, 15, 16) run only with checkTodayRules.
  bool ValidateDataSet(TDataSet &dataSet, const QString &datasetName, const QString &tableName,
                       bool silent = false, bool checkTodayRules = true);
  void ClearValidationMessages();
  // Adds a line unless one with the same DataTableID, FieldName and Message
  // is listed; fieldDisplayName, tableName and the reserved values are not
  // stored.
  void AddValidationMessage(const QString &fieldName, const QString &message, const QString &fieldDisplayName,
                            const QString &tableName, const QString &datasetName, int dataTableID,
                            int reserved1 = 0, int reserved2 = 0);
  // -1 (after a message box) when the table is not in the data-table list.
  int GetDataTableID(const QString &tableName);
  QList<TNodeData2> ValidationMessages() const;
  // The table's display name of a line's DataTableID, as column 0 shows it.
  QString DataTableDisplayName(int dataTableID);

  // Focuses the controls of the focused line, bringing their tab pages
  // forward; controls that cannot take the focus are skipped.
  void ValidationTVDblClick();

  // The colours of marked and holding controls and of the list.
  static QColor FailedColor();
  static QColor HeldColor(const QWidget *control);

Q_SIGNALS:
  void validationMessagesChanged();

private:
  void buildValidationPage();
  void buildDuplicationPage();
  void markControls(const QString &datasetName, const QString &fieldName, bool held);
  bool evaluate(TDataSet &dataSet, const TValidityRule &rule, bool checkTodayRules, QString &message);
  bool runRuleProcedure(TDataSet &dataSet, const TValidityRule &rule, QString &message);
  void checkUniquenessColumn();
  qint64 selectedDuplicateID() const;
  TADOConnection *connection() const;

  QPointer<QWidget> m_form;
  QPointer<TADOConnection> m_connection;
  std::vector<TControlMapping> m_controlMap;
  TGridLink *m_duplicatesLink = nullptr;
  bool m_duplicateColourErrorShown = false;
};
