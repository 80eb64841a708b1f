// The accounts, budgets, budget tree and service types of TAccountDlg.

#include "DlgAccount.h"

#include "ADODataSet.h"
#include "AccountRules.h"
#include "DataSet.h"
#include "DMMain.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "KeyTreeModel.h"
#include "MessageService.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace {
// Accounts take no segments with this package: it keeps its own chart.
constexpr int kXero = 6;
// Caps both the segment columns of the account grid and the depth of the budget tree. Fields and
// procedures are addressed by number, AccountSegmentID1 to AccountSegmentID8 and
// Account_BudgetSegment1 to Account_BudgetSegment8, so raising it needs matching ones in the
// database.
constexpr int kLastSegment = 8;
// The budget tree's amounts, one column each after the node's caption.
const char *const kBudgetAmounts[] = {"Budget", "YtdBudget", "Paid", "InProgress", "Allocated", "Difference"};

// Only an explicit Yes counts; any other result of the box is taken as a refusal.
bool Confirmed(QWidget *owner, const QString &question) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, owner) == mrYes;
}

// Returns true when the row was a new, unsaved one: cancelling has already removed it, so the
// delete commands stop there without a question. A changed existing row goes back to its stored
// values and false is returned, so the command goes on to ask; the changes are gone even if the
// answer is then No.
bool CancelPending(TDataSet &rows) {
  // Read before Cancel, which puts the dataset back into browse state and would hide that this was
  // an insert.
  const bool inserting = rows.State() == TDataSetState::dsInsert;
  if (rows.State() == TDataSetState::dsInsert || rows.State() == TDataSetState::dsEdit)
    rows.Cancel();
  return inserting;
}

// Deletes the current row; a refusal of the database is told in its own words.
void DeleteOrTell(QWidget *owner, TDataSet &rows, const QString &failure, TMsgDlgType kind) {
  // EAbort is the silent way to stop an operation, so it travels on to the caller without a
  // message; other exceptions end here, and the caller carries on with the row still in place.
  try {
    rows.Delete();
  } catch (const EAbort &) {
    throw;
  } catch (const std::exception &) {
    MessageDlg(failure, kind, TMsgDlgBtn::mbOK, owner);
  }
}

// Touches null fields only, so a value already set by ApplyDefaultFields stays. That is why the
// OnNewRecord handlers call it after the defaults.
void FalseWhenNull(TDataSet &rows, std::initializer_list<const char16_t *> fields) {
  for (const char16_t *name : fields)
    if (rows.FieldByName(QStringView(name)).IsNull())
      rows.FieldByName(QStringView(name)).SetValue(false);
}

} // namespace

// --- accounts and their budgets ---------------------------------------------

