/*
 * Gathers the form registration of the program's subsystems into one unconditional run of calls,
 * so that the start-up code depends on a single function rather than on each subsystem's header.
 */
#include "ProgramForms.h"

#include "DlgCreateSalesJob.h"
#include "DlgDefect.h"
#include "DlgSplitDetail.h"
#include "Documents.h"
#include "FrmAssetDetails.h"
#include "FrmAssetTypeDetails.h"
#include "FrmCompanyDetails.h"
#include "FrmInventoryDetails.h"
#include "FrmJobDetails.h"
#include "FrmKeyDetail.h"
#include "FrmPettyCash.h"
#include "FrmPurchaseInvoice.h"
#include "FrmSaleInvoice.h"
#include "FrmSecurityAdmin.h"
#include "FrmSiteDetails.h"
#include "FrmStoreDetails.h"
#include "FrmUserDetails.h"
#include "Purchasing.h"
#include "Reporting.h"
#include "Schedules.h"
#include "WorkOrderSetup.h"
#include "DlgDynamicLookupMaintenance.h"
#include "DlgApplicationDetails.h"
#include "Projects.h"
#include "SafetyForms.h"
#include "FrmLease.h"
#include "DlgSysAdmin.h"
#include "FrmDataTableMaintenance.h"
#include "BookingForms.h"
#include "DlgCheckSetup.h"
#include "FrmVerifiedImport.h"
#include "DlgSubmitFeedbackWizard.h"
#include "Permits.h"
#include "FrmALTenant.h"

// main calls this before it constructs TStartup, so registration is over by the time start-up
// runs. These are explicit calls: a new subsystem that follows this pattern needs both its header
// included above and its own call here, as including the header alone does not run the function.
// No result is collected from the calls.
void RegisterProgramForms() {
  RegisterSecurityAdminForms();
  RegisterCoreForms();
  RegisterDocumentForms();
  RegisterCompanyForms();
  RegisterSiteForms();
  RegisterKeyForms();
  RegisterAssetTypeForms();
  RegisterInventoryForms();
  RegisterStoreForms();
  RegisterWorkOrderSetupForms();
  RegisterAssetForms();
  RegisterJobForms();
  RegisterDefectViewer();
  RegisterPurchasingForms();
  RegisterSaleInvoiceForms();
  RegisterPettyCashForms();
  RegisterPurchaseInvoiceForms();
  RegisterCostDisbursementForms();
  RegisterSplitDetailForms();
  RegisterScheduleForms();
  RegisterReportingForms();
  RegisterLookupForms();
  RegisterApplicationSettingsForms();
  RegisterProjectForms();
  RegisterSafetyForms();
  RegisterLeaseForms();
  RegisterSysAdminForms();
  RegisterDataTableForms();
  RegisterBookingForms();
  RegisterCheckSetupForms();
  RegisterVerifiedImportForms();
  RegisterSupportForms();
  RegisterPermitForms();
  RegisterTenantForms();
}
