/*
 * Shows one booking with its resources, itinerary, occurrences, notifications, jobs and documents.
 * The constructor declares the data sets and actions first and then builds the header and pages
 * that point to them. Opening a record runs the base form's reading, after which the recurrence,
 * the setup labels and the notification count, which are bound to no field, are filled in by code.
 * Resources are added and removed by server procedures called through the form's session, so
 * pending changes are settled before a call and the list is read again after it. Notifications use
 * the main connection instead and are read when their page is in front.
 */
#include "FrmBookingDetails.h"

#include "ADODataSet.h"
#include "BookingForms.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// One constant serves as the object name, the form name in the rights checks and the registered
// class name, so the three can't drift apart.
const QString kBookingFormName = QStringLiteral("TBookingDetailsFrm");

// Fields of a list that its grid shows but never edits.
void ReadOnlyFields(TDataSet &list, std::initializer_list<const char16_t *> fields) {
  // FindField with a null test, so a name that the list doesn't have is passed over and the other
  // fields are still marked.
  for (const char16_t *name : fields)
    if (TField *field = list.FindField(name))
      field->ReadOnly = true;
}

} // namespace

// The order of the build steps matters: the header and pages take pointers to the data sets and
// actions that declareData makes, and FormCreate runs once all of them exist. The rights and the
// first page come last, and are skipped when creation failed.
TBookingDetailsFrm::TBookingDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  DeclareBookingForm(*this, {kBookingFormName, "Booking Details", "Booking",
                             "BookingID", "Booking", "BookingID", "Booking"});
  BookingConnection = FormConnection;

  declareData();
  buildHeader();
  buildPages();
  FormCreate();
  if (CreationFailed())
    return;
  // The rights are asked once, when the form is made, and decide whether each button is seen at
  // all. Whether a visible button can be pressed is a separate matter, settled by the states
  // declared with the action. A user may hold one right without the other.
  const bool mayAdd = MainDM->HasActionRight(S("AddResourceAction"), kBookingFormName, MainDM->UserID);
  const bool mayRemove = MainDM->HasActionRight(S("RemoveResourceAction"), kBookingFormName, MainDM->UserID);
  AddResourceAction->setVisible(mayAdd);
  RemoveResourceAction->setVisible(mayRemove);
  // Puts the Details page in front explicitly, so the page shown first does not depend on the
  // order in which buildPages added the tabs.
  DetailsPageControl->setCurrentWidget(DetailsTS);
  // Sets the state the form already has, so that the work done for a state runs once more now that
  // the pages stand and the two buttons' visibility is settled.
  SetFormState(FormState);
}

TBookingDetailsFrm::~TBookingDetailsFrm() = default;

