#pragma once

#include "TemplateFrmMenuBase.h"

#include <QDate>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TLookupComboBox;
class TMemTable;

// "Safety Check Selection": the runs of safety checklists on jobs that a
// filter finds (the last six months at first), each ticked to be added to
// an audit; the caller reads the ticked rows of the table after OK.
class TSafetyCheckSelectDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // today: the day the default period ends (the last six calendar months).
  // The runs are read on connection (null: the main one): an audit's own
  // passes its edit's, so that the runs it added show as they are.
  explicit TSafetyCheckSelectDlg(QWidget *parent = nullptr, QDate today = QDate::currentDate(),
                                 TADOConnection *connection = nullptr);

  // Reads the runs the filter finds into the table, none ticked.
  void Search();
  // The keys of the ticked runs, in the table's order.
  QList<qint64> SelectedJobSafetyCheckIDs();

  TADOStoredProc *JobSafetyCheckSP = nullptr;
  TADOStoredProc *LU_SafetyCheckStatusSP = nullptr;
  TADOStoredProc *LU_SafetyCheckSP = nullptr;
  TADOStoredProc *ListTechnicianSP = nullptr;
  TMemTable *JobSafetyCheckTbl = nullptr;
  TLookupComboBox *StatusLuCmb = nullptr;
  QLineEdit *JobIDEdit = nullptr;
  QDateEdit *StartDateEdit = nullptr;
  QDateEdit *EndDateEdit = nullptr;
  TLookupComboBox *TechnicianLuCmb = nullptr;
  TLookupComboBox *SafetyCheckLuCmb = nullptr;
  QPushButton *SearchBtn = nullptr;
  QTableView *JobSafetyCheckGrid = nullptr;
};
