/*
 * Builds the tenancy tab of the site form and runs its commands. The constructor declares two
 * linked data sets, the site's tenancies and the services of the current one, then the child list,
 * actions, grids and memo that work on them. Adding a service runs from the picker through a check
 * of the site to a stored procedure call on the form's session, and removing one asks first and
 * calls another procedure. After both calls the services are read again. The tenancy that is
 * current in SiteTenancySP decides what the services, the memo and the lease command refer to.
 */
#include "SiteTenancyPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgSelectSiteBuildingLevelRoom.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridPage.h"
#include "FrmSiteDetails.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {
// Used both to enable the lease command and to open the form, so the two places test and open the
// same class.
const QString kLeaseForm = QStringLiteral("TLeaseFrm");
} // namespace

TSiteTenancyPage::TSiteTenancyPage(TSiteDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SiteTenancyPage"));
  // The tenancies come first: the services data set, the child list and the grid page below are
  // all given this pointer. The services follow the current tenancy through SiteTenancyID.
  SiteTenancySP = form->DeclareRecordDataSet("SiteTenancySP", "Site_Tenancy_BySiteID");
  SiteTenancyServiceSP = form->DeclareDetailDataSet("SiteTenancyServiceSP", "SiteTenancy_ListServices_BySiteTenancyID",
                                                    SiteTenancySP, "SiteTenancyID");
  // The child list ties new tenancies to the site through SiteID. InitRow writes False into
  // InActive, so a new tenancy starts out as active and the footer counts it.
  Tenancies = new TChildList(form->Session, SiteTenancySP,
                             {.TableName = S("SiteTenancy"),
                              .KeyField = S("SiteTenancyID"),
                              .ParentField = S("SiteID"),
                              .Noun = S("Tenancy"),
                              .DeleteQuestion = S("Are you sure you would like to delete the selected site tenancy?"),
                              .DeleteRefusal = S("Failed to delete the selected site tenancy."),
                              .InitRow = [](TDataSet &ds) { ds.FieldByName(u"InActive").SetValue(false); }});
  // The service commands are limited to InEditing, in step with the tenancy grid and the
  // description memo, because their calls run on the session of the site's edit.
  NewServiceAction = form->DeclareAction({.Name = S("NewServiceAction"),
                                          .Text = S("Add"),
                                          .Run = [this] { NewServiceActionExecute(); },
                                          .EnabledIn = InEditing,
                                          .ToolTip = S("Add a location to the tenancy's services")});
  DeleteServiceAction = form->DeclareAction({.Name = S("DeleteServiceAction"),
                                             .Text = S("Remove"),
                                             .Run = [this] { DeleteServiceActionExecute(); },
                                             .EnabledIn = InEditing,
                                             .ToolTip = S("Remove the location from the tenancy's services")});
  // No EnabledIn here: the grid page's Enabling entry decides about this action row by row. It has
  // to be declared before the grid page, which takes the pointer for its menu and for that entry.
  OpenLeaseAction = form->DeclareAction({.Name = S("OpenLeaseAction"),
                                         .Text = S("Open Lease"),
                                         .Run = [this] { OpenLeaseActionExecute(); },
                                         .Category = S("TenancyGrid")});

  TPageParts parts = form->Parts();
  const auto column = [](const char *field, int width, const char *caption) {
    return TGridColumn{.FieldName = S(field), .Width = width, .Caption = S(caption)};
  };
  ServiceGrid = parts.Grid({.Name = S("wwDBGrid3"),
                            .DataSet = SiteTenancyServiceSP,
                            .Columns = {column("BuildingName", 150, "Building"), column("LevelDesc", 150, "Level"),
                                        column("RoomDesc", 150, "Room")}});
  // The memo is bound to the tenancies' data set, so it shows and edits the description of the
  // current tenancy rather than one of the site.
  TFormFields f(*form->BindingsFor(SiteTenancySP), form);
  const TBoundField description = f.Memo(S("Description"), S("Description"), S("TenancyDescriptionMemo"));
  // The cast gives null if the bound editor is not a QPlainTextEdit, so a change of the editor
  // type in the field builder shows up here.
  TenancyDescriptionMemo = qobject_cast<QPlainTextEdit *>(description.Editor);
  TenancyTS = form->TenancyTS;
  TenancyList = DeclareGridPage(
      form,
      {.Name = S("TenancyListPage"),
       .Caption = S("Tenancy"),
       .Tab = TenancyTS,
       .Grid = {.Name = S("TenancyGrid"),
                .DataSet = SiteTenancySP,
                .Columns = {{.FieldName = S("SiteBuildingID"),
                             .Width = 150,
                             .Caption = S("Building"),
                             .LookupList = form->ListBuildingSP,
                             .LookupKey = S("SiteBuildingID"),
                             .LookupText = S("BuildingName")},
                            column("TenancyName", 170, "Tenancy Name"),
                            column("GrossAreaSqm", 80, "GLA (sqm)"),
                            column("NettAreaSqm", 80, "NLA (sqm)"),
                            column("Storage", 80, "Storage (sqm)"),
                            column("OtherSpace", 80, "Other (sqm)"),
                            column("NoOfCarPark", 70, "Car Parks\nAllocated"),
                            column("xOccupiedCarPark", 70, "Car Parks\nOccupied"),
                            column("PercentOfTotalNettArea", 70, "% of\nTotal NLA"),
                            column("VacantSpace", 55, "Vacant"),
                            column("xLeaseID", 60, "Lease ID"),
                            column("InActive", 55, "Inactive")},
                .EditableIn = InEditing,
                .Menu = {OpenLeaseAction}},
       .Rows = Tenancies,
       .AddButton = S("NewTenancyBtn"),
       .RemoveButton = S("DeleteTenancyTBtn"),
       // Leases come with a later part of the program: until its form is
       // there the command stays off.
       .Enabling = {{.Target = OpenLeaseAction,
                     .RowOf = SiteTenancySP,
                     .Also =
                         [this] {
                           // The order matters little for the result but covers each case: a
                           // tenancy without a lease has a null xLeaseID, and current() gives null
                           // for a closed or empty list too, so the command is off in both.
                           return IsFormClassRegistered(kLeaseForm) && !current(u"xLeaseID").isNull() &&
                                  MainDM->HasMainFrmRight(S("OpenLeaseAction"));
                         }}},
       .Footer = {.Name = S("TenancyFooterPnl"),
                  .Caption = S("Totals of the active tenancies:"),
                  .Totals = {{S("GrossAreaSqm"), S("GLA")},
                             {S("NettAreaSqm"), S("NLA")},
                             {S("Storage"), S("Storage")},
                             {S("OtherSpace"), S("Other")},
                             {S("NoOfCarPark"), S("Car parks allocated"), 0},
                             {S("xOccupiedCarPark"), S("occupied"), 0}},
                  .Sums = [](const TDataSet &list, int row) {
                    // The row is read by number, so the sums do not depend on which tenancy is
                    // current. A null InActive converts to False and counts as active: with areas
                    // of 100 (False), 50 (True) and 30 (null) the total is 130.
                    return !list.ValueAt(row, list.FieldByName(u"InActive").Index()).toBool();
                  }}});
  TenancyGrid = TenancyList->Grid;

  // The grid page sits on top; below it the description stands beside the services with their two
  // buttons. The memo is wrapped so that it takes input only in InEditing.
  Column{TenancyList, Row{parts.EnabledIn(description.Editor, InEditing),
                          Column{Row{S("Services"), parts.Button(NewServiceAction, S("AddTenancyBtn")),
                                     parts.Button(DeleteServiceAction, S("DeleteTenancyBtn")), st},
                                 ServiceGrid}}}
      .AttachTo(TenancyTS);

  // The grid as a whole can be edited in InEditing, so these two columns are locked at the field.
  // This waits for AfterOpen because it looks the fields up in the opened data set.
  ChainEvent(SiteTenancySP->AfterOpen, [](TDataSet &ds) {
    for (const char16_t *looked : {u"xOccupiedCarPark", u"xLeaseID"})
      ds.FieldByName(looked).ReadOnly = true;
  });
}
// Gives a null value instead of touching a field when the list is closed or has no row. The lease
// command relies on this and tests only for null.
QVariant TSiteTenancyPage::current(const char16_t *field) const {
  if (!SiteTenancySP->Active() || SiteTenancySP->IsEmpty())
    return {};
  return SiteTenancySP->FieldByName(field).Value();
}

