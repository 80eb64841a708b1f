/*
 * Builds the page of a schedule's checks and spreads a chosen provider or technician over them.
 * Choices made in the grid reach CheckProviderChanged and CheckTechnicianChanged;
 * ScheduleProviderChosen and ScheduleTechnicianChosen take their value from the schedule's own
 * record after asking. These handlers write through setOnChecks, which edits and posts row by row.
 * Such writes touch the very fields that are watched for changes, so m_cascading marks them as the
 * page's own, and the two grid handlers return at once while it is set.
 */
#include "ScheduleChecksPage.h"

#include "FrmScheduleDetails.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "EditSession.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QScopeGuard>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Two nulls match, but a null and a key do not: without the null test a null would convert to 0
// and match a key of 0. Other values are compared as whole numbers, so 12 and the text "12" are
// the same key.
bool SameKey(const QVariant &a, const QVariant &b) {
  if (a.isNull() || b.isNull())
    return a.isNull() && b.isNull();
  return a.toLongLong() == b.toLongLong();
}

} // namespace

TScheduleChecksPage::TScheduleChecksPage(TScheduleDetailsFrm &form) : QObject(&form), m_form(form) {
  setObjectName(S("ScheduleChecksPage"));
  ScheduleFrequencySP =
      form.DeclareRecordDataSet("ScheduleFrequencySP", "ScheduleAssetTypeFrequency_Details_ByScheduleID");
  // The items follow the AssetTypeFrequencyID of the current check, so ScheduleFrequencySP has to
  // exist before this declaration.
  TDependentDecl items{.Source = ScheduleFrequencySP, .SourceField = S("AssetTypeFrequencyID")};
  CheckItemSP = form.Session->DeclareDependentList(S("AssetTypeFrequencyCheck_List_ByAssetTypeFrequencyID"), items);
  CheckItemSP->setObjectName(S("CheckItemSP"));
  LU_AssetTypeFrequencySP = form.DeclareLookup("LU_AssetTypeFrequencySP", "AssetTypeFrequency_List_All");
  LU_FrequencySP = form.DeclareLookup("LU_FrequencySP", "LU_Frequency_All");
  LU_TaxCodeSP = form.DeclareLookupIfInstalled("LU_TaxCodeSP", "LU_TaxCode_All");
  ListContactSP = form.DeclareLookup("ListContactSP", "Job_ListContact_All");
  // A provider's technicians, read when one is chosen for a check.
  CheckTechnicianSP =
      NewStoredProc(this, "CheckTechnicianSP", "Job_ListContact_ByCompanyID", MainDM->ADOConnection);

  RemoveCheckAction = form.DeclareAction({.Name = S("RemoveCheckAction"),
                                          .Text = S("Remove"),
                                          .Run = [this] { RemoveCheck(); },
                                          .EnabledIn = InEditing,
                                          .NeedsRecord = true});
  form.DeclareStateRights()->Add({.Target = RemoveCheckAction,
                                  .In = InEditing,
                                  .Rights = {S("RemoveCheckAction")},
                                  .RowOf = ScheduleFrequencySP});
  form.DeclareFieldChange(ScheduleFrequencySP, {S("ServiceProviderCompanyID")}, [this] { CheckProviderChanged(); },
                          InEditing);
  form.DeclareFieldChange(ScheduleFrequencySP, {S("IssuedToContactID")}, [this] { CheckTechnicianChanged(); },
                          InEditing);

  TPageParts parts = form.Parts();
  // The provider list belongs to the form and its pointer is read here, so the form has to set
  // ListServiceProviderSP before it makes this page. The technician column looks its names up in
  // ListContactSP; CheckTechnicianSP is opened only briefly, inside CheckProviderChanged.
  CheckGrid = parts.Grid({.Name = S("CheckGrid"),
                          .DataSet = ScheduleFrequencySP,
                          .Columns = {{.FieldName = S("AssetTypeFrequencyID"),
                                       .Width = 240,
                                       .Caption = S("Asset Policy Frequency\nDescription"),
                                       .LookupList = LU_AssetTypeFrequencySP,
                                       .LookupKey = S("AssetTypeFrequencyID"),
                                       .LookupText = S("AssetTypeFrequencyDesc"),
                                       .LookupRefresh = true},
                                      {.FieldName = S("FrequencyID"),
                                       .Width = 110,
                                       .Caption = S("Frequency"),
                                       .LookupList = LU_FrequencySP,
                                       .LookupKey = S("FrequencyID"),
                                       .LookupText = S("FrequencyName")},
                                      {S("BudgetTimePerItem"), 90, S("Budget Time\nPer Item")},
                                      {S("BudgetCostPerItem"), 110, S("Budget Cost Per\nItem (Ex Tax)")},
                                      {.FieldName = S("TaxCodeID"),
                                       .Width = 110,
                                       .Caption = S("Tax Code"),
                                       .LookupList = LU_TaxCodeSP,
                                       .LookupKey = S("TaxCodeID"),
                                       .LookupText = S("Description"),
                                       .LookupFilter = S("Expense = 1")},
                                      {.FieldName = S("ServiceProviderCompanyID"),
                                       .Width = 170,
                                       .Caption = S("Service\nProvider"),
                                       .LookupList = form.ListServiceProviderSP,
                                       .LookupKey = S("CompanyID"),
                                       .LookupText = S("CompanyName")},
                                      {.FieldName = S("IssuedToContactID"),
                                       .Width = 160,
                                       .Caption = S("Technician"),
                                       .LookupList = ListContactSP,
                                       .LookupKey = S("CompanyContactID"),
                                       .LookupText = S("FullName")}},
                          .EditableIn = InEditing});
  CheckItemGrid = parts.Grid({.Name = S("CheckItemGrid"),
                              .DataSet = CheckItemSP,
                              .Columns = {{S("Item"), 120, S("Item")},
                                          {S("Description"), 360, S("Description")},
                                          {S("L_Standard"), 200, S("Standard")}}});
  // The checks take the room; their items show a few rows below.
  CheckItemGrid->setMaximumHeight(CheckItemGrid->fontMetrics().height() * 9);
  ChecksTS = Column{Row{parts.Button(RemoveCheckAction, S("RemoveCheckBtn")), st}, CheckGrid, CheckItemGrid}
                 .Page(S("ChecksTS"));
}

