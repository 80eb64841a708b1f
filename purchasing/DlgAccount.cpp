/*
 * Edits the chart of accounts in one dialog: segments with their values, accounts with yearly
 * budgets, and service types. The editable lists sit on the dialog's own connection and are posted
 * and committed through Session, while the lookup lists read over the main connection. Dataset
 * hooks carry the control flow: opening, scrolling or posting a segment reopens the value list for
 * it, and the hooks before a post turn incomplete rows away. Changing to the account or budget
 * page posts what is pending first, so those pages are built from current rows. Creating the
 * lists, building the pages and wiring the hooks must come before the first open.
 */
#include "DlgAccount.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DeclaredEnabling.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "StatementTimeout.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>

namespace {
// The Int setting naming the segment that stands for the debtor.
constexpr int kAccountDebtorSegmentID = 15;

// Only Yes counts as consent; No, or closing the question in another way, answers false and the
// caller leaves the row alone.
bool Confirmed(QWidget *owner, const QString &question) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, owner) == mrYes;
}

// A row posted by nobody yet: a new one is dropped, a changed one put back.
// Answers whether a new row was dropped.
bool CancelPending(TDataSet &rows) {
  // The state is read before Cancel, which ends the insert and would make the answer false. A
  // delete button uses the answer to stop after dropping a new row; a changed row is put back and
  // the delete goes on to its question.
  const bool inserting = rows.State() == TDataSetState::dsInsert;
  if (rows.State() == TDataSetState::dsInsert || rows.State() == TDataSetState::dsEdit)
    rows.Cancel();
  return inserting;
}

// Text made of spaces alone counts as blank, so it cannot pass for a code or a description in the
// checks before a post.
bool Blank(const TDataSet &rows, QStringView field) { return rows.FieldByName(field).AsString().trimmed().isEmpty(); }

// Abort leaves by exception, so a hook that calls this goes no further and the post it belongs to
// does not happen. The callers therefore need no return after it.
void Refuse(QWidget *owner, const QString &text) {
  MessageDlg(text, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, owner);
  Abort();
}

// A column typed only on a new row: the segment number is the segment's
// key, fixed once the segment exists.
class TNewRowOnlyDelegate : public QStyledItemDelegate {
public:
  TNewRowOnlyDelegate(TDataSet *rows, QObject *parent) : QStyledItemDelegate(parent), m_rows(rows) {}
  // A null editor tells the view that the cell cannot be typed in. The test is on the state of the
  // dataset rather than on the index, so the column opens only while a row is being inserted.
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    if (m_rows->State() != TDataSetState::dsInsert)
      return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }

private:
  TDataSet *m_rows;
};
} // namespace

// The order matters here: the connection is set up before the lists that use it, the lists exist
// before Session owns them and the grids show them, and the hooks are wired before the first open,
// because opening the segments must already run AfterOpen to load their values.
TAccountDlg::TAccountDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("AccountDlg"));
  setWindowTitle(QStringLiteral("Account Maintenance"));
  resize(1000, 750);

  // Everything the dialog changes waits in this connection's transaction
  // for OK or Cancel; it acts for the logged-in user, on a session lent from
  // the first change to the end. Until then the dialog reads through the
  // main connection.
  AccountConnection = new TsaADOConnection(this);
  AccountConnection->setObjectName(QStringLiteral("AccountConnection"));
  AccountConnection->SetSessionLender(MainDM->FormSessionLender());
  Session->SetConnection(AccountConnection);
  Session->BeginOnWrite();

  m_package = MainDM->GetAccountingPackage();
  // A setting that is empty or not a number becomes 0, which stands for no such segment and keeps
  // the matching sync button hidden. Both numbers are read before the pages are built, since the
  // buttons' conditions refer to them.
  m_departmentSegment = MainDM->GetProgramSetting(QStringLiteral("AccountDepartmentSegmentID")).toInt();
  m_debtorSegment = SettingDM ? SettingDM->GetIntSetting(kAccountDebtorSegmentID) : 0;

  buildData();
  // Save posts them in this order; the rest of the dialog's lists are read
  // only.
  for (TADOStoredProc *list : {SegmentSP, SegmentValueSP, AccountSP, AccountBudgetSP, ServiceTypeSP})
    Session->Own(list);
  // The service types' budget and outgoing rows follow them in the sites
  // and leases, inside the dialog's transaction, before the commit.
  Session->Pipeline.Add({.Name = QStringLiteral("Update sites and leases"),
                         .Phase = TSavePhase::BeforePost,
                         .Run = [this] { return populate(); }});
  buildPages();
  wireSegments();
  wireAccounts();
  wireServiceTypes();

  // The lookup lists open before the lists whose grids draw on them. Each one may be null when its
  // procedure is not installed, hence the test.
  for (TADOStoredProc *list : {FinancialYearSP, TaxCodeSP, AccountListSP, WorkTypeSP, FunctionSP})
    if (list)
      list->Open();
  SegmentSP->Open();
  ServiceTypeSP->Open();
  // The accounts are loaded explicitly because selecting the first page, which is already current,
  // sends no page change and so would not load them.
  ReopenAccounts();
  AccountPC->setCurrentWidget(SegmentTab);
  // Return finishes the cell being typed; it is no press of OK or of a
  // grid's button.
  for (QPushButton *button : findChildren<QPushButton *>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  FormCreate();
}

