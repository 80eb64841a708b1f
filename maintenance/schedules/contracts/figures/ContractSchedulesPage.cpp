/*
 * Shows the schedules of the form's contract for the chosen year, with twelve monthly amounts
 * each, and runs the commands that change them. Each opening of the list leads to rowsRead, which
 * lays out the columns, tints the grid and has applyLocks decide which months may be typed in. The
 * page does little arithmetic of its own: most commands post the row being typed, run a server
 * procedure on the form's edit session and read the rows again. m_locks, kept by applyLocks, is
 * also what CopyCostsToSchedules goes by when it writes amounts itself.
 */
#include "ContractSchedulesPage.h"

#include "ADODataSet.h"
#include "BandedGrid.h"
#include "ContractMonths.h"
#include "ContractYearSelector.h"
#include "EditSession.h"
#include "FrmContractDetail.h"
#include "DMMain.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "MessageService.h"
#include "Money.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "Savepoint.h"
#include "Utf8.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

namespace {

// Months count from 1 in the field names but from 0 in the lock and value arrays, hence the k - 1
// wherever an array is indexed.
QString monthField(int k) { return S("M%1").arg(k); }

// Restores the cursor on every way out of a method, early returns and exceptions included. Qt
// stacks override cursors, so this may run inside the form's own wait cursor. It cannot be copied,
// as a copy would restore the cursor twice.
class TContractWaitCursor {
public:
  TContractWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TContractWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  TContractWaitCursor(const TContractWaitCursor &) = delete;
  TContractWaitCursor &operator=(const TContractWaitCursor &) = delete;
};

// The key field is the schedule's ID, which AddSchedules passes on to the server for each record
// picked.
TPickerDecl AddScheduleLookup() {
  return {.ClassName = S("TContractScheduleLookupDlg"),
          .ObjectName = S("TContractScheduleLookupDlg"),
          .Title = S("Add Schedule to Contract..."),
          .Procedure = S("Contract_Schedule"),
          .ListName = S("ContractScheduleSP"),
          .GridName = S("ContractScheduleGrid"),
          .KeyField = S("ScheduleID"),
          .Columns = {{S("ScheduleID"), 80, S("ID")}, {S("ScheduleDesc"), 300, S("Schedule")}},
          .PicksSeveral = true,
          .Size = {480, 420},
          .SizeGrip = true};
}

} // namespace

TContractSchedulesPage::TContractSchedulesPage(TContractDetailFrm *form) : QWidget(form), m_form(form) {
  setObjectName(S("ContractSchedulesPage"));
  // The list has to exist before build, which binds the grid to it and connects to its signals.
  declareList();
  build();
}

void TContractSchedulesPage::declareList() {
  TContractDetailFrm *form = m_form;
  // The contract ID is taken from the contract's own row. The year is handed over as a function,
  // so it is not fixed at the moment the page is made.
  ContractSchedulesSP = form->DeclareList(
      "ContractSchedulesSP", "ContractDateItem_Details_ByContractDateID",
      {{.Param = S("ContractID"), .Source = form->ContractDetailSP, .SourceField = S("ContractID")},
       {.Param = S("FinancialYearID"), .Value = [this] { return year(); }}});
  // Only the contract's kind and its active schedules are shown.
  ContractSchedulesSP->OnFilterRecord = [form](TDataSet &row) {
    return !row.FieldByName(u"InActive").AsBoolean() &&
           row.FieldByName(u"ContractType").AsString() == (form->IsSalesContract() ? S("Sales") : S("Purchase"));
  };
  ContractSchedulesSP->SetFiltered(true);
  ChainEvent(ContractSchedulesSP->AfterOpen, [this](TDataSet &) { rowsRead(); });
  // The locks and the grid's edit triggers both depend on whether the form is being edited, so
  // both are worked out again when its state changes.
  form->StateRules->Follow([this](int) {
    applyLocks();
    rowChanged();
  });
}

