/*
 * Builds the tenant page and keeps its locks, colours and choices in step with the current row.
 * Opening the tenant list, moving to another row and a change of form state lead to tenantChanged,
 * which reapplies the action rights, locks or frees fields and reloads the sites offered for the
 * row's entity. New debtors and changed ones both go out through SubsystemHooks::RunTransmission,
 * the first on request and the second after the company's commit. The constructor uses the form's
 * data sets, Session, StateRules and StateRights, so these must exist before the page is made.
 */
#include "CompanyTenantsPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgTenantHistory.h"
#include "DataSetModel.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmCompanyDetails.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "StateRightsTable.h"
#include "SubsystemHooks.h"
#include "Utf8.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {
// The packages that take debtor updates, and those that create no debtors.
bool TakesDebtorUpdates(int package) { return package == 1 || package == 2; }
// The two tests overlap but are not opposites: packages 1 and 2 create debtors and take updates, 3
// creates them but takes no updates, 4 and 5 do neither. A number not named here counts as
// creating debtors.
bool CreatesDebtors(int package) { return package != 4 && package != 5; }
} // namespace

// Data sets come first, then the child list and actions that hold them, then the event handlers,
// and last the grid. showPackageColumns reads TenantGrid, which is null until the end of this
// constructor, so AccountingPackageSP must not open before then.
TCompanyTenantsPage::TCompanyTenantsPage(TCompanyDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("CompanyTenantsPage"));
  LU_EntitySP = form->DeclareLookup("LU_EntitySP", "LU_Entity_All");
  LU_CustomerGroupSP = form->DeclareLookup("LU_CustomerGroupSP", "LU_CustomerGroup_All");
  LU_TaxGroupSP = form->DeclareLookup("LU_TaxGroupSP", "LU_TaxGroup_All");
  LU_SiteSP = form->DeclareLookup("LU_SiteSP", "Site_List_All_Active");
  // What a tenant's site is chosen from: the sites of its entity.
  // Its inactive sites are left out while the list is dropped down.
  SiteByEntitySP = NewStoredProc(this, "SiteByEntitySP", "Site_List_ByEntity", MainDM->ADOConnection);
  AccountingPackageSP = form->DeclareLookupIfInstalled("AccountingPackageSP", "AccountingPackage_Selected");
  CompanyTenantSP = form->DeclareRecordDataSet(QStringLiteral("Company_CompanyTenants_ByCompanyID"));
  // The save sends the debtors its contacts' changes marked, whatever page shows.
  form->ReadAtOnce(CompanyTenantSP);
  CompanyTenantSP->setObjectName(S("CompanyTenantSP"));
  Tenants = new TChildList(form->Session, CompanyTenantSP,
                           {.TableName = S("CompanyTenant"),
                            .KeyField = S("CompanyTenantID"),
                            .ParentField = S("CompanyID"),
                            .Noun = S("Tenant"),
                            .DeleteQuestion = S("Are you sure you want to delete this Tenant?"),
                            .DeleteRefusal = S("Can not delete this record.\r\n\r\nBecause the record is associated "
                                               "with other data that cannot be deleted.")});
  CreateDebtorAction = form->DeclareAction({.Name = S("CreateDebtorAction"),
                                            .Text = S("Create Debtor"),
                                            .Run = [this] { CreateDebtorActionExecute(); },
                                            .Category = S("TenantGrid")});
  OpenSiteAction = form->DeclareAction({.Name = S("OpenSiteAction"),
                                        .Text = S("Open Site"),
                                        .Run =
                                            [this] {
                                              // A tenant without a site opens nothing, and no
                                              // field is read while the list is closed or empty.
                                              if (CompanyTenantSP->Active() && !CompanyTenantSP->IsEmpty() &&
                                                  !CompanyTenantSP->FieldByName(u"SiteID").IsNull())
                                                OpenRecordFormOnRecord(
                                                    S("TSiteDetailsFrm"),
                                                    CompanyTenantSP->FieldByName(u"SiteID").AsLargeInt(), true);
                                            },
                                        .Category = S("TenantGrid")});

  TenantHistoryAction = form->DeclareAction({.Name = S("TenantHistoryAction"),
                                             .Text = S("..."),
                                             .Run = [this] { TenantHistoryActionExecute(); },
                                             .ToolTip = S("View History")});

  // The field handlers are set each time the list opens, because the fields are looked up by name
  // in the data set that has just been read.
  ChainEvent(CompanyTenantSP->AfterOpen, [this](TDataSet &ds) {
    tenantChanged();
    // A new entity takes the site away; a site gives a debtor without a
    // number its customer number.
    ds.FieldByName(u"EntityID").OnChange = [this](TField &f) {
      // The old site belongs to the old entity, so it goes before the new entity's sites are read.
      // Should clearing it raise the site's own OnChange, that handler returns at once on the null
      // and asks for no customer number.
      f.DataSet().FieldByName(u"SiteID").Clear();
      showEntitySites();
    };
    // A customer number is asked for only when a site is chosen and the tenant has no number yet.
    // A tenant that got its number with site 12 therefore keeps it when it is moved to site 15.
    ds.FieldByName(u"SiteID").OnChange = [this](TField &f) {
      TDataSet &tenant = f.DataSet();
      if (f.IsNull() || !tenant.FieldByName(u"CustomerNumber").IsNull())
        return;
      const QVariant next = m_form->Session->Call(S("Company_GetNextCustomerNumber"), {{S("SiteID"), f.Value()}})
                                .Value(S("CustomerNumber"));
      // Not typed by the user, but given here.
      TField &number = tenant.FieldByName(u"CustomerNumber");
      // tenantChanged keeps this field read-only on every row, so the lock is lifted for this one
      // assignment and put back at once, which leaves no moment for typing in the cell.
      number.ReadOnly = false;
      number.SetValue(next);
      number.ReadOnly = true;
    };
  });
  // ReadOnly belongs to a field and not to a row, so the locks have to be worked out again for
  // each row the cursor lands on.
  ChainEvent(CompanyTenantSP->AfterScroll, [this](TDataSet &) { tenantChanged(); });
  if (AccountingPackageSP)
    ChainEvent(AccountingPackageSP->AfterOpen, [this](TDataSet &) { showPackageColumns(); });
  form->StateRules->Follow([this](int) { tenantChanged(); });
  // A debtor sent to the package is neither deleted nor created again.
  form->StateRights->Add({{.Target = Tenants->DeleteAction, .In = InEditing, .Also = [this] { return !transmitted(); }},
                          {.Target = CreateDebtorAction, .In = InBrowse, .Also = [this] {
                             // The tests run from left to right, so the accounting package is
                             // asked about only for a current tenant that has not been sent.
                             return CompanyTenantSP->Active() && !CompanyTenantSP->IsEmpty() && !transmitted() &&
                                    createsDebtors();
                           }}});
  // A posted contact or address marks its transmitted debtors on the
  // server (in the form's transaction): the list shows the mark at once.
  form->Session->RefreshAfterWrites(CompanyTenantSP, {form->CompanyContactSP, form->CompanyAddressSP});

  std::vector<TGridColumn> columns{
      {S("CompanyTenant"), 180, MainDM->GetProgramSetting(S("TenantLabel"))},
      {.FieldName = S("CompanyTenantContactID"),
       .Width = 180,
       .Caption = S("Contact"),
       .LookupList = form->ListBillingContactSP,
       .LookupKey = S("CompanyContactID"),
       .LookupText = S("ContactName")},
      {.FieldName = S("TenantBillingAddressID"),
       .Width = 150,
       .Caption = S("Billing Address"),
       .LookupList = form->CompanyAddressSP,
       .LookupKey = S("CompanyAddressID"),
       .LookupText = S("AddressDesc")},
      {.FieldName = S("DebtorID"),
       .Width = 100,
       .Caption = S("Debtor ID"),
       .PictureMask = MainDM->GetProgramSetting(S("DebtorMask"))},
      {S("CustomerNumber"), 110, S("Customer Number")},
      {.FieldName = S("CustomerGroupID"),
       .Width = 110,
       .Caption = S("Customer Group"),
       .LookupList = LU_CustomerGroupSP,
       .LookupKey = S("CustomerGroupID"),
       .LookupText = S("CustomerGroupDesc")},
      {.FieldName = S("TaxGroupID"),
       .Width = 110,
       .Caption = S("Tax Group"),
       .LookupList = LU_TaxGroupSP,
       .LookupKey = S("TaxGroupID"),
       .LookupText = S("TaxGroupDesc")}};
  // The tax code column is there only when its list is. Payment Term is column 7 without it and
  // column 8 with it, which is why showPackageColumns finds its columns by field name and not by
  // number.
  if (form->ListTaxCodeSP)
    columns.push_back({.FieldName = S("TaxCodeID"),
                       .Width = 80,
                       .Caption = S("Tax Code"),
                       .LookupList = form->ListTaxCodeSP,
                       .LookupKey = S("TaxCodeID"),
                       .LookupText = S("Description"),
                       // A debtor is billed: only revenue codes are offered.
                       .LookupFilter = S("InActive = 0 and Revenue=1 and Visible=1")});
  columns.push_back({.FieldName = S("PaymentTermID"),
                     .Width = 90,
                     .Caption = S("Payment Term"),
                     .LookupList = form->LU_PaymentTermSP,
                     .LookupKey = S("PaymentTermID"),
                     .LookupText = S("PaymentTermDesc")});
  columns.push_back({.FieldName = S("EntityID"),
                     .Width = 80,
                     .Caption = S("EntityID"),
                     .LookupList = LU_EntitySP,
                     .LookupKey = S("EntityID"),
                     .LookupText = S("EntityID")});
  // Two lists serve this column: LU_SiteSP turns the stored key into a name, and SiteByEntitySP
  // limits what may be picked. With the entity's list alone, a stored site that is not in it would
  // have no name to show.
  columns.push_back({.FieldName = S("SiteID"),
                     .Width = 150,
                     .Caption = S("Site"),
                     .LookupList = LU_SiteSP,
                     .LookupKey = S("SiteID"),
                     .LookupText = S("SiteName"),
                     .ChoiceList = SiteByEntitySP});
  columns.push_back({S("InActive"), 50, S("Inactive")});

  TPageParts parts = form->Parts();
  TenantGrid = parts.Grid({.Name = S("TenantGrid"),
                           .DataSet = CompanyTenantSP,
                           .Columns = columns,
                           .EditableIn = InEditing,
                           .Menu = {OpenSiteAction, CreateDebtorAction}});
  new TRowColours(TenantGrid, [this](int row, int column) { return TenantColours(row, column); });
  TenantTS = Column{parts.ListButtons(*Tenants, {TenantHistoryAction}), TenantGrid}.Page(S("TenantTS"));
  form->AddDetailsPage(TenantTS, MainDM->GetProgramSetting(S("TenantLabel")), CompanyTenantSP);
}

