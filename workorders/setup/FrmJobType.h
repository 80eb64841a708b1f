#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class TADOStoredProc;
class TAttributeDefinitions;
class TChildList;
class TGridLink;
class TLookupComboBox;
class TMemTable;

// The job type form: the kind of work a job is, with the asset statuses it
// names, its safety check, function, budget category and asset system, its
// approval, quote and portal flags, its description template, its
// attributes with their possible values and the contact to involve per
// site. The type's row and its lists are edited in one transaction of the
// form's own connection.
class TJobTypeFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TJobTypeFrm(QWidget *parent = nullptr);
  ~TJobTypeFrm() override;

  TsaADOConnection *JobTypeConnection = nullptr;
  TADOStoredProc *JobTypeDetailSP = nullptr;
  TADOStoredProc *JobTypeFieldSP = nullptr;
  TADOStoredProc *JobTypeFieldValueSP = nullptr;
  TADOStoredProc *JobTypeContactSP = nullptr;

  // Lookups, on the main connection; the asset statuses and safety checks
  // belong to registers that may not be installed (an empty list then).
  TDataSet *LU_AssetStatusSP = nullptr;
  TDataSet *ListSafetyCheckSP = nullptr;
  TADOStoredProc *LU_FunctionSP = nullptr;
  TADOStoredProc *LU_BudgetCategorySP = nullptr;
  TADOStoredProc *LU_AssetSystemSP = nullptr;
  TADOStoredProc *ListLookupTableSP = nullptr;
  TADOStoredProc *LU_SiteSP = nullptr;
  TADOStoredProc *ListCompanyContactSP = nullptr;

  // The attributes and their possible values.
  TAttributeDefinitions *Definitions = nullptr;
  TChildList *Contacts = nullptr;

  QWidget *HeaderPnl = nullptr;
  QWidget *DetailsTS = nullptr;
  QWidget *TemplateTS = nullptr;
  QWidget *AttributesTS = nullptr;
  QWidget *ContactsTS = nullptr;
  QLineEdit *JobTypeEdit = nullptr;
  QPlainTextEdit *TemplateMemo = nullptr;
  QTableView *FieldGrid = nullptr;
  QTableView *PossibleValuesGrid = nullptr;
  QTableView *ContactGrid = nullptr;
  TGridLink *ContactLink = nullptr;
  QComboBox *CategoryCmb = nullptr;
  TLookupComboBox *LookupTableLuCmb = nullptr;

  QAction *AddTemplateFieldAction = nullptr;
  QAction *AddJobTypeFieldAction = nullptr;
  QAction *RemoveJobTypeFieldAction = nullptr;
  QAction *AddJobTypeFieldValueAction = nullptr;
  QAction *RemoveJobTypeFieldValueAction = nullptr;
  QAction *AddContactAction = nullptr;
  QAction *RemoveContactAction = nullptr;

  // A field built in the field dialog, inserted at the template's caret on
  // a line of its own (no leading break in an empty template).
  void InsertTemplateField(const QString &fieldText);

  void SetFormState(int State) override;

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void declareLists();
  void buildHeader();
  void buildPages();
  void buildStatusPanel();
  TDataSet *listOrEmpty(TADOStoredProc *list, const char *key, const char *text, const char *name);
};

// Makes the job type form known by class name.
void RegisterJobTypeForms();
