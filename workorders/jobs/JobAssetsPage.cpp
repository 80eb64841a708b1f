/*
 * Builds and runs the asset list of a job's form: a row of buttons, an editable grid and a defect
 * panel, all following the current row of one shared dataset, JobAssetSP. The constructor wires
 * everything; afterwards the dataset's open, scroll and close events drive the page, telling the
 * defect panel which row it belongs to. A report comes back from the panel through DefectAdded and
 * is written onto the same row. Whether the job has a ScheduleID decides which columns show,
 * whether assets may be added and whether the more-work dialog is offered.
 */
#include "JobAssetsPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DesktopOpen.h"
#include "DlgAssetSelect.h"
#include "DlgJobAssetCreateJob.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FieldLinks.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "JobDefectPanel.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTableView>
#include <QUrlQuery>

using namespace FormBuilder;

namespace {

// The public web map whose directions page an asset's position opens.
const char *const kWebMapDirections = "https://maps.google.com/maps";

// The grid's columns; those of the inspection show for schedule jobs only.
const int kEnteredDateColumn = 8;
// Both numbers are zero-based positions in the grid's Columns list in the constructor: EnteredDate
// is the ninth entry, so 8, and Maintained the eleventh, so 10. Adding, removing or moving a
// column before them means changing these too, or the wrong columns get hidden.
const int kInspectedColumn = 10;

} // namespace