// The rollback gives the edit's session back for the next edit.
TAccountDlg::~TAccountDlg() { Session->RollbackQuietly(); }

void TAccountDlg::buildData() {
  // Lists made here read and write over the dialog's connection, so they see its uncommitted
  // changes and are undone with them.
  const auto own = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, AccountConnection);
  };
  // The name is checked without its ";1" suffix, which is added only when the procedure is
  // created. A null result is passed on: the constructor skips opening such a list, and the work
  // type and function columns are hidden.
  const auto main = [this](const char *name, const char *procedure) -> TADOStoredProc * {
    // Lists of registers that may not be installed yet are left out.
    if (!MainDM->ProcedureInstalled(QString::fromLatin1(procedure)))
      return nullptr;
    return NewStoredProc(this, name, (QByteArray(procedure) + ";1").constData(), MainDM->ADOConnection);
  };
  SegmentSP = own("SegmentSP", "LU_Segment_Details;1");
  SegmentValueSP = own("SegmentValueSP", "LU_AccountSegment_Details;1");
  AccountSP = own("AccountSP", "Account_Details;1");
  AccountBudgetSP = own("AccountBudgetSP", "Account_BudgetDetail_ByAccountID;1");
  ServiceTypeSP = own("ServiceTypeSP", "LU_ServiceType_All;1");
  SyncDepartmentSP = own("SyncDepartmentSP", "Account_SyncDepartment;1");
  SyncDebtorSP = own("SyncDebtorSP", "Account_SyncDebtor;1");
  PopulateSP = own("PopulateSP", "ServiceType_PopulateBudgetAndOutgoing;1");
  BudgetYearSP = own("BudgetYearSP", "Account_BudgetYear;1");
  FinancialYearSP = main("FinancialYearSP", "LU_FinancialYear_All");
  TaxCodeSP = main("TaxCodeSP", "LU_TaxCode_All");
  AccountListSP = main("AccountListSP", "LU_Account_All");
  WorkTypeSP = main("WorkTypeSP", "LU_WorkType_All");
  FunctionSP = main("FunctionSP", "LU_Function_All");
}

// Puts a "+" and a "-" button above a grid and answers the panel holding them. The panel is
// created under the grid's present parent, so the grid must already have been made on its page. An
// extra widget, when given, takes the place of one stretch beside the buttons.
QWidget *TAccountDlg::gridPanel(QTableView *grid, const char *addName, std::function<void()> add,
                                const char *deleteName, std::function<void()> remove, QWidget *extra) {
  using namespace FormBuilder;
  auto *panel = new QWidget(grid->parentWidget());
  QPushButton *addBtn = Parts().Button(QString::fromLatin1(addName), QStringLiteral("+"), std::move(add));
  QPushButton *deleteBtn = Parts().Button(QString::fromLatin1(deleteName), QStringLiteral("-"), std::move(remove));
  for (QPushButton *b : {addBtn, deleteBtn}) {
    b->setParent(panel);
    b->setFixedWidth(28);
  }
  if (extra)
    extra->setParent(panel);
  Column{Row{addBtn, deleteBtn, extra ? Item(extra) : Item(st), st}, grid}.AttachTo(panel);
  return panel;
}

