/*
 * Keeps a registry of typed program settings and reads and writes their values through one IniFile
 * object that works over a stored procedure. The constructor builds IniFile and then fills the
 * registry, where a setting is known by its kind and its position in that kind's list. A getter or
 * setter first looks up the record, which also sets IniFile->UserID to the owner of the value, and
 * then passes section and name to IniFile. That UserID is shared by all calls, so the lookup has
 * to come directly before each access.
 */
#include "DMSetting.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "MessageService.h"
#include "SQLini.h"

// Starts as null, and the constructor does not assign it, so code that uses it must reckon with
// null until its creator has set it.
TSettingDM *SettingDM = nullptr;

namespace {

// The section goes to IniFile with the setting's name on each read and write. Changing one of
// these texts therefore makes every setting registered under it look for its value in another
// section.
const QString kApplication = QStringLiteral("Application");
const QString kReport = QStringLiteral("Report");
const QString kProject = QStringLiteral("Project");
const QString kJob = QStringLiteral("Job");

} // namespace

// MainDM is looked at once here for the connection and the cache: if it is still null, this object
// gets neither, even when MainDM appears later.
TSettingDM::TSettingDM(QObject *parent) : QObject(parent) {
  // Owned through the QObject parent, while IniFile is a member. Members are destroyed before the
  // QObject base deletes its children, so IniFile, which keeps a pointer to this procedure, goes
  // first.
  SettingsSP = new TADOStoredProc(this);
  SettingsSP->setObjectName(QStringLiteral("SettingsSP"));
  SettingsSP->SetProcedureName(QStringLiteral("sa_ProgramSettings;1"));
  IniFile = std::make_unique<TsaSQLini>();
  IniFile->setObjectName(QStringLiteral("IniFile"));
  IniFile->StoredProcedure = SettingsSP;
  IniFile->UserID = 1;
  if (MainDM) {
    SettingsSP->SetConnection(MainDM->ADOConnection);
    // A borrowed pointer: the cache stays owned by MainDM, so IniFile must not be used after
    // MainDM has released it.
    IniFile->Cache = MainDM->SettingsCache.get();
  }
  DataModuleCreate();
}

TSettingDM::~TSettingDM() = default;

// The index stored in the record is the list's size before the insertion, which is the position
// the record then takes: the first setting gets 0, the next 1. The lookup for reading compares the
// two again.
void TSettingDM::AddIntSetting(const QString &name, const QString &section, int defaultValue, bool global) {
  IntSettings.push_back({name, section, defaultValue, global, int(IntSettings.size())});
}

void TSettingDM::AddStringSetting(const QString &name, const QString &section, const QString &defaultValue,
                                  bool global) {
  StringSettings.push_back({name, section, defaultValue, global, int(StringSettings.size())});
}

// Each kind counts from 0 on its own, so an index means nothing without its kind: 0 is AlertExpiry
// among the integers but AutoSetContract among the booleans.
void TSettingDM::AddBoolSetting(const QString &name, const QString &section, bool defaultValue, bool global) {
  BoolSettings.push_back({name, section, defaultValue, global, int(BoolSettings.size())});
}

void TSettingDM::AddNumericSetting(const QString &name, const QString &section, double defaultValue, bool global) {
  NumericSettings.push_back({name, section, defaultValue, global, int(NumericSettings.size())});
}

