#pragma once

#include "EditSession.h"
#include "FormActions.h"
#include "FormRegistry.h"
#include "IdleCancellable.h"
#include "TemplateFrmChild.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSize>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class QToolButton;
class TADOStoredProc;
class TDataSet;
class TDateEdit;
class TFieldBindings;
class TFlowLayout;
class TGridLink;
class TLookupComboBox;
class TTimeEdit;
class TADOConnection;
class TsaADOConnection;
class TValidationPage;
class TGridMenu;
class TFileDropHandler;
class THintHandler;
class TMemTable;
class TMainDM;
class TProjectTemplateMaintenanceFrm;
class TStateRightsTable;
class TFieldLinks;
struct TLinkDecl;
namespace FormBuilder {
class TPageParts;
}

// 0 browse, 1 insert, 2 edit.
enum TFormState : quint8 { fsBrowse = 0, fsInsert = 1, fsEdit = 2 };

// One search field of a form, as its search definition holds it.
struct TSearchFieldDef {
  QVariant SearchID; // the result layout applies only when not null
  int FormID = 0;
  QString DisplayName;
  QString ProcName;
  QString FieldType;
  QString LookupProcName;
  QString LookupField;
  QString LookupSelected;
};

// The controls of one filter row of the search panel.
struct TSearchClause {
  int Row = 1;
  QWidget *Panel = nullptr;
  QComboBox *SearchFieldsDBCombo = nullptr;
  QComboBox *TextMatchTypeCombo = nullptr;
  QLineEdit *StringSearch = nullptr;
  QLineEdit *IntegerSearchStart = nullptr;
  QLineEdit *IntegerSearchEnd = nullptr;
  TDateEdit *DateSearchStart = nullptr;
  TDateEdit *DateSearchEnd = nullptr;
  TTimeEdit *TimeSearchStart = nullptr; // shown for "datetime" fields
  TTimeEdit *TimeSearchEnd = nullptr;
  QComboBox *BitSearch = nullptr;
  TLookupComboBox *LookupSearch = nullptr;
  TADOStoredProc *LookupSP = nullptr;
  QToolButton *RemoveSearchFilterBtn = nullptr; // rows 2 and 3
  int FieldIndex = -1;                          // into SearchFields
};

// The frame of every record form: the search panel and result grid on top,
// the form's own pages below, New/Edit/Save/Cancel/Refresh and a status
// line; one record at a time, identified by PrimaryID, in one of three
// states.
class TTemplateMaintenanceFrm : public TTemplateChildFrm {
  Q_OBJECT
public:
  explicit TTemplateMaintenanceFrm(QWidget *parent = nullptr);
  ~TTemplateMaintenanceFrm() override;
  // The record form a widget sits on; null on a dialog.
  static TTemplateMaintenanceFrm *Of(QWidget *widget);

  // --- the record and the state
  qint64 PrimaryID = -1;
  TFormState FormState = fsBrowse;
  QDateTime BeginEditDate;
  // Key of the search definitions, comments and per-user settings.
  QString FormCaption;
  QString WindowCaption;
  bool Initialised = false;
  // True once FormCreate has failed and the window is closing.
  bool CreationFailed() const { return m_creationFailed; }

  // --- layout
  QWidget *TemplateSearchPanel = nullptr;
  QWidget *SearchClausePanel = nullptr;
  // Rows 2 and 3 have no widgets (null Panel) until first shown.
  TSearchClause Clauses[3];
  QToolButton *AddSearchFilterBtn = nullptr;
  QPushButton *GoBtn = nullptr;
  QCheckBox *InactiveSearchCB = nullptr;
  QPushButton *PrintResultsBtn = nullptr;
  QPushButton *ExportBtn = nullptr;
  QPushButton *AdvancedSearchBtn = nullptr;
  QSplitter *SplitterPanel = nullptr;
  // The Validation and Duplicate pages and their page control.
  TValidationPage *Validation = nullptr;
  QTabWidget *SearchPageControl = nullptr;
  QWidget *SearchResultsTS = nullptr;
  QWidget *ValidationTS = nullptr;
  QWidget *DuplicationTS = nullptr;
  QTableView *SearchResultsDBGrid = nullptr;
  QWidget *TemplateDetailsPanel = nullptr;
  QWidget *TemplateBtnPanel = nullptr;
  QPushButton *TemplateNewBtn = nullptr;
  QPushButton *TemplateEditBtn = nullptr;
  QPushButton *TemplateSaveBtn = nullptr;
  QPushButton *TemplateCancelBtn = nullptr;
  QPushButton *TemplateRefreshBtn = nullptr;
  QPushButton *TemplateExitBtn = nullptr;
  QWidget *TemplateStatusPanel = nullptr;
  QLabel *PrimaryIDPnl = nullptr;
  QLabel *CountLabel = nullptr;
  QTimer *ScrollTimer = nullptr;
  QAction *NewAction = nullptr;
  QAction *EditAction = nullptr;
  QAction *SaveAction = nullptr;
  QAction *CancelAction = nullptr;
  QAction *RefreshAction = nullptr;
  QAction *ExecuteSearch = nullptr;