// Makes every data set, dependent list and action that the pages use. Sources come before what
// hangs on them: ResourceSP before its services, approvals and setup, BookingSP before the
// company's lists, and JobSP before the action that opens a job.
void TBookingDetailsFrm::declareData() {
  BookingSP = DeclareMainDataSet("BookingSP", "Booking_Details_ByBookingID");
  ItinerarySP = DeclareRecordDataSet("ItinerarySP", "Booking_Itinerary_ByBooking");
  OccurrenceSP = DeclareRecordDataSet("OccurrenceSP", "Booking_GetOccurrence_ByBookingID");
  JobSP = DeclareRecordDataSet("JobSP", "Booking_JobList_ByBookingID");
  ResourceSP = DeclareRecordDataSet("ResourceSP", "Booking_ResourceDetails_ByBookingID");
  // Services and approvals belong to a booked resource, not to the booking itself. Both hang on
  // the BookingResourceID of the current ResourceSP row, so their pages show the rows of the
  // resource selected in the grid.
  ServiceSP = DeclareDetailDataSet("ServiceSP", "Booking_ServiceDetails_ByBookingResourceID", ResourceSP,
                                   "BookingResourceID");
  ResourceApprovalSP = DeclareDetailDataSet("ResourceApprovalSP", "Booking_ResourceApproval_BookingResourceID",
                                            ResourceSP, "BookingResourceID");
  // Only the status and the comment of an approval are the user's; who and
  // when are the server's.
  ChainEvent(ResourceApprovalSP->AfterOpen, [](TDataSet &rows) {
    // ApprovalGrid is declared editable as a whole while the form is in edit, so these marks are
    // what keeps its group, approver and date columns from being typed in. StatusID and Comment
    // are left off the list on purpose.
    ReadOnlyFields(rows, {u"BookingResourceApprovalID", u"BookingResourceID", u"ApprovalGroupID", u"ApprovedBy",
                          u"ChangeDate"});
  });
  SetupSP = DeclareDependentList("SetupSP", "Booking_SetupDetails_ByBookingID",
                                 {.Name = S("SetupSP"), .Source = ResourceSP, .SourceField = S("ResourceSetupID")});
  // The setup labels are plain labels that follow no data set, so both events have to refresh
  // them. Opening fills them from the new row; closing blanks them, as showSetup treats a closed
  // list as having no setup.
  ChainEvent(SetupSP->AfterOpen, [this](TDataSet &) { showSetup(); });
  ChainEvent(SetupSP->AfterClose, [this](TDataSet &) { showSetup(); });

  ListContactSP = DeclareLookup("ListContactSP", "CompanyContact_List");
  ListAccountSP = DeclareLookup("ListAccountSP", "LU_Account_All");
  ListServiceTypeSP = DeclareLookup("ListServiceTypeSP", "LU_ServiceType_All");
  ListCompanySP = DeclareLookup("ListCompanySP", "Company_List_Client");
  ListResourceSP = DeclareLookup("ListResourceSP", "Booking_ResourceList_All");
  ListServiceItemSP = DeclareLookup("ListServiceItemSP", "LU_BookingServiceItem_List_All");
  ListBookingStatusSP = DeclareLookup("ListBookingStatusSP", "LU_BookingStatus_All");
  ListApprovalGroupSP = DeclareLookup("ListApprovalGroupSP", "LU_ApprovalGroup_All");
  // A company's departments and debtors; another company clears both, even
  // where the new company has one of the same key.
  ListDepartmentSP = DeclareDependentList("ListDepartmentSP", "CompanyDepartment_List_ByCompanyID",
                                          {.Name = S("ListDepartmentSP"),
                                           .Source = BookingSP,
                                           .SourceField = S("CompanyID"),
                                           .FollowsField = true,
                                           .ClearOnChange = {S("DepartmentID"), S("CompanyTenantID")}});
  // Has no ClearOnChange of its own, since the department list above already clears
  // CompanyTenantID together with DepartmentID when the company changes. Taking the field out of
  // that list would leave a debtor of the former company on the booking.
  ListDebtorSP = DeclareDependentList("ListDebtorSP", "Company_List_Tenant_ByCompanyID",
                                      {.Name = S("ListDebtorSP"),
                                       .Source = BookingSP,
                                       .SourceField = S("CompanyID"),
                                       .FollowsField = true});

  // The child list supplies the New and Delete actions along with their question and refusal
  // texts. BookingID is named as the parent field, which ties a row to its booking, and
  // BookingItineraryID as the row's own key.
  Itinerary = new TChildList(Session, ItinerarySP,
                             {.TableName = S("BookingItinerary"),
                              .KeyField = S("BookingItineraryID"),
                              .ParentField = S("BookingID"),
                              .Noun = S("Itinerary"),
                              .NewActionName = S("InsertItineraryAction"),
                              .DeleteActionName = S("DeleteItineraryAction"),
                              .DeleteQuestion = S("Are you sure you want to delete selected itinerary?"),
                              .DeleteRefusal = S("Can not delete selected itinerary, itinerary is in use.")});
  // Kept in members under the action names so that other code can reach them; the itinerary grid
  // uses the insert action to append a row.
  InsertItineraryAction = Itinerary->NewAction;
  DeleteItineraryAction = Itinerary->DeleteAction;

  // Adding is offered in the edit state with a record open. AddResources tests the same two
  // conditions again, so calling it by another way than the button does nothing outside an edit.
  AddResourceAction = DeclareAction({.Name = S("AddResourceAction"),
                                     .Text = S("Add"),
                                     .Run = [this] { AddResources(); },
                                     .EnabledIn = InEdit,
                                     .ToolTip = S("Add Resource"),
                                     .NeedsRecord = true});
  RemoveResourceAction = DeclareAction({.Name = S("RemoveResourceAction"),
                                        .Text = S("Remove"),
                                        .Run = [this] { RemoveResource(); },
                                        .EnabledIn = InEdit,
                                        .ToolTip = S("Remove Resource"),
                                        .NeedsRecord = true});
  // The action's object name doubles as the name of the right it needs. The constructor asks for
  // the same rights by literal name, so renaming an action means changing both places as well as
  // the stored right.
  for (QAction *action : {AddResourceAction, RemoveResourceAction})
    DeclareStateRights()->Add({.Target = action, .In = InEdit, .Rights = {action->objectName()}});
  // The job to open comes from the JobID of the current JobSP row. The right asked for is
  // OpenJobDetailsAction, which is not this action's own name.
  OpenJobAction = DeclareLinkAction(
      {.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("JobGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"), .Source = JobSP});
  SendNotificationAction = DeclareAction({.Name = S("SendNotificationAction"),
                                          .Text = S("Send Notification"),
                                          .Run = [this] { SendNotification(); },
                                          .Category = S("NotificationGrid"),
                                          .NeedsRecord = true});
  // Made directly on the main connection instead of being declared with the record's data sets,
  // because its rows are wanted late: readNotifications opens it, and showNotificationCount closes
  // it when another booking is opened.
  NotificationSP = NewStoredProc(this, "NotificationSP", "JobNotification_List_ByBookingID", MainDM->ADOConnection);
}