// Other units read these by kind and index: the order below is fixed.
void TSettingDM::DataModuleCreate() {
  // Emptying the lists first lets the numbering start at 0 again. If this ran twice without it,
  // the second round would be appended behind the first and each setting would be registered
  // twice.
  IntSettings.clear();
  StringSettings.clear();
  BoolSettings.clear();
  NumericSettings.clear();
  DateSettings.clear();
  VarSettings.clear();

  // Row order decides the index: MaxRenderPage is the eighth row and so has index 7. A row
  // inserted above it would make callers that ask for 7 get its neighbour, so new rows belong at
  // the end. The section is a reference to one of the constants above, which outlive this
  // function.
  const struct {
    const char *name;
    const QString &section;
    int value;
  } ints[] = {
      {"AlertExpiry", kApplication, 60},
      {"AlertInsuranceWarning", kApplication, 30},
      {"AlertContractWarning", kApplication, 30},
      {"AlertAssetWarning", kApplication, 30},
      {"AlertTrainingWarning", kApplication, 30},
      {"AlertBookingWarning", kApplication, 30},
      {"ServiceReportDocumentCategory", kApplication, 0},
      {"MaxRenderPage", kReport, 1000},
      {"SchedulePlanMonthBefore", kApplication, 12},
      {"SchedulePlanMonthAfter", kApplication, 12},
      {"BudgetType", kApplication, 0},
      {"MaintenanceSheetDocumentCategory", kApplication, 0},
      {"InsuranceGracePeriod", kApplication, 0},
      {"RequisitionCostType", kApplication, 0},
      {"RequisitionAssetStatus", kApplication, 0},
      {"AccountDebtorSegmentID", kApplication, 0},
      {"QRCodeMinLabourMinutes", kApplication, 15},
      {"JobStatusSearchID", kApplication, 0},
      {"MaxDocumentSize", kApplication, 5},
      {"QRCodeStartPhotoDocumentCategory", kApplication, 0},
      {"QRCodeCompletedPhotoDocumentCategory", kApplication, 0},
  };
  for (const auto &s : ints)
    AddIntSetting(QLatin1String(s.name), s.section, s.value, true);

  // These rows carry no section because the loop below registers them all under kApplication; a
  // boolean for another section needs a section column here, as in the other tables.
  const struct {
    const char *name;
    bool value;
  } bools[] = {
      {"AutoSetContract", false},
      {"RestoreSplitter", true},
      {"ShowJobScope", false},
      {"SSO_AzureAD", false},
      {"CreateAdditionalCostWithPO", true},
      {"TimesheetRequireCommentToSave", false},
      {"AutoAttachPurchaseOrderToJobCost", false},
      {"FilterControllerBySite", false},
      {"ResetStartDateWhenIssuingJob", true},
      {"PurchaseInvoiceItemShowFixedCost", false},
      {"SyncTabletByRegion", false},
      {"QRCodeCaptureScheduleComment", false},
      {"EnableSaleContract", true},
      {"BranoValidateBuilding", true},
      // Guests are let in only once an administrator says so.
      {"BranoAllowGuestAccess", false},
      {"ShowRowNumberInResultGrid", true},
      {"QRCodeFilterJobBaseOnDate", false},
      {"ALCreateInspectionJob", true},
      {"ContractFromJobs", false},
      {"DisableStandardLogin", false},
  };
  for (const auto &s : bools)
    AddBoolSetting(QLatin1String(s.name), kApplication, s.value, true);

  // The only numeric setting registered here, so its index is 0.
  AddNumericSetting(QStringLiteral("TimesheetInterval"), kApplication, 0, true);

  const struct {
    const char *name;
    const QString &section;
    const char *value;
  } strings[] = {
      {"WebServiceURL", kReport, "http://localhost/TvqReport/TvqReport.dll/soap/ITvqReport"},
      {"MAPURL", kApplication, ""},
      {"QJWebServiceURL", kApplication, ""},
      {"LabelBudget", kProject, "Budget"},
      {"LabelEstimated", kProject, "Estimated"},
      {"LabelFixed", kProject, "Fixed"},
      {"LabelProjectedTotal", kProject, "Projected Total"},
      {"LabelCostToDate", kProject, "Cost To Date"},
      {"LabelBudgetBalance", kProject, "Budget Balance"},
      {"LabelCostPaid", kProject, "Cost Paid"},
      {"LabelDateRequestRec", kJob, "Received"},
      {"LabelDateResponseReq", kJob, "Response Required"},
      {"LabelDateRequired", kJob, "Required"},
      {"LabelDatePricedUp", kJob, "Priced Up"},
      {"LabelDateInternalAccept", kJob, "Internal Accepted"},
      {"LabelDateApprovalReq", kJob, "Approval Required"},
      {"LabelDateApproved", kJob, "Approved"},
      {"LabelDateIssuedTo", kJob, "Issued"},
      {"LabelDateStartDate", kJob, "Attendance Rquired By"},
      {"LabelDateResponseRec", kJob, "Response Received"},
      {"LabelDateCompleted", kJob, "Completed"},
      {"LabelDateInvoiced", kJob, "Sales Invoiced"},
      {"LabelDateSupReportRec", kJob, "Supplier Report Received"},
      {"LabelDateSupInvRec", kJob, "Supplier Invoice Received"},
      {"LabelDateSupInvPaid", kJob, "Supplier Invoice Paid"},
      {"LabelDateQuoteRec", kJob, "Quote Received"},
      {"LabelDateQuoteRequest", kJob, "Quote Requested"},
      {"LabelDateQuoteRequired", kJob, "Quote Required"},
      {"LabelDateQuoteApproved", kJob, "Quote Approved"},
      {"LabelDateQuoteAccepted", kJob, "Quote Accepted"},
      {"LabelDateAttended", kJob, "Attended"},
      {"LabelDateApprovalRequested", kJob, "Approval Requested"},
      {"LabelDateReportRequested", kJob, "Supplier Report Requested"},
      {"LabelDateInvoiceRequested", kJob, "Supplier Invoice Requested"},
      {"LabelDateQARequested", kJob, "QA Requested"},
      {"LabelDateQAApproved", kJob, "QA Approved"},
      {"LabelDateRequestRejected", kJob, "Request Rejected"},
      {"LabelDateJobDeleted", kJob, "Job Deleted"},
      {"LabelDatePaymentDue", kJob, "Payment Due"},
      {"LabelJobRefNo", kJob, "Ref. No"},
      {"PhoneMask", kApplication, ""},
      {"MobileMask", kApplication, ""},
      {"LabelSiteBudget", kApplication, "Site Budget"},
      {"LabelContractFinancialNonRoutine", kApplication, "Non Routine"},
      {"LabelJobAgreedCompleteDate", kJob, "Agreed Completed"},
      {"LabelJobApprovalRejectedDate", kJob, "Approval Rejected"},
      {"ABNMask", kApplication, ""},
      {"ACNMask", kApplication, ""},
      {"LabelRequisitionNoItem", kApplication, "Can't find item"},
      {"LabelDateApprovalOnhold", kApplication, "Approval Onhold"},
      {"LabelDateQuoteRejected", kApplication, "Quote Rejected"},
      {"LabelDateRecommendRequest", kApplication, "Recommend Request"},
      {"LabelDateInvoiceRecommended", kApplication, "Invoice Recommended"},
      {"LabelDateInvoiceApproved", kApplication, "Invoice Approved"},
      {"LabelJobDatePlanAttendance", kApplication, "Plan Attendance"},
      {"LabelJobDateMoveToBacklog", kApplication, "Move to Backlog"},
      {"LabelJobDateQuoteOnhold", kApplication, "Quote Onhold"},
      {"LabelJobDateSaleInvoiceSent", kApplication, "Sales Invoice Sent"},
      {"LabelJobDateSaleInvoicePaid", kApplication, "Sales Invoice Paid"},
      {"AzureADClientID", kApplication, ""},
      {"AzureADClientSecret", kApplication, ""},
      {"WebBaseURL", kApplication, ""},
      {"AzureADTenantID", kApplication, ""},
      {"LabelRootCause", kJob, "Root Cause"},
      {"QJAPIURL", kApplication, ""},
      {"QJAPIToken", kApplication, ""},
  };
  // Defaults are decoded as UTF-8, so a label may hold characters beyond ASCII; names are taken as
  // Latin-1 and should stay plain ASCII.
  for (const auto &s : strings)
    AddStringSetting(QLatin1String(s.name), s.section, QString::fromUtf8(s.value), true);
}

