// The accounts, budgets, budget tree and service types of TAccountDlg.

#include "DlgAccount.h"

#include "ADODataSet.h"
#include "AccountRules.h"
#include "DataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "GridLink.h"
#include "MessageService.h"

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {
// Accounts take no segments with this package: it keeps its own chart.
constexpr int kXero = 6;
constexpr int kLastSegment = 8;
// Where a budget-tree node keeps its place.
constexpr int kLevelRole = Qt::UserRole;
constexpr int kYearRole = Qt::UserRole + 1;
constexpr int kYearStartRole = Qt::UserRole + 2;
constexpr int kPathRole = Qt::UserRole + 3;

bool Confirmed(QWidget *owner, const QString &question) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, owner) == mrYes;
}

bool CancelPending(TDataSet &rows) {
  const bool inserting = rows.State() == TDataSetState::dsInsert;
  if (rows.State() == TDataSetState::dsInsert || rows.State() == TDataSetState::dsEdit)
    rows.Cancel();
  return inserting;
}

// Deletes the current row; a refusal of the database is told in its own words.
void DeleteOrTell(QWidget *owner, TDataSet &rows, const QString &failure, TMsgDlgType kind) {
  try {
    rows.Delete();
  } catch (const EAbort &) {
    throw;
  } catch (const std::exception &) {
    MessageDlg(failure, kind, TMsgDlgBtn::mbOK, owner);
  }
}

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
  AccountSP->BeforeScroll = [this](TDataSet &) {
    if (AccountBudgetSP->Active() && AccountBudgetSP->State() != TDataSetState::dsBrowse)
      AccountBudgetSP->Post();
  };
  AccountSP->AfterScroll = [this](TDataSet &rows) {
    setTabCaption(AccountTab, QStringLiteral("Accounts"), rows.RecordCount());
    const bool any = !rows.IsEmpty();
    OpenWith(*AccountBudgetSP, {{"AccountID", any ? rows.FieldByName(u"AccountID").Value() : QVariant()}});
  };
  AccountSP->OnNewRecord = [](TDataSet &rows) {
    MainDM->ApplyDefaultFields(rows, QStringLiteral("Account"));
    rows.FieldByName(u"AccountID").SetValue(MainDM->GetNextID(QStringLiteral("Account")));
    FalseWhenNull(rows, {u"CapitalExpense", u"InActive"});
    for (const char16_t *offered : {u"Expense", u"Revenue"})
      if (rows.FieldByName(QStringView(offered)).IsNull())
        rows.FieldByName(QStringView(offered)).SetValue(true);
  };
  AccountSP->BeforePost = [this](TDataSet &rows) {
    QString missing;
    for (const TGridColumn &column : AccountGridLink->Model()->Columns())
      if (column.FieldName != QLatin1String("TaxCodeID") &&
          rows.FieldByName(column.FieldName).AsString().trimmed().isEmpty())
        missing += column.Caption + QStringLiteral(" cannot be blank\r\n");
    if (!missing.isEmpty()) {
      MessageDlg(missing, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
      Abort();
    }
  };
  connect(AccountSP, &TDataSet::fieldChanged, this, [this](int field) {
    if (AccountSP->Fields(field).FieldName().startsWith(QLatin1String("AccountSegmentID")))
      accountSegmentChanged();
  });

  AccountBudgetSP->BeforeInsert = [this](TDataSet &) {
    if (AccountSP->State() != TDataSetState::dsBrowse)
      AccountSP->Post();
    if (AccountSP->IsEmpty())
      Abort();
  };
  AccountBudgetSP->OnNewRecord = [this](TDataSet &rows) {
    rows.FieldByName(u"AccountBudgetID").SetValue(MainDM->GetNextID(QStringLiteral("AccountBudget")));
    rows.FieldByName(u"AccountID").SetValue(AccountSP->FieldByName(u"AccountID").Value());
    rows.FieldByName(u"InActive").SetValue(false);
  };
}

