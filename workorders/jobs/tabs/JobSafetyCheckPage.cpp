/*
 * Shows a job's safety checks with the answers of the current check below them and its sign-off
 * beside them. The constructor gets both data sets from DeclareComplianceLists, binds a grid to
 * each and then hooks the events of the list. Opening, scrolling or closing the list leads to
 * showSignature, which reads the current row anew, so the sign-off box has no state that could
 * fall out of step.
 */
#include "JobSafetyCheckPage.h"

#include "ADODataSet.h"
#include "ComplianceLists.h"
#include "DMMain.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "Utf8.h"

#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace FormBuilder;

TJobSafetyCheckPage::TJobSafetyCheckPage(TJobDetailsFrm &form) : QObject(&form) {
  setObjectName(S("JobSafetyCheckPage"));
  // The first pair of names is the list of checks and the second its detail; JobSafetyCheckID
  // carries the current check over to the answers.
  const TComplianceLists lists =
      DeclareComplianceLists(form, this, "SafetyCheckSP", "Job_GetSafetyCheck_ByJobID", "SafetyCheckAnswerSP",
                             "Job_GetSafetyCheckAnswer_ByJobSafetyCheckID", "JobSafetyCheckID");
  m_installed = lists.Installed;
  SafetyCheckSP = lists.List;
  SafetyCheckAnswerSP = lists.Detail;

  TPageParts parts = form.Parts();
  SafetyCheckGrid = parts.Grid({.Name = S("SafetyCheckGrid"),
                                .DataSet = SafetyCheckSP,
                                .Columns = {{S("SafetyCheckName"), 200, S("Safety Check")},
                                            {S("Technician"), 150, S("Technician")},
                                            {S("StartedDate"), 110, S("Started Date")},
                                            {S("CompletedDate"), 110, S("Completed Date")},
                                            {S("SafetyCheckStatusDesc"), 100, S("Status")}}});
  SafetyCheckAnswerGrid = parts.Grid({.Name = S("SafetyCheckAnswerGrid"),
                                      .DataSet = SafetyCheckAnswerSP,
                                      .Columns = {{S("Question"), 250, S("Question")},
                                                  {S("Answer"), 150, S("Answer")},
                                                  {S("Comment"), 150, S("Comment")},
                                                  {S("EnteredDate"), 110, S("Entered Date")},
                                                  {S("GPSLatitude"), 90, S("GPS Latitude")},
                                                  {S("GPSLongitude"), 90, S("GPS Longitude")}}});
  // Header clicks do not sort the answers, so they stay in the order the procedure returns them.
  SafetyCheckAnswerGrid->setSortingEnabled(false);
  for (QTableView *grid : {SafetyCheckGrid, SafetyCheckAnswerGrid})
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SignaturePnl = new QGroupBox(S("Sign off by "));
  SignaturePnl->setObjectName(S("SignaturePnl"));
  SignatureImage = new QLabel(SignaturePnl);
  SignatureImage->setObjectName(S("SignatureImage"));
  SignatureImage->setMinimumSize(200, 80);
  SignatureImage->setAlignment(Qt::AlignCenter);
  (new QVBoxLayout(SignaturePnl))->addWidget(SignatureImage);
  SafetyCheckTS = Column{Row{SafetyCheckGrid, SignaturePnl}, SafetyCheckAnswerGrid}.Page(S("SafetyCheckTS"));
  // The close is hooked as well as the open and the scroll, or the last technician and signature
  // would stay on show after the list is gone.
  for (auto *event : {&SafetyCheckSP->AfterOpen, &SafetyCheckSP->AfterScroll, &SafetyCheckSP->AfterClose})
    ChainEvent(*event, [this](TDataSet &ds) {
      // While controls are disabled, code may be stepping through the rows, and loading an image
      // for each passing row would be wasted work.
      if (!ds.ControlsDisabled())
        showSignature();
    });
}

// The current check's technician and signature, as stored.
void TJobSafetyCheckPage::showSignature() {
  // Active is tested first because this also runs after a close. A closed or empty list gives the
  // bare title and no image.
  const bool row = SafetyCheckSP->Active() && !SafetyCheckSP->IsEmpty();
  SignaturePnl->setTitle(S("Sign off by ") + (row ? SafetyCheckSP->FieldByName(u"Technician").AsString() : QString()));
  // Cleared before any loading, so the previous signature goes even when there is no row to load
  // one from.
  SignatureImage->clear();
  if (row)
    MainDM->LoadImageFromBlob(SafetyCheckSP->FieldByName(u"Signature"), SignatureImage);
}
