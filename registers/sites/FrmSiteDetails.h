#pragma once

#include "DataSet.h"
#include "FormBuilder.h"
#include "TemplateFrmMaintenance.h"

#include <QPersistentModelIndex>
#include <memory>
#include <vector>

class TAttributeInspector;
class TSiteCommentsPage;
class TSiteContactsPage;
class TSiteCostsPage;
class TSiteTenancyPage;

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTreeView;
class TKeyTreeModel;
class TADOStoredProc;
class TChildList;
class TDocument;
class TSiteLocksPage;
class TSiteBudgetPage;
class TSiteLeasePage;
class TSiteAuthorisationPage;
class TNotificationsView;
class TSiteSchedulePage;

// The site register: a site with its details, and its buildings, levels
// and rooms, all edited in the one transaction of the form's connection.
class TSiteDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TSiteDetailsFrm(QWidget *parent = nullptr);
  ~TSiteDetailsFrm() override;

  static constexpr int SiteDocumentKind = 7;
  static constexpr int BuildingDocumentKind = 8;
  // What a node of the building tree stands for.
  enum TNodeKind { nkBuilding = 0, nkLevel = 1, nkRoom = 2 };

  TsaADOConnection *SiteConnection = nullptr;
  // What is enabled in which state, with which rights; the pages add their
  // rows to it.
  TStateRightsTable *StateRights = nullptr;
  TADOStoredProc *SiteDetailsSP = nullptr;
  TADOStoredProc *ListBuildingSP = nullptr;
  TADOStoredProc *BuildingLevelRoomListSP = nullptr;
  TADOStoredProc *SiteBuildingDetailsSP = nullptr;
  TADOStoredProc *SiteBuildingLevelSP = nullptr;
  TADOStoredProc *SiteBuildingLevelRoomSP = nullptr;
  TADOStoredProc *SiteBuildingCompanySP = nullptr;
  TADOStoredProc *ListOwnerCompanyContactSP = nullptr;
  TADOStoredProc *ListPMCompanyContactSP = nullptr;
  TADOStoredProc *ListCompanyContactSP = nullptr;
  // Lists on the main connection.
  TADOStoredProc *ListCompanySP = nullptr;
  TADOStoredProc *ListTenantCompanySP = nullptr;
  TADOStoredProc *LU_RegionSP = nullptr;
  TADOStoredProc *ListStateSP = nullptr;
  TADOStoredProc *LU_BuildingClassSP = nullptr;
  TADOStoredProc *LU_RoomTypeSP = nullptr;
  TADOStoredProc *LU_RoomUseSP = nullptr;

  TChildList *Tenants = nullptr;
  TSiteLocksPage *LocksPage = nullptr;
  TSiteBudgetPage *BudgetPage = nullptr;
  TSiteLeasePage *LeasePage = nullptr;
  // The pages of the later tabs, each filling its host.
  TSiteTenancyPage *TenancyPage = nullptr;
  TSiteContactsPage *ContactsPage = nullptr;
  TSiteCostsPage *CostsPage = nullptr;
  TSiteCommentsPage *CommentsPage = nullptr;
  TSiteAuthorisationPage *AuthorisationPage = nullptr;
  TSiteSchedulePage *SchedulePage = nullptr;
  TNotificationsView *NotificationPage = nullptr;
  TDocument *Document = nullptr;
  TDocument *BuildingDocument = nullptr;

  QWidget *SiteDetailTS = nullptr;
  QWidget *MoreDetailTS = nullptr;
  QWidget *AttributeTS = nullptr;
  TAttributeInspector *SiteFieldInsp = nullptr;
  TAttributeInspector *BuildingFieldInsp = nullptr;
  TAttributeInspector *AdditionalFieldInsp = nullptr;
  QWidget *BuildingTS = nullptr;
  QWidget *TenancyTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QTreeView *BuildingTV = nullptr;
  // The tree's nodes: buildings, levels and rooms, keyed "b1", "l2", "r3".
  TMemTable *BuildingNodesMT = nullptr;
  TKeyTreeModel *BuildingTree = nullptr;
  QStackedWidget *BuildingPageCtrl = nullptr;
  QWidget *BuildingPanelTS = nullptr;
  QWidget *LevelTS = nullptr;
  QWidget *RoomTS = nullptr;
  QWidget *BuildingTenantsTS = nullptr;
  QWidget *BuildingDocumentTS = nullptr;
  QTableView *TenantsGrid = nullptr;
  QLabel *BuildingPicture = nullptr;
  QLineEdit *SiteCoverageEdit = nullptr;
  QLineEdit *BuildingTotalAreaEdit = nullptr;
  QLineEdit *AlarmCodeEdit = nullptr;
  QWidget *AlarmCodePnl = nullptr;
  QPushButton *ShowAlarmCodeBtn = nullptr;
  QWidget *PropertyNumberEdit = nullptr;

  QAction *MergeAction = nullptr;
  QAction *MapAction = nullptr;
  QAction *EditBuildingAction = nullptr;
  QAction *ChangeBuildingPhotoAction = nullptr;
  QAction *ClearBuildingPhotoAction = nullptr;
  QAction *OpenTenantCompanyAction = nullptr;
  QAction *OpenTenantCompanyContactAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;
  QAction *OpenBuildingDocumentAction = nullptr;

  // Steering of other forms: the Buildings tab with that building in focus
  // (the tree keeps its focus when the site has no such building).
  Q_INVOKABLE void GotoBuilding(qint64 SiteBuildingID);
  // The Tenancy tab.
  Q_INVOKABLE void GotoTenancy(qint64 SiteTenancyID);

  void SetPrimaryID(qint64 Value) override;
  // Package 1 (Great Plains) is sent the site: create or update, operation 0.
  static constexpr int GreatPlainsPackage = 1;
  static constexpr int SiteTransmissionOperation = 0;
  void SetFormState(int State) override;
  void FormCreate() override;

  // Reads the site's tree again, keeping the node in focus where it still
  // is (done when the Buildings page shows).
  void BuildBuildingTree();
  // The node in focus: its kind and keys (kind -1 when none).
  int FocusedNodeKind() const;
  int FocusedKey(int kind) const;
  // Moves the focus to a node (its page shown); false when the tree
  // refuses (a row that fails its rules in insert or edit) or has no such
  // node.
  bool FocusNode(int kind, qint64 key);

  // "Site Coverage (%)": the buildings' footprints on the site's area.
  static QString CoverageText(double footprints, double siteSquareMetres);
  void ShowCoverage();

  void EditBuildingActionExecute();
  // Stores a picture file as the building's photo (JPEG).
  void ChangeBuildingPhoto(const QString &fileName);
  void ChangeBuildingPhotoActionExecute();
  void ClearBuildingPhotoActionExecute();
  // Writes the building's photo to the private temporary folder and opens
  // it; returns the file's path (empty without a photo).
  QString OpenBuildingPhoto();
  void MergeActionExecute();
  void MapActionExecute();
  void OpenTenantCompanyActionExecute();
  // The tenant's company at the tenant's contact.
  void OpenTenantCompanyContactActionExecute();
  // The postcode picker on the site's address (insert and edit).
  void PickSitePostcode();
  // Links the row of record (the site, building, level or room) to a space
  // of the space management product.
  void PickSpace(TDataSet *record);
  // Whether the user chose another PM contact in this edit: Save then gives
  // the site's leases to that contact.
  bool PMContactChanged() const { return m_pmContactChanged; }

