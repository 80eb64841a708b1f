#include "ProgramForms.h"

#include "Documents.h"
#include "FrmAssetTypeDetails.h"
#include "FrmCompanyDetails.h"
#include "FrmKeyDetail.h"
#include "FrmSecurityAdmin.h"
#include "FrmSiteDetails.h"
#include "FrmUserDetails.h"
#include "Purchasing.h"
#include "Reporting.h"

void RegisterProgramForms() {
  RegisterSecurityAdminForms();
  RegisterCoreForms();
  RegisterDocumentForms();
  RegisterCompanyForms();
  RegisterSiteForms();
  RegisterKeyForms();
  RegisterAssetTypeForms();
  RegisterPurchasingForms();
  RegisterReportingForms();
}
