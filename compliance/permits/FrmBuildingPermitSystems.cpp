// The essential safety measures tab of the building permit form: the
// measures (systems), the standard notes ticked for the current one, its
// assets and their twelve-month plan.

#include "FrmBuildingPermit.h"

#include "ADODataSet.h"
#include "CheckList.h"
#include "ChildList.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "PeriodGrid.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "StoredColour.h"
#include "Utf8.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

using namespace FormBuilder;

namespace {
// A field of a dataset's current row, null without one.
QVariant CurrentValue(const TDataSet *dataSet, const char16_t *field) {
  if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
    return {};
  return dataSet->FieldByName(field).Value();
}
} // namespace

void TBuildingPermitFrm::declareSystems() {
  // The measure rows are declared first, since the note rows are built as their detail and follow
  // the current measure by BuildingPermitSystemID.
  BuildingPermitSystemSP =
      DeclareRecordDataSet("BuildingPermitSystemSP", "BuildingPermitSystem_Details_ByBuildingPermitID");
  BuildingPermitSystemNoteSP =
      DeclareDetailDataSet("BuildingPermitSystemNoteSP", "BuildingPermitSystemNote_Details_ByBuildingPermitSystemID",
                           BuildingPermitSystemSP, "BuildingPermitSystemID");
  ListESMNoteSP = DeclareLookup("ListESMNoteSP", "LU_ESMNote_All");
  ListAssetTypeSP = DeclareLookup("ListAssetTypeSP", "LU_AssetType_All");
  // These two take their parameters at each opening: addAssets passes the permit's place with the
  // measure's system and type, OpenPlan passes the measure and a start date.
  AssetListSP = NewStoredProc(this, "AssetListSP", "Asset_List_BySiteBuildingAssetSystemType", FormConnection);
  BuildingPermitSystemSchedulePlanSP =
      NewStoredProc(this, "BuildingPermitSystemSchedulePlanSP", "BuildingPermitSystem_SchedulePlan", FormConnection);

  // Deleting runs through deleteSystem, because a measure has linked assets and ticked notes that
  // must go before its own row does.
  Systems = new TChildList(Session, BuildingPermitSystemSP,
                           {.TableName = S("BuildingPermitSystem"),
                            .KeyField = S("BuildingPermitSystemID"),
                            .ParentField = S("BuildingPermitID"),
                            .NewActionName = S("AddSystemAction"),
                            .DeleteActionName = S("DeleteSystemAction"),
                            .NewText = S("Add"),
                            .DeleteText = S("Delete"),
                            .DeleteQuestion = S("Are you sure you would like to remove the current system?"),
                            .DeleteWith = [this](TDataSet &system) { deleteSystem(system); }});
  AddSystemAction = Systems->NewAction;
  DeleteSystemAction = Systems->DeleteAction;

  // System and type influence each other: a new system clears the type, and a new type brings its
  // own system with it. Both handlers return while m_filling is set, so a value written by one
  // does not start the other.
  DeclareFieldChange(BuildingPermitSystemSP, {S("AssetSystemID")}, [this] { systemChosen(); }, InEditing);
  DeclareFieldChange(BuildingPermitSystemSP, {S("AssetTypeID")}, [this] { assetTypeChosen(); }, InEditing);
  // The plan belongs to the current measure and is read again at each move. OpenPlan returns at
  // once while PlanGrid is null, so this may fire before the page is built.
  ChainEvent(BuildingPermitSystemSP->AfterScroll, [this](TDataSet &) { OpenPlan(); });
  // ESMNotes is null until buildSystemPage creates it, hence the test in both handlers. Ticks are
  // refreshed on closing too, so that they do not outlast the rows they stand for.
  ChainEvent(BuildingPermitSystemNoteSP->AfterOpen, [this](TDataSet &) {
    if (ESMNotes)
      ESMNotes->ShowTicks();
  });
  ChainEvent(BuildingPermitSystemNoteSP->AfterClose, [this](TDataSet &) {
    if (ESMNotes)
      ESMNotes->ShowTicks();
  });

  AddAssetAction = DeclareAction({.Name = S("AddAssetAction"), .Text = S("Add Asset"),
                                  .Run = [this] { addAssets(); }, .EnabledIn = InEditing, .NeedsRecord = true});
  DeleteAssetAction = DeclareAction({.Name = S("DeleteAssetAction"), .Text = S("Remove Asset"),
                                     .Run = [this] { removeAsset(); }, .EnabledIn = InEditing, .NeedsRecord = true});
  // Moving the plan changes PlanStartDate and the grid but no stored data, so unlike the asset
  // actions these two are not tied to InEditing.
  PlanNextAction = DeclareAction({.Name = S("PlanNextAction"), .Text = S("Next"), .Run = [this] { movePlan(1); }});
  PlanPreviousAction =
      DeclareAction({.Name = S("PlanPreviousAction"), .Text = S("Previous"), .Run = [this] { movePlan(-1); }});
  OpenAssetTypeAction =
      DeclareLinkAction({.Name = S("OpenAssetTypeAction"), .Text = S("Open Asset Type"), .Category = S("SystemGrid")},
                        {.Form = S("TAssetTypeDetailsFrm"),
                         .KeyField = S("AssetTypeID"),
                         .Right = S("OpenAssetTypeDetailAction"),
                         .Source = BuildingPermitSystemSP,
                         .AsChild = true});
  // Declared without a Run: what these open depends on the plan cell in use, so buildSystemPage
  // connects them once PlanGrid exists.
  const auto planAction = [this](const char *name, const char *text, const char *right) {
    return DeclareAction({.Name = S(name), .Text = S(text), .Category = S("PlanGrid"), .Right = S(right)});
  };
  OpenJobAction = planAction("OpenJobAction", "Open Job", "OpenJobDetailsAction");
  OpenScheduleAction = planAction("OpenScheduleAction", "Open Schedule", "OpenScheduleDetailsAction");
  OpenAssetAction = planAction("OpenAssetAction", "Open Asset", "OpenAssetDetailsAction");
  OpenServiceProviderCompanyAction =
      planAction("OpenServiceProviderCompanyAction", "Open Service Provider Company", "OpenCompanyDetailsAction");
}

