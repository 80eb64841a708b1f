// The record forms' states, edit lock and save road: New, Edit, Save,
// Cancel on the form's own connection, one transaction per edit.
#include "TemplateFrmMaintenance.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FieldLinks.h"
#include "FlowLayout.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "ResultOutput.h"
#include "SQLini.h"
#include "ServerSession.h"
#include "StateRightsTable.h"
#include "TemplateFrmMain.h"
#include "ValidityRules.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

const QString kRecordLockedBy = QStringLiteral("RecordLockedBy");

// The least height of the page in front of the form's pages: a few rows of
// a grid, or a form's first fields.
constexpr int kPageFloorHeight = 150;

// The record a form showed last; kept as text, since keys outgrow an int.
qint64 lastRecordID(const QString &formCaption) {
  bool ok = false;
  const qint64 id = MainDM->IniFile->ReadString(formCaption, QStringLiteral("LastID"), false, QString()).toLongLong(&ok);
  return ok ? id : 0;
}

QString lockedByName(const TProcCall &lock) {
  const QString name = lock.Value(QStringLiteral("LockedBy")).toString().trimmed();
  return name.isEmpty() ? QObject::tr("another user") : name;
}

bool isConnectionLoss(const std::exception &error) {
  const auto *database = dynamic_cast<const EDatabaseError *>(&error);
  return database && database->IsConnectionFailure();
}

// Tells that the edit's transaction was lost; the typed values stay.
void reportLostEdit(TEditSession &session, QWidget *form) {
  session.MarkLost();
  MessageService::ShowConnectionTrouble(
      {QObject::tr("The connection to the server was lost during this edit, so nothing of it has been saved. "
                   "What you typed is still on the screen: press Save to save it again, or Cancel to drop it."),
       TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, {}, form});
}

// Told once per lost edit: after that, the Saves that cannot reach the
// server say only that.
void reportSaveLoss(TEditSession &session, const std::exception &error, QWidget *form) {
  if (session.Lost())
    TellConnectionTrouble(error, form);
  else
    reportLostEdit(session, form);
}

// Where the details pane leaves the page in front less than a few rows of
// a grid or a form's first fields, the page takes the height of what it
// holds and the pane scrolls, the header with the page, rather than
// squeezing the page to a strip with a scroll bar inside the pane's own.
// With room enough the header stays and the page scrolls itself. A page
// behind keeps its own least height only.
class TPageInFrontFit : public QObject {
public:
  TPageInFrontFit(QTabWidget *pages, QScrollArea *pane) : QObject(pages), m_pages(pages), m_pane(pane) {
    QObject::connect(pages, &QTabWidget::currentChanged, this, [this] { fit(); });
    pane->viewport()->installEventFilter(this);
    if (pane->widget())
      pane->widget()->installEventFilter(this);
    for (int i = 0; i < pages->count(); ++i)
      if (QScrollArea *scroller = scrollerOf(pages->widget(i)); scroller && scroller->widget())
        scroller->widget()->installEventFilter(this);
    fit();
  }

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
      fit();
    return false;
  }

private:
  static QScrollArea *scrollerOf(QWidget *page) {
    return page ? page->findChild<QScrollArea *>(page->objectName() + QStringLiteral("Scroller"),
                                                 Qt::FindDirectChildrenOnly)
                : nullptr;
  }
  // The height of what the page holds at the width it has.
  static int contentHeight(QScrollArea *scroller) {
    const QWidget *content = scroller->widget();
    const int width = scroller->viewport()->width();
    int needed = content->minimumSizeHint().height();
    if (content->hasHeightForWidth() && width > 0)
      needed = std::max(needed, content->heightForWidth(width));
    if (content->minimumSizeHint().width() > width)
      needed += scroller->horizontalScrollBar()->sizeHint().height();
    return needed;
  }
  void fit() {
    QWidget *front = m_pages->currentWidget();
    if (!front || !m_pane->widget() || !m_pane->isVisible())
      return;
    // The room below the header and the tabs.
    const int room = m_pane->viewport()->height() - front->mapTo(m_pane->widget(), QPoint(0, 0)).y();
    // What the pane needs when no page asks for more than its own least
    // height (the header at its width among it): more than the pane has, and
    // the pane scrolls while the page in front scrolls too; then the pane
    // alone does.
    int asked = 0, own = 0;
    for (int i = 0; i < m_pages->count(); ++i) {
      const QWidget *page = m_pages->widget(i);
      own = std::max(own, page->minimumSizeHint().height());
      asked = std::max(asked, std::max(page->minimumHeight(), page->minimumSizeHint().height()));
    }
    const QWidget *content = m_pane->widget();
    int needed = content->minimumSizeHint().height();
    if (content->hasHeightForWidth())
      needed = std::max(needed, content->heightForWidth(m_pane->viewport()->width()));
    needed -= asked - own;
    const bool paneScrolls = room < kPageFloorHeight || needed > m_pane->viewport()->height();
    for (int i = 0; i < m_pages->count(); ++i) {
      QWidget *page = m_pages->widget(i);
      QScrollArea *scroller = scrollerOf(page);
      const bool tall = page == front && paneScrolls;
      if (scroller)
        scroller->setVerticalScrollBarPolicy(tall && scroller->widget() ? Qt::ScrollBarAlwaysOff
                                                                       : Qt::ScrollBarAsNeeded);
      int height = 0;
      if (tall)
        height = std::max(kPageFloorHeight, scroller && scroller->widget() ? contentHeight(scroller) : 0);
      page->setMinimumHeight(height);
    }
  }

  QTabWidget *m_pages;
  QScrollArea *m_pane;
};

} // namespace

