/*
 * Shows unmatched import records above candidate schedule jobs, and lets the user match a record
 * to a job or delete it. Moving to another import row sets the building and provider combos from
 * that row and rereads the jobs; changing a filter rereads the jobs alone. Matching or deleting
 * runs a stored procedure and then rereads the import list, which again leads to the jobs. The
 * datasets have to exist before the actions and layout that refer to them, and nothing is opened
 * until the widgets its events update are there.
 */
#include "FrmVerifiedImport.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "Exceptions.h"
#include "Field.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ResultOutput.h"
#include "Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace FormBuilder;

namespace {

// Tries the program's own Exception first because it carries its message as a QString. Any other
// standard exception offers just the bytes of what(), which are decoded in the local 8-bit
// encoding.
QString FailureText(const std::exception &e) {
  if (const auto *own = dynamic_cast<const Exception *>(&e))
    return own->Message();
  return QString::fromLocal8Bit(e.what());
}

// Gives an invalid QVariant when the dataset is closed or has no rows, so callers can pass the
// result on as a null without checking first. Active() is tested before IsEmpty(), so a closed
// dataset is not asked for its rows.
QVariant ValueOf(TDataSet &rows, QStringView field) {
  return rows.Active() && !rows.IsEmpty() ? rows.FieldByName(field).Value() : QVariant();
}

} // namespace