  // --- search (main connection); the rows are copied into
  // sa_SearchResults_DS, which the grid shows and saves change in memory only.
  TADOStoredProc *sa_SearchResultsSP = nullptr;
  TMemTable *sa_SearchResults_DS = nullptr;
  TGridLink *SearchResultsLink = nullptr;
  std::vector<TSearchFieldDef> SearchFields;
  QString SearchProcName;
  int FontColorColumnIndex = -1;
  int BackgroundColorColumnIndex = -1;

  // Creation: search definitions, first search field, panel arrangement.
  // On failure the error is shown and the window closes.
  void FormCreate() override;

  virtual void NoOpHook(qint64 ID);
  virtual void SetFormState(int State);
  // Shows Value in PrimaryIDPnl; storing and loading are the record form's.
  virtual void SetPrimaryID(qint64 Value);
  void RefreshActionExecute();

  // --- search
  bool LoadSearchDefinitions(QString &Message);
  void GoBtnClick();
  // Runs procedure (its inputs set by fill) into the results, as Go does.
  void runSearchProcedure(const QString &procedure, const std::function<void(TADOStoredProc &)> &fill);
  void ExecuteSearchExecute();
  // A field chosen in filter row 1..3 (by its ProcName or DisplayName).
  void ChooseSearchField(int row, const QString &field);
  void SearchFieldsDBComboCloseUp(int row);
  void TextMatchTypeComboCloseUp(int row);
  void SetSearchCondition(int row, int conditionValue);
  void AddSearchFilterBtnClick();
  void RemoveSearchFilterBtnClick(int row);
  void ArrangeSearchPanel();
  // The parameters the search procedure gets from the filter rows; throws
  // with a message naming a value that does not parse.
  void FillSearchParameters(TADOStoredProc &proc);
  const TSearchFieldDef *CurrentSearchField(int row) const;
  void ApplyResultLayout();
  void SaveResultLayout();
  void AddColourColumns();
  void FindColourColumns();
  // The result layout text of the grid as it is now.
  QString ResultLayoutText() const;
  // CountLabel: the number of result rows.
  void ShowResultCount();
  // Reads the search fields again before a field list drops down; the rows
  // keep the fields they show.
  void SearchFieldsDBComboDropDown(int row);

  // --- validation (the Validation page)
  void ClearValidationMessages();
  bool ValidateDataSet(TDataSet &DataSet, const QString &TableName, bool Silent = false,
                       bool CheckTodayRules = true);

  void SaveGridPositions();
  void RestoreGridPositions();
  // Also the height a shrunken details pane returns to on Insert and Edit.
  // The pane takes more when what it holds needs it, and always leaves the
  // search results room for a few rows.
  void SetDetailsPanelHeight(int Height);
  void ShowTabSheet(QWidget *Sheet);
  static bool IsSearchControlName(const QString &Name);