TProjectTemplateMaintenanceFrm::TProjectTemplateMaintenanceFrm(QWidget *parent) : TTemplateMaintenanceFrm(parent) {
  setWindowTitle(QString());
  AdvancedSearchBtn->setFixedWidth(0);
  connect(NewAction, &QAction::triggered, this, &TProjectTemplateMaintenanceFrm::NewActionExecute);
  connect(EditAction, &QAction::triggered, this, &TProjectTemplateMaintenanceFrm::EditActionExecute);
  connect(SaveAction, &QAction::triggered, this, &TProjectTemplateMaintenanceFrm::SaveActionExecute);
  connect(CancelAction, &QAction::triggered, this, &TProjectTemplateMaintenanceFrm::CancelActionExecute);

  // Reports (filled by the report module) and database form actions.
  auto *buttons = static_cast<QBoxLayout *>(TemplateBtnPanel->layout());
  const int at = buttons->indexOf(TemplateRefreshBtn) + 1;
  ReportBtn = new QPushButton(tr("Reports"), TemplateBtnPanel);
  ReportBtn->setObjectName(QStringLiteral("ReportBtn"));
  ReportMenu = new QMenu(ReportBtn);
  ReportMenu->setObjectName(QStringLiteral("ReportMenu"));
  ReportBtn->setMenu(ReportMenu);
  ReportBtn->setEnabled(false);
  ActionBtn = new QPushButton(tr("Actions"), TemplateBtnPanel);
  ActionBtn->setObjectName(QStringLiteral("ActionBtn"));
  ActionMenu = new QMenu(ActionBtn);
  ActionMenu->setObjectName(QStringLiteral("ActionMenu"));
  ActionBtn->setMenu(ActionMenu);
  ActionListPnl = new QWidget(TemplateBtnPanel);
  ActionListPnl->setObjectName(QStringLiteral("ActionListPnl"));
  // The form's own command buttons wrap onto more lines before the row's
  // buttons are squeezed.
  ActionListPnl->setLayout(new TFlowLayout);
  ActionListPnl->layout()->setContentsMargins(0, 0, 0, 0);
  CompactPushButtons(ActionListPnl);
  buttons->insertWidget(at, ReportBtn);
  buttons->insertWidget(at + 1, ActionBtn);
  buttons->insertWidget(at + 2, ActionListPnl, 1);
  ExportGridAction = new QAction(tr("Export"), this);
  ExportGridAction->setObjectName(QStringLiteral("ExportGridAction"));
  ExportGridAction->setProperty("Category", QStringLiteral("GridButton"));

  // The form's pages; the history tab comes last.
  DetailsPageControl = new QTabWidget(TemplateDetailsPanel);
  DetailsPageControl->setObjectName(QStringLiteral("DetailsPageControl"));
  TemplateDetailsPanel->layout()->addWidget(DetailsPageControl);
  ChangeHistoryTS = new QWidget;
  ChangeHistoryTS->setObjectName(QStringLiteral("ChangeHistoryTS"));
  DetailsPageControl->addTab(ChangeHistoryTS, tr("Change History"));

  FormConnection = new TsaADOConnection(this);
  FormConnection->setObjectName(QStringLiteral("FormConnection"));
  Session = new TEditSession(this);
  Session->SetConnection(FormConnection);
  Session->SetHost(this);
  declareSaveRoad();
  FormDetailSP = new TADOStoredProc(this);
  FormDetailSP->setObjectName(QStringLiteral("FormDetailSP"));
  FormDetailSP->SetProcedureName(QStringLiteral("sa_SearchForm_Detail_ByFormCaption"));
  StateRules = new TStateRules(this);
  StateRules->setObjectName(QStringLiteral("StateRules"));
  Links = new TFieldLinks(this, [](const QString &right) { return !MainDM || MainDM->HasMainFrmRight(right); });
  // Made with the form, so that pages declared with it hand their grids'
  // dropped files to their own handlers.
  FileDrop = new TFileDropHandler(this);
  DeletedRecordRefusal = tr("Can not edit record. Record has been deleted.");
  LockedRecordRefusal = tr("Can not edit record, record is edited by ");
}

TProjectTemplateMaintenanceFrm::~TProjectTemplateMaintenanceFrm() {
  ChangeHistory.reset();
  // An edit that was neither saved nor cancelled is rolled back, and with it
  // the record's lock; the connection serves the next edit of the login.
  // The window's own part is gone by now, so its lists are not called back.
  if (Session)
    Session->Discard();
  if (FormConnection) {
    FormConnection->GiveBackSession();
    FormConnection->Close();
  }
}

void TProjectTemplateMaintenanceFrm::AddToStatusPanel(QWidget *control, TStateSet enabledIn) {
  StateRules->Enable(control, enabledIn);
  if (auto *status = qobject_cast<QBoxLayout *>(TemplateStatusPanel->layout()))
    status->addWidget(control);
}

void TProjectTemplateMaintenanceFrm::AddDetailsPage(QWidget *page, const QString &caption, TDataSet *counted) {
  FormBuilder::ScrollWhenSmall(page);
  DetailsPageControl->insertTab(DetailsPageControl->indexOf(ChangeHistoryTS), page, caption);
  DetailsPageControl->setCurrentIndex(0);
  if (counted)
    ShowCountOnTab(page, caption, counted);
}

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareMainDataSet(const QString &procedureName) {
  MainDataSet = DeclareRecordDataSet(procedureName);
  Fields = BindingsFor(MainDataSet);
  Fields->setObjectName(QStringLiteral("Fields"));
  return MainDataSet;
}

TFieldBindings *TProjectTemplateMaintenanceFrm::BindingsFor(TDataSet *dataSet) { return Session->BindingsFor(dataSet); }

TStateRightsTable *TProjectTemplateMaintenanceFrm::DeclareStateRights(const QString &stateField,
                                                                      const QString &stateField2) {
  const QString formName = QString::fromLatin1(metaObject()->className());
  TStateRightsTable *table = Session->Rights([formName](const QString &action) {
    return !MainDM || MainDM->HasActionRight(action, formName, MainDM->UserID);
  });
  table->SetRecord(MainDataSet, stateField, stateField2);
  return table;
}

