// The contract form's Schedules and Financial tabs: the pages that show
// them, fed the contract and the years chosen, and the rules by which the
// contract's dates, CPI, frequency and increase make the server work out
// the schedules' figures again inside the edit.

#include "FrmContractDetail.h"

#include "ContractYearSelector.h"
#include "figures/ContractFinancialPage.h"
#include "figures/ContractMonths.h"
#include "figures/ContractSchedulesPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "MessageService.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The hourglass while the server works the figures out, whatever happens.
class TFiguresWaitCursor {
public:
  TFiguresWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TFiguresWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  TFiguresWaitCursor(const TFiguresWaitCursor &) = delete;
  TFiguresWaitCursor &operator=(const TFiguresWaitCursor &) = delete;
};

// Sets a flag for as long as it lives.
class TBusyFlag {
public:
  explicit TBusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
  ~TBusyFlag() { m_flag = false; }
  TBusyFlag(const TBusyFlag &) = delete;
  TBusyFlag &operator=(const TBusyFlag &) = delete;

private:
  bool &m_flag;
};

// The page takes the room its tab gives below the year selector.
// The column under the tab is found inside the layouts that only wrap it,
// and its closing stretch gives way to the page.
void PlaceBelowSelector(QWidget *tab, QWidget *page) {
  auto *box = qobject_cast<QBoxLayout *>(tab->layout());
  while (box && box->count() == 1 && qobject_cast<QBoxLayout *>(box->itemAt(0)->layout()))
    box = qobject_cast<QBoxLayout *>(box->itemAt(0)->layout());
  if (!box)
    return;
  // A column laid out as a grid keeps its rows tight above the page.
  if (auto *grid = qobject_cast<QGridLayout *>(box->count() == 1 ? box->itemAt(0)->layout() : nullptr))
    for (int row = 0; row < grid->rowCount(); ++row)
      grid->setRowStretch(row, 0);
  if (box->count() > 1 && box->itemAt(box->count() - 1)->spacerItem())
    delete box->takeAt(box->count() - 1);
  if (page->layout())
    page->layout()->setContentsMargins(0, 0, 0, 0);
  box->addWidget(page, 1);
}

} // namespace

// Made before the rates' lists so that Save posts the schedule rows first.
void TContractDetailFrm::buildFigures() {
  SchedulesPage = new TContractSchedulesPage(this);
  FinancialPage = new TContractFinancialPage(this);
  FinancialPage->SetConnection(ContractConnection);
  TADOStoredProc *rows = SchedulesPage->ContractSchedulesSP;
  Session->Own(rows, S("Schedules"));
  // A schedule row is posted only when the rules of its table allow it.
  ChainEvent(rows->BeforePost, [this](TDataSet &row) {
    ClearValidationMessages();
    if (!ValidateDataSet(row, S("ContractItem")))
      Abort();
  });
  for (QAction *copy : {SchedulesPage->PopulateCostsAction, SchedulesPage->PopulateCostsActionNextFY}) {
    copy->setProperty("Category", S("ActionButton"));
    addAction(copy);
  }
}

// The rules of the figures, once the form and its tabs are built.
void TContractDetailFrm::declareFigureRules() {
  PlaceBelowSelector(SchedulesTS, SchedulesPage);
  ShowCountOnTab(SchedulesTS, S("Schedules"), SchedulesPage->ContractSchedulesSP);
  PlaceBelowSelector(FinancialTS, FinancialPage);
  // The pages' commands follow the form's state and the user's rights;
  // copying needs a schedule row on the Schedules tab.
  TContractSchedulesPage *page = SchedulesPage;
  const auto onSchedules = [this] { return DetailsPageControl->currentWidget() == SchedulesTS; };
  m_rights->Add({
      {.Target = page->NewContractDateItemAction, .In = InEditing, .Rights = {S("NewContractDateItemAction")}},
      {.Target = page->AddScheduleBtn, .In = InEditing, .Rights = {S("NewContractDateItemAction")}},
      {.Target = page->DeleteContractDateItemAction, .In = InEditing, .Rights = {S("DeleteContractDateItemAction")}},
      {.Target = page->RemoveScheduleBtn, .In = InEditing, .Rights = {S("DeleteContractDateItemAction")}},
      {.Target = page->DisableScheduleAction, .In = InEditing, .Rights = {S("DisableScheduleAction")}},
      {.Target = page->PopulateCostsAction,
       .In = InEditing,
       .Rights = {S("PopulateCostsAction")},
       .RowOf = page->ContractSchedulesSP,
       .Also = onSchedules},
      {.Target = page->PopulateCostsActionNextFY,
       .In = InEditing,
       .Rights = {S("PopulateCostsActionNextFY")},
       .RowOf = page->ContractSchedulesSP,
       .Also = onSchedules},
      // Open Schedule is the main window's right, in every state.
      {.Target = page->OpenScheduleAction,
       .RowOf = page->ContractSchedulesSP,
       .Also = [] { return MainDM->HasMainFrmRight(S("OpenScheduleDetailsAction")); }},
  });
  if (ActionMenu)
    connect(ActionMenu, &QMenu::aboutToShow, this, [this] { m_rights->Apply(FormState); });

  DeclareFieldChange({S("StartDate")}, [this] { startDateChanged(); }, InEditing);
  DeclareFieldChange({S("FinishDate")}, [this] { finishDateChanged(); }, InEditing);
  DeclareFieldChange({S("CPISettingID"), S("FrequencyID"), S("IncAmount")}, [this] { figureFieldChanged(); },
                     InEditing);
  // A matrix left unread (another contract loaded meanwhile) is read when
  // its tab shows, after the tab took the year chosen elsewhere.
  connect(DetailsPageControl, &QTabWidget::currentChanged, this, [this] {
    RunGuarded(this, [this] {
      if (DetailsPageControl->currentWidget() == FinancialTS && PrimaryID > 0 &&
          !FinancialPage->FinancialMatrix->Active())
        rebuildMatrix();
    });
  });
  connect(this, &TContractDetailFrm::FinancialYearChosen, this, [this](QWidget *tab, const QString &) {
    RunGuarded(this, [this, tab] { figureYearChosen(tab); });
  });
}

