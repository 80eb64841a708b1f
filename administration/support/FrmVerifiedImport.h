#pragma once

#include "TemplateFrmChild.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TLookupComboBox;
class TsaADOConnection;

// "Verified Import": test records of asset checks sent by an outside
// tester's system, still unmatched, and for the current one the schedule
// jobs' assets it may be the check of. "Match and Complete" lets the server
// match the record to the chosen job asset and complete it; unwanted
// records can be deleted.
class TDeclaredEnabling;

class TVerifiedImportFrm : public TProjectTemplateChildFrm {
  Q_OBJECT
public:
  explicit TVerifiedImportFrm(QWidget *parent = nullptr);

  // The import list and the two writing procedures.
  TsaADOConnection *ImportConnection = nullptr;

  TADOStoredProc *ImportSP = nullptr;
  TADOStoredProc *ListJobSP = nullptr;
  TADOStoredProc *BuildingSP = nullptr;
  TADOStoredProc *ServiceProviderSP = nullptr;
  TADOStoredProc *MatchJobSP = nullptr;
  TADOStoredProc *DeleteImportSP = nullptr;

  QLabel *HeaderLbl = nullptr;
  QTableView *ImportGrid = nullptr;
  QLabel *ImportCountLbl = nullptr;
  TLookupComboBox *BuildingLuCmb = nullptr;
  TLookupComboBox *ServiceProviderLuCmb = nullptr;
  QCheckBox *MatchByDateChk = nullptr;
  QCheckBox *MatchByAssetCodeChk = nullptr;
  QCheckBox *ShowCompletedChk = nullptr;
  QCheckBox *ShowMaintainedChk = nullptr;
  QTableView *JobGrid = nullptr;
  QLabel *JobCountLbl = nullptr;
  QPushButton *ViewLogbookBtn = nullptr;
  QPushButton *MatchJobBtn = nullptr;
  QPushButton *CloseBtn = nullptr;
  QMenu *ImportPopupMenu = nullptr;
  QMenu *JobPopupMenu = nullptr;

  QAction *ViewLogbookAction = nullptr;
  QAction *DeleteImportRecordAction = nullptr;
  QAction *MatchJobAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenAssetAction = nullptr;
  QAction *OpenAssetCheckAction = nullptr;

  // Whether the import connection opened; the form closes itself when not.
  bool Connected() const { return m_connected; }

  // Reads the candidate jobs for the import row and the filters.
  void LoadScheduleJobs();
  void MatchJobActionExecute();
  void DeleteImportRecordActionExecute();
  void ViewLogbookActionExecute();
  // Enables the job menu's commands for the list as it is.
  void JobPopupMenuPopup();

private:
  TDeclaredEnabling *m_enabling = nullptr;
  void buildData();
  void buildLayout();
  void buildActions();
  void followImportRow();
  // Reads the import list again, on the same row number or the last row.
  void requeryImports();
  void updateCounts();
  void openForm(const char *className, const char *keyField);

  bool m_connected = false;
  bool m_following = false;
};

void RegisterVerifiedImportForms();