// The order matters here: the actions are declared first because the rights table and the grid's
// menu take their pointers, and the grid exists before the layout places it.
TJobAssetsPage::TJobAssetsPage(TJobDetailsFrm &form, QWidget *page) : QObject(&form), m_form(form) {
  setObjectName(S("JobAssetsPage"));
  JobAssetSP = form.JobAssetSP;
  Assets = new TChildList(form.Session, JobAssetSP,
                          {.TableName = S("JobAsset"),
                           .KeyField = S("JobAssetID"),
                           .ParentField = S("JobID"),
                           .Noun = S("Asset"),
                           .DeleteQuestion = S("Are you sure you want to delete this asset?"),
                           .InitRow =
                               [](TDataSet &ds) {
                                 // Fills only marks that are still null, so a new row carries a
                                 // definite false while a value already set is kept.
                                 for (const char16_t *mark : {u"Maintained", u"RequiresMoreWork"})
                                   if (ds.FieldByName(mark).IsNull())
                                     ds.FieldByName(mark).SetValue(false);
                               },
                           .AddRows = [this] { AddAssets(); }});
  NewAssetAction = Assets->NewAction;
  DeleteAssetAction = Assets->DeleteAction;
  // A schedule job's assets are the schedule's; the server refuses too.
  JobAssetSP->BeforeInsert = [this](TDataSet &) {
    // This catches inserts that don't come through the New button. AddAssets makes the same test
    // before it opens its picker, so the user isn't asked to choose rows that would be refused
    // here.
    if (scheduleJob())
      Abort();
  };
  ChainEvent(JobAssetSP->AfterOpen, [this](TDataSet &) { listOpened(); });
  ChainEvent(JobAssetSP->AfterScroll, [this](TDataSet &) { currentChanged(); });
  // On close there is no row any more, so currentChanged sends the panel zeros instead of leaving
  // it on the last asset.
  ChainEvent(JobAssetSP->AfterClose, [this](TDataSet &) { currentChanged(); });
  ShowCountOnTab(page, S("Assets"), JobAssetSP);

  // The helper captures by reference because it is called only within this constructor. The Run
  // closure outlives it and so copies its values; procedure and mark are pointers to string
  // literals, which stay valid for the whole run.
  const auto checkAll = [&](const char *name, const char *text, const char *category, const char *procedure,
                            const char *mark, bool value) {
    return form.DeclareAction({.Name = S(name),
                               .Text = S(text),
                               .Run = [this, procedure, mark, value] { CheckAll(S(procedure), S(mark), value); },
                               .EnabledIn = InEditing,
                               .Category = S(category),
                               .NeedsRecord = true});
  };
  MaintainedCheckAllAction = checkAll("MaintainedCheckAllAction", "Maintained - Check All", "AssetGrid",
                                      "JobAsset_SetMaintained_ByJobID", "Maintained", true);
  MaintainedUncheckAllAction = checkAll("MaintainedUncheckAllAction", "Maintained - Uncheck All", "AssetGrid",
                                        "JobAsset_SetMaintained_ByJobID", "Maintained", false);
  MoreWorkCheckAllAction = checkAll("MoreWorkCheckAllAction", "More Work - Check All", "Asset",
                                    "JobAsset_SetMoreWork_ByJobID", "RequiresMoreWork", true);
  MoreWorkUncheckAllAction = checkAll("MoreWorkUncheckAllAction", "More Work - Uncheck All", "Asset",
                                      "JobAsset_SetMoreWork_ByJobID", "RequiresMoreWork", false);
  OpenAssetAction = form.DeclareLinkAction(
      {.Name = S("OpenAssetAction"), .Text = S("Open Asset"), .Category = S("AssetGrid")},
      {.Form = S("TAssetDetailsFrm"), .KeyField = S("AssetID"), .Right = S("OpenAssetDetailsAction"),
       .Source = JobAssetSP});
  OpenAssetMapAction = form.DeclareAction({.Name = S("OpenAssetMapAction"),
                                           .Text = S("Open Map"),
                                           .Run =
                                               [this] {
                                                 const QUrl url = AssetMapUrl();
                                                 // An asset without a position gives an empty
                                                 // address, and then nothing is opened.
                                                 if (!url.isEmpty())
                                                   OpenOnDesktop(url);
                                               },
                                           .Category = S("AssetGrid")});
  MoreWorkAction = form.DeclareAction({.Name = S("MoreWorkAction"),
                                       .Text = S("..."),
                                       .Run = [this] { RunGuarded(&m_form, [this] { MoreWork(); }); },
                                       .Category = S("Asset"),
                                       .NeedsRecord = true});
  // In edit a schedule job's list is fixed; a new job's is open.
  const auto notSchedule = [this] { return !scheduleJob(); };
  // New and Delete are each named once for insert and once for edit, so that the schedule test
  // applies in edit alone. More Work is tied to schedule jobs in any state, since its dialog is
  // given the job's ScheduleID.
  form.StateRights->Add({
      {.Target = MoreWorkAction, .In = InAnyState, .Also = [this] { return scheduleJob(); }},
      {.Target = NewAssetAction, .In = InInsert},
      {.Target = NewAssetAction, .In = InEdit, .Also = notSchedule},
      {.Target = DeleteAssetAction, .In = InInsert},
      {.Target = DeleteAssetAction, .In = InEdit, .Also = notSchedule},
  });

  TPageParts parts = form.Parts();
  AssetGrid = parts.Grid({.Name = S("AssetGrid"),
                          .DataSet = JobAssetSP,
                          .Columns = {{S("xAssetName"), 180, S("Asset Name")},
                                      {S("xAssetNo"), 80, S("Asset No")},
                                      {S("xBarcode"), 80, S("Barcode")},
                                      {S("JobAssetDesc"), 110, S("Frequency")},
                                      {S("x_Building"), 110, S("Building")},
                                      {S("xLevel"), 80, S("Level")},
                                      {S("xRoom"), 80, S("Room")},
                                      {S("xLocation"), 120, S("Location")},
                                      {S("EnteredDate"), 110, S("Entered Date")},
                                      {S("xUnderWarranty"), 90, S("Under Warranty")},
                                      {S("Maintained"), 70, S("Inspected")},
                                      {S("InspectionResult"), 70, S("Result")}},
                          .EditableIn = InEditing,
                          .Menu = {OpenAssetAction, OpenAssetMapAction, MaintainedCheckAllAction,
                                   MaintainedUncheckAllAction, MoreWorkCheckAllAction, MoreWorkUncheckAllAction,
                                   MoreWorkAction}});
  // The page's layout may have been moved into a scroll area: the list
  // goes where the page's rows are, at their top.
  QWidget *host = page;
  if (auto *scroll = page->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly); scroll && scroll->widget())
    host = scroll->widget();
  auto *rows = qobject_cast<QBoxLayout *>(host->layout());
  // A host without a layout makes the cast give null; the new QVBoxLayout then installs itself on
  // the host.
  if (!rows)
    rows = new QVBoxLayout(host);
  rows->insertWidget(0, Row{parts.ListButtons(*Assets, {MoreWorkAction}), st}.Page(S("AssetButtonsPnl")));
  // Inserting at 0, 1 and 2 pushes rows already on the page below these three. The grid and the
  // defect panel have the same stretch, so they share spare height evenly.
  rows->insertWidget(1, AssetGrid, 1);
  auto *defects = new QWidget(host);
  defects->setObjectName(S("DefectPnl"));
  DefectPanel = new TJobDefectPanel(form, defects);
  DefectPanel->DefectAdded = [this](bool completed) { defectAdded(completed); };
  rows->insertWidget(2, defects, 1);
}

