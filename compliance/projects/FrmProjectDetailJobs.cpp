// Jobs raised from project items: a new job form filled from the project
// and the item, or the item's job once it has one.

#include "FrmProjectDetail.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormRegistry.h"
#include "Utf8.h"

namespace {

// A key held as text by a program option; null when empty or not a key.
QVariant optionKey(const QString &option) {
  bool ok = false;
  const qint64 key = MainDM->GetProgramSetting(option).trimmed().toLongLong(&ok);
  return ok ? QVariant(key) : QVariant();
}

} // namespace

void TProjectDetailFrm::CreateJob(TProjectItemSide &side) {
  TDataSet &items = *side.Items;
  if (FormState != fsBrowse || !HasRecord() || !items.Active() || items.IsEmpty())
    return;
  // Read again first: an item that got its job meanwhile opens that one.
  const qint64 itemId = items.FieldByName(u"ProjectItemID").AsLargeInt();
  items.Requery();
  if (items.IsEmpty() || !items.Locate(S("ProjectItemID"), itemId))
    return;
  const qint64 jobId = items.FieldByName(u"JobID").AsLargeInt();
  if (jobId != 0) {
    OpenRecordFormOnRecord(S("TJobDetailsFrm"), jobId, true);
    return;
  }
  auto *job = qobject_cast<TProjectTemplateMaintenanceFrm *>(OpenRecordFormForSearch(S("TJobDetailsFrm")));
  if (!job)
    return;
  job->SetFormState(fsInsert);
  if (job->FormState != fsInsert || !job->MainDataSet)
    return;
  TDataSet &row = *job->MainDataSet;
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
  const TDataSet &project = *ProjectDetailSP;
  // In this order: the job form's reactions to a field run as it is set,
  // and what comes later wins over what they set.
  const auto set = [&row](const char16_t *field, const QVariant &value) { row.FieldByName(field).SetValue(value); };
  const auto fromProject = [&project](const char16_t *field) { return project.FieldByName(field).Value(); };
  const auto fromItem = [&items](const char16_t *field) { return items.FieldByName(field).Value(); };
  set(u"CallerName", fromProject(u"ProjectName"));
  set(u"SiteID", fromProject(u"SiteID"));
  set(u"BuildingSiteID", fromProject(u"SiteBuildingID"));
  set(u"ClientCompanyID", fromProject(u"ClientCompanyID"));
  set(u"CompanyDepartmentID", fromProject(u"CompanyDepartmentID"));
  set(u"ControlledBy", fromProject(u"ProjectLeaderContactID"));
  if (!side.Variation)
    set(u"CompanyTenantID", fromProject(u"CompanyTenantID"));
  set(u"ProjectID", fromItem(u"ProjectID"));
  set(u"ProjectVariationID", fromItem(u"ProjectVariationID"));
  set(u"ProjectGroupID", fromItem(u"ProjectGroupID"));
  set(u"ProjectItemID", fromItem(u"ProjectItemID"));
  set(u"FunctionID", fromItem(u"FunctionID"));
  set(u"ServiceTypeID", fromItem(u"ServiceTypeID"));
  set(u"IssuedToCompanyID", fromItem(u"IssuedToCompanyID"));
  set(u"IssuedToContactID", fromItem(u"IssuedToContactID"));
  set(u"JobDesc", fromItem(u"ItemDescription"));
  set(u"EstimatedPrice", fromItem(u"EstimatePrice"));
  set(u"FixedPrice", fromItem(u"FixedPrice"));
  set(u"RequiredHours", fromItem(u"RequiredHours"));
  set(u"JobTypeID", optionKey(S("ProjectJobTypeID")));
  set(u"JobPriorityID", optionKey(S("ProjectJobPriorityID")));
  set(u"AccountID", fromItem(u"AccountID"));
  if (!items.FieldByName(u"RequiredDate").IsNull())
    set(u"RequiredDate", fromItem(u"RequiredDate"));
  else if (!project.FieldByName(u"TargetCompletedDate").IsNull())
    set(u"RequiredDate", fromProject(u"TargetCompletedDate"));
  set(u"ClientPurchaseOrderNo", fromItem(u"RefNo"));
  set(u"CallerLocation", fromItem(u"Location"));
  set(u"EstimatedCharge", fromItem(u"EstimatedCharge"));
  set(u"FixedCharge", fromItem(u"FixedCharge"));
}
