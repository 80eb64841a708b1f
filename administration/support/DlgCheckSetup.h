#pragma once

#include "TemplateFrmChild.h"

#include <vector>

class QAction;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TADOStoredProc;
class TDataSet;
class TEditSession;
class TsaADOConnection;

// The reference data of periodic asset checks, in five grids edited in
// place: the standards a check refers to, the frequencies checks fall due
// at, the asset systems and types, and each type's frequencies with the
// checks made at each. The grids are the lists of one edit on the window's
// own connection: Save commits what was typed in any of them, Cancel
// undoes it.
class TCheckSetupDlg : public TProjectTemplateChildFrm {
  Q_OBJECT
public:
  // How long the frequency cursor rests on a row before its checks are read.
  static constexpr int CheckDelayMs = 300;

  explicit TCheckSetupDlg(QWidget *parent = nullptr);
  ~TCheckSetupDlg() override;

  TsaADOConnection *SetupConnection = nullptr;
  TEditSession *Session = nullptr;

  QTabWidget *PageControl = nullptr;
  QWidget *StandardsTS = nullptr;
  QWidget *FrequencyTS = nullptr;
  QWidget *AssetSystemsTS = nullptr;
  QWidget *AssetTypesTS = nullptr;
  QWidget *FrequenciesTS = nullptr;

  TADOStoredProc *StandardSP = nullptr;
  TADOStoredProc *FrequencySP = nullptr;
  TADOStoredProc *IntervalSP = nullptr;
  TADOStoredProc *AssetSystemSP = nullptr;
  TADOStoredProc *AssetTypeSP = nullptr;
  TADOStoredProc *AssetTypeFrequencyQry = nullptr;
  TADOStoredProc *AssetTypeFrequencyCheckSP = nullptr;

  QTableView *StandardGrid = nullptr;
  QTableView *FrequencyGrid = nullptr;
  QTableView *AssetSystemGrid = nullptr;
  QTableView *AssetTypeGrid = nullptr;
  QTableView *AssetTypeFrequencyGrid = nullptr;
  QTableView *AssetTypeFrequencyCheckGrid = nullptr;

  // Runs from creation; restarted each time the frequency cursor moves.
  QTimer *CheckTimer = nullptr;

  QAction *SaveAction = nullptr;
  QAction *CancelAction = nullptr;
  QPushButton *SaveBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *CloseBtn = nullptr;

  // The timer's work: it stops and the checks of the current frequency row
  // are read (a check still being typed is written first).
  void CheckTimerTimer();
  // Appends a row to the grid's list (Insert; Down past the last row).
  void AppendRow(QTableView *grid);
  // Deletes the grid's current row once the user agrees.
  void DeleteRow(QTableView *grid);
  // Commits what was typed in every grid; false when a row was refused.
  bool Save();
  // Undoes everything since the last Save and reads the lists again.
  void Cancel();
  TDataSet *ListOf(const QTableView *grid) const;

protected:
  bool FormCloseQuery() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildData();
  void buildPages();
  QWidget *page(QWidget *&tab, const char *name, const char *caption, const std::vector<QWidget *> &grids);
  void openLists();
  void keyNewRows();
  struct TGrid {
    QTableView *View;
    TDataSet *List;
  };
  std::vector<TGrid> m_grids;
};

// Registers the window for the main window's "New Item".
void RegisterCheckSetupForms();
