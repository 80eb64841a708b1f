#include "SchedulePlanPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "SchedulePlanGrid.h"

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

const char *const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The columns before the periods and the summaries after them.
constexpr int kLeadCols = 3;
constexpr int kSummaries = 3;
const char *const kSummaryNames[kSummaries] = {"Checks Due", "Jobs Made", "Missed"};

int planSetting(int index) { return SettingDM ? SettingDM->GetIntSetting(index) : 12; }

class TWaitCursor {
public:
  TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor &) = delete;
  TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// What the plan counts of a row or of a period's column: checks due, jobs
// made, and months gone by whose checks got no job.
struct TPlanCounts {
  int Due = 0;
  int Jobs = 0;
  int Missed = 0;
  void Put(QStringList &cells, int first) const {
    cells[first] = QString::number(Due);
    cells[first + 1] = QString::number(Jobs);
    cells[first + 2] = QString::number(Missed);
  }
};

// The plan's rows (asset, month, checks, job, colour) turned into the
// grid's: the caption row, a row per asset, the three summary rows.
std::vector<QStringList> planCells(const TDataSet &plan, QDate start, QDate end) {
  const int periods = std::max(0, (end.year() - start.year()) * 12 + end.month() - start.month() + 1);
  const int cols = kLeadCols + 3 * periods + kSummaries;
  const int summaryCol = cols - kSummaries;
  const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);

  std::vector<QStringList> rows;
  QStringList caption(cols);
  caption[1] = QStringLiteral("Asset No");
  caption[2] = QStringLiteral("Asset Name");
  for (int p = 0; p < periods; ++p) {
    const QDate month = start.addMonths(p);
    caption[kLeadCols + 3 * p] =
        QStringLiteral("%1 %2").arg(QString::fromLatin1(kMonthNames[month.month() - 1]).left(3)).arg(month.year());
    caption[kLeadCols + 3 * p + 1] = QStringLiteral("Job");
    caption[kLeadCols + 3 * p + 2] = QStringLiteral("Colour");
  }
  for (int s = 0; s < kSummaries; ++s)
    caption[summaryCol + s] = QString::fromLatin1(kSummaryNames[s]);
  rows.push_back(caption);

  std::vector<TPlanCounts> byPeriod(static_cast<size_t>(periods));
  TPlanCounts total;
  TPlanCounts asset;
  const int assetField = plan.FieldByName(u"AssetID").Index();
  const int noField = plan.FieldByName(u"AssetNo").Index();
  const int nameField = plan.FieldByName(u"AssetName").Index();
  const int monthField = plan.FieldByName(u"PlanMonth").Index();
  const int checksField = plan.FieldByName(u"Checks").Index();
  const int countField = plan.FieldByName(u"CheckCount").Index();
  const int jobField = plan.FieldByName(u"JobID").Index();
  const int colourField = plan.FieldByName(u"Colour").Index();
  const auto closeAsset = [&] {
    if (rows.size() > 1)
      asset.Put(rows.back(), summaryCol);
    asset = {};
  };
  QString current;
  for (int r = 0; r < plan.RecordCount(); ++r) {
    const QString assetID = plan.ValueAt(r, assetField).toString();
    if (rows.size() == 1 || assetID != current) {
      closeAsset();
      current = assetID;
      QStringList cells(cols);
      cells[0] = assetID;
      cells[1] = plan.ValueAt(r, noField).toString();
      cells[2] = plan.ValueAt(r, nameField).toString();
      rows.push_back(cells);
    }
    if (plan.IsNullAt(r, monthField))
      continue;
    const QDate month = plan.ValueAt(r, monthField).toDate();
    const int p = (month.year() - start.year()) * 12 + month.month() - start.month();
    if (p < 0 || p >= periods)
      continue;
    QStringList &cells = rows.back();
    const int col = kLeadCols + 3 * p;
    const int due = plan.ValueAt(r, countField).toInt();
    const bool hasJob = !plan.IsNullAt(r, jobField);
    cells[col] = due > 0 ? plan.ValueAt(r, checksField).toString()
                         : QStringLiteral("Job %1").arg(plan.ValueAt(r, jobField).toString());
    cells[col + 1] = hasJob ? plan.ValueAt(r, jobField).toString() : QString();
    cells[col + 2] = plan.IsNullAt(r, colourField) ? QString() : plan.ValueAt(r, colourField).toString();
    const TPlanCounts cell{due, hasJob ? 1 : 0, !hasJob && due > 0 && month < thisMonth ? 1 : 0};
    for (TPlanCounts *c : {&asset, &byPeriod[size_t(p)], &total}) {
      c->Due += cell.Due;
      c->Jobs += cell.Jobs;
      c->Missed += cell.Missed;
    }
  }
  closeAsset();

  for (int s = 0; s < kSummaries; ++s) {
    QStringList cells(cols);
    cells[1] = QString::fromLatin1(kSummaryNames[s]);
    for (int p = 0; p < periods; ++p) {
      const TPlanCounts &c = byPeriod[size_t(p)];
      cells[kLeadCols + 3 * p] = QString::number(s == 0 ? c.Due : s == 1 ? c.Jobs : c.Missed);
    }
    cells[summaryCol + s] = QString::number(s == 0 ? total.Due : s == 1 ? total.Jobs : total.Missed);
    rows.push_back(cells);
  }
  return rows;
}

} // namespace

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
  const QDate from = today.addMonths(-planSetting(kSchedulePlanMonthBefore));
  const QDate to = today.addMonths(planSetting(kSchedulePlanMonthAfter));
  PlanStartMonthCmb->setCurrentIndex(from.month() - 1);
  PlanStartYearSE->setValue(from.year());
  PlanEndMonthCmb->setCurrentIndex(to.month() - 1);
  PlanEndYearSE->setValue(to.year());

  PlanGrid = new TSchedulePlanGrid(this);
  PlanGrid->setObjectName(QStringLiteral("PlanGrid"));
  PlanGrid->SetHintSource([this](int row, int col) {
    QString hint;
    RunGuarded(this, [&] { hint = CellHint(row, col); });
    return hint;
  });
  connect(PlanGrid, &TSchedulePlanGrid::CellDoubleClicked, this, [this](int row, int col) { openJob(row, col); });

  PlanMenu = new QMenu(this);
  PlanMenu->setObjectName(QStringLiteral("PlanMenu"));
  YearlyScheduleMonthMenu = monthMenu(QStringLiteral("Set Yearly Schedule Month"),
                                      QStringLiteral("SetYearlyScheduleDayMonthAction"), true,
                                      [this](int month) { yearlyMonth(month); });
  AllYearlyScheduleMonthMenu = monthMenu(QStringLiteral("Set All Yearly Schedule Month"),
                                         QStringLiteral("SetAllYearlyScheduleDayMonthAction"), false,
                                         [this](int month) { allYearlyMonth(month); });
  connect(PlanGrid, &TSchedulePlanGrid::MenuWanted, this, [this](const QPoint &at) {
    UpdatePlanMenu();
    PlanMenu->popup(at);
  });

  Column{Flow{QStringLiteral("Plan Start Date"), PlanStartMonthCmb, PlanStartYearSE, QStringLiteral("Plan End Date"),
              PlanEndMonthCmb, PlanEndYearSE, RefreshSchedulePlanBtn},
         PlanGrid}
      .AttachTo(this);
}

