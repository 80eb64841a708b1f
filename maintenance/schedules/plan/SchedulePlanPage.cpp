/*
 * Shows a schedule's assets month by month in a period grid and lets the user open a month's job
 * or choose another service month. Rebuild reads the chosen period, runs the stored procedure, has
 * planOf turn its records into grid rows and then puts the cursor and scroll position back. The
 * job number planOf leaves in a cell is what the hint and the double click later work from. The
 * month menus write nothing themselves: they emit a signal and rebuild at once, so the receiver
 * must have stored the month by the time the signal returns. Until a connection is set, Rebuild
 * loads nothing.
 */
#include "SchedulePlanPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DeclaredEnabling.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "PeriodGrid.h"
#include "StoredColour.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

using namespace FormBuilder;

namespace {

// The typed settings of how many months the plan shows before and after
// today when the page is made.
constexpr int kSchedulePlanMonthBefore = 8;
constexpr int kSchedulePlanMonthAfter = 9;

// Shared by the month combos and the month menus. Index 0 is January, so a month number is always
// the index plus one.
const char *const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The summaries after the periods.
constexpr int kSummaries = 3;
// The order must match TPlanCounts::Of and Texts, because the same index picks both the caption
// and the count.
const char *const kSummaryNames[kSummaries] = {"Checks Due", "Jobs Made", "Missed"};

// Without a settings module the plan reaches 12 months either way.
int planSetting(int index) { return SettingDM ? SettingDM->GetIntSetting(index) : 12; }

// Holds the wait cursor for a scope, so that an early return or an exception takes it down as
// well.
class TWaitCursor {
public:
  TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  // Qt keeps override cursors on a stack; a copy would pop it twice for one push.
  TWaitCursor(const TWaitCursor &) = delete;
  TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// What the plan counts of a row or of a period's column: checks due, jobs
// made, and months gone by whose checks got no job.
struct TPlanCounts {
  int Due = 0;
  int Jobs = 0;
  int Missed = 0;
  // Follows the order of kSummaryNames; an index other than 0 or 1 gives Missed.
  int Of(int summary) const { return summary == 0 ? Due : summary == 1 ? Jobs : Missed; }
  QStringList Texts() const { return {QString::number(Due), QString::number(Jobs), QString::number(Missed)}; }
};

// The plan's rows (asset, month, checks, job, colour) turned into the
// grid's: a row per asset keyed by the asset, a cell per month holding its
// job, and the three summary rows.
TPeriodPlan planOf(const TDataSet &plan, QDate start, QDate end) {
  TPeriodPlan grid{.LeadCaptions = {QStringLiteral("Asset No"), QStringLiteral("Asset Name")},
                   .Periods = TPeriods(TPeriodKind::Months, start, end)};
  for (const char *name : kSummaryNames)
    grid.TailCaptions << QString::fromLatin1(name);
  const int periods = grid.Periods.Count();
  // The first day of the current month is the limit for missed checks. The comparison below is
  // strict, so the current month is not yet missed.
  const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);