// --- the contract in view -------------------------------------------------------------

void TContractDetailFrm::figuresLoaded() {
  if (!SchedulesPage)
    return;
  FinancialPage->SetContract(PrimaryID, IsSalesContract());
  if (DetailsPageControl->currentWidget() == FinancialTS)
    rebuildMatrix();
  else
    FinancialPage->FinancialMatrix->Close();
}

void TContractDetailFrm::figuresStateChanged(int state) {
  if (FinancialPage && state == fsInsert)
    rebuildMatrix();
}

void TContractDetailFrm::rebuildMatrix() {
  FinancialPage->SetContract(PrimaryID, IsSalesContract());
  FinancialPage->SetFinancialYear(FinancialYear->Year().toLongLong());
  FinancialPage->Rebuild();
}

void TContractDetailFrm::figureYearChosen(QWidget *tab) {
  if (tab == SchedulesTS) {
    // The contract's own typed values first, so the rows are read for them.
    if (FormState != fsBrowse && ContractDetailSP->State() != TDataSetState::dsBrowse)
      ContractDetailSP->Post();
    SchedulesPage->PostPending();
    Session->Reread(SchedulesPage->ContractSchedulesSP);
  } else if (tab == FinancialTS)
    rebuildMatrix();
}

// --- the date and figure rules --------------------------------------------------------

void TContractDetailFrm::startDateChanged() {
  TDataSet &row = *ContractDetailSP;
  const TContractDates dates =
      TContractMonths::StartChanged(row.FieldByName(u"StartDate").AsDate(), row.FieldByName(u"FinishDate").AsDate());
  if (!dates.Error.isEmpty())
    MessageDlg(dates.Error, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  // Each date written here is a change of its own and runs its rule.
  if (dates.Finish != row.FieldByName(u"FinishDate").AsDate())
    row.FieldByName(u"FinishDate").SetValue(dates.Finish);
  if (dates.Start != row.FieldByName(u"StartDate").AsDate())
    row.FieldByName(u"StartDate").SetValue(dates.Start);
  TFiguresWaitCursor wait;
  populateForDates();
}

// The contract's row posted in the edit, the server puts its schedules on
// the years its dates cross.
void TContractDetailFrm::populateForDates() {
  TDataSet &row = *ContractDetailSP;
  if (row.State() != TDataSetState::dsBrowse)
    row.Post();
  SchedulesPage->DatesChanged();
}

void TContractDetailFrm::finishDateChanged() {
  if (FiguresBusy)
    return;
  TBusyFlag busy(FiguresBusy);
  TFiguresWaitCursor wait;
  TDataSet &row = *ContractDetailSP;
  const TContractDates dates =
      TContractMonths::FinishChanged(row.FieldByName(u"StartDate").AsDate(), row.FieldByName(u"FinishDate").AsDate());
  if (!dates.Error.isEmpty())
    MessageDlg(dates.Error, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  if (dates.Start != row.FieldByName(u"StartDate").AsDate())
    row.FieldByName(u"StartDate").SetValue(dates.Start);
  if (dates.Finish != row.FieldByName(u"FinishDate").AsDate())
    row.FieldByName(u"FinishDate").SetValue(dates.Finish);
  if (!row.FieldByName(u"JobID").IsNull())
    row.FieldByName(u"JobID").Clear();
  populateForDates();
}

void TContractDetailFrm::figureFieldChanged() {
  if (FiguresBusy)
    return;
  TBusyFlag busy(FiguresBusy);
  TFiguresWaitCursor wait;
  TDataSet &row = *ContractDetailSP;
  if (row.State() != TDataSetState::dsBrowse)
    row.Post();
  SchedulesPage->FiguresChanged();
}