// A dataset that is not open counts as having no checks, and IsEmpty is asked only of an open one.
bool TScheduleChecksPage::hasChecks() const {
  return ScheduleFrequencySP->Active() && !ScheduleFrequencySP->IsEmpty();
}

void TScheduleChecksPage::RemoveCheck() {
  if (!hasChecks() || m_form.FormState == fsBrowse)
    return;
  if (MessageDlg(S("Are you sure you would like to remove the current frequency from the schedule?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  // An edit still open in the row is ended before the row's key is read and sent.
  ScheduleFrequencySP->CheckBrowseMode();
  m_form.Session->Call(S("ScheduleAssetTypeFrequency_Delete"),
                       {{S("ScheduleAssetTypeFrequencyID"),
                         ScheduleFrequencySP->FieldByName(u"ScheduleAssetTypeFrequencyID").Value()}});
  // The procedure deletes on the server, not in the dataset, so the list is read again for the row
  // to disappear.
  ScheduleFrequencySP->Requery();
}

// Walks the rows by number and skips those that fail a filter. With frequencies 7, 9, 7 and the
// first row current, rows 1 and 3 are written and row 2 is left alone; with allRows all three are.
// A null onlyProvider means no filter on the provider, and an empty clear means no second field is
// touched.
void TScheduleChecksPage::setOnChecks(const QString &field, const QVariant &value, bool allRows, const QString &clear,
                                      const QVariant &onlyProvider) {
  TDataSet &checks = *ScheduleFrequencySP;
  if (!hasChecks())
    return;
  m_cascading = true;
  const auto done = qScopeGuard([this] { m_cascading = false; });
  checks.CheckBrowseMode();
  const int at = checks.RecNo();
  // Read before the loop, because the loop moves the current row and would otherwise compare each
  // row with itself.
  const QVariant frequency = checks.FieldByName(u"FrequencyID").Value();
  checks.DisableControls();
  // Guards run in reverse order, so the controls come back while m_cascading is still set.
  const auto enable = qScopeGuard([&checks] { checks.EnableControls(); });
  for (int row = 1; row <= checks.RecordCount(); ++row) {
    checks.SetRecNo(row);
    if (!allRows && !SameKey(checks.FieldByName(u"FrequencyID").Value(), frequency))
      continue;
    if (!onlyProvider.isNull() && !SameKey(checks.FieldByName(u"ServiceProviderCompanyID").Value(), onlyProvider))
      continue;
    checks.Edit();
    checks.FieldByName(field).SetValue(value);
    if (!clear.isEmpty())
      checks.FieldByName(clear).SetValue(QVariant());
    checks.Post();
  }
  checks.SetRecNo(at);
}

void TScheduleChecksPage::CheckProviderChanged() {
  if (m_cascading || !hasChecks())
    return;
  TDataSet &checks = *ScheduleFrequencySP;
  const QVariant provider = checks.FieldByName(u"ServiceProviderCompanyID").Value();
  // The old technician is cleared along with the change, as he belongs to the provider just
  // replaced. This also happens when the provider was emptied; only the search for a technician is
  // skipped then.
  setOnChecks(S("ServiceProviderCompanyID"), provider, false, S("IssuedToContactID"));
  if (provider.isNull())
    return;
  OpenWith(*CheckTechnicianSP, {{S("CompanyID"), provider}});
  QVariant only;
  int active = 0;
  for (CheckTechnicianSP->First(); !CheckTechnicianSP->Eof(); CheckTechnicianSP->Next())
    if (!CheckTechnicianSP->FieldByName(u"InActive").AsBoolean()) {
      ++active;
      only = CheckTechnicianSP->FieldByName(u"CompanyContactID").Value();
    }
  CheckTechnicianSP->Close();
  // With contacts of which one is active and two are not, active is 1 and only holds that one.
  // With none or several active there is no single choice, and the technician stays cleared.
  if (active != 1)
    return;
  // setOnChecks has already reset the flag on its way out. Without setting it again, writing
  // IssuedToContactID could run CheckTechnicianChanged and give this technician to the other
  // checks of the frequency.
  m_cascading = true;
  const auto done = qScopeGuard([this] { m_cascading = false; });
  checks.Edit();
  checks.FieldByName(u"IssuedToContactID").SetValue(only);
  checks.Post();
}

void TScheduleChecksPage::CheckTechnicianChanged() {
  if (m_cascading || !hasChecks())
    return;
  setOnChecks(S("IssuedToContactID"), ScheduleFrequencySP->FieldByName(u"IssuedToContactID").Value(), false);
}

void TScheduleChecksPage::ScheduleProviderChosen() {
  if (!hasChecks())
    return;
  if (MessageDlg(S("Would you like to update the Checks with the selected Service Provider"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  // Goes to every check whatever its frequency. An empty provider in the schedule is passed on too
  // and empties the provider of each check.
  setOnChecks(S("ServiceProviderCompanyID"),
              m_form.ScheduleDetailsSP->FieldByName(u"ServiceProviderCompanyID").Value(), true, S("IssuedToContactID"));
}

void TScheduleChecksPage::ScheduleTechnicianChosen() {
  if (!hasChecks())
    return;
  if (MessageDlg(S("Would you like to update the Checks with the selected Technician for this Service Provider"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  const TDataSet &schedule = *m_form.ScheduleDetailsSP;
  const QVariant provider = schedule.FieldByName(u"ServiceProviderCompanyID").Value();
  // A null provider must not reach setOnChecks, where it would mean no filter and give the
  // technician to the checks of every provider.
  if (provider.isNull())
    return;
  // Only checks that already have the schedule's provider are written: with provider 5 in the
  // schedule and 5, 8, 5 in the checks, the first and third get the technician.
  setOnChecks(S("IssuedToContactID"), schedule.FieldByName(u"ServiceProviderContactID").Value(), true, {}, provider);
}