  std::vector<TPlanCounts> byPeriod(static_cast<size_t>(periods));
  TPlanCounts total;
  TPlanCounts asset;
  // Field positions are looked up once here, so the loop reads its values by index instead of
  // searching by name for each record.
  const int assetField = plan.FieldByName(u"AssetID").Index();
  const int noField = plan.FieldByName(u"AssetNo").Index();
  const int nameField = plan.FieldByName(u"AssetName").Index();
  const int monthField = plan.FieldByName(u"PlanMonth").Index();
  const int checksField = plan.FieldByName(u"Checks").Index();
  const int countField = plan.FieldByName(u"CheckCount").Index();
  const int jobField = plan.FieldByName(u"JobID").Index();
  const int colourField = plan.FieldByName(u"Colour").Index();
  // Writes the finished asset's counts at the end of its row and starts counting afresh. The test
  // for an empty grid covers the first record, which has no row before it, and a plan without
  // records.
  const auto closeAsset = [&] {
    if (!grid.Rows.empty())
      grid.Rows.back().Tail = asset.Texts();
    asset = {};
  };
  QVariant current;
  for (int r = 0; r < plan.RecordCount(); ++r) {
    const QVariant assetID = plan.ValueAt(r, assetField);
    // A new row starts when the asset differs from that of the record before, so the records of
    // one asset must come together; if they were scattered, the asset would get several rows. The
    // first record opens a row whatever its asset is.
    if (grid.Rows.empty() || assetID != current) {
      closeAsset();
      current = assetID;
      grid.Rows.push_back({.Key = assetID.toLongLong(),
                           .Lead = {plan.ValueAt(r, noField).toString(), plan.ValueAt(r, nameField).toString()},
                           .Cells = std::vector<TPeriodCell>(size_t(periods))});
    }
    // The row was added before this test, so an asset without a planned month still shows, with
    // blank cells and zero counts.
    if (plan.IsNullAt(r, monthField))
      continue;
    const QDate month = plan.ValueAt(r, monthField).toDate();
    const int p = grid.Periods.PeriodOf(month);
    // A month that falls in no period is left out of the counts too, and the negative index never
    // reaches Cells.
    if (p < 0)
      continue;
    TPeriodCell &cell = grid.Rows.back().Cells[size_t(p)];
    const int due = plan.ValueAt(r, countField).toInt();
    const bool hasJob = !plan.IsNullAt(r, jobField);
    // Checks due take precedence over the job's number: with a CheckCount of 0 and job 512 the
    // cell reads "Job 512", with a CheckCount of 2 it shows the Checks text.
    cell.Text = due > 0 ? plan.ValueAt(r, checksField).toString()
                        : QStringLiteral("Job %1").arg(plan.ValueAt(r, jobField).toString());
    // Left unset when there is no job; jobHint and openJob tell the two cases apart by this.
    if (hasJob)
      cell.Data = plan.ValueAt(r, jobField).toLongLong();
    if (!plan.IsNullAt(r, colourField))
      cell.Colour = StoredColour(plan.ValueAt(r, colourField));
    // Missed counts months, not checks. Seen in June, an April with 2 checks due and no job adds
    // 2, 0 and 1; with a job it adds 2, 1 and 0; a June without a job adds 2, 0 and 0.
    const TPlanCounts counts{due, hasJob ? 1 : 0, !hasJob && due > 0 && month < thisMonth ? 1 : 0};
    // The same counts go to the asset's row, the month's column and the grand total, so the three
    // always agree.
    for (TPlanCounts *c : {&asset, &byPeriod[size_t(p)], &total}) {
      c->Due += counts.Due;
      c->Jobs += counts.Jobs;
      c->Missed += counts.Missed;
    }
  }
  // No further record follows to close the last asset, so its counts are written here.
  closeAsset();

  // Summary rows get no key, which is how AssetOfRow and the tests built on it know them from
  // asset rows.
  for (int s = 0; s < kSummaries; ++s) {
    TPeriodRow row{.Lead = {QString::fromLatin1(kSummaryNames[s]), QString()},
                   .Cells = std::vector<TPeriodCell>(size_t(periods))};
    for (int p = 0; p < periods; ++p)
      row.Cells[size_t(p)].Text = QString::number(byPeriod[size_t(p)].Of(s));
    // Each summary row fills only its own tail column, so the grand totals stand on a diagonal:
    // checks due in the first, jobs made in the second, missed in the third.
    row.Tail = QStringList(kSummaries);
    row.Tail[s] = QString::number(total.Of(s));
    grid.Rows.push_back(std::move(row));
  }
  return grid;
}

} // namespace