  void setVisible(bool visible) override;

protected:
  // The results opened: count, limit warning, and the record of the
  // current row loaded (key 0 when none).
  virtual void SearchResultsAfterOpen();
  // 200 ms after the results last moved: the record of the current row.
  virtual void ScrollTimerTimer();
  void SearchResultsScrolled();
  // Enter in a filter row searches.
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool FormCloseQuery() override;
  void FormClose() override;
  // Closes the window after a failed creation.
  void FailCreation(const QString &message, int kind);
  // Result columns named like a search field take its shown name.
  void captionResultColumns();

private:
  void buildLayout();
  void buildSearchClause(TSearchClause &clause, QWidget *parent);
  void showValueControls(TSearchClause &clause, const TSearchFieldDef *field);
  void fillConditions(TSearchClause &clause, const QString &fieldType);
  void clearClauseValues(TSearchClause &clause);
  std::vector<TSearchFieldDef> readSearchFields() const;
  void fillSearchFieldCombo(TSearchClause &clause);
  void fillSearchFieldCombos();
  bool clauseShown(int row) const;
  // Filter row 1..3, built (hidden) on first use.
  TSearchClause &clause(int row);
  // Brings the details pane back for editing (see SetDetailsPanelHeight).
  void restoreDetailsPanel();
  // The height the details pane needs to show what it holds without a
  // scroll bar, the page in front included (where the window is too low
  // for it, that page scrolls itself, or the whole pane where the page
  // would be left less than a few rows).
  int detailsContentHeight() const;
  // The height a page in front that scrolls on its own needs beyond what
  // the pages' stack asks for.
  int pageInFrontShortfall() const;
  // The height of the results grid's header and rows, with its scroll bar
  // and frame when asked.
  // Hides the search results for the details' sake, or shows them again.
  void toggleResultsPane();
  int resultsPaneHeight(int rows, bool scrollBar) const;
  // The least height of the results pane: the grid's header and three rows,
  // or a third of a splitter of total height on a small window.
  int resultsPaneFloor(int total) const;
  // The details pane's height in a splitter of total height.
  int detailsPaneTarget(int total) const;
  // Opens a results pane too small to show one row once there are results
  // to see (after a search, and back in browse after Save or Cancel).
  void showResultsPane();

  QVBoxLayout *m_clauseRows = nullptr;
  // The search fields and the search buttons, on one line or two.
  TFlowLayout *m_searchLayout = nullptr;
  // The result layout as the server last had it: stored again only when
  // the grid differs, so that a search does not wait for a commit.
  QString m_storedLayout;
  bool m_creationFailed = false;
  std::vector<int> m_savedRows;
  // 0: a third of the splitter.
  int m_detailsRestoreHeight = 0;
};

// The "Change History" tab of a record form: the rows of the current record
// when the option TrackChange is on; a hidden tab otherwise.
class TChangeHistory {
public:
  TChangeHistory(TProjectTemplateMaintenanceFrm *Form, QWidget *TabSheet);
  ~TChangeHistory();
  TChangeHistory(const TChangeHistory &) = delete;
  TChangeHistory &operator=(const TChangeHistory &) = delete;

  void SetPrimaryID(qint64 PrimaryID);
  bool Built() const { return m_built; }
  TADOStoredProc *HistorySP() const { return m_proc; }
  QTableView *ChangeHistoryGrid = nullptr;
  QPlainTextEdit *ChangeMemo = nullptr;

private:
  void showChange();
  TProjectTemplateMaintenanceFrm *m_form;
  QString m_formName;
  QWidget *m_sheet;
  qint64 m_primaryId = -1;
  bool m_built = false;
  TADOStoredProc *m_proc = nullptr;
  TGridLink *m_link = nullptr;
};

// "True"/"False" in any case, or a number where 0 is false; anything else
// (empty included) is false.
bool ProgramOptionIsOn(const QString &text);
// Writes the history row of a save or a form action when TrackChange is on.
void WriteChangeHistory(TProjectTemplateMaintenanceFrm &Form);

