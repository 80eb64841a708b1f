/*
 * Edits a safety check audit with the runs chosen for it, each run's answers and a note on each
 * run. Runs are not inserted or deleted as dataset rows: AddJobSafetyChecks and
 * RemoveJobSafetyCheck call stored procedures and then read JobSafetyCheckSP again. That dataset's
 * current row drives the answers, the note, the job link and the remove action. The constructor
 * sets the base form's options, declares data and actions, builds the pages and calls FormCreate
 * last, in that order.
 */
#include "FrmSafetyCheckAudit.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DlgSafetyCheckSelect.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QTableView>

using namespace FormBuilder;

namespace {

// The object name and the registered class name both come from here and must stay the same.
const QString kAuditFormName = QStringLiteral("TSafetyCheckAuditFrm");

} // namespace

TSafetyCheckAuditFrm::TSafetyCheckAuditFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kAuditFormName);
  FormCaption = S("Safety Check Audit");
  WindowCaption = S("Safety Check Audit");
  FormPrimaryField = S("SafetyCheckAuditID");
  TableName = S("SafetyCheckAudit");
  ConnectionName = S("safety check audit");
  RemembersLastID = true;
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  SwitchImageIndex = -1;
  AuditCheckConnection = FormConnection;

  declareData();
  buildPages();
  FormCreate();
  if (CreationFailed())
    return;
}

void TSafetyCheckAuditFrm::declareData() {
  SafetyCheckAuditSP = DeclareMainDataSet("SafetyCheckAuditSP", "SafetyCheckAudit_Detail_SafetyCheckAuditID");
  JobSafetyCheckSP =
      DeclareRecordDataSet("JobSafetyCheckSP", "SafetyCheckAudit_GetSafetyCheck_BySafetyCheckAuditID");
  // Only the auditor's note is the auditor's to write.
  ChainEvent(JobSafetyCheckSP->AfterOpen, [](TDataSet &runs) {
    // Goes by the field's name, ignoring case, and runs after each open, so a column the procedure
    // gains later is locked without any change here.
    for (int field = 0; field < runs.FieldCount(); ++field)
      runs.Fields(field).ReadOnly = runs.Fields(field).FieldName().compare(u"Description", Qt::CaseInsensitive) != 0;
  });
  // The answers are those of the current run, whose JobSafetyCheckID is the procedure's parameter.
  SafetyCheckAnswerSP = DeclareDetailDataSet("SafetyCheckAnswerSP", "Job_GetSafetyCheckAnswer_ByJobSafetyCheckID",
                                             JobSafetyCheckSP, "JobSafetyCheckID");
  // The organisation's own company's contacts (none without one, or with
  // one that is no number), and the audit's own auditor, so that the box
  // shows a stored auditor whoever holds them; read again as the auditor
  // changes.
  ListAuditorSP = DeclareList("ListAuditorSP", "SafetyCheckAudit_ListAuditor",
                              {{.Param = S("CompanyID"),
                                .Value =
                                    [] {
                                      // A setting of "42" gives 42; blank text or "n/a" fails the
                                      // conversion and gives a null instead of 0.
                                      bool company = false;
                                      const int companyId =
                                          MainDM->GetProgramSetting(S("CompanyID")).trimmed().toInt(&company);
                                      return company ? QVariant(companyId) : QVariant();
                                    }},
                               {.Param = S("AuditorID"), .Source = SafetyCheckAuditSP, .SourceField = S("AuditorID")}});

  AddJobSafetyCheckAction = DeclareAction({.Name = S("AddJobSafetyCheckAction"),
                                           .Text = S("Add"),
                                           .Run = [this] { AddJobSafetyChecks(); },
                                           .ToolTip = S("Add Job Safety Check")});
  RemoveJobSafetyCheckAction = DeclareAction({.Name = S("RemoveJobSafetyCheckAction"),
                                              .Text = S("Remove"),
                                              .Run = [this] { RemoveJobSafetyCheck(); },
                                              .ToolTip = S("Remove Job Safety Check")});
  // Adding asks for no current row, because an audit without runs must be able to take its first
  // one. Removing, declared next, does ask for a row.
  DeclareStateRights()->Add(
      {.Target = AddJobSafetyCheckAction, .In = InEditing, .Rights = {S("AddJobSafetyCheckAction")}});
  DeclareStateRights()->Add({.Target = RemoveJobSafetyCheckAction,
                             .In = InEditing,
                             .Rights = {S("RemoveJobSafetyCheckAction")},
                             .RowOf = JobSafetyCheckSP});
  // The right checked is OpenJobDetailsAction, which differs from the action's own name. The job
  // opened is the current run's, taken from JobID.
  OpenJobAction = DeclareLinkAction(
      {.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("SafetyCheckGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"),
       .Source = JobSafetyCheckSP});
}

