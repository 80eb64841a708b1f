/*
 * Builds the maintenance form of a site property: bound header fields, a grid of its tenants with
 * a cost total, comments and a job history. The constructor does nearly all the work by declaring
 * datasets, fields, actions and pages to the maintenance template, and ends with FormCreate. The
 * datasets are declared first because the fields and the grid are handed their pointers. From the
 * tenant grid the user can go on to the tenant's own form, which is found by its registered name.
 */
#include "FrmALSiteProperty.h"

#include "TenantJobPages.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridPage.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QTableView>

using namespace FormBuilder;

namespace {
// The same text is used where the form class is registered, so the two have to change together.
const QString kPropertyFormName = QStringLiteral("TALSitePropertyFrm");
// Opening the tenant form by name keeps this form free of the tenant form's header, while the
// tenant form's source includes this one's.
const QString kTenantForm = QStringLiteral("TALTenantFrm");
} // namespace

TALSitePropertyFrm::TALSitePropertyFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kPropertyFormName);
  FormCaption = S("AL Site Property");
  WindowCaption = S("Site Property");
  FormPrimaryField = S("SitePropertyID");
  TableName = S("SiteProperty");
  CaptionField = S("SitePropertyName");
  ConnectionName = S("Property");
  LookupOpenRefusal = S("Local lookup table can not open");
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  RemembersLastID = true;
  DocumentTypeIDs = {SitePropertyDocumentKind};
  DeclareActionNoun(S("SiteProperty"));
  PropertyConnection = FormConnection;

  PropertyDetailSP = DeclareMainDataSet("PropertyDetailSP", "ALProperty_Detail_BySitePropertyID");
  PropertyTenantsSP = DeclareRecordDataSet("PropertyTenantsSP", "ALProperty_Tenants_BySitePropertyID");
  LU_SitePropertyTypeSP = DeclareLookup("LU_SitePropertyTypeSP", "LU_SitePropertyType_All");
  LU_SitePropertyStatusSP = DeclareLookup("LU_SitePropertyStatusSP", "LU_SitePropertyStatus_All");

  TFormFields f(*Fields, this);
  // Shared by both lookups, which list only the entries that pass it.
  const QString active = S("InActive = 0 or InActive = null");
  DetailsPnl = Header{f.Text(S("SitePropertyName"), S("Property Name"), S("SitePropertyNameEdit")),
                      f.Lookup(S("SitePropertyTypeID"), S("Type"), LU_SitePropertyTypeSP, S("SitePropertyTypeID"),
                               {S("SitePropertyTypeDesc")}, S("SitePropertyTypeLUCmb"))
                          .NarrowedTo(active),
                      f.Lookup(S("SitePropertyStatusID"), S("Status"), LU_SitePropertyStatusSP,
                               S("SitePropertyStatusID"), {S("SitePropertyStatusDesc")}, S("SitePropertyStatusLUCmb"))
                          .NarrowedTo(active)}
                   .Page(S("DetailsPnl"), TemplateDetailsPanel);
  // Index 0 puts the header above whatever the template panel already holds.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, DetailsPnl);
  StateRules->Enable(DetailsPnl, InEditing);
  // The check box sits in the status panel, outside DetailsPnl, so the rule that enables
  // DetailsPnl does not reach it and it is given InEditing of its own.
  const TBoundField inactive = f.Check(S("InActive"), S("Inactive"), S("InActiveCB"));
  AddToStatusPanel(inactive.Editor, InEditing);

  OpenTenantAction = DeclareAction({.Name = S("OpenTenantAction"),
                                    .Text = S("Open Tenant"),
                                    .Run =
                                        [this] {
                                          // The order matters: the tenant field is looked at only
                                          // once the list is known to be open and to have a row. A
                                          // row without a tenant opens nothing.
                                          if (PropertyTenantsSP->Active() && !PropertyTenantsSP->IsEmpty() &&
                                              !PropertyTenantsSP->FieldByName(u"TenantID").IsNull())
                                            OpenRecordFormOnRecord(
                                                kTenantForm, PropertyTenantsSP->FieldByName(u"TenantID").AsLargeInt());
                                        },
                                    .Category = S("LeaseGrid")});
  QWidget *tenants = new QWidget(this);
  tenants->setObjectName(S("TenantsTS"));
  // OpenTenantAction is both the grid's open action and a target of its enabling rules. The extra
  // condition there asks whether the tenant form is registered, so the action is not offered where
  // that form can not be made.
  TGridPage *page = DeclareGridPage(
      this, {.Name = S("TenantsPage"),
             .Tab = tenants,
             .Grid = {.Name = S("LeaseGrid"),
                      .DataSet = PropertyTenantsSP,
                      .Columns = {{S("TenantName"), 200, S("Tenant Name")},
                                  {S("LeaseStartDate"), 90, S("Start Date")},
                                  {S("LeaseEndDate"), 90, S("End Date")},
                                  {S("Rent"), 100, S("Rent (Monthly)")},
                                  {S("Cost"), 100, S("Cost (Ex Tax)")}}},
             .Open = OpenTenantAction,
             .Enabling = {{.Target = OpenTenantAction, .Also = [] { return IsFormClassRegistered(kTenantForm); }}},
             .Footer = {.Totals = {{.Field = S("Cost"), .Caption = S("Cost (Ex Tax)")}}}});
  // The grid is found by its object name, so this text has to match the name given in the
  // declaration above.
  TenantGrid = page->findChild<QTableView *>(S("LeaseGrid"));
  Column{page}.AttachTo(tenants);
  AddDetailsPage(tenants, S("Tenants"), PropertyTenantsSP);

  Comments = new TCommentLink(this);
  // Both lookups are assigned before AddPage, so they are in place when the comments page is
  // added.
  Comments->Contacts = DeclareLookup("CompanyContact_List_UserContactSP", "Job_ListContact_All");
  Comments->Types = DeclareLookup("LU_CommentTypeSP", "LU_CommentType_All");
  Comments->AddPage();
  const TJobHistoryPage jobs =
      DeclareJobHistoryPage(this, {.Procedure = S("ALProperty_JobHistory_BySitePropertyID"),
                                   .CountProcedure = S("ALProperty_JobHistoryCount_BySitePropertyID"),
                                   .KeyParam = S("SitePropertyID"),
                                   .CostCaption = S("Cost")});
  // The returned struct is local; its page and action are kept in members for use after
  // construction.
  JobHistoryPage = jobs.Page;
  OpenJobAction = jobs.OpenJobAction;

  // Comes last, when the datasets, fields, actions and pages above have all been declared.
  FormCreate();
}

TALSitePropertyFrm::~TALSitePropertyFrm() = default;

void TALSitePropertyFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // Set after the base class has filled the row and without testing for null, so a new property
  // starts active whatever the base class put there.
  DataSet.FieldByName(u"InActive").SetValue(false);
}