// The base of the record forms. A record form declares, in its constructor:
// FormCaption, WindowCaption, FormPrimaryField, TableName, its main dataset
// (DeclareMainDataSet) and further datasets of the record, its lookups,
// commands, fields and pages; then it calls FormCreate(). States, the edit
// lock, the save road, search, history, lookups, declared commands and the
// Reports/Actions buttons are done here; a form adds its own behaviour
// through the hooks below.
class TProjectTemplateMaintenanceFrm : public TTemplateMaintenanceFrm,
                                       public TRecordFormLink,
                                       public TIdleCancellable,
                                       public TSessionHost {
  Q_OBJECT
public:
  explicit TProjectTemplateMaintenanceFrm(QWidget *parent = nullptr);
  ~TProjectTemplateMaintenanceFrm() override;

  // --- what a record form declares
  QString FormPrimaryField;
  void SetFormPrimaryField(const QString &Value) { FormPrimaryField = Value; }
  // The table of the record: keys, validation, defaults and edit locks.
  QString TableName;
  // Field whose value follows WindowCaption + " - " in the caption.
  QString CaptionField;
  // Named in the message when the form's connection cannot open.
  QString ConnectionName;
  // What FormCreate says when a lookup list cannot be opened; the forms
  // word it differently.
  QString LookupOpenRefusal = QStringLiteral("Local lookup table can not open.");
  // Reads and writes the per-user "LastID" of FormCaption.
  bool RemembersLastID = false;
  // Whether Edit refuses deleted and locked records (all forms but a few).
  bool ChecksEdit = true;
  // What Edit says of a record that is gone.
  QString DeletedRecordRefusal;
  // What Edit says of a record another user holds, before their name.
  QString LockedRecordRefusal;
  // Whether a failed commit leaves the form in its state with what was
  // typed (the next Save takes the lock and writes it again) instead of
  // returning to the record as the database holds it.
  bool KeepsEditAfterFailedCommit = false;
  // The size the form opens at and the height its details pane is given
  // (SetDetailsPanelHeight); a form sets them in its constructor only where
  // its own differ. A smaller screen or work area still fits the window.
  QSize DefaultSize{1350, 750};
  int DefaultDetailsPanelHeight = 360;
  // Whether Save and Cancel ask first when the program options say so.
  bool ConfirmsSave = true;
  bool ConfirmsCancel = true;
  int RecordSetID = 0;
  std::vector<int> DocumentTypeIDs;

  // The form's connection: the record, its child lists and their dialogs
  // run on it inside one transaction per edit. In browse it reads through
  // the main connection; each transaction runs on a session of the
  // logged-in user's own, lent by FormCreate's lender for as long as it
  // lasts.
  TsaADOConnection *FormConnection = nullptr;
  // The form's data on FormConnection: the record's lists, their bindings,
  // the edit's transaction, the save pipeline and the rights table. Every
  // dataset the form edits on FormConnection belongs to it.
  TEditSession *Session = nullptr;
  TADOStoredProc *MainDataSet = nullptr;
  // Bindings of the main dataset's fields (FormBuilder places them).
  TFieldBindings *Fields = nullptr;
  // The pages of TemplateDetailsPanel; "Change History" is the last one.
  QTabWidget *DetailsPageControl = nullptr;
  QWidget *ChangeHistoryTS = nullptr;
  std::unique_ptr<TChangeHistory> ChangeHistory;

  // The record's row: a procedure on FormConnection opened with the key as
  // its parameter named like FormPrimaryField.
  TADOStoredProc *DeclareMainDataSet(const QString &procedureName);
  // Further datasets of the record (child lists), opened with the key too;
  // keyParam empty: named like FormPrimaryField.
  TADOStoredProc *DeclareRecordDataSet(const QString &procedureName, const QString &keyParam = {});
  const std::vector<TADOStoredProc *> &RecordDataSets() const { return Session->RecordDataSets(); }
  // A list of the current row of another dataset of the record (a
  // contact's training, a rate set's rates), on FormConnection: reopened
  // with that row's masterKey (as keyParam; empty: "@" + masterKey) whenever
  // the master opens or moves, closed with it, posted before the master
  // moves and by Save after its master, cancelled by Cancel.
  TADOStoredProc *DeclareDetailDataSet(const QString &procedureName, TDataSet *master, const QString &masterKey,
                                       const QString &keyParam = {});
  // The same, each named name (its object name) in the one call.
  TADOStoredProc *DeclareMainDataSet(const char *name, const char *procedure);
  TADOStoredProc *DeclareRecordDataSet(const char *name, const char *procedure, const char *keyParam = nullptr);
  TADOStoredProc *DeclareDetailDataSet(const char *name, const char *procedure, TDataSet *master, const char *masterKey,
                                       const char *keyParam = nullptr);
  // A list that follows a field of the record or of another list's row
  // (TEditSession::DeclareDependentList), and a list of several inputs
  // (TEditSession::DeclareList), each named name in the one call.
  TADOStoredProc *DeclareDependentList(const char *name, const char *procedure, TDependentDecl decl);
  TADOStoredProc *DeclareList(const char *name, const char *procedure, std::vector<TListInput> inputs);
  // Cancels the pending rows of the details of master, and of theirs.
  void CancelDetails(TDataSet *master);
  // The bindings of one dataset's editors, made on first use; the save road
  // checks and writes every set, Cancel refreshes them.
  TFieldBindings *BindingsFor(TDataSet *dataSet);
  // A step of the save (see TSavePipeline): pages add theirs.
  void DeclareSaveStep(TSaveStep step) { Session->Pipeline.Add(std::move(step)); }
  // A rule of the form run when one of fields of the main dataset changes,
  // in the form states of in only (a rule of the user's edit: InEditing),
  // after the lists that follow the field were read again. The rules of one
  // change run in the order declared, under the error policy together.
  void DeclareFieldChange(const QStringList &fields, std::function<void()> run, TStateSet in = InAnyState);
  // The state × rights table of the form's actions and controls, over the
  // record-state field(s) of MainDataSet; rights are read once per form.
  TStateRightsTable *DeclareStateRights(const QString &stateField = {}, const QString &stateField2 = {});
  // Names New/Edit/Save/Cancel after the record: "User" gives NewUserAction,
  // EditUserAction, SaveUserAction and CancelUserAction.
  void DeclareActionNoun(const QString &noun);
  // A list of the form on the main connection, opened by FormCreate before
  // anything shows its texts. The "IfInstalled" kind is null when the
  // procedure belongs to a subsystem that is not installed.
  TADOStoredProc *DeclareLookup(const char *name, const char *procedure);
  TADOStoredProc *DeclareLookupIfInstalled(const char *name, const char *procedure);
  // Closes and opens the declared lists; false (the window closing after
  // the message) when one fails.
  bool OpenLookups();
  // --- lists read when their page shows
  // With ReadListsWhenShown, a list of the record or a declared lookup whose every grid, bound
  // editor, lookup combo or column and check list sits on pages of
  // DetailsPageControl is read when one of those pages shows (a list of
  // the record: for the record in view; Edit, Save and Cancel read again
  // the lists that were read). Until then it is neither read, posted nor
  // cancelled, and a tab that counts its rows has them counted on the
  // server instead. A list shown nowhere, or outside the pages, is read at
  // once. Code that works on a waiting list (moves in it, edits it, counts
  // its rows) reads it first. The pages are found on the first reading,
  // once the form is built.
  // Turns this on for the form (forms read every list at once otherwise);
  // call it in the constructor.
  void ReadListsWhenShown() { m_readWhenShown = true; }
  // A list that code needs whatever page shows.
  void ReadAtOnce(TDataSet *list);
  // A list that the code of page uses though no widget there shows it.
  void ReadWithPage(TDataSet *list, QWidget *page);
  // A list that widget shows through a model of its own (not a grid over
  // the list): it waits for widget's page as a list a grid shows does.
  void ShowsList(TDataSet *list, QWidget *widget);
  // Work of a page done when the page shows, once per record loaded (at
  // once when it shows already): a tree filled by hand, say.
  void WhenPageShown(QWidget *page, std::function<void()> work);
  // Whether a list waits for its page.
  bool ReadsWhenShown(const TDataSet *list) const;
  // A list about to be worked on (a row added or deleted): the page it
  // waits for is shown, which reads it. False when it is still not read.
  bool ReadNow(TDataSet *list) override;
  // Reads the declared lists again.
  void RefreshLookups();
  // A command of the form (see TActionDecl); shown as a button on the
  // action list and/or in the Actions menu, enabled by state.
  QAction *DeclareAction(const TActionDecl &decl);
  // The names of the form's own actions, the ones rights are kept for: New,
  // Edit, Save, Cancel and every declared command. Each has its row in
  // sa_SecurityAction under the form's class name.
  QStringList DeclaredActionNames() const;
  // Widgets, actions and grids that follow the form's state.
  TStateRules *StateRules = nullptr;
  // The links the form's fields declared (TBoundField::LinksTo) and those
  // declared on it by hand; FormCreate takes them in, and the form enables
  // them as the record moves.
  TFieldLinks *Links = nullptr;
  // Whether a link can be followed now, and following it.
  bool LinkEnabled(const QString &linkName) const;
  void OpenLink(const QString &linkName);
  // A command that opens another form on the record a row names (a link,
  // see TLinkDecl): enabled only while the link can be followed (the right,
  // the target form and a key in the source's current row), it opens the
  // target when run. The link is declared under the action's name.
  QAction *DeclareLinkAction(TActionDecl decl, TLinkDecl link);
  // The same for a change of one of fields in another dataset's current
  // row (a page's list).
  void DeclareFieldChange(TDataSet *dataSet, const QStringList &fields, std::function<void()> run,
                          TStateSet in = InAnyState);
  // Grids and buttons of the form's pages, their state rules on this form.
  FormBuilder::TPageParts Parts();
  // --- buttons and menus of the record forms
  QPushButton *ReportBtn = nullptr;
  QMenu *ReportMenu = nullptr;
  QPushButton *ActionBtn = nullptr;
  QMenu *ActionMenu = nullptr;
  QWidget *ActionListPnl = nullptr;
  QAction *ExportGridAction = nullptr;
  TGridMenu *GridMenu = nullptr;
  TFileDropHandler *FileDrop = nullptr;
  THintHandler *Hints = nullptr;
  TADOStoredProc *FormDetailSP = nullptr;
  // Puts one of the form's pages before the "Change History" tab; with a
  // dataset its tab reads "<caption> (<rows>)".
  void AddDetailsPage(QWidget *page, const QString &caption, TDataSet *counted = nullptr);
  // Puts a control of the record (its Inactive box) on the status line,
  // after what is there, enabled in the states given.
  void AddToStatusPanel(QWidget *control, TStateSet enabledIn);

  void FormCreate() override;

  // --- the record-form operations
  void SetFormState(int State) override;
  void SetPrimaryID(qint64 Value) override;
  virtual void SetRecordSetID(int Value);
  // Puts the saved record into the search results: its row read again as
  // the search lists it (what the record shows through other tables, such
  // as names of its site or status, included), else copied from the main
  // dataset. A form whose results are not open gets them, listing it.
  virtual void RefreshSearchResultRow();
  // Asked before Save and Cancel (when ConfirmsSave/ConfirmsCancel and the
  // program options say so); false stops them.
  virtual bool ConfirmSave();
  virtual bool ConfirmCancel();
  void CopyRecordToSearchResults(TDataSet &DataSet);

  void NewActionExecute();
  // Copy: in browse, a new record filled with the values of the one shown,
  // but for its key, its lock, the fields excluded and those the new
  // record's defaults filled; the fields of last are copied after the
  // others, so that their rules see the copy whole. A value the new record
  // refuses stays empty. False when no new record was begun.
  bool CopyRecord(const QStringList &excluded = {}, const QStringList &last = {});
  void EditActionExecute();
  void SaveActionExecute();
  void CancelActionExecute();

  // --- form actions and reports (database-defined commands)
  // The form's action rows (main connection), open while the form lives.
  TADOStoredProc *ActionListSP = nullptr;
  TADOStoredProc *ActionProcSP = nullptr;
  TADOStoredProc *ToolbarActionSearchSP = nullptr;
  // Click of an enabled database action: its button or menu item.
  void FormActionClick(QObject *Sender);
  // Runs the current row of ActionListSP for one record key; throws on failure.
  void ExecuteFormAction(qint64 key);
  void ActionMenuPopup();
  void ReportMenuPopup();
  // Click of a report item: the reporting subsystem runs it.
  void RunReport(QAction *Sender);

  // --- TRecordFormLink
  void RunSearchOnOpen() override;
  void SearchWithProcedure(const QString &procedure, const QList<std::pair<QString, QVariant>> &inputs) override;
  void ListOpenedRecord() override;
  // Insert state, or the action's search rows filled and (executeSearch)
  // the search run. Throws on a value that does not convert.
  void RunToolbarActionSearch(int toolbarActionId, bool newAfterOpen, bool executeSearch) override;

  // --- TIdleCancellable
  bool InInsertOrEditState() const override { return FormState == fsInsert || FormState == fsEdit; }
  void CancelForIdle() override;

  // --- TSessionHost
  QWidget *HostWidget() override { return this; }
  QAction *DeclareSessionAction(const TActionDecl &decl) override { return DeclareAction(decl); }
  QVariant RecordKey() const override { return PrimaryID; }
  bool ValidateRow(TDataSet &row, const QString &table) override;
  void RowChecked() override;
  void RowDone() override;
  // The main dataset is open on a record.
  bool HasRecord() const;

protected:
  // --- what a record form may add
  // Loads the record: the declared datasets reopened with the key (those
  // waiting for their page get the key and their count only).
  virtual void OpenRecord(qint64 key);
  // The form's own checks in the save road; False stops the save.
  virtual bool CheckRecord() { return true; }
  // A new row has its key and lock; defaults of the table come first.
  virtual void InitNewRecord(TDataSet &DataSet);
  // Edit's checks on the record read again; false refuses the edit. By
  // default, when ChecksEdit: a deleted record (DeletedRecordRefusal) and
  // one another user holds.
  virtual bool CheckEdit();
  // Runs only after a save's commit succeeded, the record shown again in
  // browse (transmissions and the like); failures go through the error
  // policy.
  virtual void AfterCommit(qint64 key);
  // The declared lists have just been opened (those not waiting for their
  // page).
  virtual void LookupsOpened() {}

  // --- rollback helpers
  // Rolls back an open transaction, ignoring a connection that is gone.
  void RollbackQuietly();
  // Rolls back an open transaction; a failure says "Can not cancel.".
  void RollbackOrTell();
  // Cancels pending edits and inserts of every list of the session.
  void CancelDataSets();
  // The save's built-in steps, around which the form's own run.
  void declareSaveRoad();
  // After a rollback: browse, and after an insert the current search
  // result (or none), after an edit the record read again.
  void ReloadAfterRollback(qint64 key);

  bool FormCloseQuery() override;
  void SearchResultsAfterOpen() override;
  void ScrollTimerTimer() override;
  // FormCreate: the report items for this form and user, then the Actions
  // menu and the form-action buttons.
  void FillReportMenu();
  void BuildActionMenu();
  // The message of a failed save, lock waits told apart.
  static QString SaveErrorText(const std::exception &error) { return ErrorText(error); }

private:
  bool beginInsert();
  bool beginEdit();
  // The saved record's row of the search's table or view into the results;
  // false when the search lists no relation or has no row for it.
  bool readSearchResultRow();
  void colourEditors();
  // Reports only when there are rows to report on and reports to run.
  void enableReportBtn();
  QVariant currentResultKey() const;

  // The page of DetailsPageControl that widget sits on; null outside them.
  QWidget *detailsPageOf(QWidget *widget) const;
  void findListPages();
  bool shownNow(const TDataSet *list) const;
  // Reads what waits for the page in front.
  void readShownPage();
  void countUnreadLists(const std::vector<TADOStoredProc *> &unread);
  // The list reads itself when code works on it before its page shows.
  void waitForPage(TADOStoredProc *list);

  std::vector<TADOStoredProc *> m_lookups;
  QStringList m_declaredActions;
  // Lists that wait for one of their pages.
  QHash<const TDataSet *, QList<QWidget *>> m_listPages;
  QHash<const TDataSet *, QList<QWidget *>> m_declaredPages;
  QHash<const TDataSet *, QList<QPointer<QWidget>>> m_shownBy;
  QSet<const TDataSet *> m_readAtOnce;
  // Pages whose caption counts rows of lists.
  QList<QWidget *> m_countingPages;
  bool m_listPagesFound = false;
  bool m_readWhenShown = false;
  // The record the lists were last read for (none: -1 and not loaded).
  bool m_recordLoaded = false;
  qint64 m_listsKey = -1;
  struct TPageWork {
    QWidget *Page;
    std::function<void()> Work;
    bool Done;
  };
  std::vector<TPageWork> m_pageWork;
  struct TFieldChange {
    TDataSet *DataSet;
    QStringList Fields;
    std::function<void()> Run;
    TStateSet In;
  };
  std::vector<TFieldChange> m_fieldChanges;
  void fieldChanged(TDataSet *dataSet, int field);
};