// A submenu of the twelve months; its own action bears the command's name.
QMenu *TSchedulePlanPage::monthMenu(const QString &title, const QString &name, bool checkable,
                                    const std::function<void(int month)> &chosen) {
  QMenu *menu = PlanMenu->addMenu(title);
  menu->setObjectName(name.chopped(6) + QStringLiteral("Menu"));
  menu->menuAction()->setObjectName(name);
  auto *group = checkable ? new QActionGroup(menu) : nullptr;
  for (int month = 1; month <= 12; ++month) {
    QAction *item = menu->addAction(QString::fromLatin1(kMonthNames[month - 1]));
    item->setCheckable(checkable);
    if (group)
      group->addAction(item);
    connect(item, &QAction::triggered, this, [this, chosen, month] { RunGuarded(this, [&] { chosen(month); }); });
  }
  return menu;
}

void TSchedulePlanPage::SetConnection(TADOConnection *connection) {
  m_connection = connection;
  m_planSP->SetConnection(connection);
}

void TSchedulePlanPage::SetScheduleID(qint64 scheduleID) { m_scheduleID = scheduleID; }

void TSchedulePlanPage::SetEditable(bool editable) { m_editable = editable; }

void TSchedulePlanPage::SetAssetMonthSource(std::function<std::optional<int>(qint64)> monthOf) {
  m_monthOf = std::move(monthOf);
}