// The tests run left to right, so ScheduleID is read only when a job row is there; with no job
// loaded the answer is false. Any non-null ScheduleID counts, even 0.
bool TJobAssetsPage::scheduleJob() const {
  TDataSet &job = *m_form.JobsSP;
  return job.Active() && !job.IsEmpty() && !job.FieldByName(u"ScheduleID").IsNull();
}

void TJobAssetsPage::listOpened() {
  // Of what the grid shows, only the row's own description and inspected
  // mark are typed.
  for (const char16_t *shown : {u"xAssetName", u"xAssetNo", u"xBarcode", u"x_Building", u"xLevel", u"xRoom",
                                u"xLocation", u"EnteredDate", u"xUnderWarranty", u"InspectionResult"})
    JobAssetSP->FieldByName(shown).ReadOnly = true;
  // Read from the job's row at this moment, so the job must be loaded before its asset list opens
  // for the columns to come out right.
  const bool inspected = scheduleJob();
  AssetGrid->setColumnHidden(kEnteredDateColumn, !inspected);
  AssetGrid->setColumnHidden(kInspectedColumn, !inspected);
  // A list with rows tells the panel through its first row.
  if (JobAssetSP->IsEmpty())
    currentChanged();
}

// The panel takes up the job first and is then told the current asset row, because the list may
// not scroll again after the job has loaded.
void TJobAssetsPage::JobLoaded() {
  DefectPanel->JobLoaded();
  currentChanged();
}

// Passes the panel the row's own key and its asset's key, or 0 and 0 when the list is closed or
// empty.
void TJobAssetsPage::currentChanged() {
  const bool onRow = JobAssetSP->Active() && !JobAssetSP->IsEmpty();
  DefectPanel->SetJobAsset(onRow ? JobAssetSP->FieldByName(u"JobAssetID").AsLargeInt() : 0,
                           onRow ? JobAssetSP->FieldByName(u"AssetID").AsLargeInt() : 0);
}

// Runs when the panel reports a new defect: an open one marks the current row as inspected and
// defective and posts it at once.
void TJobAssetsPage::defectAdded(bool completed) {
  // A repaired defect says nothing of the inspection.
  if (completed || !JobAssetSP->Active() || JobAssetSP->IsEmpty())
    return;
  JobAssetSP->Edit();
  JobAssetSP->FieldByName(u"Maintained").SetValue(true);
  TField &entered = JobAssetSP->FieldByName(u"EnteredDate");
  // The first date is kept: a row stamped on an earlier defect keeps that stamp when a second one
  // is added.
  if (entered.IsNull()) {
    // Shown, not typed: only the inspection stamps it.
    entered.ReadOnly = false;
    // The guard locks the field again at the end of this block, even if setting the value throws,
    // so the grid never gets an editable date.
    const auto shownAgain = qScopeGuard([&entered] { entered.ReadOnly = true; });
    entered.SetValue(QDateTime::currentDateTime());
  }
  JobAssetSP->FieldByName(u"Defect").SetValue(true);
  JobAssetSP->Post();
}

void TJobAssetsPage::MoreWork() {
  if (m_form.PrimaryID <= 0 || !JobAssetSP->Active() || JobAssetSP->IsEmpty())
    return;
  // Settles a row still being typed before the dialog opens, so the Edit below starts from a
  // written row.
  JobAssetSP->CheckBrowseMode();
  TJobAssetCreateJobDlg dialog(m_form.JobConnection, &m_form);
  dialog.SetReadOnly(m_form.FormState == fsBrowse);
  dialog.SetJobAsset(m_form.JobsSP->FieldByName(u"ScheduleID").AsLargeInt(),
                     JobAssetSP->FieldByName(u"JobAssetID").AsLargeInt());
  if (dialog.exec() != QDialog::Accepted || m_form.FormState == fsBrowse)
    return;
  // The marks are written inside the job's edit only; read only, no job
  // was made and nothing changed.
  const bool moreWork = dialog.JobCount() > 0;
  JobAssetSP->Edit();
  // Maintained is only ever raised here, while the other two marks follow the dialog. With 2 jobs
  // all three become true; with 0 jobs an inspected row stays inspected, but RequiresMoreWork and
  // Defect go to false.
  if (!JobAssetSP->FieldByName(u"Maintained").AsBoolean())
    JobAssetSP->FieldByName(u"Maintained").SetValue(moreWork);
  JobAssetSP->FieldByName(u"RequiresMoreWork").SetValue(moreWork);
  JobAssetSP->FieldByName(u"Defect").SetValue(moreWork);
  JobAssetSP->Post();
}