// Answers false for a closed or empty list, so callers may ask at any time without testing first.
bool TCompanyTenantsPage::transmitted() const {
  return CompanyTenantSP->Active() && !CompanyTenantSP->IsEmpty() &&
         CompanyTenantSP->FieldByName(u"xTransmitted").AsBoolean();
}

// The answer starts as false, so when the package cannot be read and RunGuarded takes the error,
// Create Debtor stays disabled.
bool TCompanyTenantsPage::createsDebtors() const {
  bool creates = false;
  RunGuarded(m_form, [&] { creates = CreatesDebtors(MainDM->GetAccountingPackage()); });
  return creates;
}

void TCompanyTenantsPage::tenantChanged() {
  if (!CompanyTenantSP->Active())
    return;
  const bool sent = transmitted();
  // The conditions on deleting and on creating a debtor depend on the current row as well as on
  // the form's state, so the rights are applied again although the state may be the same.
  m_form->StateRights->Apply(m_form->FormState);
  // A debtor the package knows keeps its name, code and site.
  const bool editDebtorID = ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditDebtorID")));
  CompanyTenantSP->FieldByName(u"CompanyTenant").ReadOnly = sent;
  // With the EditDebtorID option off, the debtor ID is locked even for a tenant never sent; with
  // it on, only sending the debtor locks it.
  CompanyTenantSP->FieldByName(u"DebtorID").ReadOnly = sent || !editDebtorID;
  CompanyTenantSP->FieldByName(u"CustomerNumber").ReadOnly = true;
  // A site is chosen once the company has an entity.
  const bool noEntity = m_form->CompanyDetailsSP->Active() && !m_form->CompanyDetailsSP->IsEmpty() &&
                        m_form->CompanyDetailsSP->FieldByName(u"EntityID").IsNull();
  // noEntity looks at the company's EntityID, while the list of sites follows the tenant's own.
  // When the company record is closed or empty, noEntity is false and only a sent debtor locks the
  // site.
  CompanyTenantSP->FieldByName(u"SiteID").ReadOnly = sent || noEntity;
  showEntitySites();
}

