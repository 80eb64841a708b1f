/*
 * Builds a job's survey page: the answers on top, and below them tabs for the defects and
 * documents of the current answer. The current row of JobSurveySP steers the rest, since the
 * defect list is its detail, the document part has it as master, and dialogCall copies its keys
 * into the request for a dialog. The dialogs are found by name, and when one reports success the
 * defect list is read again. The state rights enable the commands, ShowSurveyLocation hides those
 * that do not suit the job, and SurveyMapUrl turns the answer's position into an address.
 */
#include "JobSurveyPage.h"

#include "ADODataSet.h"
#include "ComplianceLists.h"
#include "DocumentTypes.h"
#include "EditSession.h"
#include "FrmDocument.h"
#include "LineDialogRegistry.h"
#include "MessageService.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QDesktopServices>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QUrlQuery>

using namespace FormBuilder;

namespace {
// Directions to a place on the public web map.
const char *const kSurveyMapBase = "https://maps.google.com/maps";
} // namespace

TJobSurveyPage::TJobSurveyPage(TJobDetailsFrm &form) : QObject(&form), m_form(form) {
  setObjectName(S("JobSurveyPage"));
  // The data sets must exist before the actions below, whose rights take them as RowOf and whose
  // link takes one as Source.
  const TComplianceLists lists = DeclareComplianceLists(form, this, "JobSurveySP", "Job_Survey_ByJobID",
                                                        "JobSurveyDefectSP", "JobSurvey_GetDefect_ByJobSurveyID",
                                                        "JobSurveyID");
  m_installed = lists.Installed;
  JobSurveySP = lists.List;
  JobSurveyDefectSP = lists.Detail;

  const auto command = [&form](const char *name, const char *text, const char *category, std::function<void()> run) {
    return form.DeclareAction({.Name = S(name), .Text = S(text), .Run = std::move(run), .Category = S(category)});
  };
  // The defect dialogs are the compliance subsystem's, opened by name on
  // the job's connection: in the job's edit what they do is kept by its
  // Save and undone by its Cancel.
  AddSurveyDefectAction = command("AddSurveyDefectAction", "Add", "SurveyDefectGrid", [this] { AddSurveyDefect(); });
  DeleteSurveyDefectAction =
      command("DeleteSurveyDefectAction", "Delete", "SurveyDefectGrid", [this] { DeleteSurveyDefect(); });
  ViewSurveyDefectAction = command("ViewSurveyDefectAction", "...", "SurveyDefectGrid", [this] { ViewSurveyDefect(); });
  CreateSurveyDefectJobAction =
      command("CreateSurveyDefectJobAction", "Create Job", "SurveyDefectGrid", [this] { CreateSurveyDefectJob(); });
  // Makes the condition for one dialog: the lists are installed and the dialog is registered under
  // that name. The inner lambda keeps the bare pointer, so pass string literals or other text that
  // outlives the page.
  const auto offered = [this](const char *dialog) {
    return [this, dialog] { return m_installed && IsLineDialogRegistered(S(dialog)); };
  };
  // A new defect hangs on an answer, so the row asked for is one of JobSurveySP; the defect list
  // may still be empty.
  form.DeclareStateRights()->Add({.Target = AddSurveyDefectAction,
                                  .In = InEditing,
                                  .Rights = {S("AddSurveyDefectAction")},
                                  .RowOf = JobSurveySP,
                                  .Also = offered("TJobSurveyDefectDlg")});
  form.DeclareStateRights()->Add({.Target = DeleteSurveyDefectAction,
                                  .In = InEditing,
                                  .Rights = {S("DeleteSurveyDefectAction")},
                                  .RowOf = JobSurveyDefectSP,
                                  .Also = [this] { return m_installed; }});
  // Viewing is allowed outside an edit too, but asks for a PrimaryID above 0, a test that
  // ViewSurveyDefect repeats.
  form.DeclareStateRights()->Add({.Target = ViewSurveyDefectAction,
                                  .In = InAnyState,
                                  .Rights = {S("ViewSurveyDefectAction")},
                                  .RowOf = JobSurveyDefectSP,
                                  .Also = [this, offered] { return m_form.PrimaryID > 0 && offered("TJobSurveyDefectDlg")(); }});
  form.DeclareStateRights()->Add({.Target = CreateSurveyDefectJobAction,
                                  .In = InEditing,
                                  .Rights = {S("CreateSurveyDefectJobAction")},
                                  .RowOf = JobSurveySP,
                                  .Also = offered("TCreateSurveyDefectJobDlg")});
  // This JobID is the defect's own, the job it is attached to, not the job the form shows.
  OpenSurveyDefectJobAction = form.DeclareLinkAction(
      {.Name = S("OpenSurveyDefectJobAction"), .Text = S("Open Job"), .Category = S("SurveyDefectGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"),
       .Source = JobSurveyDefectSP});
  OpenSurveyMapAction = form.DeclareAction({.Name = S("OpenSurveyMapAction"),
                                            .Text = S("Open Map"),
                                            .Run =
                                                [this] {
                                                  // The address is built again at the click, from the
                                                  // answer that is current then; an invalid one opens
                                                  // nothing.
                                                  const QUrl url = SurveyMapUrl();
                                                  if (url.isValid())
                                                    QDesktopServices::openUrl(url);
                                                },
                                            .Category = S("SurveyGrid")});
  // No right is named here: the command depends just on a current answer whose position gives a
  // valid address.
  form.DeclareStateRights()->Add(
      {.Target = OpenSurveyMapAction, .RowOf = JobSurveySP, .Also = [this] { return SurveyMapUrl().isValid(); }});

  TPageParts parts = form.Parts();
  SurveyGrid = parts.Grid({.Name = S("SurveyGrid"),
                           .DataSet = JobSurveySP,
                           .Columns = {{S("ReferenceNo"), 80, S("Question No")},
                                       {S("Question"), 250, S("Question")},
                                       {S("Answer"), 200, S("Answer")},
                                       {S("EnteredDate"), 110, S("Entered Date")},
                                       {S("GPSLatitude"), 90, S("GPS Latitude")},
                                       {S("GPSLongitude"), 90, S("GPS Longitude")},
                                       {S("C_DefectCount"), 50, S("Defect")}},
                           .Menu = {OpenSurveyMapAction}});
  // Double-click runs the same action as the view button, so both follow the same right.
  SurveyDefectGrid = parts.Grid({.Name = S("SurveyDefectGrid"),
                                 .DataSet = JobSurveyDefectSP,
                                 .Columns = {{S("JobSurveyDefectID"), 70, S("Defect ID")},
                                             {S("DefectDate"), 100, S("Defect Date")},
                                             {S("DefectDesc"), 200, S("Description")},
                                             {S("Location"), 120, S("Location")},
                                             {S("Comment"), 150, S("Comment")},
                                             {S("CompletedDate"), 100, S("Completed Date")},
                                             {S("EstimatedHours"), 70, S("Estimated Hours")},
                                             {S("ChargeRequired"), 70, S("Charge Required")},
                                             {S("JobID"), 70, S("Job ID")}},
                                 .DoubleClick = ViewSurveyDefectAction,
                                 .Menu = {OpenSurveyDefectJobAction}});
  for (QTableView *grid : {SurveyGrid, SurveyDefectGrid})
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // ShowSurveyLocation looks up this button, and the Add and Delete buttons below, by object name,
  // so the names must match those it uses.
  CreateSurveyDefectJobBtn = parts.Button(CreateSurveyDefectJobAction, S("CreateSurveyDefectJobBtn"));
  ViewSurveyDefectBtn = parts.Button(ViewSurveyDefectAction, S("ViewSurveyDefectBtn"));
  SurveyPageControl = new QTabWidget;
  SurveyPageControl->setObjectName(S("SurveyPageControl"));
  SurveyPageControl->addTab(Column{Row{parts.ListButtons(AddSurveyDefectAction, DeleteSurveyDefectAction,
                                                         S("AddSurveyDefectBtn"), S("DeleteSurveyDefectBtn")),
                                       ViewSurveyDefectBtn, CreateSurveyDefectJobBtn, st},
                                   SurveyDefectGrid}
                                .Page(S("SurveyDefectTS")),
                            S("Survey Defect"));
  // The documents of the current answer.
  SurveyDocumentTS = new QWidget;
  SurveyDocumentTS->setObjectName(S("SurveyDocumentTS"));
  // The tab is added with or without the installation; SurveyDocument, which takes this widget as
  // its page, is made only with it and is otherwise null.
  SurveyPageControl->addTab(SurveyDocumentTS, S("Document"));
  // Follows the current answer, in the job's edit.
  if (m_installed)
    SurveyDocument = new TDocument(&form, {.Kind = dtJobSurvey,
                                           .Name = S("SurveyDocument"),
                                           .IsPrimary = false,
                                           .Page = SurveyDocumentTS,
                                           .Master = JobSurveySP,
                                           .MasterKey = S("JobSurveyID")});
  OpenSurveyDocumentDetailAction = form.DeclareAction({.Name = S("OpenSurveyDocumentDetailAction"),
                                                       .Text = S("Open Document"),
                                                       .Run =
                                                           [this] {
                                                             // The action is declared even when the lists are not
                                                             // installed, and SurveyDocument is null then.
                                                             if (SurveyDocument)
                                                               SurveyDocument->OpenDocumentDetails();
                                                           },
                                                       .Category = S("SurveyDocumentGrid"),
                                                       .Right = S("OpenDocumentDetailsAction")});
  SurveyTS = Column{SurveyGrid, SurveyPageControl}.Page(S("SurveyTS"));
}