bool TProjectTemplateMaintenanceFrm::ValidateRow(TDataSet &row, const QString &table) {
  ClearValidationMessages();
  return ValidateDataSet(row, table);
}

void TProjectTemplateMaintenanceFrm::RowChecked() { ShowTabSheet(SearchResultsTS); }

void TProjectTemplateMaintenanceFrm::RowDone() {
  ClearValidationMessages();
  ShowTabSheet(SearchResultsTS);
}

bool TProjectTemplateMaintenanceFrm::HasRecord() const {
  return MainDataSet && MainDataSet->Active() && !MainDataSet->IsEmpty();
}

void TProjectTemplateMaintenanceFrm::DeclareFieldChange(const QStringList &fields, std::function<void()> run,
                                                        TStateSet in) {
  DeclareFieldChange(MainDataSet, fields, std::move(run), in);
}

void TProjectTemplateMaintenanceFrm::DeclareFieldChange(TDataSet *dataSet, const QStringList &fields,
                                                        std::function<void()> run, TStateSet in) {
  // Connected with the dataset's first rule, so that the lists declared
  // before it, which follow the record's fields, are read again first.
  if (std::none_of(m_fieldChanges.begin(), m_fieldChanges.end(),
                   [dataSet](const TFieldChange &rule) { return rule.DataSet == dataSet; }))
    connect(dataSet, &TDataSet::fieldChanged, this, [this, dataSet](int field) { fieldChanged(dataSet, field); });
  m_fieldChanges.push_back({dataSet, fields, std::move(run), in});
}

void TProjectTemplateMaintenanceFrm::fieldChanged(TDataSet *dataSet, int field) {
  const QString name = dataSet->Fields(field).FieldName();
  RunGuarded(this, [this, dataSet, &name] {
    for (const TFieldChange &rule : m_fieldChanges)
      if (rule.DataSet == dataSet && StateIn(rule.In, FormState) && rule.Fields.contains(name, Qt::CaseInsensitive))
        rule.Run();
  });
}

void TProjectTemplateMaintenanceFrm::DeclareActionNoun(const QString &noun) {
  NewAction->setObjectName(QStringLiteral("New%1Action").arg(noun));
  EditAction->setObjectName(QStringLiteral("Edit%1Action").arg(noun));
  SaveAction->setObjectName(QStringLiteral("Save%1Action").arg(noun));
  CancelAction->setObjectName(QStringLiteral("Cancel%1Action").arg(noun));
}

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareLookup(const char *name, const char *procedure) {
  // Read once for the program session and shared with every other form.
  m_lookups.push_back(NewStoredProc(this, name, procedure, MainDM->ADOConnection));
  m_lookups.back()->SetShared(true);
  return m_lookups.back();
}

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareLookupIfInstalled(const char *name, const char *procedure) {
  try {
    if (!MainDM->ProcedureInstalled(QString::fromLatin1(procedure)))
      return nullptr;
  } catch (const std::exception &) {
    // Without a main connection the form fails in FormCreate and says so.
    return nullptr;
  }
  return DeclareLookup(name, procedure);
}

bool TProjectTemplateMaintenanceFrm::OpenLookups() {
  try {
    for (TADOStoredProc *list : m_lookups)
      list->Close();
  } catch (const std::exception &) {
    FailCreation(tr("Local lookup table can not close."), int(TMsgDlgType::mtError));
    return false;
  }
  findListPages();
  try {
    for (TADOStoredProc *list : m_lookups)
      if (shownNow(list))
        list->Open();
      else
        waitForPage(list);
  } catch (const std::exception &) {
    FailCreation(LookupOpenRefusal, int(TMsgDlgType::mtError));
    return false;
  }
  LookupsOpened();
  return true;
}

void TProjectTemplateMaintenanceFrm::RefreshLookups() {
  for (TADOStoredProc *list : m_lookups)
    if (list->Active())
      list->Requery();
}

QAction *TProjectTemplateMaintenanceFrm::DeclareAction(const TActionDecl &decl) {
  TActionDecl made = decl;
  // Whoever triggers it, a command that needs a record runs only on one.
  if (decl.NeedsRecord && decl.Run)
    made.Run = [this, run = decl.Run, in = decl.EnabledIn] {
      if (StateIn(in, FormState) && HasRecord())
        run();
    };
  if (decl.ShownIn & ShownInMenu)
    made.Category = QStringLiteral("ActionButton"); // BuildActionMenu puts these first
  QAction *action = MakeDeclaredAction(this, made);
  m_declaredActions << action->objectName();
  if (decl.ShownIn & ShownAsButton)
    ActionListPnl->layout()->addWidget(Parts().Button(action));
  if (!decl.Right.isEmpty()) {
    // Read once, when the form first applies its state (after login).
    auto allowed = std::make_shared<std::optional<bool>>();
    StateRules->Enable(action, decl.EnabledIn, [allowed, right = decl.Right] {
      if (!*allowed)
        *allowed = !MainDM || MainDM->HasMainFrmRight(right);
      return **allowed;
    });
  } else if (decl.EnabledIn != InAnyState) {
    StateRules->Enable(action, decl.EnabledIn);
  }
  return action;
}

QStringList TProjectTemplateMaintenanceFrm::DeclaredActionNames() const {
  return QStringList{NewAction->objectName(), EditAction->objectName(), SaveAction->objectName(),
                     CancelAction->objectName()} +
         m_declaredActions;
}

