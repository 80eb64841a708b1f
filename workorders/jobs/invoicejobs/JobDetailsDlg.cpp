/*
 * Builds a tabbed view of one job from four stored procedures and a document panel on the main
 * connection. The constructor lays out the tabs and commands; LoadJob then keeps the job's id,
 * opens the four datasets with it, puts their counts in the tab titles and has showDetails copy
 * the detail row into labels. Each label is found by an object name equal to its field name, which
 * ties building, filling and Shown together. The two commands act on the id LoadJob kept, so it
 * must run before them, and each rereads only the dataset it changes.
 */
#include "JobDetailsDlg.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The details inspector's rows: caption and field.
struct TJobDetailRow {
  const char *Caption;
  const char *Field;
};
// The constructor makes a label for each row and showDetails fills it, so a row added here needs
// no other code, provided JobDetailSP returns a column of that name. JobID is the exception: its
// text comes from m_jobId and not from the dataset.
constexpr TJobDetailRow kJobDetailRows[] = {
    {"Job ID", "JobID"},
    {"Caller Name", "CallerName"},
    {"Caller Phone No.", "CallerPhoneNo"},
    {"Job Type", "JobTypeDesc"},
    {"Job Status", "JobStatusDescription"},
    {"Client", "Client"},
    {"Account", "Account"},
    {"Service Type", "ServiceTypeDesc"},
    {"Site", "SiteName"},
    {"Location", "CallerLocation"},
    {"Controlled By", "ControlledBy"},
    {"Issued To Company", "IssuedToCompany"},
    {"Technician", "Technician"},
    {"Estimated Price (Ex Tax)", "EstimatedPrice"},
    {"Fixed Price (Ex Tax)", "FixedPrice"},
};

} // namespace