// Global values are kept under user 1, others under the user logged in at the time of the call, or
// 0 while there is no MainDM. MainDM->UserID is read afresh each time, so a change of user takes
// effect at the next access. DataModuleCreate registers its settings as global.
void TSettingDM::pointAt(bool global) { IniFile->UserID = global ? 1 : (MainDM ? MainDM->UserID : 0); }

template <class T>
const TSettingRecord<T> *TSettingDM::readable(const std::vector<TSettingRecord<T>> &settings, int index) {
  // The sign is tested before the cast, since a negative index turned into size_t would become a
  // huge number.
  const TSettingRecord<T> *record =
      index >= 0 && size_t(index) < settings.size() ? &settings[size_t(index)] : nullptr;
  // With 21 integer settings, index 21 has no record: the message shows "Header: 21 Array: -1" and
  // the caller gets null. UserID then keeps the value of the previous access.
  if (!record || record->Index != index) {
    ShowMessage(QStringLiteral("Setting index mismatch. Header: %1 Array: %2").arg(index).arg(record ? record->Index : -1));
    return nullptr;
  }
  pointAt(record->Global);
  // Points into the vector, so it holds only until that list grows or is cleared; the getters use
  // it at once and do not keep it.
  return record;
}

template <class T>
const TSettingRecord<T> &TSettingDM::writable(const std::vector<TSettingRecord<T>> &settings, int index) {
  // Unlike a read, which can fall back to a neutral value, a write to an unknown index throws,
  // before UserID is touched or anything is written.
  if (index < 0 || size_t(index) >= settings.size())
    throw Exception(QStringLiteral("Setting index %1 is not registered.").arg(index));
  const TSettingRecord<T> &record = settings[size_t(index)];
  pointAt(record.Global);
  return record;
}