void TAccountDlg::buildPages() {
  using namespace FormBuilder;
  AccountPC = new QTabWidget(Body());
  AccountPC->setObjectName(QStringLiteral("AccountPC"));
  const auto page = [this](const char *name) {
    auto *tab = new QWidget(AccountPC);
    tab->setObjectName(QString::fromLatin1(name));
    return tab;
  };
  SegmentTab = page("SegmentTab");
  AccountTab = page("AccountTab");
  BudgetTab = page("BudgetTab");
  ServiceTypeTab = page("ServiceTypeTab");

  // Makes an editable grid over one dataset. The optional last argument hands the link back to
  // callers that must reach it after the page is built; the others leave it null.
  const auto grid = [](QWidget *tab, const QString &name, TDataSet *rows, std::vector<TGridColumn> columns,
                       TGridLink **link = nullptr) {
    auto *view = new QTableView(tab);
    view->setObjectName(name);
    auto *made = new TGridLink(view, rows);
    made->SetColumnLayout(std::move(columns));
    made->Model()->SetEditable(true);
    // Cells edit when typed into or clicked again, not merely by moving.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->verticalHeader()->hide();
    if (link)
      *link = made;
    return view;
  };

  SegmentGrid = grid(SegmentTab, QStringLiteral("SegmentGrid"), SegmentSP,
                     {{QStringLiteral("SegmentID"), 90, QStringLiteral("Segment No.")},
                      {QStringLiteral("SegmentDescription"), 300, QStringLiteral("Description")}});
  SegmentValueGrid = grid(SegmentTab, QStringLiteral("SegmentValueGrid"), SegmentValueSP,
                          {{QStringLiteral("AccountSegmentCode"), 120, QStringLiteral("Code")},
                           {QStringLiteral("AccountSegmentDesc"), 400, QStringLiteral("Desc")},
                           {QStringLiteral("Inactive"), 70, QStringLiteral("Inactive")}});
  // Column 0 is SegmentID in the layout given above, so moving that column means changing this
  // index too. The description column keeps the ordinary delegate and stays editable on existing
  // rows.
  SegmentGrid->setItemDelegateForColumn(0, new TNewRowOnlyDelegate(SegmentSP, SegmentGrid));
  auto *syncButtons = new QWidget(SegmentTab);
  SyncDepartmentBtn = Parts().Button(QStringLiteral("SyncDepartmentBtn"), QStringLiteral("Sync Department"),
                                     [this] { SyncDepartment(); });
  SyncDebtorBtn =
      Parts().Button(QStringLiteral("SyncDebtorBtn"), QStringLiteral("Sync Debtor"), [this] { SyncDebtor(); });
  SyncDepartmentBtn->setParent(syncButtons);
  SyncDebtorBtn->setParent(syncButtons);
  Row{SyncDepartmentBtn, SyncDebtorBtn}.AttachTo(syncButtons);
  // A segment that stands for departments or customers can be filled from
  // them; the buttons show on that segment only.
  const auto on = [this](const int &segment) {
    return [this, &segment] {
      return segment != 0 && SegmentSP->State() != TDataSetState::dsInsert &&
             SegmentSP->FieldByName(u"SegmentID").AsInteger() == segment;
    };
  };
  DeclareEnabling(this,
                  {{.Target = SyncDepartmentBtn, .RowOf = SegmentSP, .Also = on(m_departmentSegment), .Shows = true},
                   {.Target = SyncDebtorBtn, .RowOf = SegmentSP, .Also = on(m_debtorSegment), .Shows = true}});
  Column{gridPanel(SegmentGrid, "AddSegmentBtn", [this] { AddSegment(); }, "DeleteSegmentBtn",
                   [this] { DeleteSegment(); }),
         gridPanel(SegmentValueGrid, "AddSegmentValueBtn", [this] { AddSegmentValue(); }, "DeleteSegmentValueBtn",
                   [this] { DeleteSegmentValue(); }, syncButtons)}
      .AttachTo(SegmentTab);

  // The account grid starts with an empty column layout, and its link is kept in AccountGridLink
  // so that code outside this function can reach it.
  AccountGrid = grid(AccountTab, QStringLiteral("AccountGrid"), AccountSP, {}, &AccountGridLink);
  // Drop-downs read their list again when the program options say so.
  const bool refresh = MainDM->GetProgramSetting(QStringLiteral("RefreshDropDownList")) == QLatin1String("1");
  const auto list = [refresh](const char *field, int width, const char *caption, TDataSet *rows, const char *key,
                              const char *text, const char *filter = "") {
    return TGridColumn{.FieldName = QString::fromLatin1(field),
                       .Width = width,
                       .Caption = QString::fromLatin1(caption),
                       .Visible = true,
                       .LookupList = rows,
                       .LookupKey = QString::fromLatin1(key),
                       .LookupText = QString::fromLatin1(text),
                       .LookupRefresh = refresh,
                       .LookupFilter = QString::fromLatin1(filter)};
  };
  TGridColumn year = list("FinancialYearID", 150, "Financial Year", FinancialYearSP, "FinancialYearID", "Caption");
  // An account has one budget per year: the years its other budget rows
  // have are not offered.
  year.LookupOffers = [this](const QVariant &key, int row) {
    // The column's position is looked up once, and the other rows are then read by number through
    // ValueAt, which leaves the current row where it is while the user is editing it.
    const int yearField = AccountBudgetSP->FieldByName(u"FinancialYearID").Index();
    for (int other = 0; other < AccountBudgetSP->RecordCount(); ++other)
      if (other != row && AccountBudgetSP->ValueAt(other, yearField) == key)
        return false;
    return true;
  };
  AccountBudgetGrid = grid(AccountTab, QStringLiteral("AccountBudgetGrid"), AccountBudgetSP,
                           {year,
                            {QStringLiteral("Budget"), 120, QStringLiteral("Budget")},
                            {QStringLiteral("Balance"), 120, QStringLiteral("Balance")},
                            {QStringLiteral("InActive"), 70, QStringLiteral("Inactive")}});
  auto *budgetTitle = new QLabel(QStringLiteral("Account Budget"), AccountTab);
  Column{gridPanel(AccountGrid, "AddAccountBtn", [this] { AddAccount(); }, "DeleteAccountBtn",
                   [this] { DeleteAccount(); }),
         budgetTitle,
         gridPanel(AccountBudgetGrid, "AddAccountBudgetBtn", [this] { AddAccountBudget(); },
                   "DeleteAccountBudgetBtn", [this] { DeleteAccountBudget(); })}
      .AttachTo(AccountTab);

  buildBudgetTree();

  std::vector<TGridColumn> serviceColumns = {
      {QStringLiteral("ServiceTypeDesc"), 200, QStringLiteral("Service Type")},
      {QStringLiteral("ItemID"), 100, QStringLiteral("Item")},
      {QStringLiteral("IncludeInBudget"), 60, QStringLiteral("Include In Budget")},
      {QStringLiteral("IncludeInOutgoing"), 60, QStringLiteral("Include In Outgoing")},
      {QStringLiteral("EssentialServiceOutgoing"), 60, QStringLiteral("Essential Service Outgoing")},
      {QStringLiteral("EntityAdminOnly"), 60, QStringLiteral("Entity Admin Only")},
      {QStringLiteral("IncludeInProject"), 60, QStringLiteral("Include In Project")},
      list("WorkTypeID", 120, "Work Type", WorkTypeSP, "WorkTypeID", "WorkTypeDescription"),
      list("FunctionID", 120, "Function", FunctionSP, "FunctionID", "FunctionDesc"),
      list("ExpenseID", 150, "Expense Account", AccountListSP, "AccountID", "AccountDescription", "Expense = 1"),
      list("RevenueID", 150, "Revenue Account", AccountListSP, "AccountID", "AccountDescription", "Revenue = 1"),
      list("CapitalID", 150, "Capital Account", AccountListSP, "AccountID", "AccountDescription"),
      list("AccrualID", 150, "Accrual Account", AccountListSP, "AccountID", "AccountDescription"),
      {QStringLiteral("Brano"), 60, QStringLiteral("Brano")},
      {QStringLiteral("InActive"), 60, QStringLiteral("In Active")}};
  // Positions 7 and 8 are WorkTypeID and FunctionID, counted from 0 in the list above. A column
  // inserted before them shifts both numbers. The flags are set before the columns are handed to
  // the grid, which receives its own copy.
  serviceColumns[7].Visible = WorkTypeSP != nullptr;
  serviceColumns[8].Visible = FunctionSP != nullptr;
  ServiceTypeGrid = grid(ServiceTypeTab, QStringLiteral("ServiceTypeGrid"), ServiceTypeSP, serviceColumns);
  Column{gridPanel(ServiceTypeGrid, "AddServiceTypeBtn", [this] { AddServiceType(); }, "DeleteServiceTypeBtn",
                   [this] { DeleteServiceType(); })}
      .AttachTo(ServiceTypeTab);

  AccountPC->addTab(SegmentTab, QStringLiteral("Account Segments"));
  AccountPC->addTab(AccountTab, QStringLiteral("Accounts"));
  AccountPC->addTab(BudgetTab, QStringLiteral("Budget"));
  AccountPC->addTab(ServiceTypeTab, QStringLiteral("Service Type"));
  Column{AccountPC}.AttachTo(Body());

  // Connected after the pages are added, so adding the first one does not set it off. RunGuarded
  // surrounds the work because an exception must not escape through Qt's signal delivery.
  connect(AccountPC, &QTabWidget::currentChanged, this, [this](int index) {
    RunGuarded(this, [&] {
      QWidget *tab = AccountPC->widget(index);
      if (tab == AccountTab) {
        // Posting comes first so that the accounts are reopened on the segments and values just
        // typed. If a check refuses a row, the exception skips the reopening.
        Session->PostAll();
        ReopenAccounts();
      } else if (tab == BudgetTab) {
        Session->PostAll();
        FillBudgetTree();
      }
    });
  });
}