FormBuilder::TPageParts TProjectTemplateMaintenanceFrm::Parts() { return FormBuilder::TPageParts(this, StateRules); }

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareRecordDataSet(const QString &procedureName,
                                                                     const QString &keyParam) {
  return Session->DeclareRecordDataSet(procedureName, keyParam);
}

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareDependentList(const char *name, const char *procedure,
                                                                     TDependentDecl decl) {
  TADOStoredProc *list = Session->DeclareDependentList(QString::fromUtf8(procedure), std::move(decl));
  list->setObjectName(QString::fromUtf8(name));
  return list;
}

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareList(const char *name, const char *procedure,
                                                            std::vector<TListInput> inputs) {
  TADOStoredProc *list = Session->DeclareList(QString::fromUtf8(procedure), std::move(inputs));
  list->setObjectName(QString::fromUtf8(name));
  return list;
}

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareDetailDataSet(const QString &procedureName, TDataSet *master,
                                                                     const QString &masterKey,
                                                                     const QString &keyParam) {
  return Session->DeclareDetail(procedureName, master, masterKey, keyParam);
}

namespace {
TADOStoredProc *DeclaredAs(TADOStoredProc *list, const char *name) {
  list->setObjectName(QString::fromUtf8(name));
  return list;
}
QString KeyParamText(const char *text) { return text ? QString::fromUtf8(text) : QString(); }
} // namespace

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareMainDataSet(const char *name, const char *procedure) {
  return DeclaredAs(DeclareMainDataSet(QString::fromUtf8(procedure)), name);
}

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareRecordDataSet(const char *name, const char *procedure,
                                                                     const char *keyParam) {
  return DeclaredAs(DeclareRecordDataSet(QString::fromUtf8(procedure), KeyParamText(keyParam)), name);
}

TADOStoredProc *TProjectTemplateMaintenanceFrm::DeclareDetailDataSet(const char *name, const char *procedure,
                                                                     TDataSet *master, const char *masterKey,
                                                                     const char *keyParam) {
  return DeclaredAs(
      DeclareDetailDataSet(QString::fromUtf8(procedure), master, QString::fromUtf8(masterKey), KeyParamText(keyParam)),
      name);
}

bool TProjectTemplateMaintenanceFrm::CopyRecord(const QStringList &excluded, const QStringList &last) {
  if (FormState != fsBrowse || PrimaryID <= 0 || !MainDataSet || !MainDataSet->Active() || MainDataSet->IsEmpty())
    return false;
  std::vector<std::pair<QString, QVariant>> values;
  for (int i = 0; i < MainDataSet->FieldCount(); ++i)
    values.emplace_back(MainDataSet->Fields(i).FieldName(), MainDataSet->Fields(i).Value());
  NewActionExecute();
  if (FormState != fsInsert)
    return false;
  TDataSet &row = *MainDataSet;
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
  const auto named = [](const QStringList &names, const QString &name) {
    return names.contains(name, Qt::CaseInsensitive);
  };
  std::stable_partition(values.begin(), values.end(), [&](const auto &v) { return !named(last, v.first); });
  const QStringList never = excluded + QStringList{FormPrimaryField, QStringLiteral("RecordLockedBy")};
  for (const auto &[name, value] : values) {
    if (value.isNull() || named(never, name))
      continue;
    TField *field = row.FindField(name);
    if (!field || !field->IsNull() || field->ReadOnly)
      continue;
    try {
      field->SetValue(value);
    } catch (const EAbort &) {
    }
  }
  return true;
}

void TProjectTemplateMaintenanceFrm::CancelDetails(TDataSet *master) { Session->CancelDependents(master); }

// --- creation ---------------------------------------------------------------------------

void TProjectTemplateMaintenanceFrm::FormCreate() {
  if (TTemplateMainFrm *main = TTemplateMainFrm::Instance()) {
    SwitchImages = &main->SwitchBarImages;
    SwitchBar = main->SwitchBar;
  }
  try {
    // In browse the form reads through the main connection; an edit takes a
    // session of the logged-in user's own, so that others are told who
    // holds its edit locks, and gives it back when it ends.
    FormConnection->SetSessionLender(MainDM->FormSessionLender());
    FormConnection->Open();
  } catch (const std::exception &) {
    FailCreation(tr("Failed to open %1 connection object.").arg(ConnectionName.isEmpty() ? WindowCaption : ConnectionName),
                 int(TMsgDlgType::mtInformation));
    return;
  }
  // The lists come before the record that shows their texts.
  if (!OpenLookups())
    return;
  ChangeHistory = std::make_unique<TChangeHistory>(this, ChangeHistoryTS);
  // The history of the record in view, read with its page like the record's
  // lists (at every load on a form that reads its lists at once).
  WhenPageShown(ChangeHistoryTS, [this] { ChangeHistory->SetPrimaryID(PrimaryID); });

  TTemplateMaintenanceFrm::FormCreate();
  if (CreationFailed())
    return;
  FormDetailSP->SetConnection(MainDM->ADOConnection);

  FillReportMenu();
  BuildActionMenu();

  connect(PrintResultsBtn, &QPushButton::clicked, this,
          [this] { ResultOutput::PrintResultsBtnClick(*SearchResultsDBGrid, FormCaption, this); });
  connect(ExportBtn, &QPushButton::clicked, this, [this] { ResultOutput::ExportBtnClick(*SearchResultsDBGrid, this); });
  GridMenu = new TGridMenu(this, this);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));
  for (QTableView *grid : TemplateDetailsPanel->findChildren<QTableView *>())
    if (grid->contextMenuPolicy() == Qt::DefaultContextMenu)
      GridMenu->AttachGrid(grid);
  Hints = new THintHandler(this, [this] { return FormState == fsBrowse; });
  try {
    ResultOutput::ApplyLookupComboRefresh(this, MainDM->GetProgramSetting(QStringLiteral("RefreshDropDownList")));
  } catch (const Exception &) {
  }

  Validation->NoOpHook = [this](qint64 id) { NoOpHook(id); };
  Validation->CancelRecord = [this] { CancelAction->trigger(); };
  Validation->SetPrimaryID = [this](qint64 id) { SetPrimaryID(id); };
  Validation->EditRecord = [this] { EditAction->trigger(); };
  Validation->BuildControlMap();
  // What the form put above its pages scrolls with them when the window is
  // small, so that its buttons below stay on the screen (800x600).
  FormBuilder::ScrollWhenSmall(TemplateDetailsPanel);
  if (auto *pane = TemplateDetailsPanel->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
    new TPageInFrontFit(DetailsPageControl, pane);
  Links->SetRecord(MainDataSet);
  Links->Collect();

  // Sized before it shows: a child window is placed at this size within the
  // main window's work area, a window alone is fitted to its screen.
  resize(DefaultSize);
  // A child window of the main window; alone (tests, tools) a plain window.
  if (TTemplateMainFrm::Instance()) {
    UseMaximizedSetting();
    AddToWindowList();
    SetModal(false);
  } else {
    show();
  }
  SetFormState(fsBrowse);
  // The record shown last comes back once the opener has had its say: an
  // opener that names a record of its own would otherwise have the form
  // read two records.
  if (RemembersLastID && MainDM->IniFile) {
    const qint64 last = lastRecordID(FormCaption);
    if (last > 0)
      QTimer::singleShot(0, this, [this, last] {
        if (PrimaryID <= 0 && FormState == fsBrowse)
          RunGuarded(this, [&] {
            SetPrimaryID(last);
            // Edit and the record's actions follow the record now shown.
            SetFormState(fsBrowse);
            // Results listed on opening stand on the record shown, not on
            // their first row; it is loaded already.
            TMemTable &results = *sa_SearchResults_DS;
            if (results.Active() && results.FindField(FormPrimaryField) &&
                results.Locate(FormPrimaryField, last))
              ScrollTimer->stop();
          });
      });
  }
  SetDetailsPanelHeight(DefaultDetailsPanelHeight);
}

