#include "ProgramForms.h"

#include "Documents.h"
#include "FrmCompanyDetails.h"
#include "FrmSecurityAdmin.h"
#include "FrmUserDetails.h"

void RegisterProgramForms() {
  RegisterSecurityAdminForms();
  RegisterCoreForms();
  RegisterDocumentForms();
  RegisterCompanyForms();
}