// The caption is rebuilt from the plain name each time, as in "Account Segments (3)"; passing the
// tab's present text would pile up counts.
void TAccountDlg::setTabCaption(QWidget *tab, const QString &name, int count) {
  AccountPC->setTabText(AccountPC->indexOf(tab), QStringLiteral("%1 (%2)").arg(name).arg(count));
}

// --- segments and their values ----------------------------------------------

void TAccountDlg::wireSegments() {
  // Runs on each open of the segment list and loads the values of the segment it lands on, so
  // nothing else has to open the value list at the start.
  SegmentSP->AfterOpen = [this](TDataSet &rows) {
    setTabCaption(SegmentTab, QStringLiteral("Account Segments"), rows.RecordCount());
    segmentChanged();
  };
  // A value still being typed is posted while its segment is current, because AfterScroll reopens
  // the value list for the next segment and the typed row would be lost. A value list not yet open
  // is left alone. If the post is refused, the exception stops the move as well.
  SegmentSP->BeforeScroll = [this](TDataSet &) {
    if (SegmentValueSP->State() != TDataSetState::dsBrowse && SegmentValueSP->Active())
      SegmentValueSP->Post();
  };
  SegmentSP->AfterScroll = [this](TDataSet &) { segmentChanged(); };
  // A new segment takes a number from 1 to 8, both included. A number left empty is refused with
  // the same message as 0 or 9, and the description is checked only once the number has passed.
  SegmentSP->BeforePost = [this](TDataSet &rows) {
    const QVariant number = rows.FieldByName(u"SegmentID").Value();
    if (number.isNull() || number.toInt() < 1 || number.toInt() > 8)
      Refuse(this, QStringLiteral("Segment No. must be between 1 and 8."));
    if (Blank(rows, u"SegmentDescription"))
      Refuse(this, QStringLiteral("Segment Description cannot be blank"));
  };
  // The count changes only now, when a new segment is really posted. Its values can be listed from
  // here on too, since segmentChanged passes no number while the row is still being inserted.
  SegmentSP->AfterPost = [this](TDataSet &rows) {
    setTabCaption(SegmentTab, QStringLiteral("Account Segments"), rows.RecordCount());
    segmentChanged();
  };
  // A value needs a posted segment to belong to, so a segment being typed is posted first; its
  // AfterPost then points the value list at it before the insert goes on. With no segment at all,
  // the insert is silently given up.
  SegmentValueSP->BeforeInsert = [this](TDataSet &) {
    if (SegmentSP->State() != TDataSetState::dsBrowse)
      SegmentSP->Post();
    if (SegmentSP->IsEmpty())
      Abort();
  };
  // The key is fetched when the row is created, not when it is posted. The segment number comes
  // from the current segment row, which BeforeInsert has just made sure exists and is posted.
  SegmentValueSP->OnNewRecord = [this](TDataSet &rows) {
    rows.FieldByName(u"AccountSegmentID").SetValue(MainDM->GetNextID(QStringLiteral("LU_AccountSegment")));
    rows.FieldByName(u"SegmentID").SetValue(SegmentSP->FieldByName(u"SegmentID").Value());
    rows.FieldByName(u"Inactive").SetValue(false);
  };
  // Both parts are required. The hook also runs when leaving a segment or changing page posts the
  // row, so a half-typed value holds the user there until it is completed or cancelled.
  SegmentValueSP->BeforePost = [this](TDataSet &rows) {
    if (Blank(rows, u"AccountSegmentCode"))
      Refuse(this, QStringLiteral("Segment Account Code cannot be blank"));
    if (Blank(rows, u"AccountSegmentDesc"))
      Refuse(this, QStringLiteral("Segment Account Description cannot be blank"));
  };
}