void TAccountDlg::ReopenAccounts() {
  const QVariant accountId =
      AccountSP->Active() && !AccountSP->IsEmpty() ? AccountSP->FieldByName(u"AccountID").Value() : QVariant();
  // The old value lists go once the grid has let go of them.
  const QVector<SegmentColumn> old = std::exchange(m_segmentColumns, {});

  std::vector<TGridColumn> columns;
  if (m_package != kXero && SegmentSP->Active()) {
    const int number = SegmentSP->FieldByName(u"SegmentID").Index();
    const int title = SegmentSP->FieldByName(u"SegmentDescription").Index();
    for (int row = 0; row < SegmentSP->RecordCount(); ++row) {
      const int segment = SegmentSP->ValueAt(row, number).toInt();
      if (segment < 1 || segment > kLastSegment)
        continue;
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
  AccountGridLink->SetColumnLayout(columns);
  for (const SegmentColumn &column : old)
    delete column.values;

  AccountSP->Close();
  AccountSP->Open();
  if (!accountId.isNull())
    AccountSP->Locate(QStringLiteral("AccountID"), accountId);
  if (AccountBudgetSP->State() == TDataSetState::dsInactive)
    AccountSP->AfterScroll(*AccountSP);
}

// Without a package the code and description follow the segment values:
// "41 - Sales" and "200 - North" make 41-200 and Sales-North.
void TAccountDlg::accountSegmentChanged() {
  if (m_package != 0)
    return;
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

void TAccountDlg::FillBudgetTree() {
  BudgetTV->clear();
  BudgetYearSP->Close();
  BudgetYearSP->Open();
  for (BudgetYearSP->First(); !BudgetYearSP->Eof(); BudgetYearSP->Next())
    addBudgetNode(nullptr, 0, BudgetYearSP->FieldByName(u"Caption").AsString(), *BudgetYearSP, {},
                  BudgetYearSP->FieldByName(u"FinancialYearID").AsLargeInt(),
                  BudgetYearSP->FieldByName(u"StartDate").Value());
  BudgetYearSP->Close();
  connect(BudgetTV, &QTreeWidget::itemExpanded, this, &TAccountDlg::expandBudgetNode, Qt::UniqueConnection);
}

void TAccountDlg::addBudgetNode(QTreeWidgetItem *parent, int level, const QString &caption, const TDataSet &row,
                                const QVector<qint64> &path, qint64 yearId, const QVariant &yearStart) {
  auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(BudgetTV);
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  node->setData(0, kLevelRole, level);
  node->setData(0, kYearRole, yearId);
  node->setData(0, kYearStartRole, yearStart);
  node->setData(0, kPathRole, QVariant::fromValue(path));
  const TMoney budget = row.FieldByName(u"Budget").AsCurrency();
  const TMoney paid = row.FieldByName(u"Invoiced").AsCurrency();
  const TMoney inProgress = row.FieldByName(u"InProgress").AsCurrency();
  const TMoney ytd = AccountRules::YtdBudget(budget, yearStart.toDate(), QDate::currentDate());
  const TMoney allocated = inProgress + paid;
  node->setText(0, caption);
  const TMoney amounts[] = {budget, ytd, paid, inProgress, allocated, ytd - allocated};
  for (int i = 0; i < 6; ++i) {
    node->setText(i + 1, MainDM->FormatCurrency(amounts[i]));
    node->setTextAlignment(i + 1, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (level == 0)
    for (int i = 0; i < 7; ++i)
      node->setBackground(i, QColor(Qt::lightGray));
}

void TAccountDlg::expandBudgetNode(QTreeWidgetItem *node) {
  RunGuarded(this, [&] {
    const int level = node->data(0, kLevelRole).toInt();
    qDeleteAll(node->takeChildren());
    if (level >= kLastSegment)
      return;
    const QVector<qint64> path = node->data(0, kPathRole).value<QVector<qint64>>();
    const qint64 yearId = node->data(0, kYearRole).toLongLong();
    const QVariant yearStart = node->data(0, kYearStartRole);
    TADOStoredProc rollUp(this);
    rollUp.SetProcedureName(QStringLiteral("Account_BudgetSegment%1").arg(level + 1));
    rollUp.SetConnection(AccountConnection);
    SetInputs(rollUp, {{"YearID", yearId}});
    for (int k = 0; k < path.size(); ++k)
      SetInputs(rollUp, {{QStringLiteral("AccountSegmentID%1").arg(k + 1), path[k]}});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BudgetTV->setUpdatesEnabled(false);
    try {
      rollUp.Open();
      const QString valueField = QStringLiteral("AccountSegmentID%1").arg(level + 1);
      for (rollUp.First(); !rollUp.Eof(); rollUp.Next()) {
        QVector<qint64> childPath = path;
        childPath << rollUp.FieldByName(valueField).AsLargeInt();
        addBudgetNode(node, level + 1, rollUp.FieldByName(u"AccountSegmentCode").AsString(), rollUp, childPath,
                      yearId, yearStart);
      }
    } catch (...) {
      BudgetTV->setUpdatesEnabled(true);
      QApplication::restoreOverrideCursor();
      throw;
    }
    BudgetTV->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
  });
}

// --- service types ----------------------------------------------------------

void TAccountDlg::wireServiceTypes() {
  ServiceTypeSP->AfterOpen = [this](TDataSet &rows) {
    setTabCaption(ServiceTypeTab, QStringLiteral("Service Type"), rows.RecordCount());
  };
  ServiceTypeSP->AfterPost = ServiceTypeSP->AfterOpen;
  ServiceTypeSP->AfterDelete = ServiceTypeSP->AfterOpen;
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
  if (CancelPending(*ServiceTypeSP) || ServiceTypeSP->IsEmpty())
    return;
  if (Confirmed(this, QStringLiteral("Delete selected service type?")))
    DeleteOrTell(this, *ServiceTypeSP, QStringLiteral("Can not delete service type. Service Type is in use."),
                 TMsgDlgType::mtWarning);
}