void TAccountDlg::wireAccounts() {
  AccountSP->AfterOpen = [this](TDataSet &rows) {
    setTabCaption(AccountTab, QStringLiteral("Accounts"), rows.RecordCount());
  };
  // A budget row still being entered belongs to the account about to be left. It is posted now
  // because AfterScroll opens the budgets for another account. If the post throws, the exception
  // leaves this handler before the move.
  AccountSP->BeforeScroll = [this](TDataSet &) {
    if (AccountBudgetSP->Active() && AccountBudgetSP->State() != TDataSetState::dsBrowse)
      AccountBudgetSP->Post();
  };
  AccountSP->AfterScroll = [this](TDataSet &rows) {
    setTabCaption(AccountTab, QStringLiteral("Accounts"), rows.RecordCount());
    // An empty list has no AccountID to read, so the budgets are then opened with a null one.
    const bool any = !rows.IsEmpty();
    OpenWith(*AccountBudgetSP, {{"AccountID", any ? rows.FieldByName(u"AccountID").Value() : QVariant()}});
  };
  // The order matters: defaults first, then the fresh key, which replaces whatever the defaults
  // gave for AccountID, and last the flags that are still null.
  AccountSP->OnNewRecord = [](TDataSet &rows) {
    MainDM->ApplyDefaultFields(rows, QStringLiteral("Account"));
    rows.FieldByName(u"AccountID").SetValue(MainDM->GetNextID(QStringLiteral("Account")));
    FalseWhenNull(rows, {u"CapitalExpense", u"InActive"});
    // A new account is offered for both expense and revenue unless the defaults have decided: a
    // default of false is not null and is kept.
    for (const char16_t *offered : {u"Expense", u"Revenue"})
      if (rows.FieldByName(QStringView(offered)).IsNull())
        rows.FieldByName(QStringView(offered)).SetValue(true);
  };
  // Checks the columns the grid has at this moment, so the segment columns laid out by
  // ReopenAccounts are required too, and TaxCodeID alone may stay blank. All gaps are gathered
  // into one message: a blank code and a blank description give two lines.
  AccountSP->BeforePost = [this](TDataSet &rows) {
    QString missing;
    for (const TGridColumn &column : AccountGridLink->Model()->Columns())
      if (column.FieldName != QLatin1String("TaxCodeID") &&
          rows.FieldByName(column.FieldName).AsString().trimmed().isEmpty())
        missing += column.Caption + QStringLiteral(" cannot be blank\r\n");
    if (!missing.isEmpty()) {
      MessageDlg(missing, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
      // Stops the post by raising EAbort, which leaves the row in its edit or insert state for the
      // user to complete.
      Abort();
    }
  };
  // The prefix catches the numbered segment fields. accountSegmentChanged itself writes
  // AccountCode and AccountDescription, which do not begin with it, so those writes do not start
  // the handler again.
  connect(AccountSP, &TDataSet::fieldChanged, this, [this](int field) {
    if (AccountSP->Fields(field).FieldName().startsWith(QLatin1String("AccountSegmentID")))
      accountSegmentChanged();
  });

  // A budget needs a stored account to point to, so a pending account is posted first. If its
  // BeforePost aborts, the exception ends the budget insert as well. The test for an empty list
  // comes after the post, since a first account counts only once it is saved.
  AccountBudgetSP->BeforeInsert = [this](TDataSet &) {
    if (AccountSP->State() != TDataSetState::dsBrowse)
      AccountSP->Post();
    if (AccountSP->IsEmpty())
      Abort();
  };
  AccountBudgetSP->OnNewRecord = [this](TDataSet &rows) {
    rows.FieldByName(u"AccountBudgetID").SetValue(MainDM->GetNextID(QStringLiteral("AccountBudget")));
    // Ties the budget to the account row that is current now; BeforeInsert has made sure there is
    // one.
    rows.FieldByName(u"AccountID").SetValue(AccountSP->FieldByName(u"AccountID").Value());
    rows.FieldByName(u"InActive").SetValue(false);
  };
}

// Runs in a fixed order: remember the current account, build the new columns and their value
// lists, hand them to the grid, delete the old lists, then read the accounts again and return to
// the remembered one.
void TAccountDlg::ReopenAccounts() {
  // Taken before the dataset is closed below, when the current row would be lost. It stays null
  // when there is no row to return to.
  const QVariant accountId =
      AccountSP->Active() && !AccountSP->IsEmpty() ? AccountSP->FieldByName(u"AccountID").Value() : QVariant();
  // The old value lists go once the grid has let go of them.
  const QVector<SegmentColumn> old = std::exchange(m_segmentColumns, {});

  std::vector<TGridColumn> columns;
  if (m_package != kXero && SegmentSP->Active()) {
    // The rows are read by index through ValueAt, so the current row of SegmentSP, and with it the
    // user's place in the segment grid, does not move.
    const int number = SegmentSP->FieldByName(u"SegmentID").Index();
    const int title = SegmentSP->FieldByName(u"SegmentDescription").Index();
    for (int row = 0; row < SegmentSP->RecordCount(); ++row) {
      // A null number converts to 0 and is skipped here, like any number above 8.
      const int segment = SegmentSP->ValueAt(row, number).toInt();
      if (segment < 1 || segment > kLastSegment)
        continue;
      // Each segment gets a value list of its own: segment 3 makes AccountSegment3SP, filled for
      // SegmentID 3, behind the column AccountSegmentID3. The dialog is the parent, but the list
      // is deleted earlier, by the next ReopenAccounts.
      auto *values = new TADOStoredProc(this);
      values->setObjectName(QStringLiteral("AccountSegment%1SP").arg(segment));
      values->SetProcedureName(QStringLiteral("LU_AccountSegment_BySegmentID"));
      values->SetConnection(AccountConnection);
      OpenWith(*values, {{"SegmentID", segment}});
      const TGridColumn column{.FieldName = QStringLiteral("AccountSegmentID%1").arg(segment),
                               .Width = 110,
                               .Caption = SegmentSP->ValueAt(row, title).toString(),
                               .Visible = true,
                               .LookupList = values,
                               .LookupKey = QStringLiteral("AccountSegmentID"),
                               .LookupText = QStringLiteral("AccountSegmentCode"),
                               .LookupMore = {QStringLiteral("AccountSegmentDesc")}};
      // Kept beside the grid's own copy so that accountSegmentChanged can turn the stored keys
      // into captions. The order is that of the rows in SegmentSP, which also sets the order of
      // the parts in a built account code.
      m_segmentColumns.push_back({segment, values, column});
      columns.push_back(column);
    }
  }
  columns.push_back({QStringLiteral("AccountCode"), 200, QStringLiteral("Account Code")});
  columns.push_back({QStringLiteral("AccountDescription"), 300, QStringLiteral("Account Description")});
  columns.push_back({QStringLiteral("CapitalExpense"), 60, QStringLiteral("Capital")});
  if (m_package == kXero)
    columns.push_back({.FieldName = QStringLiteral("TaxCodeID"),
                       .Width = 150,
                       .Caption = QStringLiteral("Tax Code"),
                       .Visible = true,
                       .LookupList = TaxCodeSP,
                       .LookupKey = QStringLiteral("TaxCodeID"),
                       .LookupText = QStringLiteral("Description")});
  columns.push_back({QStringLiteral("InActive"), 60, QStringLiteral("InActive")});
  // Has to come before the old lists are deleted, because the previous columns point to them
  // through LookupList.
  AccountGridLink->SetColumnLayout(columns);
  for (const SegmentColumn &column : old)
    delete column.values;

  AccountSP->Close();
  AccountSP->Open();
  if (!accountId.isNull())
    AccountSP->Locate(QStringLiteral("AccountID"), accountId);
  // If the budgets are still closed after the accounts were opened, the scroll handler is called
  // by hand so that the current account's budgets are loaded.
  if (AccountBudgetSP->State() == TDataSetState::dsInactive)
    AccountSP->AfterScroll(*AccountSP);
}

// Without a package the code and description follow the segment values:
// "41 - Sales" and "200 - North" make 41-200 and Sales-North.
void TAccountDlg::accountSegmentChanged() {
  // With any package the code and description are left as entered.
  if (m_package != 0)
    return;
  // One caption per segment column, in column order.
  QStringList shown;
  for (const SegmentColumn &column : m_segmentColumns) {
    shown << LookupCaption(column.column, *column.values, AccountSP->FieldByName(column.column.FieldName).Value());
  }
  QString code, description;
  AccountRules::BuildCodeAndDescription(shown, code, description);
  AccountSP->FieldByName(u"AccountCode").SetValue(code);
  AccountSP->FieldByName(u"AccountDescription").SetValue(description);
}

void TAccountDlg::AddAccount() {
  AccountSP->Append();
  AccountGrid->setFocus();
}

void TAccountDlg::DeleteAccount() {
  if (CancelPending(*AccountSP) || AccountSP->IsEmpty())
    return;
  if (Confirmed(this, QStringLiteral("Are you sure you would like to delete the current account?")))
    DeleteOrTell(this, *AccountSP, QStringLiteral("Failed to delete the current account."), TMsgDlgType::mtError);
}

void TAccountDlg::AddAccountBudget() {
  AccountBudgetSP->Append();
  AccountBudgetGrid->setFocus();
}

void TAccountDlg::DeleteAccountBudget() {
  if (CancelPending(*AccountBudgetSP) || AccountBudgetSP->IsEmpty())
    return;
  if (Confirmed(this, QStringLiteral("Are you sure you would like to delete the current account budget?")))
    DeleteOrTell(this, *AccountBudgetSP, QStringLiteral("Failed to delete the current account budget."),
                 TMsgDlgType::mtError);
}

// --- the budget tree --------------------------------------------------------

void TAccountDlg::buildBudgetTree() {
  BudgetNodesMT = new TMemTable(this);
  BudgetNodesMT->setObjectName(QStringLiteral("BudgetNodesMT"));
  for (const char *field : {"NodeKey", "ParentKey", "Caption"})
    BudgetNodesMT->AddField(QString::fromLatin1(field), TFieldType::ftString, 255);
  // Not among the shown columns: each node carries its year's start so that readBudgetChildren can
  // pass it down to the next level.
  BudgetNodesMT->AddField(QStringLiteral("YearStart"), TFieldType::ftDate);
  // The field names here, the Captions and the Looks below run in parallel, seven entries each:
  // the node's caption and six amounts. A new amount needs an entry in all three.
  QStringList shown{QStringLiteral("Caption")};
  for (const char *amount : kBudgetAmounts) {
    BudgetNodesMT->AddField(QString::fromLatin1(amount), TFieldType::ftCurrency);
    shown << QString::fromLatin1(amount);
  }
  BudgetNodesMT->Open();
  const TKeyTreeColumnLook money{.Alignment = Qt::AlignRight | Qt::AlignVCenter, .Money = true};
  const int parent = BudgetNodesMT->FieldByName(u"ParentKey").Index();
  // Others may budget meanwhile: a node's roll-up is read on every opening.
  BudgetTree = Session->DeclareTree(
      {.List = BudgetNodesMT,
       .KeyField = QStringLiteral("NodeKey"),
       .ParentField = QStringLiteral("ParentKey"),
       .TextFields = shown,
       .Captions = {QString(), QStringLiteral("Budget"), QStringLiteral("YTD Budget"), QStringLiteral("YTD Paid"),
                    QStringLiteral("YTD In Progress"), QStringLiteral("Total Allocated"),
                    QStringLiteral("Difference")},
       .ReadChildren = [this](const QVariant &path) { readBudgetChildren(path); },
       .ReadOnEveryOpening = true,
       // The years stand out from their segments.
       .Background = [this, parent](int row, int) {
         // Only year nodes have a null ParentKey; the invalid QColor gives the other rows no
         // colour of their own.
         return BudgetNodesMT->ValueAt(row, parent).isNull() ? QColor(Qt::lightGray) : QColor();
       },
       .Looks = {{}, money, money, money, money, money, money}});
  BudgetTV = new QTreeView(BudgetTab);
  BudgetTV->setObjectName(QStringLiteral("BudgetTV"));
  BudgetTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BudgetTree->ShowIn(BudgetTV);
  BudgetTV->header()->resizeSection(0, 250);
  FormBuilder::Column{BudgetTV}.AttachTo(BudgetTab);
}

void TAccountDlg::FillBudgetTree() {
  // The tree follows the years once, when they are all in.
  BudgetNodesMT->DisableControls();
  // Guards run in reverse order of declaration: the years are closed first, then the controls are
  // enabled, also when opening the procedure throws.
  const auto resume = qScopeGuard([this] { BudgetNodesMT->EnableControls(); });
  BudgetNodesMT->EmptyTable();
  BudgetYearSP->Close();
  BudgetYearSP->Open();
  const auto closer = qScopeGuard([this] { BudgetYearSP->Close(); });
  for (BudgetYearSP->First(); !BudgetYearSP->Eof(); BudgetYearSP->Next())
    addBudgetNode(BudgetYearSP->FieldByName(u"FinancialYearID").AsString(),
                  BudgetYearSP->FieldByName(u"Caption").AsString(), *BudgetYearSP,
                  BudgetYearSP->FieldByName(u"StartDate").AsDate());
}

// A node's path is its year's key, then the segment values it rolls up
// ("7/12/40": year 7, value 12 of segment 1, value 40 of segment 2).
void TAccountDlg::addBudgetNode(const QString &path, const QString &caption, const TDataSet &amounts,
                                const QDate &yearStart) {
  // Both sources, BudgetYearSP and the segment roll-ups, must therefore deliver Budget, Invoiced
  // and InProgress under these names.
  const TMoney budget = amounts.FieldByName(u"Budget").AsCurrency();
  const TMoney paid = amounts.FieldByName(u"Invoiced").AsCurrency();
  const TMoney inProgress = amounts.FieldByName(u"InProgress").AsCurrency();
  // The difference is measured against this share, not the full budget. With a year-to-date budget
  // of 600, 400 paid and 300 in progress, Allocated is 700 and Difference is -100.
  const TMoney ytd = AccountRules::YtdBudget(budget, yearStart, QDate::currentDate());
  // The parent is the path up to the last slash: "7/12/40" hangs below "7/12", while "7" has no
  // slash, gets a null parent and becomes a top node.
  const qsizetype up = path.lastIndexOf(QLatin1Char('/'));
  BudgetTree->AppendNode({{QStringLiteral("NodeKey"), path},
                          {QStringLiteral("ParentKey"), up < 0 ? QVariant() : QVariant(path.left(up))},
                          {QStringLiteral("Caption"), caption},
                          {QStringLiteral("YearStart"), yearStart},
                          {QStringLiteral("Budget"), QVariant::fromValue(budget)},
                          {QStringLiteral("YtdBudget"), QVariant::fromValue(ytd)},
                          {QStringLiteral("Paid"), QVariant::fromValue(paid)},
                          {QStringLiteral("InProgress"), QVariant::fromValue(inProgress)},
                          {QStringLiteral("Allocated"), QVariant::fromValue(inProgress + paid)},
                          {QStringLiteral("Difference"), QVariant::fromValue(ytd - (inProgress + paid))}});
}

void TAccountDlg::readBudgetChildren(const QVariant &path) {
  const QStringList keys = path.toString().split(QLatin1Char('/'));
  // Counts the segment values already in the path. "7" gives level 0 and runs
  // Account_BudgetSegment1; "7/12" gives level 1 and runs Account_BudgetSegment2 with YearID 7 and
  // AccountSegmentID1 12, taking its children's keys from AccountSegmentID2.
  const int level = int(keys.size()) - 1;
  // A path with eight segment values is a leaf.
  if (level >= kLastSegment)
    return;
  const int node = BudgetTree->ListRowOf(BudgetTree->IndexOf(path));
  const QDate yearStart = BudgetNodesMT->ValueAt(node, BudgetNodesMT->FieldByName(u"YearStart").Index()).toDate();
  TADOStoredProc rollUp(this);
  rollUp.SetProcedureName(QStringLiteral("Account_BudgetSegment%1").arg(level + 1));
  // Uses the dialog's own connection, so budgets changed here but not yet committed are part of
  // the figures.
  rollUp.SetConnection(AccountConnection);
  SetInputs(rollUp, {{"YearID", keys[0].toLongLong()}});
  // Starts at 1 because keys[0] is the year; from there the position in the path equals the
  // segment number.
  for (int k = 1; k < keys.size(); ++k)
    SetInputs(rollUp, {{QStringLiteral("AccountSegmentID%1").arg(k), keys[k].toLongLong()}});
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Puts the cursor back even if the roll-up throws.
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  rollUp.Open();
  const QString valueField = QStringLiteral("AccountSegmentID%1").arg(level + 1);
  for (rollUp.First(); !rollUp.Eof(); rollUp.Next())
    addBudgetNode(path.toString() + QLatin1Char('/') + rollUp.FieldByName(valueField).AsString(),
                  rollUp.FieldByName(u"AccountSegmentCode").AsString(), rollUp, yearStart);
}

// --- service types ----------------------------------------------------------

void TAccountDlg::wireServiceTypes() {
  ServiceTypeSP->AfterOpen = [this](TDataSet &rows) {
    setTabCaption(ServiceTypeTab, QStringLiteral("Service Type"), rows.RecordCount());
  };
  // The handler is copied as it stands, so AfterOpen has to be assigned before these two lines.
  // The tab's count then follows saved and deleted rows too.
  ServiceTypeSP->AfterPost = ServiceTypeSP->AfterOpen;
  ServiceTypeSP->AfterDelete = ServiceTypeSP->AfterOpen;
  // Same order as for accounts: defaults, new key, then false for the flags the defaults left
  // null.
  ServiceTypeSP->OnNewRecord = [](TDataSet &rows) {
    MainDM->ApplyDefaultFields(rows, QStringLiteral("LU_ServiceType"));
    rows.FieldByName(u"ServiceTypeID").SetValue(MainDM->GetNextID(QStringLiteral("LU_ServiceType")));
    FalseWhenNull(rows, {u"IncludeInBudget", u"IncludeInOutgoing", u"EssentialServiceOutgoing", u"EntityAdminOnly",
                         u"IncludeInProject", u"Brano", u"InActive"});
  };
}

void TAccountDlg::AddServiceType() {
  ServiceTypeSP->Append();
  ServiceTypeGrid->setFocus();
}

void TAccountDlg::DeleteServiceType() {
  // The cancel comes first, so a new type that was never saved is dropped without a question, and
  // the test for an empty list sees only what is left.
  if (CancelPending(*ServiceTypeSP) || ServiceTypeSP->IsEmpty())
    return;
  if (Confirmed(this, QStringLiteral("Delete selected service type?")))
    DeleteOrTell(this, *ServiceTypeSP, QStringLiteral("Can not delete service type. Service Type is in use."),
                 TMsgDlgType::mtWarning);
}
