#pragma once

// The schedule's plan (the schedule form's Plan tab): its assets month by
// month over a period the user chooses, with the checks due, the job made
// for each month and its colour, summaries of both, the job's hint over a
// cell and the job form on a double click. Its menu moves an asset's
// yearly service (or every asset's) to another month; the form that hosts
// the page writes the month and the page shows the plan again.

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;
class TADOConnection;
class TADOStoredProc;
class TDeclaredEnabling;
class TPeriodGrid;

class TSchedulePlanPage : public QWidget {
  Q_OBJECT
public:
  explicit TSchedulePlanPage(QWidget *parent = nullptr);

  // The form's connection, so that a plan shown during an edit shows the
  // edit's months.
  void SetConnection(TADOConnection *connection);
  void SetScheduleID(qint64 scheduleID);
  // Insert or edit: the month menus may change months.
  void SetEditable(bool editable);
  // The yearly service month of an asset (0 when it has none), or nothing
  // when the asset is not on the schedule.
  void SetAssetMonthSource(std::function<std::optional<int>(qint64 assetID)> monthOf);
  // Shows the plan of the chosen period again ("Go", showing the tab,
  // loading a schedule), keeping the current and top rows. A reversed
  // period is refused with a message and the grid keeps what it showed.
  void Rebuild();

  // The first day of the start month and the last of the end month, as
  // the plan was last asked for them.
  QDate PlanStartDate() const { return m_planStart; }
  QDate PlanEndDate() const { return m_planEnd; }
  // The asset of a grid row; 0 for the summary rows.
  qint64 AssetOfRow(int row) const;
  // The hint of a plan cell, asked of the server once and kept; empty for
  // cells that are not a period's text on an asset row.
  QString CellHint(int row, int col);
  // Makes the menus fit the current row (done before the menu opens).
  void UpdatePlanMenu();

  QComboBox *PlanStartMonthCmb;
  QSpinBox *PlanStartYearSE;
  QComboBox *PlanEndMonthCmb;
  QSpinBox *PlanEndYearSE;
  QPushButton *RefreshSchedulePlanBtn;
  TPeriodGrid *PlanGrid;
  QMenu *PlanMenu;
  // "Set Yearly Schedule Month" and "Set All Yearly Schedule Month", each
  // with the twelve months.
  QMenu *YearlyScheduleMonthMenu;
  QMenu *AllYearlyScheduleMonthMenu;

Q_SIGNALS:
  // A month of "Set Yearly Schedule Month" on an asset row: the host sets
  // the asset's yearly service to day 1 of that month.
  void YearlyMonthChosen(qint64 assetID, int month);
  // A month of "Set All Yearly Schedule Month", once the user confirmed it.
  void AllYearlyMonthChosen(int month);

private:
  void build();
  QMenu *monthMenu(const QString &title, const QString &name, bool checkable,
                   const std::function<void(int month)> &chosen);
  bool onAssetRow() const;
  bool onScheduledAsset() const;
  bool isPlanCell(int row, int col) const;
  QString jobHint(int row, int col);
  void openJob(int row, int col);
  void yearlyMonth(int month);
  void allYearlyMonth(int month);

  TADOConnection *m_connection = nullptr;
  TADOStoredProc *m_planSP;
  qint64 m_scheduleID = 0;
  bool m_editable = false;
  TDeclaredEnabling *m_enabling = nullptr;
  std::function<std::optional<int>(qint64)> m_monthOf;
  QDate m_planStart;
  QDate m_planEnd;
};