// Fills the request shared by the defect dialogs. lineId is the defect to show, or 0 when no
// single defect is meant. For defect 12 of answer 40 on job 7 the call holds LineID 12, OwnerRowID
// 40 and JobID 7. Without a current answer OwnerRowID and ItemID keep the defaults of
// TLineDialogCall.
TLineDialogCall TJobSurveyPage::dialogCall(qint64 lineId) const {
  TLineDialogCall call;
  call.Connection = m_form.JobConnection;
  call.CallerState = int(m_form.FormState);
  call.LineID = lineId;
  call.JobID = m_form.PrimaryID;
  if (JobSurveySP->Active() && !JobSurveySP->IsEmpty()) {
    call.OwnerRowID = JobSurveySP->FieldByName(u"JobSurveyID").AsLargeInt();
    call.ItemID = JobSurveySP->FieldByName(u"SurveyQuestionID").AsLargeInt();
  }
  return call;
}

void TJobSurveyPage::AddSurveyDefect() {
  if (!JobSurveySP->Active() || JobSurveySP->IsEmpty())
    return;
  if (RunLineDialog(S("TJobSurveyDefectDlg"), &m_form, dialogCall(0)))
    JobSurveyDefectSP->Requery();
}

void TJobSurveyPage::ViewSurveyDefect() {
  if (m_form.PrimaryID <= 0 || !JobSurveyDefectSP->Active() || JobSurveyDefectSP->IsEmpty())
    return;
  // The key is taken before the dialog runs, because reading the list again may leave another row
  // current; Locate then returns to the defect that was viewed.
  const qint64 defect = JobSurveyDefectSP->FieldByName(u"JobSurveyDefectID").AsLargeInt();
  if (RunLineDialog(S("TJobSurveyDefectDlg"), &m_form, dialogCall(defect))) {
    JobSurveyDefectSP->Requery();
    JobSurveyDefectSP->Locate(S("JobSurveyDefectID"), defect);
  }
}

