#pragma once

// The contract form's Schedules tab: the contract's schedule rows of the
// financial year the form's selector names, with their twelve monthly
// figures under two bands and their sums in the footer; adding, removing
// and disabling schedules, copying one row's figures to the others and the
// year's to the next. The hosting form hands it its connection (the edit's
// transaction), the contract and its edit state, and calls the date and
// figure rules from its field changes.

#include <QDate>
#include <QVariant>
#include <QWidget>
#include <array>

class QAction;
class QLabel;
class QPushButton;
class TADOConnection;
class TADOStoredProc;
class TBandedGrid;

class TContractSchedulesPage : public QWidget {
  Q_OBJECT
public:
  explicit TContractSchedulesPage(QWidget *parent = nullptr);

  void SetConnection(TADOConnection *connection);
  void SetContract(qint64 contractID, bool salesContract);
  void SetDates(const QDate &start, const QDate &finish);
  // The yearly increase in per cent; null counts as 0.
  void SetIncAmount(const QVariant &incAmount);
  // Insert or edit: the figures may be changed. The commands are enabled
  // by the hosting form's state and rights table.
  void SetEditable(bool editable);
  // The year of the Schedules selector; the list is read again for it.
  void SetFinancialYear(qint64 financialYearID, const QDate &yearStart);

  // Reads the year's rows again (posting a pending edit first), captions
  // the months, fetches the year's status and, in edit, locks the months.
  void Reload();
  // Posts a pending edit of a schedule row; false when it was refused.
  bool PostPending();
  // Makes the months read-only that may not change now (months before the
  // contract's start or its last invoice, months after its finish).
  void ApplyLocks();
  std::array<bool, 12> Locks() const { return m_locks; }
  int YearStatus() const { return m_yearStatus; }

  // The rules the form calls when its fields change, in insert and edit:
  // new dates put the schedules on the contract for the years they cross;
  // a new CPI type, frequency or increase spreads the budgets again.
  void DatesChanged(const QDate &start, const QDate &finish);
  void FiguresChanged();

  // The commands.
  void AddSchedules();
  void RemoveSchedules();
  void DisableSchedule();
  void OpenSchedule();
  // Copies the current row's twelve figures to every row of the year,
  // leaving the months the contract's dates lock; refused whole when an
  // invoiced month would change. False when nothing was copied.
  bool CopyCostsToSchedules();
  void CopyCostsToNextFY();

  TADOStoredProc *ContractSchedulesSP;
  TBandedGrid *ScheduleGrid;
  QLabel *ExTaxLbl;
  QPushButton *AddScheduleBtn;
  QPushButton *RemoveScheduleBtn;
  QAction *NewContractDateItemAction;
  QAction *DeleteContractDateItemAction;
  QAction *DisableScheduleAction;
  // "Open Schedule": the current row's schedule in its own form.
  QAction *OpenScheduleAction;
  QAction *PopulateCostsAction;
  QAction *PopulateCostsActionNextFY;

Q_SIGNALS:
  // "Schedules (n)" after each reading of the list.
  void captionChanged(const QString &caption);

private:
  void build();
  void runOnContract(const char *procedure, const QVariant &scheduleID);
  void rowChanged();

  TADOConnection *m_connection = nullptr;
  qint64 m_contractID = 0;
  bool m_sales = false;
  QDate m_start;
  QDate m_finish;
  QVariant m_incAmount;
  bool m_editable = false;
  qint64 m_yearID = 0;
  QDate m_yearStart;
  int m_yearStatus = 1;
  std::array<bool, 12> m_locks{};
};