void TBuildingPermitFrm::buildSystemPage() {
  TPageParts parts = Parts();
  TADOStoredProc *systems = DeclareLookup("ListAssetSystemSP", "LU_AssetSystem_All");
  // One list serves both standards columns; OffersStandard narrows it for each row.
  TADOStoredProc *standards = DeclareLookup("ListStandardSP", "LU_Standard_All");
  TADOStoredProc *frequencies = DeclareLookup("ListFrequencySP", "LU_Frequency_All");
  // Once an asset is linked to the permit, a stored measure keeps its
  // system and type: their cells offer only the value they hold.
  const auto lockedOffers = [this](const char16_t *field) {
    return [this, field](const QVariant &key, int row) {
      if (AssetSystemTypeEditable())
        return true;
      // The held value is read from the row being asked about, which need not be the current one.
      // In a locked row holding type 7, the key 7 is offered and 8 is not.
      const int index = BuildingPermitSystemSP->FieldByName(field).Index();
      return BuildingPermitSystemSP->ValueAt(row, index) == key;
    };
  };
  // The standards cells offer the standards of the measure's asset type.
  const auto standardOffers = [this](const QVariant &key, int row) { return OffersStandard(key, row); };
  // standardsOf keeps one list for the last type asked for. Dropping it at each move makes the
  // next measure read its standards afresh, even when it has the same type.
  connect(BuildingPermitSystemSP, &TDataSet::currentChanged, this, [this](int) { m_standardsRead = false; });
  // RefreshesDropDowns() is evaluated here, while the page is built, so a later change of the
  // option does not reach these columns. The type list is also cut down to rows with ESM = 1.
  SystemGrid = parts.Grid({.Name = S("SystemGrid"),
                           .DataSet = BuildingPermitSystemSP,
                           .Columns = {{.FieldName = S("AssetSystemID"), .Width = 160, .Caption = S("Asset System"),
                                        .LookupList = systems, .LookupKey = S("AssetSystemID"),
                                        .LookupText = S("AssetSystemDesc"),
                                        .LookupRefresh = RefreshesDropDowns(),
                                        .LookupOffers = lockedOffers(u"AssetSystemID")},
                                       {.FieldName = S("AssetTypeID"), .Width = 180, .Caption = S("Asset Type"),
                                        .LookupList = ListAssetTypeSP, .LookupKey = S("AssetTypeID"),
                                        .LookupText = S("AssetTypeDesc"), .LookupFilter = S("ESM = 1"),
                                        .LookupOffers = lockedOffers(u"AssetTypeID")},
                                       {.FieldName = S("InstallationStandardID"), .Width = 160,
                                        .Caption = S("Installation Standard"), .LookupList = standards,
                                        .LookupKey = S("StandardID"), .LookupText = S("StandardDesc"),
                                        .LookupOffers = standardOffers},
                                       {.FieldName = S("MaintenanceStandardID"), .Width = 160,
                                        .Caption = S("Maintenance Standard"), .LookupList = standards,
                                        .LookupKey = S("StandardID"), .LookupText = S("StandardDesc"),
                                        .LookupOffers = standardOffers},
                                       {.FieldName = S("FrequencyID"), .Width = 120, .Caption = S("Frequency"),
                                        .LookupList = frequencies, .LookupKey = S("FrequencyID"),
                                        .LookupText = S("FrequencyName"),
                                        .LookupRefresh = RefreshesDropDowns()}},
                           .EditableIn = InEditing,
                           .AppendRow = AddSystemAction,
                           .Menu = {OpenAssetTypeAction},
                           .FocusesNewRow = true});

  // Entries are the notes to choose from; Links are the rows that tie ticked notes to the current
  // measure.
  ESMNotes = new TCheckList(this, {.Name = S("ESMNoteTV"),
                                   .Entries = ListESMNoteSP,
                                   .EntryKey = S("ESMNoteID"),
                                   .EntryText = S("Caption"),
                                   .Links = BuildingPermitSystemNoteSP,
                                   .LinkTable = S("BuildingPermitSystemNote"),
                                   .LinkKey = S("BuildingPermitSystemNoteID"),
                                   .LinkParent = S("BuildingPermitSystemID"),
                                   .Parent =
                                       [this] {
                                         // A note link stores the key of its measure, so pending
                                         // edits of the measure are settled before that key is
                                         // read.
                                         BuildingPermitSystemSP->CheckBrowseMode();
                                         return BuildingPermitSystemSP->FieldByName(u"BuildingPermitSystemID").Value();
                                       },
                                   .Editing =
                                       [this] { return FormState != fsBrowse && !BuildingPermitSystemSP->IsEmpty(); }});

  PlanGrid = new TPeriodGrid(this);
  PlanGrid->setObjectName(S("PlanGrid"));
  PlanGrid->SetBlankColour(Qt::white);
  PlanGrid->SetHintSource([this](int row, int col) { return PlanCellHint(row, col); });
  connect(PlanGrid, &TPeriodGrid::MenuWanted, this, [this](const QPoint &at) {
    // PeriodAt is negative outside the month columns. Open Job is therefore shown just on a month
    // cell that carries a job, while the other links depend on the row alone.
    const int period = PlanGrid->PeriodAt(PlanGrid->Col());
    OpenJobAction->setVisible(period >= 0 && !PlanGrid->CellData(PlanGrid->Row(), PlanGrid->Col()).isNull());
    QMenu menu(this);
    for (QAction *action : {OpenJobAction, OpenScheduleAction, OpenAssetAction, OpenServiceProviderCompanyAction})
      if (action->isVisible())
        menu.addAction(action);
    // exec blocks until the menu closes, so the menu can live on the stack. Adding an action does
    // not hand over its ownership, and the actions outlive the menu.
    menu.exec(at);
  });
  connect(OpenJobAction, &QAction::triggered, this, [this] {
    openPlanLink(S("TJobDetailsFrm"), PlanGrid->CellData(PlanGrid->Row(), PlanGrid->Col()));
  });
  // Picks one key of the plan row in use by pointer to member. With no row in use, or one beyond
  // m_planRows, it gives a null value, which openPlanLink ignores. The handlers below capture it
  // by copy, as this local is gone when they run.
  const auto rowValue = [this](QVariant TPermitPlanRow::*member) {
    const int row = PlanGrid->Row();
    return row >= 0 && row < int(m_planRows.size()) ? m_planRows[size_t(row)].*member : QVariant();
  };
  connect(OpenScheduleAction, &QAction::triggered, this,
          [this, rowValue] { openPlanLink(S("TScheduleDetailsFrm"), rowValue(&TPermitPlanRow::ScheduleID)); });
  connect(OpenAssetAction, &QAction::triggered, this,
          [this, rowValue] { openPlanLink(S("TAssetDetailsFrm"), rowValue(&TPermitPlanRow::AssetID)); });
  connect(OpenServiceProviderCompanyAction, &QAction::triggered, this,
          [this, rowValue] { openPlanLink(S("TCompanyDetailsFrm"), rowValue(&TPermitPlanRow::ProviderID)); });

  SystemTS = Column{parts.ListButtons(*Systems),
                    Row{SystemGrid, ESMNotes->Tree},
                    parts.ListButtons(AddAssetAction, DeleteAssetAction, S("AddAssetBtn"), S("DeleteAssetBtn"),
                                      {PlanPreviousAction, PlanNextAction}),
                    PlanGrid}
                 .Page(S("SystemTS"));
  AddDetailsPage(SystemTS, S("Essentials Safety Measures "), BuildingPermitSystemSP);
}

