#pragma once

#include "TemplateFrmMaintenance.h"

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class TADOStoredProc;
class TCommentLink;
class TAttributeDefinitions;
class TChildList;
class TDocument;
class TGridLink;
class TLookupComboBox;
class TMemTable;

// The asset policy (asset type) form: what kind of thing an asset is. The
// type's row, its frequencies with their check items, its attributes with
// their possible values, its risk rows, depreciation schedules, deficiencies,
// import keys and comments are edited in one transaction of the form's own
// connection; the assets of the type are listed, read only.
class TAssetTypeDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TAssetTypeDetailsFrm(QWidget *parent = nullptr);
  ~TAssetTypeDetailsFrm() override;

  TsaADOConnection *AssetTypeConnection = nullptr;
  TADOStoredProc *AssetTypeSP = nullptr;
  TADOStoredProc *AssetTypeFrequencySP = nullptr;
  TADOStoredProc *AssetTypeFrequencyCheckSP = nullptr;
  TADOStoredProc *AssetTypeFieldSP = nullptr;
  TADOStoredProc *AssetTypeFieldValueSP = nullptr;
  TADOStoredProc *AssetTypeDeprScheduleSP = nullptr;
  TADOStoredProc *AssetTypeDeprScheduleRateSP = nullptr;
  TADOStoredProc *AssetTypeDeprScheduleConditionSP = nullptr;
  TADOStoredProc *AssetTypeDeficiencySP = nullptr;
  TADOStoredProc *AssetTypeJSASP = nullptr;
  TADOStoredProc *AssetTypeImportSP = nullptr;
  TADOStoredProc *AssetSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TADOStoredProc *AssetTypeFrequencyValidateCheckSP = nullptr;
  // Schedules of planned maintenance that use the type.
  TADOStoredProc *ScheduleSP = nullptr;

  // Lookups, on the main connection.
  TADOStoredProc *LU_FrequencySP = nullptr;
  TADOStoredProc *LU_TaxCodeSP = nullptr;
  TADOStoredProc *LU_AssetSystemSP = nullptr;
  TADOStoredProc *sa_Lookup_ListSP = nullptr;
  TADOStoredProc *Asset_ListFieldsSP = nullptr;
  TADOStoredProc *LU_StandardSP = nullptr;
  TADOStoredProc *LU_ProbabilitySP = nullptr;
  TADOStoredProc *LU_ConsequenceSP = nullptr;
  TADOStoredProc *LU_TimeFrameSP = nullptr;
  TADOStoredProc *LU_ImportTypeSP = nullptr;
  TADOStoredProc *LU_StateSP = nullptr;
  TADOStoredProc *LU_ApplicableStandardSP = nullptr;
  TMemTable *LogicalOperators = nullptr;
  TMemTable *ValueExpressions = nullptr;

  TChildList *Frequencies = nullptr;
  TChildList *Checks = nullptr;
  // The attributes and their possible values.
  TAttributeDefinitions *Definitions = nullptr;
  TChildList *Risks = nullptr;
  TChildList *DeprSchedules = nullptr;
  TChildList *DeprRates = nullptr;
  TChildList *DeprConditions = nullptr;
  TChildList *Deficiencies = nullptr;
  TChildList *ImportKeys = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;

  QWidget *AssetTypePnl = nullptr;
  QWidget *FrequencyTS = nullptr;
  QWidget *NoteTS = nullptr;
  QWidget *AttributesTS = nullptr;
  QWidget *DepreciationTS = nullptr;
  QWidget *DefectTS = nullptr;
  QWidget *AssetTS = nullptr;
  QWidget *DeficiencyTS = nullptr;
  QWidget *ImportTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QWidget *JSADetailTS = nullptr;
  QTableView *AssetTypeFrequencyGrid = nullptr;
  QTableView *AssetTypeFrequencyCheckGrid = nullptr;
  QTableView *PossibleValuesGrid = nullptr;
  QTableView *JSAGrid = nullptr;
  QTableView *AssetGrid = nullptr;
  QTableView *DepreciationScheduleGrid = nullptr;
  QTableView *DepreciationRateGrid = nullptr;
  QTableView *DepreciationConditionGrid = nullptr;
  QTableView *DeficiencyGrid = nullptr;
  QTableView *ImportCodeGrid = nullptr;
  QLineEdit *DescriptionEdit = nullptr;
  QWidget *DateBasedCB = nullptr;
  QWidget *SystemCB = nullptr;
  TLookupComboBox *LookupTableLuCmb = nullptr;
  QLabel *SystemGroupLbl = nullptr;
  QLabel *RiskLbl = nullptr;
  QPlainTextEdit *NoteMemo = nullptr;

  QAction *AddAssetTypeFrequencyAction = nullptr;
  QAction *RemoveAssetTypeFrequencyAction = nullptr;
  QAction *AddAssetTypeFrequencyCheckAction = nullptr;
  QAction *RemoveAssetTypeFrequencyCheckAction = nullptr;
  QAction *NewAssetTypeFieldAction = nullptr;
  QAction *RemoveAssetTypeFieldAction = nullptr;
  QAction *NewAssetTypeFieldValueAction = nullptr;
  QAction *RemoveAssetTypeFieldValueAction = nullptr;
  QAction *AddJSAAction = nullptr;
  QAction *RemoveJSAAction = nullptr;
  QAction *OpenAssetAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  // The frequency row being posted was a new row.
  bool IsNewFrequency = false;

  // Takes the current frequency out of every schedule; false when that
  // failed (nothing else is done then).
  bool RemoveFrequencyFromSchedules();
  // Shows the current risk row's rating in its colours.
  void ShowRiskRating();
  // The frequencies of the type without a check item; empty when none.
  QStringList FrequenciesWithoutChecks();

  void SetPrimaryID(qint64 Value) override;
  void SetFormState(int State) override;
  void FormCreate() override;

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void declareLists();
  void buildTop();
  void buildFrequencyPage();
  void buildDefectPage();
  void buildHiddenPages();
  void buildOtherPages();
  void declareSaveSteps();
  // What the details pane needs for the header and the tallest page.
  int detailsHeight() const;
  void removeFrequency(TDataSet &frequencies);
  void offerScheduleUpdate();
  void removeRisk(TDataSet &risks);
  void removeImportKey(TDataSet &keys);
  void removeSchedule(TDataSet &schedules);
  void showSystemGroup();
  // A type the system relies on, which keeps its description and dating.
  bool systemType() const;
  void declareStateRights();
  void lockSystemFields();
};

// Makes the asset policy form known by class name.
void RegisterAssetTypeForms();