// Lists the assets at the job's place, lets the user pick among them and appends one row for each
// pick. Schedule jobs and jobs not yet saved, whose PrimaryID isn't above 0, are left alone.
void TJobAssetsPage::AddAssets() {
  if (m_form.PrimaryID <= 0 || scheduleJob())
    return;
  // Read inside the job's edit, so that assets it has just taken are not
  // offered again.
  TADOStoredProc *place = NewStoredProc(this, "ListAssetBySiteBuildingLevelRoomSP",
                                        "Asset_List_BySiteBuildingLevelRoom", m_form.JobConnection);
  // The page is the procedure's parent and would otherwise keep one for each call until it is
  // destroyed. The guard frees it on every way out, after the loop has finished using it.
  const auto freePlace = qScopeGuard([place] { delete place; });
  TDataSet &job = *m_form.JobsSP;
  // The names differ for the building: the procedure's SiteBuildingID is filled from the job's
  // BuildingSiteID.
  SetInputs(*place, {{S("SiteID"), job.FieldByName(u"SiteID").Value()},
                     {S("SiteBuildingID"), job.FieldByName(u"BuildingSiteID").Value()},
                     {S("SiteBuildingLevelID"), job.FieldByName(u"SiteBuildingLevelID").Value()},
                     {S("SiteBuildingLevelRoomID"), job.FieldByName(u"SiteBuildingLevelRoomID").Value()},
                     {S("CompanyTenantID"), job.FieldByName(u"CompanyTenantID").Value()},
                     {S("JobID"), m_form.PrimaryID}});
  place->Open();
  for (const TPickedRecord &asset : PickRecordsAmong(&m_form, S("TAssetSelectDlg"), *place)) {
    // A key that isn't in the list opened above is skipped, so only assets offered for this place
    // are added.
    if (!place->Locate(S("AssetID"), asset.Key))
      continue;
    JobAssetSP->Append();
    JobAssetSP->FieldByName(u"AssetID").SetValue(asset.Key);
    JobAssetSP->Post();
  }
  // The new rows' names and places come with the list.
  JobAssetSP->Requery();
}

// Sets one mark on the job's whole list with a single server call, then reads the list again,
// since the change is made behind the dataset's back. The mark doubles as the procedure's
// parameter name, for example Maintained with true.
void TJobAssetsPage::CheckAll(const QString &procedure, const QString &mark, bool value) {
  if (m_form.PrimaryID <= 0 || !JobAssetSP->Active())
    return;
  // The row being typed is written first, so that the server marks it too.
  JobAssetSP->CheckBrowseMode();
  const int at = JobAssetSP->RecNo();
  m_form.Session->Call(procedure, {{S("JobID"), m_form.PrimaryID}, {mark, value}});
  JobAssetSP->Requery();
  // Returns to the row by number, not by key. From row 3 of 5 it goes back to row 3, but if only 2
  // rows came back the position is left as Requery set it; 0 means there was no current row.
  if (at > 0 && at <= JobAssetSP->RecordCount())
    JobAssetSP->SetRecNo(at);
}

// Gives an empty address when there is no row or either coordinate is null. Zero is a valid
// coordinate and is not treated as missing.
QUrl TJobAssetsPage::AssetMapUrl() const {
  if (!JobAssetSP->Active() || JobAssetSP->IsEmpty())
    return {};
  const TField &latitude = JobAssetSP->FieldByName(u"GPSLatitude");
  const TField &longitude = JobAssetSP->FieldByName(u"GPSLongitude");
  if (latitude.IsNull() || longitude.IsNull())
    return {};
  QUrl url(QString::fromLatin1(kWebMapDirections));
  QUrlQuery query;
  // Fixed notation with six decimals avoids exponents, and arg with a plain %1 writes a point
  // whatever the user's locale, so the comma can only be the separator: 12.5 and -7.25 give
  // 12.500000,-7.250000.
  query.addQueryItem(S("daddr"), S("%1,%2").arg(latitude.AsFloat(), 0, 'f', 6).arg(longitude.AsFloat(), 0, 'f', 6));
  url.setQuery(query);
  return url;
}