// Builds data, actions and layout in that order: the grids and enabling rules take the datasets,
// and the menus and buttons take the actions. Without a connection the constructor returns early
// with all datasets still closed, which is why the handlers below test Active().
TVerifiedImportFrm::TVerifiedImportFrm(QWidget *parent) : TProjectTemplateChildFrm(parent) {
  setObjectName(S("VerifiedImportFrm"));
  setWindowTitle(S("Verified Import"));
  resize(1350, 750);
  SwitchImageIndex = -1;

  buildData();
  buildActions();
  buildLayout();
  FormCreate();

  // The import list and its writes run on a connection of the window's,
  // as the logged-in user: it borrows the program's session, so it works
  // when that one does.
  m_connected = MainDM->ADOConnection && MainDM->ADOConnection->Connected();
  if (!m_connected) {
    MessageDlg(S("Failed to open import connection object."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    // The close waits for the event loop, since the form is still being constructed here and its
    // creator has yet to receive it. With this as the context object, the call is dropped if the
    // form is destroyed first.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  // Both lookup lists open before the import list, whose current row supplies the combos' keys.
  // The import list has no AfterOpen hook for its count, hence the direct updateCounts() before
  // the first row is followed.
  RunGuarded(this, [this] {
    ResultOutput::ApplyLookupComboRefresh(this, MainDM->GetProgramSetting(S("RefreshDropDownList")));
    BuildingSP->Open();
    ServiceProviderSP->Open();
    ImportSP->Open();
    updateCounts();
    followImportRow();
  });
  if (SwitchBar)
    SetModal(false);
}

void TVerifiedImportFrm::buildData() {
  ImportConnection = new TsaADOConnection(this);
  ImportConnection->setObjectName(S("ImportConnection"));
  ImportConnection->SetSessionLender(MainDM->FormSessionLender());
  ImportSP = NewStoredProc(this, "ImportSP", "Verified_ListImport", ImportConnection);
  MatchJobSP = NewStoredProc(this, "MatchJobSP", "Verified_MatchJob", ImportConnection);
  DeleteImportSP = NewStoredProc(this, "DeleteImportSP", "Verified_DeleteImport", ImportConnection);
  // The job list and the two lookup lists run on the program's main connection, unlike the import
  // list, the match and the delete above.
  ListJobSP = NewStoredProc(this, "ListJobSP", "Verified_ListJobByBuildingID", MainDM->ADOConnection);
  BuildingSP = NewStoredProc(this, "BuildingSP", "SiteBuilding_List_All", MainDM->ADOConnection);
  ServiceProviderSP = NewStoredProc(this, "ServiceProviderSP", "Company_List_ServiceProvider", MainDM->ADOConnection);
  // Skips moves made while controls are disabled, and those requeryImports() causes while it
  // closes, reopens and repositions the list. Without the m_following test one requery could read
  // the jobs several times, partly for rows that are merely passed through.
  ChainEvent(ImportSP->AfterScroll, [this](TDataSet &rows) {
    if (!rows.ControlsDisabled() && !m_following)
      RunGuarded(this, [this] { followImportRow(); });
  });
  // LoadScheduleJobs() passes through both events, so the job count drops to 0 on closing and
  // rises to the new number on opening. If the opening fails, the label stays at 0, in line with
  // the empty grid.
  ChainEvent(ListJobSP->AfterOpen, [this](TDataSet &) { updateCounts(); });
  ChainEvent(ListJobSP->AfterClose, [this](TDataSet &) { updateCounts(); });
}

void TVerifiedImportFrm::buildActions() {
  const auto action = [this](const char *name, const char *text, std::function<void()> run) {
    return MakeDeclaredAction(this, {.Name = S(name), .Text = S(text), .Run = std::move(run)});
  };
  ViewLogbookAction = action("ViewLogbookAction", "View Logbook", [this] { ViewLogbookActionExecute(); });
  DeleteImportRecordAction =
      action("DeleteImportRecordAction", "Delete Import Record", [this] { DeleteImportRecordActionExecute(); });
  MatchJobAction = action("MatchJobAction", "Match and Complete", [this] { MatchJobActionExecute(); });
  // The three open commands differ just in the form class and in the job list field that holds the
  // key for it.
  OpenJobAction = action("OpenJobAction", "Open Job ", [this] { openForm("TJobDetailsFrm", "JobID"); });
  OpenAssetAction = action("OpenAssetAction", "Open Asset", [this] { openForm("TAssetDetailsFrm", "AssetID"); });
  OpenAssetCheckAction =
      action("OpenAssetCheckAction", "Open Asset Check", [this] { openForm("TAssetTypeDetailsFrm", "AssetTypeID"); });
}

void TVerifiedImportFrm::buildLayout() {
  TPageParts parts(this, nullptr);
  const auto readOnly = [](QTableView *grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The customContextMenuRequested signal used for both popup menus is emitted only under this
    // policy.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
  };
  ImportGrid = parts.Grid({.Name = S("ImportGrid"),
                           .DataSet = ImportSP,
                           .Columns = {{S("ImportID"), 60, S("ImportID")},
                                       {S("BuildingID"), 70, S("Building ID")},
                                       {S("SiteName"), 150, S("Site")},
                                       {S("BuildingName"), 150, S("Building")},
                                       {S("SeviceProviderName"), 180, S("Sevice Provider")},
                                       {S("TestDate"), 110, S("Test Date")},
                                       {S("AssetCode"), 100, S("Asset Code")},
                                       {S("LogSheetCode"), 100, S("Log Sheet Code")},
                                       {S("DocumentName"), 150, S("logbook")},
                                       {S("DefectFound"), 60, S("Defect")}}});
  readOnly(ImportGrid);
  JobGrid = parts.Grid({.Name = S("JobGrid"),
                        .DataSet = ListJobSP,
                        .Columns = {{S("JobID"), 70, S("Job ID")},
                                    {S("RequiredDate"), 110, S("Required Date")},
                                    {S("AssetName"), 200, S("Asset Name")},
                                    {S("AssetTypeDesc"), 180, S("Asset Policy")},
                                    {S("Note"), 250, S("Asset Policy Note")},
                                    {S("ScheduleDesc"), 200, S("Schedule")}}});
  readOnly(JobGrid);

  ImportPopupMenu = new QMenu(this);
  ImportPopupMenu->setObjectName(S("ImportPopupMenu"));
  ImportPopupMenu->addActions({ViewLogbookAction, DeleteImportRecordAction});
  // For a scroll area such as a table view the position arrives in viewport coordinates, so the
  // viewport has to map it. Mapping through the grid itself would put the menu too high by the
  // height of the column header.
  connect(ImportGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { ImportPopupMenu->popup(ImportGrid->viewport()->mapToGlobal(at)); });
  JobPopupMenu = new QMenu(this);
  JobPopupMenu->setObjectName(S("JobPopupMenu"));
  JobPopupMenu->addActions({MatchJobAction, OpenJobAction, OpenAssetAction, OpenAssetCheckAction});
  // The job menu's commands open what the current job row names.
  m_enabling = DeclareEnabling(this, {{.Target = OpenJobAction, .RowOf = ListJobSP},
                                      {.Target = OpenAssetAction, .RowOf = ListJobSP},
                                      {.Target = OpenAssetCheckAction, .RowOf = ListJobSP}});
  // The rules are applied just before the menu appears, so the commands fit the job list of that
  // moment, whatever reloads came before.
  connect(JobPopupMenu, &QMenu::aboutToShow, this, [this] { JobPopupMenuPopup(); });
  connect(JobGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { JobPopupMenu->popup(JobGrid->viewport()->mapToGlobal(at)); });

  HeaderLbl = new QLabel(S("Verified Mismatch Import"));
  HeaderLbl->setObjectName(S("HeaderLbl"));
  QFont bold = HeaderLbl->font();
  bold.setBold(true);
  // Scales the default font rather than fixing a size: 10 pt becomes 13 pt.
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  HeaderLbl->setFont(bold);
  ViewLogbookBtn = parts.Button(ViewLogbookAction, S("ViewLogbookBtn"));
  MatchJobBtn = parts.Button(MatchJobAction, S("MatchJobBtn"));
  CloseBtn = new QPushButton(S("C&lose"));
  CloseBtn->setObjectName(S("CloseBtn"));
  CloseBtn->setToolTip(S("Close"));
  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseForm(); });
  auto *top = new QHBoxLayout;
  top->addWidget(HeaderLbl);
  top->addStretch();
  for (QPushButton *b : {ViewLogbookBtn, MatchJobBtn, CloseBtn}) {
    // Push buttons inside a dialog are auto-default, so Enter could press one of them; this turns
    // that off.
    b->setAutoDefault(false);
    top->addWidget(b);
  }

  ImportCountLbl = new QLabel;
  ImportCountLbl->setObjectName(S("ImportCountLbl"));
  JobCountLbl = new QLabel;
  JobCountLbl->setObjectName(S("JobCountLbl"));

  // Makes a combo that stores the key field and shows the text field of its list. A choice in it
  // rereads the jobs under RunGuarded, as the reload can throw.
  const auto picker = [this](const char *name, TDataSet *list, const char *key, const char *text) {
    auto *combo = new TLookupComboBox;
    combo->setObjectName(S(name));
    combo->SetListSource(list, S(key), {S(text)});
    // Narrow enough that the filters keep their row in a small window.
    combo->setMinimumWidth(170);
    connect(combo, &TLookupComboBox::keyValueChosen, this,
            [this] { RunGuarded(this, [this] { LoadScheduleJobs(); }); });
    return combo;
  };
  BuildingLuCmb = picker("BuildingLuCmb", BuildingSP, "SiteBuildingID", "ListName");
  ServiceProviderLuCmb = picker("ServiceProviderLuCmb", ServiceProviderSP, "CompanyID", "CompanyName");
  // toggled also fires when code changes the state, so setChecked() on one of these boxes rereads
  // the jobs too. They start unchecked, so the first job list is read with no date or asset code
  // and with both Show flags false.
  const auto box = [this](const char *name, const char *text) {
    auto *check = new QCheckBox(S(text));
    check->setObjectName(S(name));
    connect(check, &QCheckBox::toggled, this, [this] { RunGuarded(this, [this] { LoadScheduleJobs(); }); });
    return check;
  };
  MatchByDateChk = box("MatchByDateChk", "Match By Date");
  MatchByAssetCodeChk = box("MatchByAssetCodeChk", "Match By Asset Code");
  ShowCompletedChk = box("ShowCompletedChk", "Show Completed Job");
  ShowMaintainedChk = box("ShowMaintainedChk", "Show Maintained Asset");
  auto *filters = new QWidget;
  filters->setObjectName(S("FilterPnl"));
  auto *grid = new QGridLayout(filters);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->addWidget(new QLabel(S("Building")), 0, 0);
  grid->addWidget(BuildingLuCmb, 0, 1);
  grid->addWidget(MatchByDateChk, 0, 2);
  grid->addWidget(ShowCompletedChk, 0, 3);
  grid->addWidget(new QLabel(S("Provider")), 1, 0);
  grid->addWidget(ServiceProviderLuCmb, 1, 1);
  grid->addWidget(MatchByAssetCodeChk, 1, 2);
  grid->addWidget(ShowMaintainedChk, 1, 3);
  grid->setColumnStretch(1, 1);
  // Column 4 holds no widget. It takes a share of the spare width, so the combos don't absorb all
  // of it and push the check boxes to the right edge.
  grid->setColumnStretch(4, 1);

  auto *upper = new QWidget;
  auto *upperLayout = new QVBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  upperLayout->addWidget(ImportGrid, 1);
  upperLayout->addWidget(ImportCountLbl);
  auto *lower = new QWidget;
  auto *lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  auto *jobsCaption = new QLabel(S("Schedule Jobs"));
  jobsCaption->setObjectName(S("ScheduleJobsLbl"));
  lowerLayout->addWidget(jobsCaption);
  lowerLayout->addWidget(filters);
  lowerLayout->addWidget(JobGrid, 1);
  lowerLayout->addWidget(JobCountLbl);
  auto *split = new QSplitter(Qt::Vertical);
  split->setObjectName(S("ImportSplitter"));
  split->addWidget(upper);
  split->addWidget(lower);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(top);
  layout->addWidget(split, 1);
}

// Overwrites whatever building and provider the user picked, so a choice by hand lasts until the
// next import row; the check boxes keep their state. With no import row both combos get a null
// key, and the jobs are read without those two filters.
void TVerifiedImportFrm::followImportRow() {
  BuildingLuCmb->SetKeyValue(ValueOf(*ImportSP, u"BuildingID"));
  ServiceProviderLuCmb->SetKeyValue(ValueOf(*ImportSP, u"ServiceProviderCompanyID"));
  LoadScheduleJobs();
}

void TVerifiedImportFrm::LoadScheduleJobs() {
  ListJobSP->Close();
  TParameters &p = ListJobSP->Parameters();
  const QVariant building = BuildingLuCmb->KeyValue();
  const QVariant provider = ServiceProviderLuCmb->KeyValue();
  // An unset filter goes to the procedure as a plain invalid QVariant, whatever type the combo's
  // null carried.
  p.ParamByName(u"BuildingID").SetValue(building.isNull() ? QVariant() : building);
  // The date and asset code come from the current import row, not from an input of their own. A
  // ticked box therefore still sends null when there is no row or its field is null.
  p.ParamByName(u"Date").SetValue(MatchByDateChk->isChecked() ? ValueOf(*ImportSP, u"TestDate") : QVariant());
  p.ParamByName(u"AssetCode").SetValue(MatchByAssetCodeChk->isChecked() ? ValueOf(*ImportSP, u"AssetCode")
                                                                         : QVariant());
  p.ParamByName(u"ShowCompleted").SetValue(ShowCompletedChk->isChecked());
  p.ParamByName(u"ShowMaintained").SetValue(ShowMaintainedChk->isChecked());
  p.ParamByName(u"ServiceProviderID").SetValue(provider.isNull() ? QVariant() : provider);
  ListJobSP->Open();
}

// A closed dataset counts as 0, so this can be called at any time once the labels exist.
void TVerifiedImportFrm::updateCounts() {
  ImportCountLbl->setText(QString::number(ImportSP->Active() ? ImportSP->RecordCount() : 0) + S(" unmatch import"));
  JobCountLbl->setText(QString::number(ListJobSP->Active() ? ListJobSP->RecordCount() : 0) + S(" records"));
}

// Throws when the list can't be reopened, so callers wrap it in RunGuarded. The row number has to
// be read before Close() loses the position.
void TVerifiedImportFrm::requeryImports() {
  const int row = ImportSP->RecNo();
  m_following = true;
  try {
    ImportSP->Close();
    ImportSP->Open();
    // Keeps the row number within 1 to RecordCount(). If row 5 of 5 was removed, min(max(5, 1), 4)
    // selects row 4; if row 2 was removed, row 2 is now the record after it. An empty list is
    // skipped because it has no valid row number.
    if (!ImportSP->IsEmpty())
      ImportSP->SetRecNo(std::min(std::max(row, 1), ImportSP->RecordCount()));
  } catch (...) {
    // Left set, the flag would stop the job list from following the import row for the rest of the
    // form's life.
    m_following = false;
    throw;
  }
  m_following = false;
  updateCounts();
  // Stands in for the scroll events held back above, so the jobs are read once, for the final row.
  followImportRow();
}

void TVerifiedImportFrm::MatchJobActionExecute() {
  if (!ListJobSP->Active() || ListJobSP->IsEmpty()) {
    MessageDlg(S("Please select job and try again."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Only the procedure call and its parameters are inside the try. An error while rereading the
  // list afterwards is thus not reported as a failed match, which by then has already been carried
  // out.
  try {
    TParameters &p = MatchJobSP->Parameters();
    p.ParamByName(u"ImportID").SetValue(ImportSP->FieldByName(u"ImportID").Value());
    p.ParamByName(u"JobAssetID").SetValue(ListJobSP->FieldByName(u"JobAssetID").Value());
    MatchJobSP->ExecProc();
  } catch (const std::exception &e) {
    MessageDlg(S("Match job failed. ") + FailureText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  RunGuarded(this, [this] { requeryImports(); });
  MessageDlg(S("Job matched and completed successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
}

// Does nothing without a current record, and goes on only when the confirmation is answered with
// OK.
void TVerifiedImportFrm::DeleteImportRecordActionExecute() {
  if (!ImportSP->Active() || ImportSP->IsEmpty())
    return;
  if (MessageDlg(S("Delete selected import record?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) != mrOk)
    return;
  // The ImportID is taken from the current row before the requery moves it. If the delete throws,
  // the requery is skipped and the list stays as it was.
  RunGuarded(this, [this] {
    DeleteImportSP->Parameters().ParamByName(u"ImportID").SetValue(ImportSP->FieldByName(u"ImportID").Value());
    DeleteImportSP->ExecProc();
    requeryImports();
  });
}

void TVerifiedImportFrm::ViewLogbookActionExecute() {
  // Null covers a closed list, an empty one and a record without a document; in each case the
  // command quietly does nothing.
  const QVariant document = ValueOf(*ImportSP, u"DocumentID");
  if (document.isNull())
    return;
  RunGuarded(this, [&] { MainDM->OpenDocument(document.toLongLong(), true); });
}

void TVerifiedImportFrm::JobPopupMenuPopup() { m_enabling->Apply(); }

void TVerifiedImportFrm::openForm(const char *className, const char *keyField) {
  // The menu rules are applied just when the job menu opens, so the list is tested again here for
  // an action triggered in another way or after a reload.
  if (!ListJobSP->Active() || ListJobSP->IsEmpty())
    return;
  const qint64 key = ListJobSP->FieldByName(S(keyField)).Value().toLongLong();
  RunGuarded(this, [&] { OpenRecordFormOnRecord(S(className), key, true); });
}

// --- registration ---------------------------------------------------------------------

void RegisterVerifiedImportForms() {
  // The form is created without a parent, so whoever calls the factory takes charge of its
  // lifetime. The cast makes the lambda return the base type QWidget pointer.
  RegisterFormClass(S("TVerifiedImportFrm"), [] { return static_cast<QWidget *>(new TVerifiedImportFrm); });
}