void TCompanyTenantsPage::showEntitySites() {
  const QVariant entity = CompanyTenantSP->Active() && !CompanyTenantSP->IsEmpty()
                              ? CompanyTenantSP->FieldByName(u"EntityID").Value()
                              : QVariant();
  // This runs on every scroll, so neighbouring rows with the same entity share one read. The
  // entity is remembered before the read; if the read fails and leaves the list closed, the Active
  // test makes the next call try again.
  if (SiteByEntitySP->Active() && m_sitesOfEntity == entity)
    return;
  m_sitesOfEntity = entity;
  RunGuarded(m_form, [this, &entity] { OpenWith(*SiteByEntitySP, {{S("EntityID"), entity}}); });
}

void TCompanyTenantsPage::showPackageColumns() {
  const bool any = AccountingPackageSP->Active() && !AccountingPackageSP->IsEmpty();
  auto *model = qobject_cast<TDataSetModel *>(TenantGrid->model());
  if (!model)
    return;
  // A column is hidden unless the package row exists and its flag is set, so with no package both
  // columns are hidden. The row is tested before the flag, which keeps an empty data set from
  // being read.
  const auto show = [&](const char16_t *field, const char16_t *flag) {
    const int column = model->ColumnOf(QString::fromUtf16(field));
    if (column >= 0)
      TenantGrid->setColumnHidden(column, !(any && AccountingPackageSP->FieldByName(flag).AsBoolean()));
  };
  show(u"CustomerGroupID", u"RequireCustomerGroup");
  show(u"TaxGroupID", u"RequireTaxGroup");
}