bool TBuildingPermitFrm::AssetSystemTypeEditable() {
  // A measure still being inserted has no linked assets, so the database need not be asked.
  if (BuildingPermitSystemSP->State() == TDataSetState::dsInsert)
    return true;
  if (!HasRecord())
    return false;
  // The count is taken over the whole permit: one linked asset locks the system and type of all
  // its stored measures, not just those of the measure it belongs to.
  return Session->Call(S("BuildingPermit_AssetCount_ByBuildingPermitID"), {{S("BuildingPermitID"), PrimaryID}})
             .Value(S("AssetCount"))
             .toInt() == 0;
}

void TBuildingPermitFrm::systemChosen() {
  if (m_filling)
    return;
  TDataSet &system = *BuildingPermitSystemSP;
  // Without this guard, writing AssetTypeID below would start assetTypeChosen, which writes
  // AssetSystemID and would lead back here.
  m_filling = true;
  try {
    // These four depend on the system, so what was chosen for the old one is dropped before
    // anything new is filled in.
    for (const char16_t *field : {u"AssetTypeID", u"InstallationStandardID", u"MaintenanceStandardID", u"FrequencyID"})
      system.FieldByName(field).Clear();
    TADOStoredProc types(this);
    types.SetConnection(FormConnection);
    types.SetProcedureName(S("LU_AssetTypeESMOnly_ByAssetSystemID"));
    OpenWith(types, {{S("AssetSystemID"), system.FieldByName(u"AssetSystemID").Value()}});
    // A type is taken over just when the system leaves no choice. With one row its type is set;
    // with none or with two the cell stays empty for the user.
    if (types.RecordCount() == 1)
      system.FieldByName(u"AssetTypeID").SetValue(types.FieldByName(u"AssetTypeID").Value());
    m_filling = false;
  } catch (...) {
    m_filling = false;
    throw;
  }
  // Called after the guard is released, since fillStandardsAndFrequency sets and clears m_filling
  // itself. With no type there is nothing to derive.
  if (!system.FieldByName(u"AssetTypeID").IsNull())
    fillStandardsAndFrequency();
}