// Prepares the query and the widgets only. The plan stays empty, and its start and end dates
// invalid, until the first Rebuild.
TSchedulePlanPage::TSchedulePlanPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SchedulePlanPage"));
  m_planSP = NewStoredProc(this, "SchedulePlanSP", "Schedule_Plan_ByScheduleID");
  build();
}

void TSchedulePlanPage::build() {
  const auto months = [this](const QString &name) {
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    for (const char *month : kMonthNames)
      combo->addItem(QString::fromLatin1(month));
    return combo;
  };
  const auto year = [this](const QString &name) {
    auto *spin = new QSpinBox(this);
    spin->setObjectName(name);
    // QDate has no year 0.
    spin->setRange(1, 3000);
    return spin;
  };
  PlanStartMonthCmb = months(QStringLiteral("PlanStartMonthCmb"));
  PlanStartYearSE = year(QStringLiteral("PlanStartYearSE"));
  PlanEndMonthCmb = months(QStringLiteral("PlanEndMonthCmb"));
  PlanEndYearSE = year(QStringLiteral("PlanEndYearSE"));
  RefreshSchedulePlanBtn = new QPushButton(QStringLiteral("Go"), this);
  RefreshSchedulePlanBtn->setObjectName(QStringLiteral("RefreshSchedulePlanBtn"));
  connect(RefreshSchedulePlanBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Rebuild(); }); });

  const QDate today = QDate::currentDate();
  // Only the month and year are used. addMonths shortens the day where needed, so 31 March less
  // one month is still a day in February.
  const QDate from = today.addMonths(-planSetting(kSchedulePlanMonthBefore));
  const QDate to = today.addMonths(planSetting(kSchedulePlanMonthAfter));
  PlanStartMonthCmb->setCurrentIndex(from.month() - 1);
  PlanStartYearSE->setValue(from.year());
  PlanEndMonthCmb->setCurrentIndex(to.month() - 1);
  PlanEndYearSE->setValue(to.year());

  PlanGrid = new TPeriodGrid(this);
  PlanGrid->setObjectName(QStringLiteral("PlanGrid"));
  PlanGrid->SetHintSource([this](int row, int col) { return jobHint(row, col); });
  connect(PlanGrid, &TPeriodGrid::CellDoubleClicked, this, [this](int row, int col) { openJob(row, col); });

  // The order matters from here: monthMenu adds to PlanMenu, and the enabling rules below take the
  // actions of the submenus it returns.
  PlanMenu = new QMenu(this);
  PlanMenu->setObjectName(QStringLiteral("PlanMenu"));
  YearlyScheduleMonthMenu = monthMenu(QStringLiteral("Set Yearly Schedule Month"),
                                      QStringLiteral("SetYearlyScheduleDayMonthAction"), true,
                                      [this](int month) { yearlyMonth(month); });
  AllYearlyScheduleMonthMenu = monthMenu(QStringLiteral("Set All Yearly Schedule Month"),
                                         QStringLiteral("SetAllYearlyScheduleDayMonthAction"), false,
                                         [this](int month) { allYearlyMonth(month); });
  connect(PlanGrid, &TPeriodGrid::MenuWanted, this, [this](const QPoint &at) {
    UpdatePlanMenu();
    PlanMenu->popup(at);
  });

  m_enabling = DeclareEnabling(this, {{.Target = YearlyScheduleMonthMenu->menuAction(),
                                       .In = InEditing,
                                       .Also = [this] { return onScheduledAsset(); }},
                                      {.Target = AllYearlyScheduleMonthMenu->menuAction(),
                                       .In = InEditing,
                                       .Also = [this] { return onScheduledAsset(); }}});
  // Starts as not editable, in step with m_editable.
  m_enabling->SetState(0);

  Column{Flow{QStringLiteral("Plan Start Date"), PlanStartMonthCmb, PlanStartYearSE, QStringLiteral("Plan End Date"),
              PlanEndMonthCmb, PlanEndYearSE, RefreshSchedulePlanBtn},
         PlanGrid}
      .AttachTo(this);
}

