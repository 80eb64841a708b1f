#pragma once

#include "TemplateFrmMaintenance.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class TADOStoredProc;
class TCheckList;
class TChildList;
class TCommentLink;
class TDocument;
class TPeriodGrid;

// One asset row of a permit plan: the asset, the schedule that maintains
// it and its provider, and the link of the asset to the safety measure.
struct TPermitPlanRow {
  QVariant AssetID;
  QVariant LinkID;
  QVariant ScheduleID;
  QVariant ProviderID;
};

// The building permit form: who the permit was issued to, the builder and
// surveyor, the place it covers, its certificate and the due date of the
// yearly essential safety measures report; its contacts, documents and
// comments; and the safety measures it requires, with the standard notes
// that apply to each, the assets that provide them and their twelve-month
// plan. Everything is edited in one transaction of the form's connection.
class TBuildingPermitFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TBuildingPermitFrm(QWidget *parent = nullptr);
  ~TBuildingPermitFrm() override;

  static constexpr int BuildingPermitDocumentKind = 17;
  static constexpr int HelpContext = 100040;
  // The permit and planning permit dates; the list of assets to add.
  static constexpr int DateHelpContext = 100400;
  static constexpr int AddAssetHelpContext = 100220;

  TsaADOConnection *BuildingPermitConnection = nullptr;
  TADOStoredProc *BuildingPermitSP = nullptr;
  TADOStoredProc *BuildingPermitContactSP = nullptr;
  TADOStoredProc *BuildingPermitSystemSP = nullptr;
  TADOStoredProc *BuildingPermitSystemNoteSP = nullptr;
  TADOStoredProc *AssetListSP = nullptr;
  TADOStoredProc *BuildingPermitSystemSchedulePlanSP = nullptr;
  TADOStoredProc *ListCertificateTypeSP = nullptr;
  TADOStoredProc *ListESMNoteSP = nullptr;
  TADOStoredProc *ListAssetTypeSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TChildList *Contacts = nullptr;
  TChildList *Systems = nullptr;
  TCheckList *ESMNotes = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;

  QWidget *DetailsTS = nullptr;
  QWidget *CertificateTS = nullptr;
  QWidget *SystemTS = nullptr;
  QWidget *ContactTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QLabel *CertificateNoLbl = nullptr;
  QLabel *DisplayOfCertificateLbl = nullptr;
  QLineEdit *NextAESMRDueDateEdit = nullptr;
  QPlainTextEdit *SiteBuildingLevelRoomMemo = nullptr;
  QTableView *ContactGrid = nullptr;
  QTableView *SystemGrid = nullptr;
  TPeriodGrid *PlanGrid = nullptr;

  QAction *SetSiteBuildingLevelRoomAction = nullptr;
  QAction *AddContactAction = nullptr;
  QAction *RemoveContactAction = nullptr;
  QAction *AddSystemAction = nullptr;
  QAction *DeleteSystemAction = nullptr;
  QAction *AddAssetAction = nullptr;
  QAction *DeleteAssetAction = nullptr;
  QAction *PlanNextAction = nullptr;
  QAction *PlanPreviousAction = nullptr;
  QAction *OpenAssetTypeAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenScheduleAction = nullptr;
  QAction *OpenAssetAction = nullptr;
  QAction *OpenServiceProviderCompanyAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  // The first month of the plan: the start of the current report year.
  QDate PlanStartDate;
  // Worked out of the permit row as of today.
  void ApplyCalculatedFields(QDate today);
  // The certificate captions after the chosen certificate type.
  void ApplyCertificateType();
  // The plan of the current safety measure from PlanStartDate.
  void OpenPlan();
  // The asset rows of the plan shown, in grid order.
  const std::vector<TPermitPlanRow> &PlanRows() const { return m_planRows; }
  // The hint of a plan cell as a click shows it.
  QString PlanCellHint(int row, int col);
  // Whether the asset system and type of the current measure may change.
  bool AssetSystemTypeEditable();
  // Whether a standards cell of a measure offers a standard: those of the
  // measure's asset type (of none when it has none).
  bool OffersStandard(const QVariant &key, int row);

  void SetPrimaryID(qint64 Value) override;
  void SetFormState(int State) override;

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  // Whether the pick lists of grid cells are read again at each drop-down
  // (the option RefreshDropDownList is "1").
  static bool RefreshesDropDowns();
  void declareData();
  void declareSystems();
  void buildPages();
  void buildSystemPage();
  void showPlace();
  void systemChosen();
  void assetTypeChosen();
  void fillStandardsAndFrequency();
  // The standards of an asset type, read again when another type is asked
  // for, the measure in view moves or the form changes state.
  const QList<qint64> &standardsOf(const QVariant &type);
  void addAssets();
  void removeAsset();
  void deleteSystem(TDataSet &system);
  void movePlan(int years);
  void openPlanLink(const QString &form, const QVariant &key);

  std::vector<TPermitPlanRow> m_planRows;
  bool m_filling = false;
  bool m_standardsRead = false;
  QVariant m_standardsType;
  QList<qint64> m_standards;
};

// Registers the permit form and its asset picker with the form registry.
void RegisterBuildingPermitForm();