void TBookingDetailsFrm::buildHeader() {
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  TFormFields f(*Fields, this);
  auto *recurring = new QWidget(this);
  recurring->setObjectName(S("RecurringRG"));
  auto *row = new QHBoxLayout(recurring);
  row->setContentsMargins(0, 0, 0, 0);
  auto *group = new QButtonGroup(recurring);
  const char *const kinds[4] = {"None", "Daily", "Weekly", "Monthly"};
  // The position in the array is the value of the booking's Recurring field: 0 none, 1 daily, 2
  // weekly, 3 monthly. showRecurrence indexes RecurringRB with that value and takes 2 for weekly,
  // so the order must stay as it is.
  for (int kind = 0; kind < 4; ++kind) {
    RecurringRB[kind] = new QRadioButton(S(kinds[kind]), recurring);
    RecurringRB[kind]->setObjectName(S("Recurring%1RB").arg(kind));
    group->addButton(RecurringRB[kind], kind);
    row->addWidget(RecurringRB[kind]);
  }
  row->addStretch();

  DayPnl = new QWidget(this);
  DayPnl->setObjectName(S("DayPnl"));
  // Four days a line, so that the week fits a narrow window.
  auto *days = new QGridLayout(DayPnl);
  days->setContentsMargins(0, 0, 0, 0);
  const char *const names[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  // The English day names are more than captions. showRecurrence asks the server's answer for
  // values under the same names and puts them in DayCB by position, so its array and this one have
  // to agree in spelling and order.
  for (int day = 0; day < 7; ++day) {
    DayCB[day] = new QCheckBox(S(names[day]), DayPnl);
    DayCB[day]->setObjectName(S(names[day]) + S("CB"));
    days->addWidget(DayCB[day], day / 4, day % 4);
  }
  // The boxes use columns 0 to 3. The empty column 4 takes the spare width, which keeps the boxes
  // together at the left.
  days->setColumnStretch(4, 1);
  // Hidden until showRecurrence finds a weekly booking, as the days mean nothing for the other
  // kinds.
  DayPnl->setVisible(false);
  // The recurrence is display only, whatever the state; bookings are made
  // by the web front end only.
  DeclareStateRights()->Add({{.Target = recurring, .In = InNoState},
                             {.Target = DayPnl, .In = InNoState},
                             {.Target = NewAction, .In = InNoState},
                             {.Target = TemplateNewBtn, .In = InNoState}});

  // The people fields all hold a CompanyContactID and share one contact list, so this helper
  // leaves just the field, the caption and the control name to give. The company is shown beside
  // the name to tell apart contacts with the same name.
  const auto contact = [&](const char *field, const char *label, const char *name) {
    return f.Lookup(S(field), S(label), ListContactSP, S("CompanyContactID"), {S("ContactName"), S("CompanyName")},
                    S(name));
  };
  // The three groups side by side while they fit, under one another on a
  // narrow window, so that no date button is cut off.
  Panel1 = Flow{FormBuilder::Form{f.Date(S("StartDate"), S("Start Date"), S("Received")),
                                  f.Time(S("StartDate"), {}, S("RzDBDateTimeEdit1")), br,
                                  f.Date(S("EndDate"), S("Finish Date"), S("wwDBDateTimePicker1")),
                                  f.Time(S("EndDate"), {}, S("RzDBDateTimeEdit2")), br,
                                  f.Number(S("NumberOfUser"), S("Attendees"), S("AttendeesEdit")), br,
                                  f.Text(S("Description"), S("Description"), S("DescriptionEdit"))},
                FormBuilder::Form{S("Recurring"), recurring, br,
                                  f.Number(S("RecurringInterval"), S("Interval"), S("IntervalEdit")), br, S(""),
                                  DayPnl},
                FormBuilder::Form{contact("UserID", "Entered By:", "wwDBComboBox1"), br,
                                  contact("BookingForID", "Entered For:", "wwDBComboBox2"), br,
                                  contact("CancelledBy", "Cancelled By:", "wwDBComboBox3"), br,
                                  f.Date(S("CancelledDate"), S("Cancelled At:"), S("CancelledDateEdit"))}}
               .Page(S("Panel1"), TemplateDetailsPanel);
  // The rule covers the whole panel, while the recurrence controls inside it have a rule of their
  // own that enables them in no state. Both are needed: without the second, the recurrence would
  // open for editing along with the dates.
  StateRules->Enable(Panel1, InEditing);
  // Position 0 places the group above whatever the details panel already holds. The cast gives
  // null for a layout of another kind, and the panel is then left as it is.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, Panel1);
  AddToStatusPanel(f.Check(S("InActive"), S("Inactive"), S("InActiveCB")).Editor, InEditing);
  AddToStatusPanel(f.Check(S("ConfirmNumber"), S("Number of users confirmed"), S("ConfirmNumberCB")).Editor,
                   InEditing);
}

// Pages are added in the order their tabs appear: Details, Resource, Itinerary, Occurrence,
// Notifications and Jobs. Moving an AddDetailsPage call moves its tab.
void TBookingDetailsFrm::buildPages() {
  TFormFields f(*Fields, this);
  TPageParts parts = Parts();
  // Company stands before Department and Debtor because both of those lists are read for the
  // chosen company, and changing the company empties the two fields.
  DetailsTS = FormBuilder::Form{f.Lookup(S("AccountID"), S("Account"), ListAccountSP, S("AccountID"),
                                         {S("AccCombined")}, S("AccountLuCmb")),
                                br,
                                f.Lookup(S("ServiceTypeID"), S("Service Type"), ListServiceTypeSP,
                                         S("ServiceTypeID"), {S("ServiceTypeDesc")}, S("ServiceTypeLuCmb")),
                                br,
                                f.Lookup(S("CompanyID"), S("Company"), ListCompanySP, S("CompanyID"),
                                         {S("CompanyName")}, S("CompanyLuCmb")),
                                br,
                                f.Lookup(S("DepartmentID"), S("Department"), ListDepartmentSP,
                                         S("CompanyDepartmentID"), {S("DepartmentDesc")}, S("DepartmentLuCmb")),
                                br,
                                f.Lookup(S("CompanyTenantID"), S("Debtor"), ListDebtorSP, S("CompanyTenantID"),
                                         {S("CompanyTenant")}, S("DebtorLuCmb"))}
                  .Page(S("DetailsTS"));
  StateRules->Enable(DetailsTS, InEditing);
  AddDetailsPage(DetailsTS, S("Details"));

  buildResourcePage();

  // Rows can be edited in the grid itself, and the insert action is also its way to append a row,
  // so a new row made there takes the same path as one made with the button.
  ItineraryGrid = parts.Grid({.Name = S("ItineraryGrid"),
                              .DataSet = ItinerarySP,
                              .Columns = {{S("DepartureLocation"), 200, S("Departure Location")},
                                          {S("DepartureTime"), 140, S("Departure Time")},
                                          {S("ArrivalLocation"), 200, S("Arrival Location")},
                                          {S("ArrivalTime"), 140, S("Arrival Time")}},
                              .EditableIn = InEditing,
                              .AppendRow = InsertItineraryAction,
                              .FocusesNewRow = true});
  ItineraryTS = Column{parts.ListButtons(*Itinerary), ItineraryGrid}.Page(S("ItineraryTS"));
  AddDetailsPage(ItineraryTS, S("Itinerary"), ItinerarySP);

  OccurrenceGrid = parts.Grid({.Name = S("OccurrenceGrid"),
                               .DataSet = OccurrenceSP,
                               .Columns = {{S("BookingID"), 90, S("Booking ID")},
                                           {S("StartDate"), 140, S("Start Date")},
                                           {S("EndDate"), 140, S("End Date")},
                                           {S("Approved"), 70, S("Approved")},
                                           {S("InActive"), 70, S("In Active")}}});
  OccurrenceTS = Column{OccurrenceGrid}.Page(S("OccurrenceTS"));
  AddDetailsPage(OccurrenceTS, S("Occurrence"), OccurrenceSP);

  NotificationGrid = parts.Grid({.Name = S("NotificationGrid"),
                                 .DataSet = NotificationSP,
                                 .Columns = {{S("DateSent"), 140, S("Date Sent")},
                                             {S("NotificationSubject"), 200, S("Subject")},
                                             {S("NotificationMessage"), 250, S("Message")},
                                             {S("NoOfRecipients"), 80, S("Recipients")},
                                             {S("NoOfAttachments"), 80, S("Attachments")},
                                             {S("Error"), 150, S("Error")}},
                                 .Menu = {SendNotificationAction}});
  NotificationTS = Column{NotificationGrid}.Page(S("NotificationTS"));
  // No data set is passed here, unlike for the other list pages, because the list is still closed
  // when the count is wanted. The zero is a placeholder that showNotificationCount replaces for
  // each record opened.
  AddDetailsPage(NotificationTS, S("Notifications (0)"));
  // The notifications are read when their page is chosen; their count is
  // on the tab before.
  connect(DetailsPageControl, &QTabWidget::currentChanged, this, [this](int index) {
    // Compares the page itself and not its position, so adding or moving tabs does not break this.
    // The read reaches the server inside a signal handler, hence the guard around it.
    if (DetailsPageControl->widget(index) == NotificationTS)
      RunGuarded(this, [this] { readNotifications(); });
  });

  JobGrid = parts.Grid({.Name = S("JobGrid"),
                        .DataSet = JobSP,
                        .Columns = {{S("JobID"), 70, S("Job No")},
                                    {S("JobDesc"), 250, S("Job Desc")},
                                    {S("ReceivedDate"), 120, S("Received")},
                                    {S("CompletedDate"), 120, S("Completed")},
                                    {S("JobTypeDesc"), 120, S("Job Type")},
                                    {S("JobStatusDescription"), 120, S("Status")},
                                    {S("Cost"), 80, S("Cost")},
                                    {S("Charge"), 80, S("Charge")}},
                        .DoubleClick = OpenJobAction,
                        .Menu = {OpenJobAction},
                        .BackgroundField = S("BackgroundColor"),
                        .TextColourField = S("FontColor")});
  JobTS = Column{JobGrid}.Page(S("JobTS"));
  AddDetailsPage(JobTS, S("Jobs"), JobSP);

  // The Documents tab comes after the record's own pages.
  Document = new TDocument(this, {.Kind = BookingDocumentKind});
  // The document part builds its own page, so it is fetched from there and no AddDetailsPage call
  // is made for it here.
  DocumentTS = Document->Page();
}

// Lays the booked resources on one side and, on the other, tabs with the services, setup and
// approvals of the selected one. All three tabs follow the current row of ResourceSP.
void TBookingDetailsFrm::buildResourcePage() {
  TPageParts parts = Parts();
  // Stores ResourceID but shows ResourceName, looked up in ListResourceSP. No editing states are
  // given, as rows come and go through the Add and Remove actions.
  ResourceGrid = parts.Grid({.Name = S("ResourceGrid"),
                             .DataSet = ResourceSP,
                             .Columns = {{.FieldName = S("ResourceID"),
                                          .Width = 220,
                                          .Caption = S("Resource"),
                                          .LookupList = ListResourceSP,
                                          .LookupKey = S("ResourceID"),
                                          .LookupText = S("ResourceName")}}});
  wwDBGrid2 = parts.Grid({.Name = S("wwDBGrid2"),
                          .DataSet = ServiceSP,
                          .Columns = {{.FieldName = S("LUBookingServiceItemID"),
                                       .Width = 160,
                                       .Caption = S("Item"),
                                       .LookupList = ListServiceItemSP,
                                       .LookupKey = S("LUBookingServiceItemID"),
                                       .LookupText = S("ItemName")},
                                      {S("CreatedDate"), 120, S("Created")},
                                      {S("Quantity"), 70, S("Quantity")},
                                      {S("Duration"), 70, S("Duration")},
                                      {S("RequestedTime"), 120, S("Requested")},
                                      {S("Instructions"), 200, S("Instructions")}}});
  ServiceTS = Column{wwDBGrid2}.Page(S("ServiceTS"));
  // These labels are created long after declareData has hooked showSetup to SetupSP's events,
  // which is why showSetup first tests that SetupLbl exists.
  SetupLbl = parts.Label(S("SetupLbl"));
  SetupCostLbl = parts.Label(S("SetupCostLbl"));
  SetupDescLbl = parts.Label(S("SetupDescLbl"));
  SetupTS = FormBuilder::Form{S("Setup:"), SetupLbl, br, S("Cost (Ex Tax):"), SetupCostLbl, br, S("Description:"),
                              SetupDescLbl}
                .Page(S("SetupTS"));
  ApprovalGrid = parts.Grid({.Name = S("ApprovalGrid"),
                             .DataSet = ResourceApprovalSP,
                             .Columns = {{.FieldName = S("ApprovalGroupID"),
                                          .Width = 140,
                                          .Caption = S("Group"),
                                          .LookupList = ListApprovalGroupSP,
                                          .LookupKey = S("ApprovalGroupID"),
                                          .LookupText = S("ApprovalGroupDesc")},
                                         {.FieldName = S("StatusID"),
                                          .Width = 120,
                                          .Caption = S("Status"),
                                          .LookupList = ListBookingStatusSP,
                                          .LookupKey = S("BookingStatusID"),
                                          .LookupText = S("BookingStatusDesc")},
                                         {.FieldName = S("ApprovedBy"),
                                          .Width = 150,
                                          .Caption = S("Approved By"),
                                          .LookupList = ListContactSP,
                                          .LookupKey = S("CompanyContactID"),
                                          .LookupText = S("ContactName")},
                                         {S("ChangeDate"), 130, S("Change Date")},
                                         {S("Comment"), 200, S("Comment")}},
                             .EditableIn = InEdit});
  ApprovalTS = Column{ApprovalGrid}.Page(S("ApprovalTS"));
  ResourcePageCtrl = new QTabWidget(this);
  ResourcePageCtrl->setObjectName(S("ResourcePageCtrl"));
  ResourcePageCtrl->addTab(ServiceTS, S("Services (0)"));
  ResourcePageCtrl->addTab(SetupTS, S("Setup"));
  ResourcePageCtrl->addTab(ApprovalTS, S("Approval"));
  // Keeps the number of services on the tab in step with ServiceSP, replacing the zero the tab was
  // made with.
  ShowCountOnTab(ServiceTS, S("Services"), ServiceSP);
  ResourceTS = Row{Column{Header{S("Resources"), parts.ListButtons(AddResourceAction, RemoveResourceAction)},
                          ResourceGrid},
                   ResourcePageCtrl}
                   .Page(S("ResourceTS"));
  AddDetailsPage(ResourceTS, S("Resource"), ResourceSP);
}

// The base class has to go first: the three calls after it read the booking's fields, the setup
// list and PrimaryID, which would otherwise still be those of the record before.
void TBookingDetailsFrm::OpenRecord(qint64 key) {
  TProjectTemplateMaintenanceFrm::OpenRecord(key);
  showRecurrence();
  showSetup();
  showNotificationCount();
}

void TBookingDetailsFrm::showRecurrence() {
  const bool has = HasRecord();
  // Without a record the kind is 0, so an empty form shows None and no days.
  const int kind = has ? BookingSP->FieldByName(u"Recurring").AsInteger() : 0;
  // The value is used as an array index, so it is held to the four known kinds first.
  if (kind >= 0 && kind < 4)
    RecurringRB[kind]->setChecked(true);
  const bool weekly = has && kind == 2;
  DayPnl->setVisible(weekly);
  // The day boxes keep their old ticks here, which does no harm: their panel is now hidden, and a
  // weekly booking sets all seven again before they are read by anyone.
  if (!weekly)
    return;
  // Counts the extra trips to the server for the days; bookings that are not weekly never get this
  // far and cost none.
  ++RecurringDayReads;
  // The booking holds its days as one number. The server procedure takes it apart and answers with
  // a value for each day name, so the meaning of that number stays on the server.
  const TProcCall days = Call(*MainDM->ADOConnection, S("Booking_GetRecurringDayField"),
                              {{S("RecurringDay"), BookingSP->FieldByName(u"RecurringDay").AsInteger()}});
  const char *const names[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  for (int day = 0; day < 7; ++day)
    DayCB[day]->setChecked(days.Value(S(names[day])).toBool());
}

void TBookingDetailsFrm::showSetup() {
  // SetupSP's events are hooked up before the labels are built, so a call can arrive with nothing
  // to write to.
  if (!SetupLbl)
    return;
  const bool has = SetupSP->Active() && !SetupSP->IsEmpty();
  SetupLbl->setText(has ? SetupSP->FieldByName(u"LUResourceSetupDesc").AsString() : QString());
  // A cost that is null leaves the label empty, to be told apart from a cost of zero. DisplayText
  // gives the amount as the field formats it, not as a bare number.
  SetupCostLbl->setText(has && !SetupSP->FieldByName(u"Cost").IsNull()
                            ? SetupSP->FieldByName(u"Cost").DisplayText()
                            : QString());
  SetupDescLbl->setText(has ? SetupSP->FieldByName(u"Description").AsString() : QString());
}

// Asks the server for the count alone, so that opening a booking does not read its notifications.
// With three of them the tab reads "Notifications (3)", and without a record it shows 0.
void TBookingDetailsFrm::showNotificationCount() {
  // Closed first, so the rows of the booking shown before can't remain under the new one, or be
  // resent from it.
  NotificationSP->Close();
  int count = 0;
  if (HasRecord())
    count = Call(*MainDM->ADOConnection, S("JobNotification_Count_ByBookingID"), {{S("BookingID"), PrimaryID}})
                .Value(S("Count"))
                .toInt();
  DetailsPageControl->setTabText(DetailsPageControl->indexOf(NotificationTS),
                                 S("Notifications (") + QString::number(count) + S(")"));
  // When the page is already in front, going to another booking changes no tab and no
  // currentChanged signal comes, so the list has to be read here.
  if (DetailsPageControl->currentWidget() == NotificationTS)
    readNotifications();
}

void TBookingDetailsFrm::readNotifications() {
  // Without a record there is no key to read by, and the list stays closed; SendNotification then
  // finds it inactive and does nothing.
  if (!HasRecord())
    return;
  OpenWith(*NotificationSP, {{S("BookingID"), PrimaryID}});
}

// Sends the selected notification again. The server does the sending from the notification's key,
// and the list is read again afterwards to show the outcome.
void TBookingDetailsFrm::SendNotification() {
  if (!NotificationSP->Active() || NotificationSP->IsEmpty())
    return;
  // Runs on the main connection, not through the form's Session as the resource calls do.
  Call(*MainDM->ADOConnection, S("JobNotification_Resend"),
       {{S("JobNotificationID"), NotificationSP->FieldByName(u"JobNotificationID").Value()}});
  NotificationSP->Requery();
}

// Lets the user pick from the resources free for the booking's time, attendees and company, then
// has the server add each one. The new rows are not made in ResourceSP; they appear when it is
// read again.
void TBookingDetailsFrm::AddResources() {
  if (FormState != fsEdit || !HasRecord())
    return;
  TDataSet &booking = *BookingSP;
  // The server adds to the booking as it stands in this edit.
  booking.CheckBrowseMode();
  // Given no parent, so the pointer alone owns it and every way out of the method frees it. It is
  // declared before the dialog, which uses it, and so is destroyed after the dialog.
  const std::unique_ptr<TADOStoredProc> available(
      NewStoredProc(nullptr, "AvailableResourceSP", "Web_Booking_GetAvailableResource", Session->Connection()));
  OpenWith(*available, {{S("StartTime"), booking.FieldByName(u"StartDate").Value()},
                        {S("EndTime"), booking.FieldByName(u"EndDate").Value()},
                        {S("NoOfUser"), booking.FieldByName(u"NumberOfUser").AsInteger()},
                        {S("CompanyID"), booking.FieldByName(u"CompanyID").AsInteger()}});
  TPickerDlg dialog({.ObjectName = S("ResourceLuDLG"),
                     .Title = S("Add Resource"),
                     .GridName = S("ResourceLuGrid"),
                     .KeyField = S("ResourceID"),
                     .Columns = {{S("ResourceName"), 300, S("Resource")}},
                     .PicksSeveral = true,
                     .Size = {360, 300}},
                    *available, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The list is read and any row still being edited is posted before the server adds to it,
  // because the Requery that follows would read over unposted changes.
  ReadNow(ResourceSP);
  ResourceSP->CheckBrowseMode();
  try {
    // One call for each resource, with no undoing between them. If three are picked and the second
    // fails, the first stays added and the third is not tried.
    for (const TPickedRecord &picked : dialog.PickedRecords())
      Session->Call(S("Web_Booking_AddResouceToBooking"), {{S("BookingID"), PrimaryID},
                                                           {S("ResourceID"), picked.Key},
                                                           {S("Comment"), QVariant()},
                                                           {S("UserID"), MainDM->UserID}});
  } catch (const EAbort &) {
    // EAbort means stop without a message, so it is passed on untouched. This handler must stay
    // above the general one, which would show it as an error.
    throw;
  } catch (const std::exception &error) {
    // What was added before the failure stays in the edit and shows.
    ResourceSP->Requery();
    MessageDlg(ErrorText(error), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  ResourceSP->Requery();
}

// Removes the selected resource from the booking, unless the server says it is approved. That
// check comes before the question, so the user is not asked to confirm something that would then
// be refused.
void TBookingDetailsFrm::RemoveResource() {
  if (FormState != fsEdit || !ReadNow(ResourceSP) || ResourceSP->IsEmpty())
    return;
  ResourceSP->CheckBrowseMode();
  // The key is taken before the dialogs, the cancelling of details and the delete, so that all
  // later calls concern the row that was selected at the start, wherever the list then stands.
  const QVariant key = ResourceSP->FieldByName(u"BookingResourceID").Value();
  // Approved is sent as false and read back under the same name, so the parameter carries the
  // server's answer.
  const TProcCall approved = Session->Call(S("BookingResource_IsApproved_ByBookingResourceID"),
                                           {{S("BookingResourceID"), key}, {S("Approved"), false}});
  if (approved.Value(S("Approved")).toBool()) {
    MessageDlg(S("This Resource has already been Approved"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  if (MessageDlg(S("Are you sure you wish to remove this Resource?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) != mrOk)
    return;
  // Has to come before the delete: changes still pending in the details belong to the row about to
  // go, and could not be posted once it is gone.
  CancelDetails(ResourceSP);
  Session->Call(S("BookingResource_Delete_ByBookingResourceID"), {{S("BookingResourceID"), key}});
  ResourceSP->Requery();
}

// Registers a factory, so a form is built when one is asked for by class name and not at
// registration.
void RegisterBookingDetailsForms() {
  RegisterFormClass(kBookingFormName, [] { return new TBookingDetailsFrm; });
}