void TBuildingPermitFrm::assetTypeChosen() {
  if (m_filling)
    return;
  TDataSet &system = *BuildingPermitSystemSP;
  const QVariant type = system.FieldByName(u"AssetTypeID").Value();
  m_filling = true;
  try {
    // The system follows from the type, so the pair stays consistent whichever cell is filled
    // first. Emptying the type leaves the system as it is.
    if (!type.isNull())
      system.FieldByName(u"AssetSystemID")
          .SetValue(ListAssetTypeSP->Lookup(S("AssetTypeID"), {type}, S("AssetSystemID")));
    // The standards belong to the old type and are cleared, but the frequency is kept:
    // fillStandardsAndFrequency fills it just when it is empty.
    system.FieldByName(u"InstallationStandardID").Clear();
    system.FieldByName(u"MaintenanceStandardID").Clear();
    m_filling = false;
  } catch (...) {
    m_filling = false;
    throw;
  }
  fillStandardsAndFrequency();
}

// A type with a single standard takes it for both; a measure without a
// frequency takes the type's most frequent service.
const QList<qint64> &TBuildingPermitFrm::standardsOf(const QVariant &type) {
  // The grid asks once for each standard it might offer, so the list is kept between calls. It
  // holds a single type: asking for a row of type 5 and then one of type 8 reads twice.
  if (m_standardsRead && type == m_standardsType)
    return m_standards;
  TADOStoredProc standards(this);
  standards.SetConnection(FormConnection);
  standards.SetProcedureName(S("AssetType_ListStandard_ByAssetTypeID"));
  OpenWith(standards, {{S("AssetTypeID"), type}});
  // The old list is cleared after the query has succeeded. If opening throws, list and type still
  // match each other.
  m_standards.clear();
  const int key = standards.FieldByName(u"StandardID").Index();
  for (int row = 0; row < standards.RecordCount(); ++row)
    m_standards << standards.ValueAt(row, key).toLongLong();
  m_standardsType = type;
  m_standardsRead = true;
  return m_standards;
}