protected:
  void AfterCommit(qint64 key) override;
  void InitNewRecord(TDataSet &DataSet) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void declareData();
  // The save's own steps: the building rows' and the name's checks, then
  // the PM contact's leases, the alarm code and the attributes (the budget
  // page declares its own).
  void declareSaveSteps();
  void buildSitePane();
  void buildDetailPage();
  void buildMoreDetailPage();
  void buildBuildingsPage();
  QWidget *buildBuildingPage();
  QWidget *buildLevelPage();
  QWidget *buildRoomPage();
  void addLaterPages();
  FormBuilder::TBoundField spaceField(FormBuilder::TFormFields &f, TDataSet *record, const char *picker,
                                      const char *label);
  void hideSpaceFields();
  void siteFieldChanged(int field);
  void ownerChosen();
  void pmCompanyChosen();
  void inactiveTicked();
  void reopenContacts(TADOStoredProc *list, const QVariant &companyId);
  void clearBuildingTree();
  void treeFocusChanged(const QModelIndex &current);
  bool leaveNode(const QModelIndex &node);
  QVariant nodeValue(const QModelIndex &node, const QString &field) const;
  void loadBuilding();
  void loadRoomAttributes();
  void showPhoto();
  void showTotalArea();
  void loadAlarmCode();
  void storeAlarmCode();
  void reopen(TADOStoredProc *set, const char *param, const QVariant &key);
  bool hasRight(const char *action) const;
  QModelIndex findNode(int kind, qint64 key) const;

  bool m_loading = false;
  bool m_mayViewAlarmCode = false;
  bool m_alarmCodeChanged = false;
  bool m_pmContactChanged = false;
  std::vector<FormBuilder::TBoundField> m_spaceFields;
  QPersistentModelIndex m_shownNode;
};

// Makes the site register's forms known by class name.
void RegisterSiteForms();