int TSettingDM::GetIntSetting(int index) {
  const TIntSetting *s = readable(IntSettings, index);
  // The registered default goes along only for a known setting; a bad index gives 0, not a
  // default. The other getters do the same with an empty string, false and 0.0.
  return s ? IniFile->ReadInteger(s->Section, s->Name, false, s->Default) : 0;
}

QString TSettingDM::GetStringSetting(int index) {
  const TStringSetting *s = readable(StringSettings, index);
  return s ? IniFile->ReadString(s->Section, s->Name, false, s->Default) : QString();
}

bool TSettingDM::GetBoolSetting(int index) {
  const TBoolSetting *s = readable(BoolSettings, index);
  return s ? IniFile->ReadBool(s->Section, s->Name, false, s->Default) : false;
}

double TSettingDM::GetNumericSetting(int index) {
  const TNumericSetting *s = readable(NumericSettings, index);
  return s ? IniFile->ReadFloat(s->Section, s->Name, false, s->Default) : 0.0;
}

void TSettingDM::SetIntSetting(int index, int value) {
  // Must come before the write, because it also selects the user under whom the value is stored.
  const TIntSetting &s = writable(IntSettings, index);
  IniFile->WriteInteger(s.Section, s.Name, false, value);
}

void TSettingDM::SetStringSetting(int index, const QString &value) {
  const TStringSetting &s = writable(StringSettings, index);
  IniFile->WriteString(s.Section, s.Name, false, value);
}

void TSettingDM::SetBoolSetting(int index, bool value) {
  const TBoolSetting &s = writable(BoolSettings, index);
  IniFile->WriteBool(s.Section, s.Name, false, value);
}

void TSettingDM::SetNumericSetting(int index, double value) {
  const TNumericSetting &s = writable(NumericSettings, index);
  IniFile->WriteFloat(s.Section, s.Name, false, value);
}