void TContractSchedulesPage::build() {
  ScheduleGrid = new TBandedGrid(ContractSchedulesSP, this);
  ScheduleGrid->setObjectName(S("ScheduleGrid"));
  // The model is opened for editing as a whole. What can really be typed in is narrowed elsewhere:
  // by field in applyLocks and by row in rowChanged.
  ScheduleGrid->Link()->Model()->SetEditable(true);
  ScheduleGrid->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several rows can be selected, and RemoveSchedules acts on all of them; the other row commands
  // use the current row.
  ScheduleGrid->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);

  const auto action = [this](const char *name, const QString &text, void (TContractSchedulesPage::*run)()) {
    auto *a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    return a;
  };
  NewContractDateItemAction = action("NewContractDateItemAction", S("Add"), &TContractSchedulesPage::AddSchedules);
  DeleteContractDateItemAction =
      action("DeleteContractDateItemAction", S("Remove"), &TContractSchedulesPage::RemoveSchedules);
  DisableScheduleAction = action("DisableScheduleAction", S("Make Schedule Inactive (on contract)"),
                                 &TContractSchedulesPage::DisableSchedule);
  // Wired by hand because CopyCostsToSchedules returns a bool and so does not fit the helper's
  // pointer to a void method.
  PopulateCostsAction = new QAction(S("Copy Costs to Schedules"), this);
  PopulateCostsAction->setObjectName(S("PopulateCostsAction"));
  connect(PopulateCostsAction, &QAction::triggered, this, [this] { CopyCostsToSchedules(); });
  PopulateCostsActionNextFY =
      action("PopulateCostsActionNextFY", S("Copy Costs to Next FY"), &TContractSchedulesPage::CopyCostsToNextFY);

  ExTaxLbl = new QLabel(S("All figures are Ex Tax"), this);
  ExTaxLbl->setObjectName(S("ExTaxLbl"));
  AddScheduleBtn = new QPushButton(S("Add"), this);
  AddScheduleBtn->setObjectName(S("AddScheduleBtn"));
  // The buttons trigger the actions instead of calling the methods, so both ways in run the same
  // code.
  connect(AddScheduleBtn, &QPushButton::clicked, NewContractDateItemAction, &QAction::trigger);
  RemoveScheduleBtn = new QPushButton(S("Remove"), this);
  RemoveScheduleBtn->setObjectName(S("RemoveScheduleBtn"));
  connect(RemoveScheduleBtn, &QPushButton::clicked, DeleteContractDateItemAction, &QAction::trigger);

  OpenScheduleAction = action("OpenScheduleAction", S("Open Schedule"), &TContractSchedulesPage::OpenSchedule);

  auto *menu = new QMenu(this);
  menu->setObjectName(S("SchedulePopupMenu"));
  menu->addAction(DisableScheduleAction);
  menu->addAction(OpenScheduleAction);
  ScheduleGrid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The view reports the position in its viewport's coordinates, so it is the viewport that maps
  // it to the screen.
  connect(ScheduleGrid->View(), &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint &at) { menu->popup(ScheduleGrid->View()->viewport()->mapToGlobal(at)); });
  connect(ContractSchedulesSP, &TDataSet::currentChanged, this, [this] { rowChanged(); });

  auto *top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(ExTaxLbl);
  top->addWidget(AddScheduleBtn);
  top->addWidget(RemoveScheduleBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(ScheduleGrid, 1);
}

// Inserting counts as well as editing: anything but browsing.
bool TContractSchedulesPage::editable() const { return m_form->FormState != fsBrowse; }

// Gives a null date when there is no contract row. The locks ignore a null contract date, and
// DatesChanged and AddSchedules stop at one.
QDate TContractSchedulesPage::contractDate(const char16_t *field) const {
  return m_form->HasRecord() ? m_form->ContractDetailSP->FieldByName(field).AsDate() : QDate();
}

// Null when the form has no year selector or the selector shows no year; an empty text converts to
// 0, which is not taken as a year.
QVariant TContractSchedulesPage::year() const {
  const qint64 chosen = m_form->ScheduleYear ? m_form->ScheduleYear->Year().toLongLong() : 0;
  return chosen > 0 ? QVariant(chosen) : QVariant();
}

// The start date is looked up in the form's list of financial years. It is null when no year is
// chosen or that list is not open.
QDate TContractSchedulesPage::yearStart() const {
  const QVariant chosen = year();
  TADOStoredProc *years = m_form->LU_FinancialYearSP;
  return !chosen.isNull() && years->Active() ? years->Lookup(S("FinancialYearID"), {chosen}, S("StartDate")).toDate()
                                             : QDate();
}