TJobDetailsDlg::TJobDetailsDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TJobDetailsDlg"));
  setWindowTitle(tr("Job Details"));
  TADOConnection *main = MainDM->ADOConnection;
  JobDetailSP = NewStoredProc(this, "JobDetailSP", "PurchaseInvoice_JobDetail_ByJobID", main);
  JobAssetSP = NewStoredProc(this, "JobAssetSP", "PurchaseInvoice_JobAsset_ByJobID", main);
  JobCommentSP = NewStoredProc(this, "JobCommentSP", "PurchaseOrder_JobComment_ByJobID", main);
  JobAttendanceSP = NewStoredProc(this, "JobAttendanceSP", "Job_Attendance_ByJobID", main);
  // Both actions are made before the pages, because the details page and the asset grid take them
  // as context menu entries while they are being built.
  ClearFixedPriceMn =
      DeclareAction({.Name = S("ClearFixedPriceMn"), .Text = tr("Clear Fixed Price"), .Run = [this] { clearFixedPrice(); }});
  MaintainedCheckAllMn = DeclareAction(
      {.Name = S("MaintainedCheckAllMn"), .Text = tr("Pass Remaining"), .Run = [this] { passRemaining(); }});

  JobPageControl = new QTabWidget(this);
  JobPageControl->setObjectName(S("JobPageControl"));
  DetailsTS = new QWidget(JobPageControl);
  DetailsTS->setObjectName(S("DetailsTS"));
  auto *details = new QFormLayout;
  details->setObjectName(S("JobDetailInspector"));
  for (const TJobDetailRow &row : kJobDetailRows) {
    auto *value = new QLabel(DetailsTS);
    // The object name is the lookup key for showDetails and Shown; a label under another name
    // would stay empty.
    value->setObjectName(QString::fromLatin1(row.Field));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->addRow(tr(row.Caption), value);
  }
  JobDescMemo = new QPlainTextEdit(DetailsTS);
  JobDescMemo->setObjectName(S("JobDescMemo"));
  JobDescMemo->setReadOnly(true);
  auto *detailsColumn = new QVBoxLayout(DetailsTS);
  detailsColumn->addLayout(details);
  detailsColumn->addWidget(JobDescMemo);
  // With this policy Qt builds the page's context menu from the actions added to it, so no menu
  // has to be made or owned here.
  DetailsTS->setContextMenuPolicy(Qt::ActionsContextMenu);
  DetailsTS->addAction(ClearFixedPriceMn);
  JobPageControl->addTab(DetailsTS, tr("Job Details"));

  FormBuilder::TPageParts parts = Parts();
  AssetGrid = parts.Grid({.Name = S("AssetGrid"),
                          .DataSet = JobAssetSP,
                          .Columns = {{S("AssetName"), 180, tr("Asset Name")},
                                      {S("AssetNo"), 90, tr("Asset No")},
                                      {S("Barcode"), 90, tr("Barcode")},
                                      {S("JobAssetDesc"), 120, tr("Frequency")},
                                      {S("BuildingName"), 140, tr("Building Name")},
                                      {S("LevelDesc"), 100, tr("Level")},
                                      {S("RoomDesc"), 100, tr("Room")},
                                      {S("Location"), 140, tr("Location")},
                                      {S("EnteredDate"), 110, tr("Entered Date")},
                                      {S("Maintained"), 70, tr("Inspected")},
                                      {S("Result"), 80, tr("Result")}},
                          .Menu = {MaintainedCheckAllMn}});
  // The grid itself is the tab page, so AssetTS and AssetGrid are the same widget. The second name
  // lets LoadJob find the tab by its page; attendance and comments are done alike. The zero in
  // each title stands until the first LoadJob.
  AssetTS = AssetGrid;
  JobPageControl->addTab(AssetTS, tr("Assets (0)"));
  AttendanceGrid = parts.Grid({.Name = S("AttendanceGrid"),
                               .DataSet = JobAttendanceSP,
                               .Columns = {{S("CompanyName"), 150, tr("Company")},
                                           {S("TechnicianName"), 150, tr("Technician")},
                                           {S("SignInDate"), 120, tr("Sign In Date")},
                                           {S("SignOutDate"), 120, tr("Sign Out Date")},
                                           {S("C_Hour"), 50, tr("Hours")},
                                           {S("C_Minute"), 60, tr("Minutes")},
                                           {S("C_HourMinute"), 80, tr("Total Hours")},
                                           {S("ManualEntry"), 80, tr("Manual Entry")}}});
  AttendanceTS = AttendanceGrid;
  JobPageControl->addTab(AttendanceTS, tr("Attendance (0)"));
  CommentGrid = parts.Grid({.Name = S("CommentGrid"),
                            .DataSet = JobCommentSP,
                            .Columns = {{S("CommentDate"), 120, tr("Date")},
                                        {S("ContactName"), 150, tr("Comment made by")},
                                        {S("Comment"), 360, tr("Comment")}}});
  CommentTS = CommentGrid;
  JobPageControl->addTab(CommentTS, tr("Comments (0)"));
  DocumentTS = new QWidget(JobPageControl);
  DocumentTS->setObjectName(S("DocumentTS"));
  JobPageControl->addTab(DocumentTS, tr("Documents"));
  Document = new TDocument(this, DocumentTS, 1, main, true, S("Document"));
  // The documents can be looked at here but not changed; LoadJob later tells the panel which job
  // they belong to.
  Document->SetReadOnly(true);

  auto *body = new QVBoxLayout(Body());
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(JobPageControl);
  // Only OK: the summary returns nothing.
  TemplateCancelBtn->hide();
  // Its two commands change the job: the rights the job form's edit needs.
  DeclareEnabling(this, S("TJobDetailsFrm"),
                  {{.Target = ClearFixedPriceMn, .Rights = {S("EditJobAction")}},
                   {.Target = MaintainedCheckAllMn,
                    .AnyRights = {S("NewJobAction"), S("EditJobAction"), S("SaveJobAction"), S("CopyJobAction")}}});
  resize(760, 620);
}

TJobDetailsDlg::~TJobDetailsDlg() = default;

