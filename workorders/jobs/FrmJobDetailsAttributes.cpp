// The job's attributes on the "Information" page: the values a job gives
// the attributes its type defines, under their categories, each edited as
// its type says (lookup values from their table's list, dates with a
// picker), in the same inspector and stored text as every other record's
// attributes. Values are written on the job's connection inside its edit,
// so Save commits them with the job and Cancel drops them.
#include "FrmJobDetails.h"

#include "ADODataSet.h"
#include "AttributeInspector.h"
#include "JobInformationPage.h"
#include "Utf8.h"

#include <QGroupBox>
#include <QVBoxLayout>

void TJobDetailsFrm::buildAttributes() {
  AttributePnl = new QGroupBox(S("Attributes"), this);
  AttributePnl->setObjectName(S("AttributePnl"));
  AdditionalFieldInsp =
      new TAttributeInspector({.InspectorName = S("AdditionalFieldInsp"),
                               .DefinitionsProc = S("JobType_FieldDetail_ByJobTypeID"),
                               .OwnerTypeParam = S("JobTypeID"),
                               .DefinitionKey = S("JobTypeFieldID"),
                               .ListValuesProc = S("JobType_FieldValueDetail_ByJobTypeFieldID"),
                               .ValuesProc = S("Job_JobField_ByJobID"),
                               .ValuesName = S("JobFieldSP"),
                               .RecordKey = S("JobID"),
                               .CategoryTagPrefix = S("JobTypeFieldCategory"),
                               .LookupProcPrefix = S("JobTypeFieldLookupProc"),
                               .EditNamePrefix = S("JobTypeFieldEdit"),
                               .CaptionWidth = 147},
                              AttributePnl);
  AdditionalFieldInsp->SetConnection(JobConnection);
  JobFieldSP = AdditionalFieldInsp->Values();
  auto *box = new QVBoxLayout(AttributePnl);
  box->addWidget(AdditionalFieldInsp);
  InformationPage->Content->addWidget(AttributePnl);
  AttributePnl->hide();
  StateRules->Follow([this](int state) { AdditionalFieldInsp->SetReadOnly(state == fsBrowse); });

  // Save stores the value still being edited first.
  DeclareSaveStep({.Name = S("Store the attribute being edited"),
                   .Phase = TSavePhase::BeforeValidation,
                   .Order = -1200,
                   .Run =
                       [this] {
                         if (AttributePnl->isVisibleTo(this))
                           AdditionalFieldInsp->Flush();
                         return true;
                       }});
}

void TJobDetailsFrm::BuildAttributeInspector() {
  if (!AdditionalFieldInsp)
    return;
  // Cancel reads the job again once its edit is rolled back: what was
  // still being typed went with it, and must not be stored outside it.
  if (FormState == fsBrowse)
    AdditionalFieldInsp->Discard();
  const bool loaded = HasRecord() && PrimaryID > 0;
  const TField *type = loaded ? &JobsSP->FieldByName(u"JobTypeID") : nullptr;
  AdditionalFieldInsp->Load(loaded ? QVariant(PrimaryID) : QVariant(),
                            type && !type->IsNull() ? type->Value() : QVariant());
  AttributePnl->setVisible(AdditionalFieldInsp->RowCount() > 0);
}