bool TBuildingPermitFrm::OffersStandard(const QVariant &key, int row) {
  // The type comes from the row being asked about rather than the current measure, as the grid may
  // ask for any row.
  const int type = BuildingPermitSystemSP->FieldByName(u"AssetTypeID").Index();
  return standardsOf(BuildingPermitSystemSP->ValueAt(row, type)).contains(key.toLongLong());
}

void TBuildingPermitFrm::fillStandardsAndFrequency() {
  TDataSet &system = *BuildingPermitSystemSP;
  const QVariant type = system.FieldByName(u"AssetTypeID").Value();
  // Forces a fresh read, so that the values filled in do not come from a list read earlier for the
  // same type.
  m_standardsRead = false;
  // A copy on purpose: standardsOf returns a reference to m_standards, which another call could
  // refill while the fields below are being set.
  const QList<qint64> standards = standardsOf(type);
  m_filling = true;
  try {
    // With exactly one standard both cells get it. With none or several they stay as the callers
    // left them, which is empty.
    if (standards.size() == 1) {
      system.FieldByName(u"InstallationStandardID").SetValue(standards.front());
      system.FieldByName(u"MaintenanceStandardID").SetValue(standards.front());
    }
    // A frequency already present wins. After a change of type the old one therefore stays, while
    // after a change of system it has been cleared and is looked up here. A null answer leaves the
    // field empty.
    if (!type.isNull() && system.FieldByName(u"FrequencyID").IsNull()) {
      const QVariant frequency =
          Session->Call(S("BuildingPermit_GetLowestFrequency_ByAssetTypeID"), {{S("AssetTypeID"), type}})
              .Value(S("FrequencyID"));
      if (!frequency.isNull())
        system.FieldByName(u"FrequencyID").SetValue(frequency);
    }
    m_filling = false;
  } catch (...) {
    m_filling = false;
    throw;
  }
}