void TProjectTemplateMaintenanceFrm::RunSearchOnOpen() {
  if (CreationFailed())
    return;
  RunGuarded(this, [this] {
    OpenWith(*FormDetailSP, {{"FormCaption", FormCaption}});
    const bool search = !FormDetailSP->IsEmpty() && FormDetailSP->FieldByName(u"SearchOnOpen").AsBoolean();
    FormDetailSP->Close();
    if (search)
      ExecuteSearch->trigger();
  });
}

void TProjectTemplateMaintenanceFrm::SearchWithProcedure(const QString &procedure,
                                                         const QList<std::pair<QString, QVariant>> &inputs) {
  if (CreationFailed())
    return;
  runSearchProcedure(procedure, [&inputs](TADOStoredProc &proc) {
    proc.Parameters().Clear();
    for (const auto &[name, value] : inputs)
      SetInputs(proc, {{name, value}});
  });
}

// --- loading ----------------------------------------------------------------------------

void TProjectTemplateMaintenanceFrm::SetPrimaryID(qint64 Value) {
  TTemplateMaintenanceFrm::SetPrimaryID(Value);
  SaveGridPositions();
  PrimaryID = Value;
  // Written only when it changes: opening the form on the record it last
  // showed writes nothing (the settings cache answers the read).
  if (RemembersLastID && MainDM && MainDM->IniFile && Value > 0 &&
      lastRecordID(FormCaption) != Value)
    MainDM->IniFile->WriteString(FormCaption, QStringLiteral("LastID"), false, QString::number(Value));
  RunGuarded(this, [this, Value] {
    // A connection the server ended (a restart) joins the login again; so
    // does the main one a timed task could not open again.
    if (FormState == fsBrowse &&
        (FormConnection->Handle() ? !FormConnection->IsAlive() : FormConnection->Lost()))
      FormConnection->EnsureConnected();
    OpenRecord(Value);
  });
  QString caption = WindowCaption;
  if (MainDataSet && MainDataSet->Active() && !MainDataSet->IsEmpty() && !CaptionField.isEmpty())
    if (const TField *f = MainDataSet->FindField(CaptionField))
      caption += QStringLiteral(" - ") + f->AsString();
  setWindowTitle(caption);
  SetSwitchButtonHint(caption);
  RestoreGridPositions();
  Links->Update();
}

void TProjectTemplateMaintenanceFrm::SetRecordSetID(int) {}

QVariant TProjectTemplateMaintenanceFrm::currentResultKey() const {
  if (!sa_SearchResults_DS->Active() || sa_SearchResults_DS->IsEmpty())
    return QVariant();
  const TField *key = sa_SearchResults_DS->FindField(FormPrimaryField);
  return key ? key->Value() : QVariant();
}

void TProjectTemplateMaintenanceFrm::ScrollTimerTimer() {
  ScrollTimer->stop();
  if (!sa_SearchResults_DS->Active())
    return;
  SetPrimaryID(currentResultKey().toLongLong());
  SetFormState(fsBrowse);
}

void TProjectTemplateMaintenanceFrm::SearchResultsAfterOpen() {
  TTemplateMaintenanceFrm::SearchResultsAfterOpen();
  enableReportBtn();
}

void TProjectTemplateMaintenanceFrm::enableReportBtn() {
  ReportBtn->setEnabled(sa_SearchResults_DS->Active() && !sa_SearchResults_DS->IsEmpty() && !ReportMenu->isEmpty());
}

// --- states -----------------------------------------------------------------------------

void TProjectTemplateMaintenanceFrm::SetFormState(int State) {
  if (State == fsInsert && FormState != fsInsert && !beginInsert())
    return;
  if (State == fsEdit && FormState != fsEdit && !beginEdit())
    return;
  TTemplateMaintenanceFrm::SetFormState(State);
  colourEditors();
  StateRules->Apply(FormState);
  if (TStateRightsTable *rights = Session->RightsTable())
    rights->Apply(FormState);
  Links->Update();
}

bool TProjectTemplateMaintenanceFrm::LinkEnabled(const QString &linkName) const { return Links->Enabled(linkName); }

