/*
 * Builds the job's page of required trainings and certificates as two parallel sets of pick list,
 * record set, child list and grid. The constructor does all of it, and its order matters: the data
 * sets come first, then the child lists and actions that work on them, then the grids bound to
 * them, and last the page laid out from the finished widgets. The child lists work through the
 * form's edit session, so changes to either list belong to the job's own edit.
 */
#include "JobInformationPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "Utf8.h"

#include <QAction>
#include <QLayout>
#include <QTableView>

using namespace FormBuilder;

TJobInformationPage::TJobInformationPage(TJobDetailsFrm &form) : QObject(&form) {
  setObjectName(S("JobInformationPage"));
  ListTrainingSP = form.DeclareLookup("ListTrainingSP", "Training_List_All");
  ListCertificateSP = form.DeclareLookup("ListCertificateSP", "LU_Certificate_List_All");
  JobTrainingSP = form.DeclareRecordDataSet("JobTrainingSP", "Job_Training_ByJobID");
  JobCertificateSP = form.DeclareRecordDataSet("JobCertificateSP", "Job_Certificate_ByJobID");
  // The form's Session must exist by now. KeyField names the row's own key in JobTraining and
  // ParentField the column that ties the row to its job.
  Trainings = new TChildList(form.Session, JobTrainingSP,
                             {.TableName = S("JobTraining"),
                              .KeyField = S("JobTrainingID"),
                              .ParentField = S("JobID"),
                              .Noun = S("Training"),
                              .DeleteQuestion = S("Are you sure you want to delete this training?")});
  Certificates = new TChildList(form.Session, JobCertificateSP,
                                {.TableName = S("JobCertificate"),
                                 .KeyField = S("JobCertificateID"),
                                 .ParentField = S("JobID"),
                                 .Noun = S("Certificate"),
                                 .DeleteQuestion = S("Are you sure you want to delete this certificate?")});
  // These are the child lists' own actions under page names, not new ones, so a tooltip set here
  // shows wherever the same action is used.
  NewTrainingAction = Trainings->NewAction;
  DeleteTrainingAction = Trainings->DeleteAction;
  NewCertificateAction = Certificates->NewAction;
  DeleteCertificateAction = Certificates->DeleteAction;
  NewTrainingAction->setToolTip(S("Insert Training"));
  DeleteTrainingAction->setToolTip(S("Delete Training"));
  NewCertificateAction->setToolTip(S("Insert Certificate"));
  DeleteCertificateAction->setToolTip(S("Delete Certificate"));
  // The link takes TrainingID from the current row of JobTrainingSP, so it opens the course itself
  // and not the job's row that refers to it.
  OpenTrainingAction = form.DeclareLinkAction(
      {.Name = S("OpenTrainingAction"), .Text = S("Open Training"), .Category = S("TrainingGrid")},
      {.Form = S("TTrainingDetailsFrm"), .KeyField = S("TrainingID"), .Right = S("OpenTrainingDetailsAction"),
       .Source = JobTrainingSP});

  // As the form's other pick lists: read again at every drop-down when the
  // options ask for it.
  const bool refresh = MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1");
  TPageParts parts = form.Parts();
  // A cell stores TrainingID but shows TrainingDesc, found in ListTrainingSP by that key: a row
  // holding 7 shows the description of training 7.
  TrainingGrid = parts.Grid({.Name = S("TrainingGrid"),
                             .DataSet = JobTrainingSP,
                             .Columns = {{.FieldName = S("TrainingID"),
                                          .Width = 250,
                                          .Caption = S("Training"),
                                          .LookupList = ListTrainingSP,
                                          .LookupKey = S("TrainingID"),
                                          .LookupText = S("TrainingDesc"),
                                          .LookupRefresh = refresh}},
                             .EditableIn = InEditing,
                             .Menu = {OpenTrainingAction},
                             .FocusesNewRow = true});
  CertificateGrid = parts.Grid({.Name = S("CertificateGrid"),
                                .DataSet = JobCertificateSP,
                                .Columns = {{.FieldName = S("CertificateID"),
                                             .Width = 250,
                                             .Caption = S("Certificate"),
                                             .LookupList = ListCertificateSP,
                                             .LookupKey = S("CertificateID"),
                                             .LookupText = S("CertificateDesc"),
                                             .LookupRefresh = refresh}},
                                .EditableIn = InEditing,
                                .FocusesNewRow = true});
  for (QTableView *grid : {TrainingGrid, CertificateGrid})
    grid->setMinimumHeight(90);
  InformationTS = Column{Row{Column{parts.ListButtons(*Trainings), TrainingGrid},
                             Column{parts.ListButtons(*Certificates), CertificateGrid}}}
                      .Page(S("InformationTS"));
  // The layout exists once Page has built the widget, so this must stay after it; what is added to
  // it lands below the two lists.
  Content = InformationTS->layout();
}
