#pragma once

#include "TemplateFrmMenuBase.h"

#include <array>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableView;
class TADOStoredProc;
class TMemTable;

// "Alerts": what the server last found due, in ten kinds, each kind on a
// tab of its own when the option "AlertState" makes it active. The user
// ticks items and OK makes one job per ticked item; every call that fails
// is told at the end, after the others were made. Refresh has the server
// generate the list again (the ticks go).
class TAutoSchedulePromptDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  static constexpr int ListCount = 10;
  // The schedule months are read this many at a time.
  static constexpr int SchedulePageSize = 200;
  // The kinds, by tab.
  enum TAlertList {
    alSchedule, alInsurance, alLease, alContract, alAsset, alTraining, alBooking, alAuthorisation, alSurvey,
    alSafetyDataSheet
  };

  explicit TAutoSchedulePromptDlg(QWidget *parent = nullptr);

  QTabWidget *AlertPageControl = nullptr;
  std::array<QWidget *, ListCount> Pages{};
  std::array<TADOStoredProc *, ListCount> ListSPs{};
  std::array<TMemTable *, ListCount> MemTbls{};
  std::array<QTableView *, ListCount> Grids{};
  std::array<QCheckBox *, ListCount> CheckAllCBs{};
  QCheckBox *ShowAtStartupCB = nullptr;
  QPushButton *RefreshBtn = nullptr;

  // Reads the ten lists again from the server; the ticks go.
  void LoadLists();
  void Refresh();

  void done(int result) override;

protected:
  void OkClicked() override;

private:
  // The server's count of a list read in pages; -1: not known yet (the
  // rows read so far are shown).
  std::array<int, ListCount> m_counts{};
  // Bumped by each reading of the lists: a count asked for by an earlier
  // one is dropped when it arrives.
  int m_countRound = 0;
  // Asks the server for the count of a paged list once the first page is
  // shown: counting reads every row, the page only its own.
  void countLater(int list);
  void showActiveKinds();
  void checkAll(int list, bool checked);
  // The list's rows from row from on copied into its table, unticked.
  void copyRows(int list, int from);
  void updateCaption(int list);
  void fitColumns(int list);
};
