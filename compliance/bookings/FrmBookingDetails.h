#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QTableView;
class TADOStoredProc;
class TChildList;
class TDocument;

// The booking form: the bookings the web front end makes, viewed, changed,
// approved and cancelled here (it never makes one: New is never offered).
// The booking, its itinerary, the resources it holds and their approvals
// are edited in one transaction of the form's own connection; resources
// are added through the server's availability search.
class TBookingDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TBookingDetailsFrm(QWidget *parent = nullptr);
  ~TBookingDetailsFrm() override;

  static constexpr int BookingDocumentKind = 12;

  TsaADOConnection *BookingConnection = nullptr;
  TADOStoredProc *BookingSP = nullptr;
  TADOStoredProc *ItinerarySP = nullptr;
  TADOStoredProc *OccurrenceSP = nullptr;
  TADOStoredProc *JobSP = nullptr;
  TADOStoredProc *ResourceSP = nullptr;
  TADOStoredProc *ServiceSP = nullptr;
  TADOStoredProc *SetupSP = nullptr;
  TADOStoredProc *ResourceApprovalSP = nullptr;
  TADOStoredProc *NotificationSP = nullptr;
  TADOStoredProc *ListContactSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *ListServiceTypeSP = nullptr;
  TADOStoredProc *ListCompanySP = nullptr;
  TADOStoredProc *ListDepartmentSP = nullptr;
  TADOStoredProc *ListDebtorSP = nullptr;
  TADOStoredProc *ListResourceSP = nullptr;
  TADOStoredProc *ListServiceItemSP = nullptr;
  TADOStoredProc *ListBookingStatusSP = nullptr;
  TADOStoredProc *ListApprovalGroupSP = nullptr;
  TChildList *Itinerary = nullptr;
  TDocument *Document = nullptr;

  QWidget *Panel1 = nullptr;
  QWidget *DetailsTS = nullptr;
  QWidget *ResourceTS = nullptr;
  QWidget *ItineraryTS = nullptr;
  QWidget *OccurrenceTS = nullptr;
  QWidget *NotificationTS = nullptr;
  QWidget *JobTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *DayPnl = nullptr;
  QCheckBox *DayCB[7] = {};
  QRadioButton *RecurringRB[4] = {};
  QTabWidget *ResourcePageCtrl = nullptr;
  QWidget *ServiceTS = nullptr;
  QWidget *SetupTS = nullptr;
  QWidget *ApprovalTS = nullptr;
  QLabel *SetupLbl = nullptr;
  QLabel *SetupCostLbl = nullptr;
  QLabel *SetupDescLbl = nullptr;
  QTableView *ResourceGrid = nullptr;
  QTableView *wwDBGrid2 = nullptr;
  QTableView *ApprovalGrid = nullptr;
  QTableView *ItineraryGrid = nullptr;
  QTableView *OccurrenceGrid = nullptr;
  QTableView *JobGrid = nullptr;
  QTableView *NotificationGrid = nullptr;

  QAction *AddResourceAction = nullptr;
  QAction *RemoveResourceAction = nullptr;
  QAction *InsertItineraryAction = nullptr;
  QAction *DeleteItineraryAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;
  QAction *SendNotificationAction = nullptr;

  // How many times the week days were read from the server since the form
  // was made (a weekly booking reads them; others do not).
  int RecurringDayReads = 0;

  // The availability search for the booking as it stands, then each
  // resource chosen in "Add Resource" added to it.
  void AddResources();
  void RemoveResource();
  void SendNotification();

protected:
  void OpenRecord(qint64 key) override;

private:
  void declareData();
  void buildHeader();
  void buildPages();
  void buildResourcePage();
  void showRecurrence();
  void showSetup();
  void showNotificationCount();
  void readNotifications();
};

void RegisterBookingDetailsForms();