TCellColours TCompanyTenantsPage::TenantColours(int row, int column) const {
  TCellColours colours{.Text = QColor(Qt::black)};
  if (!CompanyTenantSP->Active())
    return colours;
  // Reads by row number and field index instead of through the current record, so painting the
  // grid does not move the cursor.
  const auto flag = [&](const char16_t *field) {
    return CompanyTenantSP->ValueAt(row, CompanyTenantSP->FieldByName(field).Index()).toBool();
  };
  const auto *model = qobject_cast<TDataSetModel *>(TenantGrid->model());
  const TField *field = model ? model->FieldOf(column) : nullptr;
  // The first match wins: an inactive debtor that has also been sent is orange, not green, and the
  // grey of a read-only cell shows only on rows that are neither.
  if (flag(u"InActive"))
    colours.Background = m_form->LightenColor(QColor(255, 128, 64));
  else if (flag(u"xTransmitted"))
    colours.Background = m_form->LightenColor(QColor(0, 128, 0));
  else if (field && field->ReadOnly)
    colours.Background = TenantGrid->palette().color(QPalette::Button);
  else
    colours.Background = QColor(Qt::white);
  return colours;
}

void TCompanyTenantsPage::TenantHistoryActionExecute() {
  if (!CompanyTenantSP->Active() || CompanyTenantSP->IsEmpty())
    return;
  TTenantHistoryDlg dlg(m_form);
  dlg.LoadTenant(CompanyTenantSP->FieldByName(u"CompanyTenantID").AsInteger());
  dlg.exec();
}

void TCompanyTenantsPage::GotoTenant(qint64 CompanyTenantID) {
  m_form->DetailsPageControl->setCurrentWidget(TenantTS);
  if (CompanyTenantSP->Active())
    CompanyTenantSP->Locate(S("CompanyTenantID"), CompanyTenantID);
}

void TCompanyTenantsPage::CreateDebtorActionExecute() {
  // The action is enabled only in browse, but this method is public and can be called directly, so
  // it tests the state and the row itself.
  if (m_form->FormState != fsBrowse || !CompanyTenantSP->Active() || CompanyTenantSP->IsEmpty())
    return;
  if (CompanyTenantSP->FieldByName(u"EntityID").AsString().trimmed().isEmpty()) {
    MessageDlg(tr("Can not create debtor without entity. Specify the entity and try again."),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, m_form);
    return;
  }
  if (!MainDM->HasAccountingPackage())
    return;
  // The list is read again only after a successful send, so that the sent mark, and the locks and
  // colours that hang on it, come from the server.
  if (SubsystemHooks::RunTransmission(m_form, m_form->FormCaption, CreateDebtorOperation,
                                      CompanyTenantSP->FieldByName(u"CompanyTenantID").AsInteger()))
    CompanyTenantSP->Refresh();
}

void TCompanyTenantsPage::SendUpdatedDebtors() {
  if (!CompanyTenantSP->Active() || !MainDM->HasAccountingPackage() ||
      !TakesDebtorUpdates(MainDM->GetAccountingPackage()))
    return;
  // The keys are gathered before anything is sent, so the sending loop does not depend on row
  // numbers staying put. If tenant 11 is sent and updated, 12 sent but not updated and 13 updated
  // but never sent, only 11 is due.
  std::vector<int> due;
  for (int row = 0; row < CompanyTenantSP->RecordCount(); ++row) {
    const auto value = [&](const char16_t *name) {
      return CompanyTenantSP->ValueAt(row, CompanyTenantSP->FieldByName(name).Index());
    };
    if (value(u"xTransmitted").toBool() && value(u"Updated").toBool())
      due.push_back(value(u"CompanyTenantID").toInt());
  }
  if (due.empty())
    return;
  for (int tenant : due) {
    if (!SubsystemHooks::RunTransmission(m_form, m_form->FormCaption, UpdateDebtorOperation, tenant))
      continue; // still marked: the next save offers it again
    // Each mark is cleared on its own, after its own send has worked. With 11 and 14 due and 11
    // failing, only 14 loses its mark.
    Call(*MainDM->ADOConnection, S("CompanyTenant_ClearUpdated"), {{S("CompanyTenantID"), tenant}});
  }
  CompanyTenantSP->Refresh();
}