void TJobDetailsDlg::LoadJob(qint64 JobID) {
  // The id is kept first, since showDetails prints it as the Job ID and the two commands send it
  // to the server.
  m_jobId = JobID;
  OpenWith(*JobDetailSP, {{S("JobID"), JobID}});
  OpenWith(*JobAssetSP, {{S("JobID"), JobID}});
  OpenWith(*JobCommentSP, {{S("JobID"), JobID}});
  OpenWith(*JobAttendanceSP, {{S("JobID"), JobID}});
  // The counts are taken after the datasets are opened, so a job with three assets is titled
  // "Assets (3)". Tabs are found by page and not by number, which keeps the titles right if the
  // tab order changes.
  JobPageControl->setTabText(JobPageControl->indexOf(AssetTS), tr("Assets (%1)").arg(JobAssetSP->RecordCount()));
  JobPageControl->setTabText(JobPageControl->indexOf(AttendanceTS),
                             tr("Attendance (%1)").arg(JobAttendanceSP->RecordCount()));
  JobPageControl->setTabText(JobPageControl->indexOf(CommentTS),
                             tr("Comments (%1)").arg(JobCommentSP->RecordCount()));
  Document->SetPrimaryID(JobID);
  showDetails();
}

// Gives the text as formatted on screen, not the field's value. An unknown name, a null field and
// a job that was not found all give an empty string, so a caller cannot tell them apart.
QString TJobDetailsDlg::Shown(const QString &field) const {
  const auto *value = DetailsTS->findChild<QLabel *>(field);
  return value ? value->text() : QString();
}

// Rewrites all the labels and the description on each call, so nothing of a job shown earlier
// remains. With the dataset closed or without a row, everything is blanked.
void TJobDetailsDlg::showDetails() {
  const bool found = JobDetailSP->Active() && !JobDetailSP->IsEmpty();
  for (const TJobDetailRow &row : kJobDetailRows)
    if (auto *value = DetailsTS->findChild<QLabel *>(QString::fromLatin1(row.Field))) {
      // The job's key is the one asked for; the details do not repeat it.
      if (QLatin1String(row.Field) == QLatin1String("JobID")) {
        // Without a detail row the id is left out too, so an unknown job does not look like a
        // found one with empty fields.
        value->setText(found ? QString::number(m_jobId) : QString());
        continue;
      }
      // A null pointer stands for "no row", which lets the one expression below cover a missing
      // row, a null field, a price and any other type. A price of 1250.5 shows as "1250.50",
      // without a currency sign or grouping.
      const TField *field = found ? &JobDetailSP->FieldByName(QString::fromLatin1(row.Field)) : nullptr;
      // Prices in dollars and cents, as the job form shows them.
      value->setText(!field || field->IsNull() ? QString()
                     : field->DataType() == TFieldType::ftCurrency || field->DataType() == TFieldType::ftFMTBcd
                         ? QString::number(field->AsFloat(), 'f', 2)
                         : field->DisplayText());
    }
  JobDescMemo->setPlainText(found ? JobDetailSP->FieldByName(u"JobDesc").AsString() : QString());
}

// The labels are copies of the row, so after the server has changed the job the details are read
// again and copied anew; the other datasets are left as they are.
void TJobDetailsDlg::clearFixedPrice() {
  Call(*MainDM->ADOConnection, S("Job_ClearFixedPrice"), {{S("JobID"), m_jobId}});
  OpenWith(*JobDetailSP, {{S("JobID"), m_jobId}});
  showDetails();
}

// The grid is bound to JobAssetSP, so opening it again is enough to show the new results; no
// labels have to be refilled.
void TJobDetailsDlg::passRemaining() {
  Call(*MainDM->ADOConnection, S("PurchaseInvoice_JobAsset_PassRemaining"), {{S("JobID"), m_jobId}});
  OpenWith(*JobAssetSP, {{S("JobID"), m_jobId}});
}