void TSafetyCheckAuditFrm::buildPages() {
  TFormFields top(*Fields, this);
  DetailPnl = FormBuilder::Form{top.Date(S("AuditDate"), S("Audit Date"), S("AuditDateEdit")), br,
                   top.Lookup(S("AuditorID"), S("Auditor"), ListAuditorSP, S("CompanyContactID"), {S("FullName")},
                              S("AuditorLuCmb")),
                   br, top.Memo(S("Description"), S("Description"), S("DescriptionMemo"))}
                  .Page(S("DetailPnl"), TemplateDetailsPanel);
  StateRules->Enable(DetailPnl, InEditing);
  // The panel goes in at the top of the template's box layout; with another kind of layout the
  // cast is null and nothing is inserted.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, DetailPnl);

  TPageParts parts = Parts();
  // No editing state is given, as the runs are picked in a dialog and not typed. The one writable
  // field, the note, has its own memo below.
  SafetyCheckGrid = parts.Grid({.Name = S("SafetyCheckGrid"),
                                .DataSet = JobSafetyCheckSP,
                                .Columns = {{S("JobID"), 70, S("Job ID")},
                                            {S("SafetyCheckName"), 200, S("Safety Check")},
                                            {S("Technician"), 150, S("Technician")},
                                            {S("StartedDate"), 120, S("Started Date")},
                                            {S("CompletedDate"), 120, S("Completed Date")},
                                            {S("SafetyCheckStatusDesc"), 100, S("Status")}},
                                .Menu = {OpenJobAction}});
  // Removing and opening a job act on a whole run, so a click marks the whole row.
  SafetyCheckGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SafetyCheckAnswerGrid = parts.Grid({.Name = S("SafetyCheckAnswerGrid"),
                                      .DataSet = SafetyCheckAnswerSP,
                                      .Columns = {{S("Question"), 300, S("Question")},
                                                  {S("Answer"), 80, S("Answer")},
                                                  {S("Comment"), 200, S("Comment")},
                                                  {S("EnteredDate"), 120, S("Entered Date")},
                                                  {S("GPSLatitude"), 90, S("GPS Latitude")},
                                                  {S("GPSLongitude"), 90, S("GPS Longitude")}}});
  // Keeps the answers in the sequence the procedure returns.
  SafetyCheckAnswerGrid->setSortingEnabled(false);
  // A second set of editors, bound to the current run and not to the audit. Both have a field
  // called Description: the audit's is in the panel above, this one is the note on the run.
  TFormFields runs(*BindingsFor(JobSafetyCheckSP), this);
  const TBoundField note = runs.Memo(S("Description"), S("Audit Note"), S("FindingMemo"));
  StateRules->Enable(note.Editor, InEditing);
  DetailsTS = Column{Header{S("Safety Check"), parts.ListButtons(AddJobSafetyCheckAction, RemoveJobSafetyCheckAction,
                                                                 S("AddJobSafetyCheckBtn"),
                                                                 S("RemoveJobSafetyCheckBtn"))},
                     SafetyCheckGrid, Header{S("Safety Check Answer")}, SafetyCheckAnswerGrid, FormBuilder::Form{note}}
                  .Page(S("DetailsTS"));
  AddDetailsPage(DetailsTS, S("Details"));
}

// The base form fills its defaults first; what follows touches only fields that are still null, so
// a value set there is kept.
void TSafetyCheckAuditFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  if (DataSet.FieldByName(u"AuditDate").IsNull())
    DataSet.FieldByName(u"AuditDate").SetValue(QDateTime::currentDateTime());
  if (DataSet.FieldByName(u"AuditorID").IsNull()) {
    // A user without a contact leaves the auditor empty, to be chosen by hand.
    const QVariant contact = MainDM->GetCompanyContactID();
    if (!contact.isNull())
      DataSet.FieldByName(u"AuditorID").SetValue(contact);
  }
}

// Opens the selection dialog and attaches each ticked run to this audit with its own procedure
// call.
void TSafetyCheckAuditFrm::AddJobSafetyChecks() {
  if (FormState == fsBrowse)
    return;
  // The dialog lives on the stack until the end of the function, so its table can still be read
  // after it closes. It searches on the form's connection, and so sees runs attached earlier in
  // this edit.
  TSafetyCheckSelectDlg dialog(this, QDate::currentDate(), AuditCheckConnection);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // Posts a note still being typed, which reading the rows again would otherwise drop.
  JobSafetyCheckSP->CheckBrowseMode();
  // Three ticked runs make three calls with the same audit key, so PrimaryID must already be set
  // for a new audit too. With none ticked, the rows are merely read again.
  for (const qint64 run : dialog.SelectedJobSafetyCheckIDs())
    Session->Call(S("SafetyCheckAudit_AddSafetyCheck"),
                  {{S("SafetyCheckAuditID"), PrimaryID}, {S("JobSafetyCheckID"), run}});
  JobSafetyCheckSP->Requery();
}

// Detaches the current run from the audit after a confirmation, then reads the rows again.
void TSafetyCheckAuditFrm::RemoveJobSafetyCheck() {
  // Repeats the conditions the action is enabled by, so a direct call outside an edit or without a
  // row does nothing.
  if (FormState == fsBrowse || !JobSafetyCheckSP->Active() || JobSafetyCheckSP->IsEmpty())
    return;
  // Any result other than Yes, such as closing the box, leaves the run in place.
  if (MessageDlg(tr("Are you sure you want to remove this job safety check?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  JobSafetyCheckSP->CheckBrowseMode();
  // The key passed is that of the link between audit and run, SafetyCheckAuditJobID, not the run's
  // own JobSafetyCheckID.
  Session->Call(S("SafetyCheckAudit_RemoveSafetyCheck"),
                {{S("SafetyCheckAuditJobID"), JobSafetyCheckSP->FieldByName(u"SafetyCheckAuditJobID").Value()}});
  JobSafetyCheckSP->Requery();
}

// Until this has run the form cannot be opened by its class name.
void RegisterSafetyCheckAuditForms() {
  RegisterFormClass(kAuditFormName, [] { return new TSafetyCheckAuditFrm; });
}
