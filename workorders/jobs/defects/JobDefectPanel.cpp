/*
 * Shows the defects of one job asset on the job form and carries out what the user does with them.
 * SetJobAsset keeps the two ids and reads the list; the actions then work on the list's current
 * row, through a dialog or a server procedure, and read the list again when something may have
 * changed. The reads and the changes made here go through the form's job connection, so the list
 * reflects work that is still inside the job's edit. JobLoaded is for the form to call when
 * another job is shown, as the job commands appear for schedule jobs alone.
 */
#include "JobDefectPanel.h"

#include "DlgCreateDefectJob.h"
#include "DlgDefect.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmJobDetails.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

// The open jobs of the site a defect may be added to.
TPickerDecl DefectJobPicker() {
  // A single choice, unlike the standard defects: AttachDefect takes the one picked record and
  // uses its key, the JobID, as the job to add to.
  return {.ObjectName = S("DefectJobListDlg"),
          .Title = S("Lookup"),
          .Procedure = S("Job_DefectList_BySite"),
          .ListName = S("Job_DefectList_BySiteSP"),
          .GridName = S("DefectJobListGrid"),
          .KeyField = S("JobID"),
          .Columns = {{S("JobID"), 60, S("JobID")},
                      {S("JobDesc"), 220, S("Job Description")},
                      {S("RequiredDate"), 90, S("Required Date")},
                      {S("SiteName"), 120, S("Site")},
                      {S("Client"), 120, S("Client")},
                      {S("JobTypeDesc"), 100, S("Job Type")},
                      {S("JobStatusDescription"), 100, S("Job Status")}},
          .Size = {820, 300}};
}

// False as well while no job is loaded, so the schedule commands stay hidden then.
bool IsScheduleJob(TJobDetailsFrm &form) {
  return form.JobsSP->Active() && !form.JobsSP->IsEmpty() && !form.JobsSP->FieldByName(u"ScheduleID").IsNull();
}

} // namespace

// The form is the parent, so the panel goes when the form does, and the reference to the form
// holds for the panel's whole life.
TJobDefectPanel::TJobDefectPanel(TJobDetailsFrm &form, QWidget *host) : QObject(&form), m_form(form) {
  setObjectName(S("JobDefectPanel"));
  JobAssetDefectSP =
      NewStoredProc(this, "JobAssetDefectSP", "JobAsset_GetDefect_ByJobAssetID", form.JobConnection);

  // The inner function copies run because the action outlives this constructor; capturing by
  // reference is good enough for the outer one, which is called only here.
  const auto action = [&](const char *name, const char *text, std::function<void()> run, TStateSet in,
                          const char *category = nullptr, const char *right = nullptr) {
    return form.DeclareAction({.Name = S(name),
                               .Text = S(text),
                               .Run = [this, run] { RunGuarded(&m_form, run); },
                               .EnabledIn = in,
                               .Category = category ? S(category) : QString(),
                               .Right = right ? S(right) : QString()});
  };
  AddDefectAction = action("AddDefectAction", "Add Defect", [this] { AddDefect(); }, InEditing);
  DeleteDefectAction = action("DeleteDefectAction", "Delete Defect", [this] { DeleteDefect(); }, InEditing);
  // Adding and deleting need the job in edit, while creating a repair job waits until the form is
  // back in browse.
  CreateDefectJobAction = action("CreateDefectJobAction", "Create Job", [this] { CreateDefectJob(); }, InBrowse);
  OpenDefectJobAction = action("OpenDefectJobAction", "Open Job", [this] { OpenDefectJob(); }, InAnyState,
                               "DefectGrid", "OpenJobDetailsAction");
  AttachDefectAction = action("AttachDefectAction", "Add To Job", [this] { AttachDefect(); }, InAnyState, "DefectGrid");
  RemoveDefectFromJobAction = action("RemoveDefectFromJobAction", "Remove From Job", [this] { RemoveDefectFromJob(); },
                                     InAnyState, "DefectGrid");

  TPageParts parts(host, form.StateRules);
  TGridLink *link = nullptr;
  // JobLoaded hides columns by position, so the order here is part of its contract: counted from
  // 0, Charge Required is 6 and Job ID is 8. A column put in before them means changing those
  // numbers.
  DefectGrid = parts.Grid({.Name = S("DefectGrid"),
                           .DataSet = JobAssetDefectSP,
                           .Columns = {{S("JobAssetDefectID"), 60, S("Defect ID")},
                                       {S("DefectDate"), 90, S("Defect Date")},
                                       {S("DefectDesc"), 200, S("Description")},
                                       {S("Location"), 100, S("Location")},
                                       {S("Comment"), 140, S("Comment")},
                                       {S("EstimatedHours"), 70, S("Estimated Hours")},
                                       {S("ChargeRequired"), 60, S("Charge Required")},
                                       {S("CompletedDate"), 90, S("Completed Date")},
                                       {S("JobID"), 60, S("Job ID")},
                                       {S("JobAssetID"), 0, QString(), false}},
                           .DoubleClick = nullptr,
                           .Menu = {OpenDefectJobAction, AttachDefectAction, RemoveDefectFromJobAction}},
                          &link);
  // A defect an earlier inspection found, which this job does not repair,
  // is grey; the selected cell stands on the lightened highlight.
  new TRowColours(
      DefectGrid,
      [this](int row, int) {
        TCellColours colours;
        // Read by row number and not from the current record, because the grid paints many rows
        // while one stays current.
        const QVariant jobAsset =
            JobAssetDefectSP->ValueAt(row, JobAssetDefectSP->FieldByName(u"JobAssetID").Index());
        const QVariant job = JobAssetDefectSP->ValueAt(row, JobAssetDefectSP->FieldByName(u"JobID").Index());
        // Both must differ for grey. With job asset 7 on job 50, a defect of job asset 5 attached
        // to job 50 keeps its colour; the same defect with no job reads as 0 and turns grey. The
        // ids are read at painting time, so the colours follow SetJobAsset.
        if (jobAsset.toLongLong() != m_jobAssetId && job.toLongLong() != m_form.PrimaryID)
          colours.Text = QColor(Qt::gray);
        return colours;
      },
      TSelectedCell::BoldOnLightenedHighlight);
  // The button goes through the action and so shares its guard, and a disabled action ignores the
  // trigger. View has no action and brings its own guard.
  NewDefectBtn = parts.Button(S("NewDefectBtn"), S("+"), [this] { AddDefectAction->trigger(); });
  DeleteDefectBtn = parts.Button(S("DeleteDefectBtn"), S("-"), [this] { DeleteDefectAction->trigger(); });
  ViewDefectBtn = parts.Button(S("ViewDefectBtn"), S("..."), [this] { RunGuarded(&m_form, [this] { ViewDefect(); }); });
  CreateDefectJobBtn =
      parts.Button(S("CreateDefectJobBtn"), S("Create Job"), [this] { CreateDefectJobAction->trigger(); });
  for (QPushButton *button : {NewDefectBtn, DeleteDefectBtn, ViewDefectBtn, CreateDefectJobBtn})
    button->setParent(host);
  // The buttons have their own state rules, apart from those of the actions they trigger; the two
  // must be kept alike.
  form.StateRules->Enable(NewDefectBtn, InEditing);
  form.StateRules->Enable(DeleteDefectBtn, InEditing);
  form.StateRules->Enable(CreateDefectJobBtn, InBrowse);
  DefectGrid->setParent(host);
  Column{Row{NewDefectBtn, DeleteDefectBtn, ViewDefectBtn, st, CreateDefectJobBtn}, DefectGrid}.AttachTo(host);
}