void TJobSurveyPage::DeleteSurveyDefect() {
  TDataSet &defects = *JobSurveyDefectSP;
  if (!defects.Active() || defects.IsEmpty())
    return;
  // A defect with a JobID is attached to a job and must stay. This is tested before the question,
  // so the user is not asked to confirm what will be refused.
  if (!defects.FieldByName(u"JobID").IsNull()) {
    MessageDlg(S("Delete failed. Can not delete defect attached to job."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               &m_form);
    return;
  }
  if (MessageDlg(S("Are you sure you want to delete this defect?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  defects.Delete();
}

// The request names no single defect, so LineID is 0. Reading the defects again brings in the
// JobID of those now attached to a job; it is skipped when the list is closed.
void TJobSurveyPage::CreateSurveyDefectJob() {
  if (RunLineDialog(S("TCreateSurveyDefectJobDlg"), &m_form, dialogCall(0)) && JobSurveyDefectSP->Active())
    JobSurveyDefectSP->Requery();
}

void TJobSurveyPage::ShowSurveyLocation(bool located) {
  const QAbstractItemModel &columns = *SurveyDefectGrid->model();
  // Columns are found by the caption in the header, not by field name, so a caption changed in the
  // constructor must be changed here too.
  for (int col = 0; col < columns.columnCount(); ++col) {
    const QString caption = columns.headerData(col, Qt::Horizontal).toString();
    if (caption == S("Charge Required") || caption == S("Job ID"))
      SurveyDefectGrid->setColumnHidden(col, !located);
  }
  // Viewing is not among these actions, so a defect can still be looked at whatever the location.
  for (QAction *action : {AddSurveyDefectAction, DeleteSurveyDefectAction, CreateSurveyDefectJobAction,
                          OpenSurveyDefectJobAction})
    action->setVisible(located);
  // A push button is a widget of its own and need not vanish with its action, so it is hidden here
  // by name. A name that is not found is passed over.
  for (const char16_t *button : {u"AddSurveyDefectBtn", u"DeleteSurveyDefectBtn", u"CreateSurveyDefectJobBtn"})
    if (QWidget *shown = SurveyTS->findChild<QWidget *>(QString::fromUtf16(button)))
      shown->setVisible(located);
}

// An empty QUrl is not valid, and that is how both the enabling and the click of the map action
// read the result.
QUrl TJobSurveyPage::SurveyMapUrl() const {
  if (!JobSurveySP->Active() || JobSurveySP->IsEmpty())
    return {};
  // The position is the device's text: only numbers of the globe go into
  // the address.
  bool latOk = false;
  bool lonOk = false;
  const double lat = JobSurveySP->FieldByName(u"GPSLatitude").AsString().trimmed().toDouble(&latOk);
  const double lon = JobSurveySP->FieldByName(u"GPSLongitude").AsString().trimmed().toDouble(&lonOk);
  // The ends of the ranges are allowed: 90 and -180 pass, while latitude 95 or longitude -181
  // gives no address.
  if (!latOk || !lonOk || lat < -90 || lat > 90 || lon < -180 || lon > 180)
    return {};
  QUrl url(QString::fromLatin1(kSurveyMapBase));
  QUrlQuery query;
  // Fixed notation keeps small numbers out of exponent form: 51.5 and -0.12 become
  // 51.500000,-0.120000.
  query.addQueryItem(S("daddr"), QString::number(lat, 'f', 6) + QLatin1Char(',') + QString::number(lon, 'f', 6));
  url.setQuery(query);
  return url;
}