void TSchedulePlanPage::Rebuild() {
  const TWaitCursor wait;
  const int row = PlanGrid->Row();
  const int col = PlanGrid->Col();
  const int top = PlanGrid->TopRow();
  const QDate start(PlanStartYearSE->value(), PlanStartMonthCmb->currentIndex() + 1, 1);
  const QDate endMonth(PlanEndYearSE->value(), PlanEndMonthCmb->currentIndex() + 1, 1);
  const QDate end(endMonth.year(), endMonth.month(), endMonth.daysInMonth());
  if (start > end) {
    MessageDlg(QStringLiteral("Plan start date must be less than plan end date."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  if (!m_connection)
    return;
  m_planStart = start;
  m_planEnd = end;
  OpenWith(*m_planSP, {{QStringLiteral("ScheduleID"), m_scheduleID},
                       {QStringLiteral("StartDate"), start},
                       {QStringLiteral("EndDate"), end}});
  std::vector<QStringList> cells = planCells(*m_planSP, start, end);
  m_planSP->Close();
  PlanGrid->SetCells(std::move(cells));
  if (row > 0 && row < PlanGrid->RowCount())
    PlanGrid->SetCurrent(row, std::min(col, PlanGrid->ColCount() - 1));
  if (top > 0)
    PlanGrid->SetTopRow(top);
}

qint64 TSchedulePlanPage::AssetOfRow(int row) const {
  if (row < 1 || row >= PlanGrid->RowCount() - 3)
    return 0;
  return PlanGrid->Cell(row, 0).toLongLong();
}

// A period's text on an asset row: the cells that have a job to show.
bool TSchedulePlanPage::isPlanCell(int row, int col) const {
  return row >= 1 && row <= PlanGrid->RowCount() - 4 && col >= 3 && col <= PlanGrid->ColCount() - 4 &&
         col % 3 == 0 && !PlanGrid->Cell(row, col).isEmpty();
}

QString TSchedulePlanPage::CellHint(int row, int col) {
  if (!isPlanCell(row, col))
    return {};
  QString hint = PlanGrid->StoredHint(row, col);
  if (!hint.isEmpty())
    return hint;
  const QString job = PlanGrid->Cell(row, col + 1);
  if (job.isEmpty()) {
    hint = QStringLiteral("No job has been created");
  } else if (m_connection) {
    hint = Call(*m_connection, QStringLiteral("Schedule_PlanHint"),
                {{QStringLiteral("JobID"), job.toLongLong()},
                 {QStringLiteral("AssetID"), PlanGrid->Cell(row, 0).toLongLong()},
                 {QStringLiteral("Hint"), QVariant()}})
               .Out<QString>(QStringLiteral("Hint"));
  }
  PlanGrid->StoreHint(row, col, hint);
  return hint;
}

void TSchedulePlanPage::openJob(int row, int col) {
  if (!isPlanCell(row, col))
    return;
  const qint64 job = PlanGrid->Cell(row, col + 1).toLongLong();
  if (job <= 0)
    return;
  // The job form opens only for those who may open it from the main window.
  if (MainDM && !MainDM->HasMainFrmRight(QStringLiteral("OpenJobDetailsAction")))
    return;
  RunGuarded(this, [job] { OpenRecordFormOnRecord(QStringLiteral("TJobDetailsFrm"), job); });
}

bool TSchedulePlanPage::onAssetRow() const {
  const int row = PlanGrid->Row();
  return PlanGrid->RowCount() > 4 && row > 0 && row < PlanGrid->RowCount() - 3;
}

void TSchedulePlanPage::UpdatePlanMenu() {
  std::optional<int> month;
  if (onAssetRow() && m_monthOf)
    month = m_monthOf(AssetOfRow(PlanGrid->Row()));
  const QList<QAction *> items = YearlyScheduleMonthMenu->actions();
  for (int m = 1; m <= items.size(); ++m)
    items[m - 1]->setChecked(month && *month == m);
  const bool enabled = onAssetRow() && month.has_value() && m_editable;
  YearlyScheduleMonthMenu->menuAction()->setEnabled(enabled);
  AllYearlyScheduleMonthMenu->menuAction()->setEnabled(enabled);
}

void TSchedulePlanPage::yearlyMonth(int month) {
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
  if (MessageDlg(QStringLiteral("Are you sure you would like to change the schedule month for all assets on this "
                                "schedule?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  Q_EMIT AllYearlyMonthChosen(month);
  Rebuild();
}
