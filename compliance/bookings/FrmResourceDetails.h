#pragma once

#include "AccountCodeRow.h"
#include "TemplateFrmMaintenance.h"

class QAction;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class TADOStoredProc;
class TChildList;
class TDocument;
class TLookupComboBox;

// The resource form: something that can be booked, a room at a location
// with the setups it can be arranged in or an asset such as a vehicle; its
// fee and rates, picture, the services ordered with it, its own available
// times, the resources it depends on and who approves its bookings. The
// resource and all its lists are edited in one transaction of the form's
// own connection.
class TResourceDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TResourceDetailsFrm(QWidget *parent = nullptr);
  ~TResourceDetailsFrm() override;

  static constexpr int ResourceDocumentKind = 13;

  TsaADOConnection *ResouceConnection = nullptr;
  TADOStoredProc *ResourceDetailsSP = nullptr;
  TADOStoredProc *ResourceSetupDetailsSP = nullptr;
  TADOStoredProc *ResourceServiceSP = nullptr;
  TADOStoredProc *ResourceBookingTimeSP = nullptr;
  TADOStoredProc *ResourceDependSP = nullptr;
  TADOStoredProc *ApprovalGroupSP = nullptr;
  TADOStoredProc *ResourceApprovalSP = nullptr;
  TADOStoredProc *SiteBuildingSP = nullptr;
  TADOStoredProc *SiteBuildingLevelSP = nullptr;
  TADOStoredProc *SiteBuildingLevelRoomSP = nullptr;
  TADOStoredProc *ListResourceTypeSP = nullptr;
  TADOStoredProc *ListSiteSP = nullptr;
  TADOStoredProc *ListAssetSP = nullptr;
  TADOStoredProc *ListResourceSetupSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *ListServiceTypeSP = nullptr;
  TADOStoredProc *ListBookingServiceSP = nullptr;
  TADOStoredProc *ListBookingDaySP = nullptr;
  TADOStoredProc *ListResourceSP = nullptr;
  TADOStoredProc *ListApprovalGroupSP = nullptr;
  TADOStoredProc *ListApproverSP = nullptr;
  TChildList *Setups = nullptr;
  TChildList *Services = nullptr;
  TChildList *ApprovalGroups = nullptr;
  TChildList *Approvers = nullptr;
  TDocument *Document = nullptr;
  TAccountCodeRow AccountRow;

  QWidget *HeaderPnl = nullptr;
  QRadioButton *RoomRB = nullptr;
  QRadioButton *AssetRB = nullptr;
  QLabel *ResourcePicture = nullptr;
  QLabel *SetupPicture = nullptr;
  QLabel *TimeModeLbl = nullptr;
  QLabel *AccountCodeLbl = nullptr;
  TLookupComboBox *SiteLuCmb = nullptr;
  TLookupComboBox *BuildingLuCmb = nullptr;
  TLookupComboBox *LevelLuCmb = nullptr;
  TLookupComboBox *RoomLuCmb = nullptr;
  QWidget *AssetTS = nullptr;
  QWidget *LocationTS = nullptr;
  QWidget *SetupTS = nullptr;
  QWidget *ServiceTS = nullptr;
  QWidget *AvailableTimeTS = nullptr;
  QWidget *DependTS = nullptr;
  QWidget *ApprovalTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QTableView *SetupGrid = nullptr;
  QTableView *ServiceGrid = nullptr;
  QTableView *BookingTimeGrid = nullptr;
  QTableView *ResourceDependGrid = nullptr;
  QTableView *ApprovalGroupGrid = nullptr;
  QTableView *ApprovalGrid = nullptr;
  QPushButton *CustomTimeBtn = nullptr;
  QPushButton *ResetBtn = nullptr;

  QAction *NewSetupAction = nullptr;
  QAction *DeleteSetupAction = nullptr;
  QAction *AddServiceAction = nullptr;
  QAction *RemoveServiceAction = nullptr;
  QAction *CustomTimeAction = nullptr;
  QAction *ClearTimeAction = nullptr;
  QAction *AddDependAction = nullptr;
  QAction *RemoveDependAction = nullptr;
  QAction *AddApprovalGroupAction = nullptr;
  QAction *RemoveApprovalGroupAction = nullptr;
  QAction *AddApproverAction = nullptr;
  QAction *RemoveApproverAction = nullptr;
  QAction *OpenResourcePictureAction = nullptr;
  QAction *ClearResourcePictureAction = nullptr;
  QAction *AddSetupPhotoAction = nullptr;
  QAction *ClearSetupPhotoAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  void SetFormState(int State) override;
  // "Room" (false) or "Asset" (true), as the user chooses it: refused in
  // browse; in insert and edit the resource takes it and the tabs follow.
  // False when refused.
  bool ChooseAsset(bool asset);
  // The picture in file stored in the resource (or the current setup) row.
  void LoadResourcePicture(const QString &fileName);
  void LoadSetupPicture(const QString &fileName);
  // Generates or removes the resource's own available times.
  void CustomiseAvailableTime();
  void ClearAvailableTime();
  // Adds the dependencies chosen in "Resource Dependencies".
  void AddDependencies();
  void RemoveDependency();

protected:
  void OpenRecord(qint64 key) override;
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildHeader();
  void buildPages();
  void showKind(bool asset);
  void showTimeMode();
  void showAccountCode();
  void showSetupPicture();
  void askClearPicture(const QString &question, TDataSet &row, const char *field, QLabel *picture);
  void storePicture(TDataSet &row, const char *field, QLabel *picture, const QString &fileName);
  void removeApprovalGroup(TDataSet &groups);
  bool m_loading = false;
};

// Makes the resource form known by class name.
void RegisterResourceForms();
