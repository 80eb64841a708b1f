#include "Projects.h"

#include "FormRegistry.h"
#include "FrmProjectDetail.h"
#include "Utf8.h"

void RegisterProjectForms() {
  RegisterFormClass(S("TProjectDetailFrm"), [] { return new TProjectDetailFrm; });
}
