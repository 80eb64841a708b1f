#pragma once

// The contract form's Schedules tab: the contract's schedule rows of the
// financial year the tab's selector names, with their twelve monthly
// figures under two bands and their sums in the footer; adding, removing
// and disabling schedules, copying one row's figures to the others and the
// year's to the next. Its list is one of the form's, read for the contract
// shown and the year chosen; what it shows follows the form's record and
// state, and the date and figure rules of the form call it.

#include <QDate>
#include <QVariant>
#include <QWidget>
#include <array>

class QAction;
class QLabel;
class QPushButton;
class TADOStoredProc;
class TBandedGrid;
class TContractDetailFrm;

class TContractSchedulesPage : public QWidget {
  Q_OBJECT
public:
  explicit TContractSchedulesPage(TContractDetailFrm *form);

  // Posts a pending edit of a schedule row; false when it was refused.
  bool PostPending();
  std::array<bool, 12> Locks() const { return m_locks; }
  int YearStatus() const { return m_yearStatus; }

  // The rules the form calls when its fields change, in insert and edit:
  // new dates put the schedules on the contract for the years they cross;
  // a new CPI type, frequency or increase spreads the budgets again.
  void DatesChanged();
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

private:
  void declareList();
  void build();
  // The rows just read: the months captioned for the year, its status and
  // the months' locks.
  void rowsRead();
  // Makes the months read-only that may not change now (months before the
  // contract's start or its last invoice, months after its finish).
  void applyLocks();
  void rowChanged();
  void runOnContract(const char *procedure, const QVariant &scheduleID);
  void readAgain();
  bool editable() const;
  QDate contractDate(const char16_t *field) const;
  // The year the tab's selector names (null: none) and its first day.
  QVariant year() const;
  QDate yearStart() const;

  TContractDetailFrm *m_form;
  int m_yearStatus = 1;
  std::array<bool, 12> m_locks{};
};