// View stays visible for other jobs too, so their defects can still be opened.
void TJobDefectPanel::JobLoaded() {
  const bool schedule = IsScheduleJob(m_form);
  for (QAction *a : {AddDefectAction, DeleteDefectAction, CreateDefectJobAction, OpenDefectJobAction})
    a->setVisible(schedule);
  for (QPushButton *b : {NewDefectBtn, DeleteDefectBtn, CreateDefectJobBtn})
    b->setVisible(schedule);
  // Charge Required and Job ID, by their positions in the grid's declaration.
  DefectGrid->setColumnHidden(6, !schedule);
  DefectGrid->setColumnHidden(8, !schedule);
}

// The asset's number is kept beside the job asset's because a new defect stores both, and its
// standard defects are looked up by asset.
void TJobDefectPanel::SetJobAsset(qint64 JobAssetID, qint64 AssetID) {
  m_jobAssetId = JobAssetID;
  m_assetId = AssetID;
  reread();
}

void TJobDefectPanel::reread() {
  // Without a job asset the list is closed, so the rows of the previous one do not stay on show.
  if (m_jobAssetId > 0)
    OpenWith(*JobAssetDefectSP, {{S("JobAssetID"), m_jobAssetId}});
  else
    JobAssetDefectSP->Close();
}

bool TJobDefectPanel::hasDefect() const { return JobAssetDefectSP->Active() && !JobAssetDefectSP->IsEmpty(); }

// 0 stands for no row, so callers can test for a value above 0 without asking first whether the
// list has one.
qint64 TJobDefectPanel::current(const char16_t *field) const {
  return hasDefect() ? JobAssetDefectSP->FieldByName(field).AsLargeInt() : 0;
}

