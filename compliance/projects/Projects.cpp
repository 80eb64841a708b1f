/*
 * Ties two class name strings to factories, so a form is built only when its factory runs.
 */
#include "Projects.h"

#include "FormRegistry.h"
#include "FrmProjectDetail.h"
#include "FrmTrainingDetails.h"
#include "Utf8.h"

void RegisterProjectForms() {
  RegisterFormClass(S("TProjectDetailFrm"), [] { return new TProjectDetailFrm; });
  RegisterFormClass(S("TTrainingDetailsFrm"), [] { return new TTrainingDetailsFrm; });
}