void TBuildingPermitFrm::deleteSystem(TDataSet &system) {
  // The order matters: linked assets, then notes, then the measure. The notes are the detail of
  // the current measure, so they have to be deleted while it is still there.
  const QVariant key = system.FieldByName(u"BuildingPermitSystemID").Value();
  Session->Call(S("BuildingPermitSystemAsset_RemoveAll"), {{S("BuildingPermitSystemID"), key}});
  TDataSet &notes = *BuildingPermitSystemNoteSP;
  // Deletes the first row until none is left, which avoids stepping through a list that shrinks. A
  // closed note dataset skips the loop.
  while (notes.Active() && !notes.IsEmpty()) {
    notes.First();
    notes.Delete();
  }
  system.Delete();
}

void TBuildingPermitFrm::addAssets() {
  TDataSet &system = *BuildingPermitSystemSP;
  if (FormState == fsBrowse || !system.Active() || system.IsEmpty())
    return;
  // Settles pending edits of the measure first, so that the system and type used for the list and
  // the key used for the links are those of a stored row.
  system.CheckBrowseMode();
  TDataSet &permit = *BuildingPermitSP;
  OpenWith(*AssetListSP, {{S("SiteID"), permit.FieldByName(u"SiteID").Value()},
                          {S("SiteBuildingID"), permit.FieldByName(u"SiteBuildingID").Value()},
                          {S("AssetSystemID"), system.FieldByName(u"AssetSystemID").Value()},
                          {S("AssetTypeID"), system.FieldByName(u"AssetTypeID").Value()}});
  const QVariant key = system.FieldByName(u"BuildingPermitSystemID").Value();
  const std::vector<TPickedRecord> chosen = PickRecordsAmong(this, S("TBuildingPermitAssetSelectDlg"), *AssetListSP);
  // If one call fails, earlier ones may already have linked their assets, so the plan is read
  // again before the error is passed on. An empty choice makes no call and just redraws the plan.
  try {
    for (const TPickedRecord &asset : chosen)
      Session->Call(S("BuildingPermitSystem_AddAsset"), {{S("BuildingPermitSystemID"), key}, {S("AssetID"), asset.Key}});
  } catch (...) {
    OpenPlan();
    throw;
  }
  OpenPlan();
}

