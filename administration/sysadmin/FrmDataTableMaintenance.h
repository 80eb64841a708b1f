#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class TADOStoredProc;
class TChildList;

// The data tables: for each table that record forms save to, the fields
// checked before a save with the rules of each, and the values a new
// record starts with. Administrators only.
class TDataTableMaintenanceFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TDataTableMaintenanceFrm(QWidget *parent = nullptr);

  // Display name of a table or field name: "JobPriorityID" gives
  // "Job Priority ID", "sa_DataTable" gives "sa Data Table".
  static QString SpacedName(const QString &name);

  static constexpr int HelpContext = 100360;

  // The form's edit transactions run on its own connection.
  TsaADOConnection *DataTableConnection = nullptr;
  TADOStoredProc *DataTableDetailsSP = nullptr;
  TADOStoredProc *DataTableMandatoryFieldSP = nullptr;
  TADOStoredProc *DataTableMandatoryFieldRuleSP = nullptr;
  TADOStoredProc *DataTableDefaultFieldSP = nullptr;
  // The columns of the data table's table, for the field-name drop-downs.
  TADOStoredProc *FieldNameListSP = nullptr;
  // The rows a lookup default may choose.
  TADOStoredProc *LookupValueSP = nullptr;
  TADOStoredProc *LU_ValidityRuleType_AllSP = nullptr;
  TADOStoredProc *LU_ValidityRuleApplyState_AllSP = nullptr;
  TADOStoredProc *sa_Lookup_ListSP = nullptr;

  TChildList *ValidatedFields = nullptr;
  TChildList *FieldRules = nullptr;
  TChildList *FieldDefaults = nullptr;

  QWidget *DataTablePnl = nullptr;
  QWidget *FieldValidationTS = nullptr;
  QWidget *FieldDefaultsTS = nullptr;
  QTableView *FieldValidationGrid = nullptr;
  QTableView *FieldValidationRuleGrid = nullptr;
  QTableView *FieldDefaultGrid = nullptr;
  QPushButton *RuleMessageBtn = nullptr;
  QTabWidget *FieldTypePageCtrl = nullptr;
  QRadioButton *UseCurrentDateRB = nullptr;
  QRadioButton *UseSelectedDateRB = nullptr;

  QAction *NewFieldValidationAction = nullptr;
  QAction *RemoveFieldValidationAction = nullptr;
  QAction *AddFieldValidationRuleAction = nullptr;
  QAction *RemoveFieldValidationRuleAction = nullptr;
  QAction *NewFieldDefaultAction = nullptr;
  QAction *RemoveFieldDefaultAction = nullptr;

  // The current rule's message in a memo dialog.
  void EditRuleMessage();
  // Shows the value page of the current default's type.
  void SyncFieldTypePage();

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildPages();
  QWidget *buildValuePages();
  // A page picked by the user: the default's type while editing, refused
  // (the page of the type shown again) otherwise.
  void fieldTypePageChanged(int index);
  void showDateChoice();
  void chooseDate(bool current);
  // The first rule of a field whose name was just chosen.
  void addFirstRule();

  bool SyncingFieldTypePage = false;
};

// Makes the data-table form known by class name.
void RegisterDataTableForms();