// A submenu of the twelve months; its own action bears the command's name.
QMenu *TSchedulePlanPage::monthMenu(const QString &title, const QString &name, bool checkable,
                                    const std::function<void(int month)> &chosen) {
  QMenu *menu = PlanMenu->addMenu(title);
  // Cuts the six letters of "Action", so "SetYearlyScheduleDayMonthAction" names its menu
  // "SetYearlyScheduleDayMonthMenu".
  menu->setObjectName(name.chopped(6) + QStringLiteral("Menu"));
  menu->menuAction()->setObjectName(name);
  // The group keeps one month ticked at a time. The menu for all assets has no single month to
  // show and gets no group.
  auto *group = checkable ? new QActionGroup(menu) : nullptr;
  for (int month = 1; month <= 12; ++month) {
    QAction *item = menu->addAction(QString::fromLatin1(kMonthNames[month - 1]));
    item->setCheckable(checkable);
    if (group)
      group->addAction(item);
    // chosen and month are captured by value, because the connection outlives this call and the
    // reference it was given.
    connect(item, &QAction::triggered, this, [this, chosen, month] { RunGuarded(this, [&] { chosen(month); }); });
  }
  return menu;
}

// Kept twice: the plan's procedure uses it through its data set, jobHint calls the server on it
// directly. Nothing is loaded again here.
void TSchedulePlanPage::SetConnection(TADOConnection *connection) {
  m_connection = connection;
  m_planSP->SetConnection(connection);
}

// The grid goes on showing the former schedule until Rebuild is called.
void TSchedulePlanPage::SetScheduleID(qint64 scheduleID) { m_scheduleID = scheduleID; }

void TSchedulePlanPage::SetEditable(bool editable) {
  m_editable = editable;
  m_enabling->SetState(editable ? 2 : 0);
}

// The asset of the current row, when it is on the schedule.
bool TSchedulePlanPage::onScheduledAsset() const {
  // Having a value is what counts, so an asset on the schedule whose month is 0 passes as well.
  return onAssetRow() && m_monthOf && m_monthOf(AssetOfRow(PlanGrid->Row())).has_value();
}

void TSchedulePlanPage::SetAssetMonthSource(std::function<std::optional<int>(qint64)> monthOf) {
  m_monthOf = std::move(monthOf);
}