void TJobDefectPanel::AddDefect() {
  if (m_jobAssetId <= 0)
    return;
  // Declared outside the block because the dialog is gone by the time the answer is used: its edit
  // is over before the listener runs and the list is read again.
  bool completed = false;
  {
    TDefectDlg dialog(&m_form);
    dialog.LoadJobAsset(m_form.JobConnection, m_jobAssetId);
    dialog.NewDefect(m_jobAssetId, m_assetId);
    // Comes last, when the document page exists and the new row is filled in.
    dialog.SetReadOnly(m_form.FormState == fsBrowse);
    if (dialog.exec() != QDialog::Accepted)
      return;
    completed = dialog.IsCompleted();
  }
  // The listener is optional, and it is told before the list is read again.
  if (DefectAdded)
    DefectAdded(completed);
  reread();
}

void TJobDefectPanel::ViewDefect() {
  if (m_form.PrimaryID <= 0 || !hasDefect())
    return;
  TDefectDlg dialog(&m_form);
  // Takes the job asset of the row, not m_jobAssetId: the list can hold defects of an earlier
  // inspection, and the risk matrix is read for the job asset the defect belongs to.
  dialog.LoadJobAsset(m_form.JobConnection, current(u"JobAssetID"));
  dialog.OpenDefect(current(u"JobAssetDefectID"));
  dialog.SetReadOnly(m_form.FormState == fsBrowse);
  // In browse the dialog is read only and its OK counts as Cancel, so looking at a defect does not
  // cause a reread.
  if (dialog.exec() == QDialog::Accepted)
    reread();
}

void TJobDefectPanel::DeleteDefect() {
  if (!hasDefect())
    return;
  // Tested before the question, so the user is not asked to confirm a delete that would then be
  // refused.
  if (current(u"JobID") > 0) {
    MessageDlg(tr("Delete failed. Can not delete defect attached to job."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               &m_form);
    return;
  }
  if (MessageDlg(tr("Are you sure you want to delete this defect?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  Call(*m_form.JobConnection, S("JobAssetDefect_Delete"), {{S("JobAssetDefectID"), current(u"JobAssetDefectID")}});
  reread();
}

void TJobDefectPanel::CreateDefectJob() {
  TCreateDefectJobDlg dialog(&m_form);
  // Takes the whole job, not just the job asset shown here; the reread then brings in the job
  // numbers the listed defects have gained.
  dialog.LoadJob(m_form.PrimaryID);
  if (dialog.exec() == QDialog::Accepted)
    reread();
}

void TJobDefectPanel::OpenDefectJob() {
  // A defect without a job gives 0, and the command does nothing.
  if (current(u"JobID") > 0)
    OpenRecordFormOnRecord(S("TJobDetailsFrm"), current(u"JobID"));
}

// The tests run from cheap to costly: a row, no job yet, a selection, and only then the picker,
// which has to query the server.
void TJobDefectPanel::AttachDefect() {
  if (!hasDefect())
    return;
  if (current(u"JobID") > 0) {
    MessageDlg(tr("Defect already added to job."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, &m_form);
    return;
  }
  // The list has a current record even when no cell is selected. Asking for a selection makes sure
  // the user has pointed at the defect that will be attached.
  if (!DefectGrid->selectionModel() || !DefectGrid->selectionModel()->hasSelection()) {
    MessageDlg(tr("Please select defect to add and try again."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
               &m_form);
    return;
  }
  TPickerDlg lookup(DefectJobPicker(), &m_form);
  // The choice is limited to jobs at the same site as the job on the form.
  lookup.SetPickFilter({{S("SiteID"), m_form.JobsSP->FieldByName(u"SiteID").Value()}});
  if (lookup.exec() != QDialog::Accepted)
    return;
  const std::optional<TPickedRecord> job = lookup.PickedRecord();
  if (!job)
    return;
  // Caught here and not left to the action's guard, so the message can say that adding failed
  // before giving the server's reason. The list is not read again in that case.
  try {
    Call(*m_form.JobConnection, S("JobAsset_AddDefect"),
         {{S("JobID"), job->Key}, {S("JobAssetDefectID"), current(u"JobAssetDefectID")}});
  } catch (const Exception &e) {
    MessageDlg(tr("Adding defect failed. ") + e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               &m_form);
    return;
  }
  MessageDlg(tr("Selected defect added to job ") + job->Key.toString() + tr(" successfully."),
             TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, &m_form);
  reread();
}

void TJobDefectPanel::RemoveDefectFromJob() {
  if (!hasDefect())
    return;
  // The reverse of the test in AttachDefect: here a defect without a job has nothing to be removed
  // from.
  if (current(u"JobID") <= 0) {
    MessageDlg(tr("Defect not added to job."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, &m_form);
    return;
  }
  // The defect's number is enough, since its row carries a single JobID and AttachDefect refuses a
  // defect that already has one.
  Call(*m_form.JobConnection, S("JobAsset_RemoveFromDefectJob"),
       {{S("JobAssetDefectID"), current(u"JobAssetDefectID")}});
  reread();
  MessageDlg(tr("Defect removed from defect job successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
             &m_form);
}