// A closed list is left alone, and the result of the search is dropped, so a caller is not told
// whether the key was found.
void TSiteTenancyPage::Locate(qint64 SiteTenancyID) {
  if (SiteTenancySP->Active())
    SiteTenancySP->Locate(S("SiteTenancyID"), SiteTenancyID);
}

// Without a current tenancy there is nothing to add a service to, so the picker is not even
// opened.
void TSiteTenancyPage::NewServiceActionExecute() {
  if (!SiteTenancySP->Active() || SiteTenancySP->IsEmpty())
    return;
  // The picker starts at this site and at the tenancy's building, which may be null. No value
  // comes back when the user cancels, and then nothing is written.
  const std::optional<TPickedRecord> place =
      PickRecord(m_form, S("TSelectSiteBuildingLevelRoomDlg"), {},
                 {{S("SiteID"), m_form->PrimaryID}, {S("SiteBuildingID"), current(u"SiteBuildingID")}});
  if (!place)
    return;
  AddService(place->Value(S("SiteID")), place->Value(S("SiteBuildingID")), place->Value(S("SiteBuildingLevelID")),
             place->Value(S("SiteBuildingLevelRoomID")));
}

void TSiteTenancyPage::AddService(const QVariant &siteId, const QVariant &buildingId, const QVariant &levelId,
                                  const QVariant &roomId) {
  // Checked here and not only in the picker, so that direct callers are held to it as well. With
  // site 12 on the form, a place of site 15 or one without a site brings the message and no call
  // is made.
  if (siteId.isNull() || siteId.toInt() != m_form->PrimaryID) {
    MessageDlg(tr("Please choose a building, level or room of this site."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, m_form);
    return;
  }
  // This must come before the call: the arguments below read SiteTenancyID from the current row,
  // and a tenancy still being entered has to be posted before a service can refer to it.
  SiteTenancySP->CheckBrowseMode();
  m_form->Session->Call(S("SiteTenancy_Service_Insert"), {{S("SiteTenancyID"), current(u"SiteTenancyID")},
                                                          {S("SiteID"), siteId},
                                                          {S("SiteBuildingID"), buildingId},
                                                          {S("SiteBuildingLevelID"), levelId},
                                                          {S("SiteBuildingLevelRoomID"), roomId}});
  // The procedure writes past the data set, so the new row appears only once the list is read
  // again.
  SiteTenancyServiceSP->Requery();
}

void TSiteTenancyPage::DeleteServiceActionExecute() {
  if (!SiteTenancyServiceSP->Active() || SiteTenancyServiceSP->IsEmpty())
    return;
  // Only Yes goes on; No and closing the box both leave the service in place.
  if (MessageDlg(tr("Are you sure you want to remove this Service?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, m_form) != mrYes)
    return;
  // The service's own key is enough to find the row, so the tenancy is not passed.
  m_form->Session->Call(
      S("SiteTenancy_Service_Delete"),
      {{S("SiteTenancyServiceID"), SiteTenancyServiceSP->FieldByName(u"SiteTenancyServiceID").Value()}});
  SiteTenancyServiceSP->Requery();
}

// The lease and the form class are tested again, so a direct call on a tenancy without a lease
// does nothing. The key is read once, before the form opens.
void TSiteTenancyPage::OpenLeaseActionExecute() {
  const QVariant lease = current(u"xLeaseID");
  if (lease.isNull() || !IsFormClassRegistered(kLeaseForm))
    return;
  OpenRecordFormOnRecord(kLeaseForm, lease.toLongLong());
}
