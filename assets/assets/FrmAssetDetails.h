#pragma once

#include "TemplateFrmMaintenance.h"

#include <QSet>

class QLabel;
class QPushButton;
class QTreeView;
class TADOStoredProc;
class TAssetInformationPage;
class TAssetPicture;
class TAssetReadingsPage;
class TAssetServicesPage;
class TAttributeInspector;
class TCommentLink;
class TChildList;
class TDocument;
class TKeyTreeModel;
class TLookupComboBox;
class TMemTable;

// The asset register: one asset searched, shown, created, copied, edited and
// saved. The asset row and everything edited with it (attributes,
// components, certificates, depreciation rates and years, comments) run in
// one transaction of the form's own connection.
class TAssetDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TAssetDetailsFrm(QWidget *parent = nullptr);
  ~TAssetDetailsFrm() override;

  TsaADOConnection *AssetConnection = nullptr;
  TADOStoredProc *AssetSP = nullptr;
  TADOStoredProc *AssetComponentSP = nullptr;
  TADOStoredProc *AssetCertificateSP = nullptr;
  TADOStoredProc *AssetDeprRateSP = nullptr;
  TADOStoredProc *DeprSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TADOStoredProc *ContractScheduleSP = nullptr;
  TADOStoredProc *GetChildAssetSP = nullptr;

  // Lists of the record that follow its fields.
  TADOStoredProc *ListBuilding_BySiteSP = nullptr;
  TADOStoredProc *ListSiteBuildingLevelSP = nullptr;
  TADOStoredProc *ListSiteBuildingLevelRoomSP = nullptr;
  TADOStoredProc *ListOwnerContactSP = nullptr;
  TADOStoredProc *ListServiceContact_ByServiceProviderSP = nullptr;
  TADOStoredProc *LU_AssetTypeStandardSP = nullptr;
  TADOStoredProc *ListAssetBySiteSP = nullptr;
  TADOStoredProc *LU_AssetTypeSP = nullptr;

  // Lookups, on the main connection.
  TADOStoredProc *ListSiteSP = nullptr;
  TADOStoredProc *LU_AssetSystemSP = nullptr;
  TADOStoredProc *LU_AssetConditionSP = nullptr;
  TADOStoredProc *LU_AssetStatusSP = nullptr;
  TADOStoredProc *LU_RiskSP = nullptr;
  TADOStoredProc *LU_TaxCodeSP = nullptr;
  TADOStoredProc *LU_VBISTagSP = nullptr;
  TADOStoredProc *ListMonthSP = nullptr;
  TADOStoredProc *ListComponentTypeSP = nullptr;
  TADOStoredProc *LU_CertificateSP = nullptr;

  TChildList *Components = nullptr;
  TChildList *Certificates = nullptr;
  TChildList *DeprRates = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;
  TAttributeInspector *AdditionalFieldInsp = nullptr;
  // The picture on "Detail 2", the "Readings", "Information" and
  // "Services" pages.
  TAssetPicture *Picture = nullptr;
  TAssetReadingsPage *ReadingsPage = nullptr;
  TAssetInformationPage *InformationPage = nullptr;
  TAssetServicesPage *ServicesPage = nullptr;

  QWidget *AssetPanel = nullptr;
  QWidget *AssetTS = nullptr;
  QWidget *AssetDetail2TS = nullptr;
  QWidget *AdditionalDetailsTS = nullptr;
  QWidget *ComponentTS = nullptr;
  QWidget *ChildAssetTS = nullptr;
  QWidget *TabSheet1 = nullptr;
  QWidget *CertificateTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QWidget *DepreciationTS = nullptr;
  QWidget *DeprPanel = nullptr;
  QWidget *DeprFPanel = nullptr;
  QLabel *ServiceProviderPane = nullptr;
  QLabel *SystemGroupLbl = nullptr;
  QLabel *AccumDeprLbl = nullptr;
  QLabel *ContractPane = nullptr;
  QLabel *SchedulePane = nullptr;
  QLabel *PurchaseOrderPane = nullptr;
  // The purchase order that bought the asset, its number shown on
  // PurchaseOrderPane; null when none is known.
  QVariant C_PurchaseOrderID;
  TLookupComboBox *AssetTypeLuCmb = nullptr;
  TLookupComboBox *AssetStatusIDcmb = nullptr;
  TLookupComboBox *AssetSystemIDcmb = nullptr;
  TLookupComboBox *SiteIDcmb = nullptr;
  TLookupComboBox *BuildingSiteIDcmb = nullptr;
  TLookupComboBox *LevelLuCmb = nullptr;
  TLookupComboBox *RoomLuCmb = nullptr;
  TLookupComboBox *OwnerCompanyIDcmb = nullptr;
  TLookupComboBox *OwnerContactIDcmb = nullptr;
  TLookupComboBox *ServiceProvidercmb = nullptr;
  TLookupComboBox *ParentAssetLuCmb = nullptr;
  // The assets below this one, each node keyed by the path of assets down
  // to it; a node's children are read when it is first opened.
  TMemTable *ChildAssetNodesMT = nullptr;
  TKeyTreeModel *ChildAssetTree = nullptr;
  QTreeView *ChildAssetTV = nullptr;

  QAction *CopyAssetAction = nullptr;
  QAction *AddComponentAction = nullptr;
  QAction *DeleteComponentAction = nullptr;
  QAction *AddCertificationAction = nullptr;
  QAction *DeleteCertificateAction = nullptr;
  QAction *GenerateDepreciationAction = nullptr;
  QAction *OpenChildAssetAction = nullptr;
  QAction *ExpandAllChildAction = nullptr;
  QAction *CollapseAllAsetChildAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;
  QAction *MapAction = nullptr;
  QAction *ApplyDepreciationScheduleAction = nullptr;

  void SetPrimaryID(qint64 Value) override;

  // New asset with the shown asset's values but its key, number and lock.
  void CopyAssetActionExecute();
  // "Generate Schedule": the depreciation years written on the server.
  void DeprBtnClick();
  // Replaces the asset's rates with those of a schedule of its type.
  void ApplyDepreciationScheduleActionExecute();
  // The amounts of the rate rows worked out again from the purchase price.
  void RecalculateDeprRates();
  // The attributes of the asset's current type.
  void LoadAttributes();
  // The child-asset tree of the asset shown.
  void LoadChildAssets();
  void ExpandAllChildren();
  void OpenChildAsset();
  // The asset type picker, after checking a site is chosen.
  void PickAssetType();

  // Test and tag, and defects (AssetTestTagPage.cpp).
  TADOStoredProc *TestTagDetailsSP = nullptr;
  TADOStoredProc *AssetDefectSP = nullptr;
  QWidget *TestTagTS = nullptr;
  QWidget *DefectTS = nullptr;
  QAction *NewTesTagAction = nullptr;
  // Opens the row's repair job (with the main window's right to jobs).
  QAction *OpenTestTagJobAction = nullptr;
  QPushButton *ViewDefectBtn = nullptr;
  // Records a test and tag through its dialog, inside the edit.
  void NewTesTagActionExecute();
  // The defect of the row, read only.
  void ViewDefectBtnClick();

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void declareLists();
  void buildHeader();
  void buildDetail1();
  void buildDetail2();
  void buildAttributePage();
  void buildComponentPage();
  void buildChildAssetPage();
  void buildDepreciationPages();
  void buildOtherPages();
  void declareSaveSteps();
  void buildTestTagPages();
  // The status marked as the one new assets start with.
  void applyDefaultStatus(TDataSet &DataSet);
  void declareFieldChanges();
  void showSystemGroup();
  void showContractSchedule();
  // Which controls and actions each state, the asset's schedule and the
  // user's rights enable.
  void declareStateRights();
  void updateParentFilter();
  void ownerChanged();
  void ownerContactChanged();
  void showAccumulatedDepreciation();
  void checkDeprStartDate(TField &field);
  void readChildAssets(const QVariant &path);
  void assetTypeChosen();
  void buildingChosen();

  // The owner and its contact fill each other; this stops the echo.
  bool m_ownerGuard = false;
  bool m_recalculating = false;
  QLabel *m_scheduledProviderCaption = nullptr;
};

// Makes the asset register known by class name.
void RegisterAssetForms();