// Points the value list at the current segment. When the segment list is closed or empty, or its
// row is still being inserted, the parameter is null instead of a number, so the values of the
// segment shown before do not stay on screen under the new row.
void TAccountDlg::segmentChanged() {
  const bool any = SegmentSP->Active() && !SegmentSP->IsEmpty() && SegmentSP->State() != TDataSetState::dsInsert;
  const int segment = any ? SegmentSP->FieldByName(u"SegmentID").AsInteger() : 0;
  OpenWith(*SegmentValueSP, {{"SegmentID", any ? QVariant(segment) : QVariant()}});
}

// The new row starts empty, and its number and description are checked when it is posted. Focus
// moves to the grid so that typing goes straight into that row.
void TAccountDlg::AddSegment() {
  SegmentSP->Append();
  SegmentGrid->setFocus();
}

// On a row not yet posted the button only drops that row, without a question. Otherwise the
// segment must be empty: the value list follows the current segment, so its being empty shows that
// this segment has no values.
void TAccountDlg::DeleteSegment() {
  if (CancelPending(*SegmentSP) || SegmentSP->IsEmpty())
    return;
  if (!SegmentValueSP->IsEmpty()) {
    MessageDlg(QStringLiteral("Cannot delete a segment that has segment accounts."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  if (Confirmed(this, QStringLiteral("Are you sure you would like to delete the current segment?")))
    SegmentSP->Delete();
}

void TAccountDlg::AddSegmentValue() {
  SegmentValueSP->Append();
  SegmentValueGrid->setFocus();
}

// Deletes through a server procedure instead of the list, because accounts that use the value go
// with it. A new row that was never posted is simply dropped, as there is nothing on the server to
// remove.
void TAccountDlg::DeleteSegmentValue() {
  if (CancelPending(*SegmentValueSP) || SegmentValueSP->IsEmpty())
    return;
  if (!Confirmed(this, QStringLiteral("Deleting the current segment account will delete any accounts that use this "
                                      "segment account.\r\n\r\nAre you sure you would like to delete the current "
                                      "segment account?")))
    return;
  try {
    // The call goes through Session, so the deletion belongs to the dialog's edit and Cancel can
    // still undo it.
    Session->Call("LU_AccountSegment_Delete",
                  {{"AccountSegmentID", SegmentValueSP->FieldByName(u"AccountSegmentID").Value()}});
  } catch (const EAbort &) {
    // EAbort is a deliberate, silent stop and is passed on as it is. This handler has to stand
    // before the general one, which would report it as a failed deletion.
    throw;
  } catch (const std::exception &) {
    MessageDlg(QStringLiteral("Failed to delete the current segment."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return;
  }
  // The value and its accounts are gone in the database already.
  SegmentValueSP->Requery();
}

// The server fills the department segment's values, and the list is then read again to show them.
// The wait cursor is restored on both ways out, since Qt stacks override cursors and a missed
// restore would leave the application showing it.
void TAccountDlg::SyncDepartment() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    SyncDepartmentSP->ExecProc();
    SegmentValueSP->Requery();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

// Works as SyncDepartment does, for the debtor segment. The exception is passed on after the
// cursor is restored, so the caller still learns of the failure.
void TAccountDlg::SyncDebtor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    SyncDebtorSP->ExecProc();
    SegmentValueSP->Requery();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

// --- OK ------------------------------------------------------------------

bool TAccountDlg::populate() {
  for (;;) {
    try {
      // PopulateTimeoutMs applies to this one call on the dialog's connection. Running out of time
      // raises the database error handled below.
      WithStatementTimeout(*AccountConnection, PopulateTimeoutMs, [this] { PopulateSP->ExecProc(); });
      return true;
    } catch (const EDatabaseError &e) {
      // Only the exact text "Query timeout expired" leads to the offer to try again. Another
      // database error is shown as it is and answers false at once.
      const QString text = ErrorText(e);
      if (text != QLatin1String("Query timeout expired")) {
        MessageDlg(text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        return false;
      }
      // Retry goes round the loop and runs the whole procedure again, with no limit on the number
      // of attempts. Cancel, or closing the message, answers false.
      if (MessageDlg(QStringLiteral("Tavimor was unable to update all the sites and lease.\r\n Please ensure no one "
                                    "has either of these forms in edit mode and try again."),
                     TMsgDlgType::mtWarning, TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbRetry, this) != mrRetry)
        return false;
    }
  }
}