void TSchedulePlanPage::Rebuild() {
  const TWaitCursor wait;
  // The position has to be read before Show replaces the rows it refers to.
  const int row = PlanGrid->Row();
  const int col = PlanGrid->Col();
  const int top = PlanGrid->TopRow();
  const QDate start(PlanStartYearSE->value(), PlanStartMonthCmb->currentIndex() + 1, 1);
  const QDate endMonth(PlanEndYearSE->value(), PlanEndMonthCmb->currentIndex() + 1, 1);
  const QDate end(endMonth.year(), endMonth.month(), endMonth.daysInMonth());
  // The start is a first day and the end a last day, so the same month in both is accepted as a
  // plan of one month.
  if (start > end) {
    MessageDlg(QStringLiteral("Plan start date must be less than plan end date."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  if (!m_connection)
    return;
  // Set only once the period is accepted and can be asked for, so a refused one leaves the former
  // dates standing.
  m_planStart = start;
  m_planEnd = end;
  OpenWith(*m_planSP, {{QStringLiteral("ScheduleID"), m_scheduleID},
                       {QStringLiteral("StartDate"), start},
                       {QStringLiteral("EndDate"), end}});
  TPeriodPlan plan = planOf(*m_planSP, start, end);
  // planOf has copied what the grid needs, so the data set can close before the grid is filled.
  m_planSP->Close();
  PlanGrid->Show(std::move(plan));
  // The position is kept by number, not by asset. If the new plan is shorter and the row is gone,
  // no row is set; a column too far right becomes the last one.
  if (row >= 0 && row < PlanGrid->RowCount())
    PlanGrid->SetCurrent(row, std::min(col, PlanGrid->ColCount() - 1));
  if (top >= 0)
    PlanGrid->SetTopRow(top);
}

qint64 TSchedulePlanPage::AssetOfRow(int row) const { return PlanGrid->RowKey(row).toLongLong(); }

// A period's text on an asset row: the cells that have a job to show.
bool TSchedulePlanPage::isPlanCell(int row, int col) const {
  return AssetOfRow(row) > 0 && PlanGrid->PeriodAt(col) >= 0 && !PlanGrid->Cell(row, col).isEmpty();
}

// Goes through the grid, which calls back to jobHint for a hint it does not have yet.
QString TSchedulePlanPage::CellHint(int row, int col) { return PlanGrid->Hint(row, col); }

// The grid asks once per cell and keeps what it is told.
QString TSchedulePlanPage::jobHint(int row, int col) {
  if (!isPlanCell(row, col))
    return {};
  const QVariant job = PlanGrid->CellData(row, col);
  if (job.isNull())
    return QStringLiteral("No job has been created");
  QString hint;
  if (m_connection)
    RunGuarded(this, [&] {
      hint = Call(*m_connection, QStringLiteral("Schedule_PlanHint"),
                  {{QStringLiteral("JobID"), job.toLongLong()},
                   {QStringLiteral("AssetID"), AssetOfRow(row)},
                   {QStringLiteral("Hint"), QVariant()}})
                 .Out<QString>(QStringLiteral("Hint"));
    });
  return hint;
}

void TSchedulePlanPage::openJob(int row, int col) {
  if (!isPlanCell(row, col))
    return;
  const qint64 job = PlanGrid->CellData(row, col).toLongLong();
  // A month with checks but no job gives 0 here, so a double click on it does nothing.
  if (job <= 0)
    return;
  // The job form opens only for those who may open it from the main window.
  if (MainDM && !MainDM->HasMainFrmRight(QStringLiteral("OpenJobDetailsAction")))
    return;
  RunGuarded(this, [job] { OpenRecordFormOnRecord(QStringLiteral("TJobDetailsFrm"), job); });
}

bool TSchedulePlanPage::onAssetRow() const {
  return AssetOfRow(PlanGrid->Row()) > 0;
}

void TSchedulePlanPage::UpdatePlanMenu() {
  // Stays empty on a summary row or for an asset not on the schedule, and then no month is ticked.
  // A month of 0 ticks none either, as the items count from 1.
  std::optional<int> month;
  if (onAssetRow() && m_monthOf)
    month = m_monthOf(AssetOfRow(PlanGrid->Row()));
  const QList<QAction *> items = YearlyScheduleMonthMenu->actions();
  for (int m = 1; m <= items.size(); ++m)
    items[m - 1]->setChecked(month && *month == m);
  // The rules depend on the current row, which may have changed since they were last applied.
  m_enabling->Apply();
}

void TSchedulePlanPage::yearlyMonth(int month) {
  // Checks again what the menu's enabling already asks, so the month can't be changed when the
  // method is reached another way.
  if (!m_editable || !onAssetRow())
    return;
  const qint64 asset = AssetOfRow(PlanGrid->Row());
  if (!m_monthOf || !m_monthOf(asset))
    return;
  Q_EMIT YearlyMonthChosen(asset, month);
  Rebuild();
}

void TSchedulePlanPage::allYearlyMonth(int month) {
  if (!m_editable || !onAssetRow() || !m_monthOf || !m_monthOf(AssetOfRow(PlanGrid->Row())))
    return;
  // Asked only after the checks above, so the user never confirms a change that would then not be
  // made.
  if (MessageDlg(QStringLiteral("Are you sure you would like to change the schedule month for all assets on this "
                                "schedule?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  Q_EMIT AllYearlyMonthChosen(month);
  Rebuild();
}
