#pragma once

#include <QObject>

class QAction;
class QLabel;
class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TDataSet;
class TSiteDetailsFrm;

// The site form's "Locks" page: the site's buildings, the locks of the
// building in focus and the keys of the register that open the lock in
// focus, edited in the site's transaction.
class TSiteLocksPage : public QObject {
  Q_OBJECT
public:
  explicit TSiteLocksPage(TSiteDetailsFrm *form);

  TADOStoredProc *BuildingLockSP = nullptr;
  TADOStoredProc *SiteLockSP = nullptr;
  TADOStoredProc *KeyLockSP = nullptr;
  TADOStoredProc *ListKeySP = nullptr;
  TADOStoredProc *ListManufactureSP = nullptr;
  TChildList *Keys = nullptr;

  QWidget *LocksTS = nullptr;
  QTableView *BuildingGrid = nullptr;
  QTableView *LockGrid = nullptr;
  QTableView *KeyLockGrid = nullptr;
  QWidget *LockDescriptionEdit = nullptr;
  QLabel *LockManufacturerLbl = nullptr;

  QAction *NewLockAction = nullptr;
  QAction *CancelLockAction = nullptr;
  QAction *OpenKeyAction = nullptr;

  void NewLockActionExecute();
  void CancelLockActionExecute();
  void OpenKeyActionExecute();

private:
  void declareLocks();
  void buildPage();
  void lockStateChanged();

  TSiteDetailsFrm *m_form;
};