void TBuildingPermitFrm::removeAsset() {
  const int row = PlanGrid->Row();
  // The grid's row is an index into m_planRows, as OpenPlan fills both together. It is checked
  // against the size because the grid may have no row in use.
  if (FormState == fsBrowse || row < 0 || row >= int(m_planRows.size()) || m_planRows[size_t(row)].AssetID.isNull())
    return;
  if (MessageDlg(S("Are you sure you would like to remove the current asset?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // The procedure takes the key of the link between measure and asset, not the asset's own key,
  // which is why a plan row keeps both.
  Session->Call(S("BuildingPermitSystemAsset_Remove"),
                {{S("BuildingPermitSystemAssetID"), m_planRows[size_t(row)].LinkID}});
  OpenPlan();
}

void TBuildingPermitFrm::movePlan(int years) {
  // Only the year moves: March 2024 becomes March 2025, and 29 February becomes 28 February. An
  // invalid date stays invalid, and OpenPlan then starts from today.
  PlanStartDate = PlanStartDate.addYears(years);
  OpenPlan();
}

void TBuildingPermitFrm::OpenPlan() {
  if (!PlanGrid)
    return;
  if (!PlanStartDate.isValid())
    PlanStartDate = QDate::currentDate();
  // The grid starts on the first of the month and spans twelve months: from 15 March 2024 it runs
  // from March 2024 to February 2025.
  const QDate first(PlanStartDate.year(), PlanStartDate.month(), 1);
  TPeriodPlan plan{.LeadCaptions = {S("Asset"), S("Schedule"), S("Service Provider")},
                   .Periods = TPeriods(TPeriodKind::Months, first, first.addMonths(11))};
  // Emptied before the query. If that throws, the grid still shows its old rows, but the range
  // checks against m_planRows turn clicks on them away.
  m_planRows.clear();
  const QVariant system = CurrentValue(BuildingPermitSystemSP, u"BuildingPermitSystemID");
  // Without a stored measure the query is skipped and an empty plan is shown, which also removes
  // the rows of the measure before.
  if (!system.isNull() && BuildingPermitSystemSP->State() != TDataSetState::dsInsert) {
    TADOStoredProc &rows = *BuildingPermitSystemSchedulePlanSP;
    OpenWith(rows, {{S("BuildingPermitSystemID"), system}, {S("StartDate"), PlanStartDate}});
    const auto at = [&rows](int row, const char16_t *field) { return rows.ValueAt(row, rows.FieldByName(field).Index()); };
    for (int r = 0; r < rows.RecordCount(); ++r) {
      const QVariant month = at(r, u"MonthIndex");
      // The result mixes two kinds of rows, told apart by MonthIndex. Null opens a new asset row
      // with twelve blank cells; 0 to 11 fills one cell of the asset row opened last. A null row,
      // then 0 and 3, gives one line with its first and fourth months filled, so the procedure's
      // row order must be kept.
      if (month.isNull()) {
        plan.Rows.push_back({.Key = at(r, u"BuildingPermitSystemAssetID"),
                             .Lead = {at(r, u"AssetName").toString(), at(r, u"ScheduleDesc").toString(),
                                      at(r, u"CompanyName").toString()},
                             .Cells = std::vector<TPeriodCell>(12)});
        // Added in step with plan.Rows, so that a grid row number finds its keys here.
        m_planRows.push_back({at(r, u"AssetID"), at(r, u"BuildingPermitSystemAssetID"), at(r, u"ScheduleID"),
                              at(r, u"ServiceProviderCompanyID")});
        continue;
      }
      const int m = month.toInt();
      // A month ahead of the first asset row has no line to go to, and an index such as 12 would
      // write past the cells; both are passed over.
      if (plan.Rows.empty() || m < 0 || m > 11)
        continue;
      TPeriodCell &cell = plan.Rows.back().Cells[size_t(m)];
      cell.Text = at(r, u"MonthText").toString();
      cell.Colour = StoredColourText(at(r, u"MonthColour").toString());
      cell.Data = at(r, u"MonthJobID");
    }
    rows.Close();
  }
  PlanGrid->Show(std::move(plan));
}

QString TBuildingPermitFrm::PlanCellHint(int row, int col) {
  // Outside the month columns, or on a row without keys, there is no hint.
  if (PlanGrid->PeriodAt(col) < 0 || row < 0 || row >= int(m_planRows.size()))
    return {};
  const QVariant job = PlanGrid->CellData(row, col);
  if (job.isNull())
    return S("No job has been created");
  // The text is fetched from the database when asked for, not kept with the plan.
  return Session->Call(S("Schedule_PlanHint"), {{S("JobID"), job}, {S("AssetID"), m_planRows[size_t(row)].AssetID}})
      .Value(S("Hint"))
      .toString();
}

void TBuildingPermitFrm::openPlanLink(const QString &form, const QVariant &key) {
  if (key.isNull())
    return;
  OpenRecordFormOnRecord(form, key.toLongLong());
}