// True means no typed row is left waiting, which includes a closed list and a row that was not
// being edited. When the post fails the user has already been told, so a caller that gets false
// only has to stop.
bool TContractSchedulesPage::PostPending() {
  if (!ContractSchedulesSP->Active())
    return true;
  const TDataSetState state = ContractSchedulesSP->State();
  if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
    return true;
  try {
    ContractSchedulesSP->Post();
    return true;
  } catch (const std::exception &e) {
    MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
}

// Runs after every opening of the list, because the month captions belong to the year just read.
void TContractSchedulesPage::rowsRead() {
  const QDate first = yearStart();
  std::vector<TBandedColumn> columns{{S("Schedule Details"), S("ID"), S("ScheduleID")},
                                     {S("Schedule Details"), S("Description"), S("LDescription")},
                                     {S("Schedule Details"), S("Site"), S("LSiteName")},
                                     {S("Schedule Details"), S("Service Type"), S("LServiceType")},
                                     {S("Schedule Details"), S("Account"), S("LAccount")},
                                     {S("Schedule Details"), S("Asset System"), S("LAssetSystem")},
                                     {S("Schedule Details"), S("Type"), S("ContractType")}};
  // For a year starting 1 July 2024, M1 is headed July's short name with 2024 and M12 June's with
  // 2025.
  for (int k = 1; k <= TContractMonths::kMonths; ++k)
    columns.push_back(
        {S("Financial"), TContractMonths::Caption(TContractMonths::MonthStart(first, k)), monthField(k), true});
  columns.push_back({S("Financial"), S("Total"), S("cTotal"), true});
  columns.push_back({S("Financial"), S("Inactive"), S("InActive")});
  // Every field is closed first, and applyLocks at the end opens the months that may be changed.
  // The other way round, this loop would close them again.
  for (int f = 0; f < ContractSchedulesSP->FieldCount(); ++f)
    ContractSchedulesSP->Fields(f).ReadOnly = true;
  ScheduleGrid->SetColumns(std::move(columns));

  const QVariant chosen = year();
  // With no year chosen the server is not asked, and the status is that of a year to come, which
  // tints the grid white.
  m_yearStatus = chosen.isNull() ? 1
                                 : m_form->Session->Call(S("FinancialYear_CalculateStatus"), {{S("FinancialYearID"), chosen}})
                                       .Value(S("Status"))
                                       .toInt();
  TintByYearStatus(ScheduleGrid->View(), m_yearStatus);
  applyLocks();
}

// Has to run again whenever the rows, the contract's dates or the form's state may have changed,
// since m_locks is a copy and does not follow them by itself.
void TContractSchedulesPage::applyLocks() {
  if (!ContractSchedulesSP->Active())
    return;
  QDate lastInvoice;
  // The invoice date matters only while a saved contract is edited. When browsing, the months are
  // read-only anyway, so the call is spared; m_locks then reflects the dates alone.
  if (editable() && m_form->PrimaryID > 0)
    lastInvoice = m_form->Session
                      ->Call(S("Contract_GetLastInvoiceDate_ByContractID"), {{S("ContractID"), m_form->PrimaryID}})
                      .Value(S("InvoiceDate"))
                      .toDate();
  // Without a year start the months are null dates, which sort before any valid date, so a
  // contract that has a start date gets all twelve locked.
  m_locks = TContractMonths::Locked(yearStart(), contractDate(u"StartDate"), contractDate(u"FinishDate"), lastInvoice);
  const bool open = editable();
  // A month is open only when the form is being edited and its lock is off.
  for (int k = 1; k <= TContractMonths::kMonths; ++k)
    ContractSchedulesSP->FieldByName(monthField(k)).ReadOnly = !open || m_locks[size_t(k - 1)];
}

void TContractSchedulesPage::rowChanged() {
  // An inactive row is not edited; the form's own walks leave the grid be.
  if (ContractSchedulesSP->ControlsDisabled() || !ContractSchedulesSP->Active() || ContractSchedulesSP->IsEmpty())
    return;
  const bool inactive = ContractSchedulesSP->FieldByName(u"InActive").AsBoolean();
  // Edit triggers belong to the whole view and not to a row, so they are set anew each time the
  // current row changes.
  ScheduleGrid->View()->setEditTriggers(editable() && !inactive ? QAbstractItemView::AllEditTriggers
                                                                : QAbstractItemView::NoEditTriggers);
}

// Calls one of the contract's schedule procedures on the edit's session. A null schedule ID names
// no single schedule, as when a change concerns the whole contract.
void TContractSchedulesPage::runOnContract(const char *procedure, const QVariant &scheduleID) {
  m_form->Session->Call(QString::fromLatin1(procedure),
                        {{S("ContractID"), m_form->PrimaryID}, {S("ScheduleID"), scheduleID}});
}

// The rows the server changed, read again.
void TContractSchedulesPage::readAgain() { m_form->Session->Reread(ContractSchedulesSP); }

// Called by the form once the contract's row is posted. Nothing is done outside an edit or while
// either date is missing.
void TContractSchedulesPage::DatesChanged() {
  if (!editable() || !contractDate(u"StartDate").isValid() || !contractDate(u"FinishDate").isValid())
    return;
  TContractWaitCursor wait;
  // The typed row goes before the procedure, so that the server works with it and the reading that
  // follows does not replace it unsaved.
  PostPending();
  runOnContract("Contract_Schedule_Populate", QVariant());
  readAgain();
}

// Follows the same order as DatesChanged, for a change of CPI, frequency or increase. It does not
// ask for the dates.
void TContractSchedulesPage::FiguresChanged() {
  if (!editable())
    return;
  TContractWaitCursor wait;
  PostPending();
  runOnContract("Contract_Schedule_ApplyFigures", QVariant());
  readAgain();
}

// A typed row that cannot be posted stops the command before the picker opens.
void TContractSchedulesPage::AddSchedules() {
  if (!PostPending())
    return;
  if (!contractDate(u"StartDate").isValid() || !contractDate(u"FinishDate").isValid()) {
    MessageDlg(S("Please enter the Start and Finish date of the Contract."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return;
  }
  // The list runs on the edit's connection: schedules added in this edit
  // are not offered again.
  TPickerDlg lookup(AddScheduleLookup(), this, m_form->Session->Connection());
  lookup.SetPickFilter({{S("ContractID"), m_form->PrimaryID}});
  if (lookup.exec() != QDialog::Accepted)
    return;
  // The server is called once for each schedule picked, and the rows are read once after the last.
  for (const TPickedRecord &picked : lookup.PickedRecords())
    runOnContract("Contract_Schedule_Populate", picked.Key);
  readAgain();
}

void TContractSchedulesPage::RemoveSchedules() {
  if (!ContractSchedulesSP->Active())
    return;
  // A row not yet posted is simply dropped, with no question and no call to the server.
  if (ContractSchedulesSP->State() == TDataSetState::dsInsert) {
    ContractSchedulesSP->Cancel();
    return;
  }
  if (ContractSchedulesSP->IsEmpty() ||
      MessageDlg(S("Are you sure you want to delete this Schedule?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  const int position = ContractSchedulesSP->RecNo();
  // A set, so that a schedule selected in more than one row is deleted once. The IDs are all
  // gathered by row number before the first delete, without moving the current row.
  std::set<qint64> schedules;
  const int scheduleField = ContractSchedulesSP->FieldByName(u"ScheduleID").Index();
  for (const QModelIndex &row : ScheduleGrid->View()->selectionModel()->selectedRows())
    schedules.insert(ContractSchedulesSP->ValueAt(row.row(), scheduleField).toLongLong());
  // With nothing selected, the current row is the one meant.
  if (schedules.empty())
    schedules.insert(ContractSchedulesSP->FieldByName(u"ScheduleID").AsLargeInt());
  for (qint64 schedule : schedules)
    runOnContract("Contract_Schedule_Delete", schedule);
  readAgain();
  // Keeps the cursor near where it was: from row 5 of 5, one deletion leaves 4 rows and the cursor
  // goes to row 4.
  if (!ContractSchedulesSP->IsEmpty())
    ContractSchedulesSP->SetRecNo(std::min(position, ContractSchedulesSP->RecordCount()));
}

void TContractSchedulesPage::DisableSchedule() {
  if (!ContractSchedulesSP->Active() || ContractSchedulesSP->IsEmpty())
    return;
  if (ContractSchedulesSP->FieldByName(u"InActive").AsBoolean()) {
    MessageDlg(S("Schedule is already Inactive"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Acts on the current row only, whatever is selected. The list's filter hides rows marked
  // inactive, so a row so marked leaves the grid when the rows are read again.
  runOnContract("Contract_Schedule_Disable", ContractSchedulesSP->FieldByName(u"ScheduleID").AsLargeInt());
  readAgain();
}

void TContractSchedulesPage::OpenSchedule() {
  // The main window's right is checked here too, besides the form's rule for the action.
  if (!ContractSchedulesSP->Active() || ContractSchedulesSP->IsEmpty() ||
      !MainDM->HasMainFrmRight(S("OpenScheduleDetailsAction")))
    return;
  OpenRecordFormOnRecord(S("TScheduleDetailsFrm"), ContractSchedulesSP->FieldByName(u"ScheduleID").AsLargeInt());
}

// Writes the current row's months into the year's rows. It works in three steps: take the values,
// check every row against the invoiced months, then write inside a savepoint. False means nothing
// was copied, whether the user declined, a month was locked or a post failed.
bool TContractSchedulesPage::CopyCostsToSchedules() {
  if (!ContractSchedulesSP->Active() || ContractSchedulesSP->IsEmpty())
    return false;
  if (MessageDlg(S("This will copy the values of the currently selected schedule to every other schedule for this "
                   "financial year.\r\nDo you wish to continue?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return false;
  TContractWaitCursor wait;
  // Posted before the values are taken, so that amounts the table's rules refuse are not spread to
  // other schedules.
  if (!PostPending())
    return false;
  std::array<QVariant, TContractMonths::kMonths> values;
  for (int k = 1; k <= TContractMonths::kMonths; ++k)
    values[size_t(k - 1)] = QVariant::fromValue(ContractSchedulesSP->FieldByName(monthField(k)).AsCurrency());
  // Every row of the year, the hidden ones too. A month invoiced already
  // that would change refuses the whole copy before anything is written. A
  // month the contract's dates lock (one it starts in the middle of, one
  // before or after it) is each schedule's own and is left as it is.
  TDataSet &rows = *ContractSchedulesSP;
  const QDate first = yearStart();
  // The same locks worked out without an invoice date. A month set in m_locks but not here is
  // therefore locked by invoicing alone. With a contract from 15 July 2024 invoiced to 1
  // September, July is locked by the dates and skipped, August only by the invoice and checked
  // below, and September is copied.
  const std::array<bool, TContractMonths::kMonths> byDates =
      TContractMonths::Locked(first, contractDate(u"StartDate"), contractDate(u"FinishDate"), QDate());
  rows.SetFiltered(false);
  for (int row = 0; row < rows.RecordCount(); ++row)
    for (int k = 1; k <= TContractMonths::kMonths; ++k) {
      const int field = rows.FieldByName(monthField(k)).Index();
      // Compared as money and not as text or doubles. An invoiced month that already holds the
      // same amount in a row does not stand in the way.
      if (m_locks[size_t(k - 1)] && !byDates[size_t(k - 1)] &&
          rows.ValueAt(row, field).value<TMoney>() != values[size_t(k - 1)].value<TMoney>()) {
        rows.SetFiltered(true);
        MessageDlg(S("The costs were not copied: %1 is locked.")
                       .arg(TContractMonths::Caption(TContractMonths::MonthStart(first, k))),
                   TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        return false;
      }
    }
  const int position = rows.RecNo();
  const QByteArray savepoint("contract_copy_costs");
  TADOConnection &connection = *m_form->Session->Connection();
  // The rows are posted one by one within the form's edit. If the third fails, rolling back to the
  // savepoint undoes the first two and leaves the rest of the edit as it was.
  SetSavepoint(connection, savepoint);
  // Keeps the grid from following the walk; rowChanged also returns at once while controls are
  // disabled.
  rows.DisableControls();
  try {
    for (rows.First(); !rows.Eof(); rows.Next()) {
      rows.Edit();
      // The source row is walked too and just gets its own amounts back. Locked months are not
      // written.
      for (int k = 1; k <= TContractMonths::kMonths; ++k)
        if (!m_locks[size_t(k - 1)])
          rows.FieldByName(monthField(k)).SetValue(values[size_t(k - 1)]);
      rows.Post();
    }
    ReleaseSavepoint(connection, savepoint);
  } catch (const std::exception &e) {
    // The row that failed may still be in edit, so it is cancelled before the rollback and the
    // reading that follows.
    if (rows.State() != TDataSetState::dsBrowse)
      rows.Cancel();
    RollbackToSavepoint(connection, savepoint);
    rows.EnableControls();
    // The list still holds the amounts posted before the failure, which the server has just rolled
    // back.
    readAgain();
    MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  rows.EnableControls();
  readAgain();
  if (!rows.IsEmpty())
    rows.SetRecNo(std::min(position, rows.RecordCount()));
  return true;
}

// The copying and the increase are done by the server; the page only asks, passes the year and
// percentage, and shows the message that comes back.
void TContractSchedulesPage::CopyCostsToNextFY() {
  const QVariant chosen = year();
  if (chosen.isNull() || !m_form->HasRecord())
    return;
  const QVariant incAmount = m_form->ContractDetailSP->FieldByName(u"IncAmount").Value();
  // A contract with no increase entered counts as 0, so the question then reads "increase it by
  // 0%".
  const double amount = incAmount.isNull() ? 0 : incAmount.toDouble();
  if (MessageDlg(S("This will copy the values of the currently selected financial year to the next financial year "
                   "and increase it by %1%\r\nDo you wish to continue?")
                     .arg(QString::number(amount)),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  PostPending();
  const QString message =
      m_form->Session
          ->Call(S("Action_Contract_CopyCostsNextFY"),
                 {{S("PrimaryID"), m_form->PrimaryID}, {S("FY"), chosen}, {S("Amount"), amount}})
          .Value(S("Message"))
          .toString();
  // An empty message means the server has nothing to tell the user.
  if (!message.isEmpty())
    ShowMessage(message, this);
}