void TProjectTemplateMaintenanceFrm::OpenLink(const QString &linkName) { Links->Open(linkName); }

QAction *TProjectTemplateMaintenanceFrm::DeclareLinkAction(TActionDecl decl, TLinkDecl link) {
  const QString name = decl.Name;
  decl.Run = [this, name] { OpenLink(name); };
  QAction *action = DeclareAction(decl);
  if (link.EnabledWhen == TLinkEnabling::Always)
    link.EnabledWhen = TLinkEnabling::WithKey;
  Links->Declare(name, link, action);
  return action;
}

void TProjectTemplateMaintenanceFrm::colourEditors() {
  // In insert and edit the first keystroke puts the row back in edit; the
  // colours show the form's state from the start.
  const bool editing = FormState == fsInsert || FormState == fsEdit;
  for (TFieldBindings *set : Session->Bindings()) {
    set->SetAutoEdit(editing);
    set->ColorForFormState(editing);
  }
}

void TProjectTemplateMaintenanceFrm::RollbackQuietly() { Session->RollbackQuietly(); }

void TProjectTemplateMaintenanceFrm::RollbackOrTell() {
  try {
    Session->Rollback();
  } catch (const std::exception &) {
    MessageDlg(tr("Can not cancel."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

void TProjectTemplateMaintenanceFrm::CancelDataSets() { Session->CancelAll(); }

void TProjectTemplateMaintenanceFrm::InitNewRecord(TDataSet &DataSet) {
  if (!TableName.isEmpty())
    MainDM->ApplyDefaultFields(DataSet, TableName);
}

bool TProjectTemplateMaintenanceFrm::beginInsert() {
  try {
    const qint64 key = MainDM->GetNextID(TableName);
    SetPrimaryID(key);
    Session->Begin();
    CheckServerSession(*FormConnection);
    MainDataSet->Append();
    InitNewRecord(*MainDataSet);
    MainDataSet->FieldByName(FormPrimaryField).SetValue(key);
    if (TField *lock = MainDataSet->FindField(kRecordLockedBy))
      lock->SetValue(MainDM->UserName);
    MainDataSet->Post();
    Session->TrackRecord(MainDataSet);
    return true;
  } catch (const std::exception &e) {
    if (MainDataSet && MainDataSet->State() == TDataSetState::dsInsert)
      MainDataSet->Cancel();
    RollbackQuietly();
    if (!dynamic_cast<const EAbort *>(&e) && !TellConnectionTrouble(e, this))
      MessageDlg(SaveErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
}

bool TProjectTemplateMaintenanceFrm::beginEdit() {
  const qint64 key = PrimaryID;
  try {
    Session->Begin();
    if (!TableName.isEmpty()) {
      const TProcCall lock = Session->Call("sa_RecordLock_Acquire", {{"TableName", TableName}, {"RecordID", key}});
      if (!lock.Out<bool>("Acquired")) {
        RollbackQuietly();
        MessageDlg(LockedRecordRefusal + lockedByName(lock) + QLatin1Char('.'),
                   TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
        return false;
      }
    }
    // The lock is this session's only while the session is the program's own.
    CheckServerSession(*FormConnection);
    // Read again under the lock: what another user saved just before counts.
    OpenRecord(key);
    if (MainDataSet->IsEmpty()) {
      RollbackQuietly();
      MessageDlg(tr("Can not edit record. Record has been deleted."), TMsgDlgType::mtInformation,
                 TMsgDlgBtn::mbOK, this);
      return false;
    }
    MainDataSet->Edit();
    if (TField *lock = MainDataSet->FindField(kRecordLockedBy))
      lock->SetValue(MainDM->UserName);
    MainDataSet->Post();
    Session->TrackRecord(MainDataSet);
    return true;
  } catch (const std::exception &e) {
    CancelDataSets();
    RollbackQuietly();
    if (!dynamic_cast<const EAbort *>(&e) && !TellConnectionTrouble(e, this))
      MessageDlg(SaveErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
}

// --- the actions ------------------------------------------------------------------------

namespace {

// Before an edit starts: a session the server ended meanwhile is opened
// again as the user's; false (the user told) when it cannot be.
bool ReadyToEdit(TsaADOConnection &connection) {
  try {
    return connection.InTransaction() || connection.EnsureConnected();
  } catch (const EAbort &) {
    return false;
  }
}

} // namespace

void TProjectTemplateMaintenanceFrm::NewActionExecute() {
  const TConnectionTroubleScope action;
  if (FormState == fsBrowse && ReadyToEdit(*FormConnection))
    SetFormState(fsInsert);
}

void TProjectTemplateMaintenanceFrm::EditActionExecute() {
  const TConnectionTroubleScope action;
  if (FormState != fsBrowse || PrimaryID <= 0 || !ReadyToEdit(*FormConnection))
    return;
  if (CheckEdit())
    SetFormState(fsEdit);
}

bool TProjectTemplateMaintenanceFrm::CheckEdit() {
  if (!ChecksEdit)
    return true;
  SetPrimaryID(PrimaryID);
  if (!MainDataSet->Active() || MainDataSet->IsEmpty()) {
    MessageDlg(DeletedRecordRefusal, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    if (sa_SearchResults_DS->Active())
      GoBtnClick();
    return false;
  }
  if (const TField *lock = MainDataSet->FindField(kRecordLockedBy); lock && !lock->AsString().trimmed().isEmpty()) {
    MessageDlg(LockedRecordRefusal + lock->AsString() + QLatin1Char('.'),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return false;
  }
  return true;
}

void TProjectTemplateMaintenanceFrm::AfterCommit(qint64) {}

bool TProjectTemplateMaintenanceFrm::ConfirmSave() {
  if (!ConfirmsSave)
    return true;
  if (MainDM->GetProgramSetting(QStringLiteral("ConfirmSave")).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0)
    return true;
  return MessageDlg(tr("Are you sure you want to save and apply all changes you have made?"),
                    TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrNo;
}

bool TProjectTemplateMaintenanceFrm::ConfirmCancel() {
  if (!ConfirmsCancel)
    return true;
  QString setting;
  try {
    setting = MainDM->GetProgramSetting(QStringLiteral("ConfirmCancel"));
  } catch (const EDatabaseError &e) {
    if (!e.IsConnectionFailure())
      throw;
    // With the server away the question is asked: nothing typed is
    // dropped unasked, and Cancel still works.
    setting = QStringLiteral("TRUE");
  }
  if (setting.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0)
    return true;
  return MessageDlg(tr("Are you sure you want to cancel and lose all changes you have made?"),
                    TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrNo;
}

void TProjectTemplateMaintenanceFrm::declareSaveRoad() {
  // What is typed but not yet written, and the lists, go first; the
  // record's own row is posted after the BeforePost steps.
  Session->Pipeline.Add({.Name = QStringLiteral("Post lists"),
                         .Phase = TSavePhase::BeforeValidation,
                         .Order = -1000,
                         .Run = [this] { return Session->PostAll(MainDataSet); },
                         .NamedInErrors = false});
  Session->Pipeline.Add({.Name = QStringLiteral("Validate record"),
                         .Phase = TSavePhase::Validation,
                         .Order = -1000,
                         .Run =
                             [this] {
                               ClearValidationMessages();
                               return ValidateDataSet(*MainDataSet, TableName, false, true);
                             },
                         .NamedInErrors = false});
  Session->Pipeline.Add({.Name = QStringLiteral("Check record"),
                         .Phase = TSavePhase::Validation,
                         .Order = 1000,
                         .Run = [this] { return CheckRecord(); },
                         .NamedInErrors = false});
}

void TProjectTemplateMaintenanceFrm::SaveActionExecute() {
  const TConnectionTroubleScope action;
  if (FormState != fsInsert && FormState != fsEdit)
    return;
  // Save after a lost edit: a new session and transaction, the edit lock
  // taken again, the record read again and what the user changed put back
  // on it. False (the user told) when the record cannot be edited now.
  const auto resumeLostEdit = [this]() -> bool {
    const bool inserting = FormState == fsInsert;
    const qint64 key = MainDataSet->FieldByName(FormPrimaryField).AsLargeInt();
    // A session the server ended is opened again, joined to the login (the
    // main session logs in again first when it was lost too).
    Session->Resume();
    if (!Session->CommitEditors())
      return false;
    const QVariantList typed = Session->TrackedValues();
    if (!inserting && !TableName.isEmpty()) {
      const TProcCall lock = Session->Call("sa_RecordLock_Acquire", {{"TableName", TableName}, {"RecordID", key}});
      if (!lock.Out<bool>("Acquired")) {
        // The typed values stay; the user may save again later, or cancel.
        Session->Discard();
        MessageDlg(LockedRecordRefusal + lockedByName(lock) + QLatin1Char('.'),
                   TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
        return false;
      }
    }
    CheckServerSession(*FormConnection);

    // The record as the database holds it now, with the user's changes on it:
    // what others saved meanwhile in fields the user did not touch stays.
    CancelDataSets();
    OpenRecord(key);
    if (MainDataSet->IsEmpty() && !inserting) {
      MessageDlg(DeletedRecordRefusal, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
      ReloadAfterRollback(key);
      return false;
    }
    const bool appending = MainDataSet->IsEmpty();
    if (appending)
      MainDataSet->Append();
    else
      MainDataSet->Edit();
    Session->RestoreTyped(typed, appending);
    if (appending) {
      if (TField *lock = MainDataSet->FindField(kRecordLockedBy))
        lock->SetValue(MainDM->UserName);
      MainDataSet->Post();
    }
    return true;
  };

  // The first Save after the server lost the edit's session says so; what
  // was typed stays for the next.
  if (!Session->Lost() && Session->TransactionLost()) {
    reportLostEdit(*Session, this);
    return;
  }
  try {
    if (!ConfirmSave())
      return;
    if (Session->Lost() && !resumeLostEdit())
      return;
    for (TSavePhase phase : {TSavePhase::BeforeValidation, TSavePhase::Validation, TSavePhase::BeforePost})
      if (!Session->Pipeline.Run(phase))
        return;
    if (MainDataSet->State() == TDataSetState::dsBrowse)
      MainDataSet->Edit();
    if (TField *lock = MainDataSet->FindField(kRecordLockedBy))
      lock->Clear();
    MainDataSet->Post();
    if (!Session->Pipeline.Run(TSavePhase::AfterPost))
      return;
    CheckServerSession(*FormConnection);
  } catch (const EAbort &) {
    return;
  } catch (const std::exception &e) {
    // A step that lost the connection may have named it as its own error;
    // a database error says itself whether it was the connection.
    const bool lost = dynamic_cast<const EDatabaseError *>(&e) ? isConnectionLoss(e) : Session->TransactionLost();
    if (lost) {
      reportSaveLoss(*Session, e, this);
      return;
    }
    // The edit stays open: the failed statement was undone on its own.
    MessageDlg(SaveErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }

  const qint64 key = MainDataSet->FieldByName(FormPrimaryField).AsLargeInt();
  // A Save that changed nothing leaves no history row.
  const bool changed = FormState == fsInsert || Session->Changed({kRecordLockedBy});
  try {
    Session->Commit();
  } catch (const std::exception &e) {
    // Whether a commit the server never answered went through is read on
    // the next Save, which finds the record as the server holds it.
    if (isConnectionLoss(e)) {
      reportLostEdit(*Session, this);
      return;
    }
    MessageDlg(tr("Record can not be saved. ") + SaveErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    // A form that keeps its edit stays in its state with what the user
    // typed instead.
    if (KeepsEditAfterFailedCommit) {
      // The transaction ended with the failed commit; the next Save takes
      // the lock and writes what is on the screen again.
      Session->MarkLost();
      return;
    }
    // Nothing was saved: no history, no result row; the record as the
    // database holds it, in browse.
    ReloadAfterRollback(key);
    return;
  }
  RunGuarded(this, [this, changed] {
    if (changed)
      WriteChangeHistory(*this);
    RefreshSearchResultRow();
  });
  SetPrimaryID(key);
  SetFormState(fsBrowse);
  RunGuarded(this, [this, key] { AfterCommit(key); });
  RunGuarded(this, [this] { Session->Pipeline.Run(TSavePhase::AfterCommit); });
}

void TProjectTemplateMaintenanceFrm::ReloadAfterRollback(qint64 key) {
  CancelDataSets();
  RollbackQuietly();
  const bool inserting = FormState == fsInsert;
  FormState = fsBrowse;
  if (inserting) {
    const QVariant current = currentResultKey();
    SetPrimaryID(current.isNull() ? -1 : current.toLongLong());
  } else {
    SetPrimaryID(key);
  }
  SetFormState(fsBrowse);
}

void TProjectTemplateMaintenanceFrm::CancelActionExecute() {
  const TConnectionTroubleScope action;
  if (FormState != fsInsert && FormState != fsEdit)
    return;
  if (!ConfirmCancel())
    return;
  CancelDataSets();
  for (TFieldBindings *set : Session->Bindings())
    for (const auto &binding : set->Bindings())
      binding->Refresh();
  RollbackOrTell();
  ReloadAfterRollback(PrimaryID);
}

void TProjectTemplateMaintenanceFrm::CancelForIdle() {
  if (InInsertOrEditState())
    ReloadAfterRollback(PrimaryID);
}

bool TProjectTemplateMaintenanceFrm::FormCloseQuery() {
  if (FormState == fsBrowse)
    return true;
  const int answer = MessageDlg(tr("You are still in edit mode. Do you want to save the changes that you have made?"),
                                TMsgDlgType::mtConfirmation,
                                TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, this);
  if (answer == mrYes) {
    SaveAction->trigger();
    return FormState == fsBrowse && SearchPageControl->currentWidget() == SearchResultsTS;
  }
  if (answer == mrNo) {
    CancelAction->trigger();
    return true;
  }
  return false;
}

// --- the search results -----------------------------------------------------------------

void TProjectTemplateMaintenanceFrm::RefreshSearchResultRow() {
  if (!MainDataSet)
    return;
  bool read = false;
  try {
    read = readSearchResultRow();
  } catch (const Exception &) {
    // The copy below still shows what the record holds itself.
  }
  if (!read)
    CopyRecordToSearchResults(*MainDataSet);
}

void TProjectTemplateMaintenanceFrm::ListOpenedRecord() {
  if (sa_SearchResults_DS->Active() || !MainDataSet || !MainDataSet->Active() || MainDataSet->IsEmpty())
    return;
  RunGuarded(this, [this] { readSearchResultRow(); });
}

bool TProjectTemplateMaintenanceFrm::readSearchResultRow() {
  if (!MainDM || !MainDataSet->Active() || MainDataSet->IsEmpty())
    return false;
  const TField *key = MainDataSet->FindField(FormPrimaryField);
  if (!key || key->IsNull())
    return false;
  const TProcCall where =
      CommittedCall("sa_Search_ResultRelation", {{"FormCaption", FormCaption}, {"KeyField", FormPrimaryField}});
  const QString relation = where.Value(QStringLiteral("Relation")).toString();
  const QString column = where.Value(QStringLiteral("KeyColumn")).toString();
  if (relation.isEmpty() || column.isEmpty())
    return false;
  // Both names come quoted from the catalogue; the key is a parameter.
  TADOQuery row;
  row.SetConnection(MainDM->ADOConnection);
  row.SetSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 = :Key").arg(relation, column));
  row.Parameters().ParamByName(u"Key").SetValue(key->Value());
  row.Open();
  if (row.IsEmpty())
    return false;

  TMemTable &results = *sa_SearchResults_DS;
  if (!results.Active()) {
    // A record the search never listed (a new one, or one another window
    // opened the form on) is listed alone.
    results.DisableControls();
    try {
      results.LoadFromDataSet(row);
    } catch (...) {
      results.EnableControls();
      throw;
    }
    captionResultColumns();
    AddColourColumns();
    results.EnableControls();
    results.First();
  } else {
    const TField *resultKey = results.FindField(FormPrimaryField);
    if (resultKey && results.Locate(FormPrimaryField, key->Value()))
      results.Edit();
    else
      results.Append();
    for (int f = 0; f < results.FieldCount(); ++f) {
      TField &target = results.Fields(f);
      const TField *source = row.FindField(target.FieldName());
      if (!source)
        continue;
      try {
        target.SetValue(source->Value());
      } catch (const Exception &) {
        // A value the column cannot take is left out.
      }
    }
    results.Post();
  }
  // The row shown is the record already loaded: nothing to load again.
  ScrollTimer->stop();
  ShowResultCount();
  enableReportBtn();
  return true;
}

void TProjectTemplateMaintenanceFrm::CopyRecordToSearchResults(TDataSet &DataSet) {
  TMemTable &results = *sa_SearchResults_DS;
  if (!results.Active())
    return;
  if (FormState == fsInsert)
    results.Append();
  else if (!results.IsEmpty())
    results.Edit();
  else
    return;
  for (int f = 0; f < results.FieldCount(); ++f) {
    TField &column = results.Fields(f);
    const TField *source = DataSet.FindField(column.FieldName());
    if (!source)
      continue;
    try {
      column.SetValue(source->Value());
    } catch (const Exception &) {
      // A value the column cannot take is left out.
    }
  }
  results.Post();
  // The copy is no move of the user's: it loads nothing.
  ScrollTimer->stop();
  ShowResultCount();
  enableReportBtn();
}
