/*
 * Edits one survey defect with its cost lines and documents, offers a picker for cost items, and
 * makes one repair job from ticked defects. The callbacks registered at the end show the order:
 * LoadJob stores the caller's connection and reads the survey's ids, OpenDefect or NewDefect opens
 * the rows in a session on that connection, and SetReadOnly sets the mode before exec. OpenDefect
 * relies on the connection LoadJob stored. While the user edits, a new level or room reopens the
 * narrower lists, and a new size or cost item reprices the current line.
 */
#include "DlgJobSurveyDefect.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DataSet.h"
#include "DeclaredEnabling.h"
#include "DocumentTypes.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "GridLink.h"
#include "LineDialogRegistry.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// A list's key as an integer parameter, null when the field is.
QVariant SurveyDefectKeyOrNull(const TDataSet &row, const char16_t *field) {
  // A closed or empty set has no current row to read, so it gives the same null as an empty field;
  // callers need not test first.
  if (!row.Active() || row.IsEmpty() || row.FieldByName(field).IsNull())
    return {};
  return row.FieldByName(field).AsInteger();
}

} // namespace

// --- the defect ------------------------------------------------------------

TJobSurveyDefectDlg::TJobSurveyDefectDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(S("TJobSurveyDefectDlg"));
  setWindowTitle(tr("Survey Defect"));
  // The lookup lists read through the main connection. The defect and its cost lines are declared
  // on Session instead, which OpenDefect moves to the caller's connection.
  TADOConnection *main = MainDM->ADOConnection;
  LU_SurveyDefectCategorySP =
      NewStoredProc(this, "LU_SurveyDefectCategorySP", "LU_SurveyDefectCategory_BySurveyID", main);
  LU_UnitOfMeasureSP = NewStoredProc(this, "LU_UnitOfMeasureSP", "LU_UnitOfMeasure_All", main);
  LU_SurveyDefectCostItemSP = NewStoredProc(this, "LU_SurveyDefectCostItemSP", "LU_SurveyDefectCostItem_All", main);
  LU_MatrixConsequenceSP = NewStoredProc(this, "LU_MatrixConsequenceSP", "LU_MatrixConsequence_ByMatrixTypeID", main);
  LU_MatrixProbabilitySP = NewStoredProc(this, "LU_MatrixProbabilitySP", "LU_MatrixProbability_ByMatrixTypeID", main);
  LevelSP = NewStoredProc(this, "LevelSP", "SiteBuildingLevel_List_BySiteBuildingID", main);
  RoomSP = NewStoredProc(this, "RoomSP", "SiteBuildingLevelRoom_List_BySiteBuildingLevelID", main);
  AssetSP = NewStoredProc(this, "AssetSP", "Asset_List_ByLevelRoom", main);

  // The key is worked out when it is asked for, not here, where no defect is known yet. OpenDefect
  // therefore sets m_defectId before it rereads the two lists that use this.
  const auto byDefect = [this] { return m_defectId > 0 ? QVariant(m_defectId) : QVariant(); };
  DefectSP = Session->DeclareDependentList(S("JobSurveyDefect_GetDetail_ByJobSurveyDefectID"),
                                           {.Param = S("@JobSurveyDefectID"), .Key = byDefect});
  DefectSP->setObjectName(S("DefectSP"));
  Session->Own(DefectSP, tr("Defect"));
  // A new row takes its key from m_defectId, so NewDefect must have fetched the key before it
  // appends. The three flags start as false rather than null.
  ChainEvent(DefectSP->AfterInsert, [this](TDataSet &defect) {
    defect.FieldByName(u"JobSurveyDefectID").SetValue(m_defectId);
    // The default carries the time of day as well as the date, from this computer's clock.
    defect.FieldByName(u"DefectDate").SetValue(QDateTime::currentDateTime());
    defect.FieldByName(u"ChargeRequired").SetValue(false);
    defect.FieldByName(u"PermitRequired").SetValue(false);
    defect.FieldByName(u"Priced").SetValue(false);
  });
  DefectCostSP = Session->DeclareDependentList(S("JobSurveyDefect_CostDetail_ByJobSurveyDefectID"),
                                               {.Param = S("@JobSurveyDefectID"), .Key = byDefect});
  DefectCostSP->setObjectName(S("DefectCostSP"));
  // The defect is the parent of these lines: JobSurveyDefectID links them to it, and RecordKey
  // supplies its value.
  CostLines = new TChildList(Session, DefectCostSP,
                             {.TableName = S("JobSurveyDefectCost"),
                              .KeyField = S("JobSurveyDefectCostID"),
                              .ParentField = S("JobSurveyDefectID"),
                              .Noun = S("CostItem"),
                              .NewActionName = S("AddCostItemAction"),
                              .DeleteActionName = S("RemoveCostItemAction"),
                              .NewText = S("Add"),
                              .DeleteText = S("Remove"),
                              .DeleteQuestion = S("Are you sure you would like to remove the current cost?"),
                              .Validated = false});
  // The child list makes both actions. They are kept here so that the buttons and the enabling
  // rules below can name them.
  AddCostItemAction = CostLines->NewAction;
  RemoveCostItemAction = CostLines->DeleteAction;
  // The defect is stored before its lines are.
  ChainEvent(DefectCostSP->BeforeInsert, [this](TDataSet &) { DefectSP->CheckBrowseMode(); });
  SelectCostItemAction = DeclareAction({.Name = S("SelectCostItemAction"), .Text = S("..."), .Run = [this] {
                                          PickCostItem();
                                        }});

  // The place of the defect: a level clears the room; both narrow the assets.
  connect(DefectSP, &TDataSet::fieldChanged, this, [this](int field) {
    // Fields are told apart by index, looked up again on each change because the signal carries
    // nothing else.
    if (field == DefectSP->FieldByName(u"LevelID").Index()) {
      // The room belongs to the old level, so it goes before the assets are asked for; otherwise
      // the old room would still narrow them. Testing for null first avoids a needless change to
      // the row.
      if (!DefectSP->FieldByName(u"RoomID").IsNull())
        DefectSP->FieldByName(u"RoomID").Clear();
      // A defect with no level asks for the rooms of level 0, while openAssets passes null for the
      // same gap. Picking level 12 asks for the rooms of 12.
      OpenWith(*RoomSP, {{S("SiteBuildingLevelID"), DefectSP->FieldByName(u"LevelID").IsNull()
                                                         ? 0
                                                         : DefectSP->FieldByName(u"LevelID").AsInteger()}});
      openAssets();
    } else if (field == DefectSP->FieldByName(u"RoomID").Index()) {
      // A room narrows nothing but the assets, so the room list stays as it is.
      openAssets();
    }
  });
  // Only a typed size is watched. The price is written by SetCostItem, which reprices the line
  // itself, and the estimate that recomputeLine writes does not match this test, so it cannot
  // start another round.
  connect(DefectCostSP, &TDataSet::fieldChanged, this, [this](int field) {
    if (field == DefectCostSP->FieldByName(u"Size").Index())
      recomputeLine();
  });

  TFieldBindings &bindings = *Session->BindingsFor(DefectSP);
  bindings.SetAutoEdit(true);
  TFormFields f(bindings, this);
  const TBoundField date = f.Date(S("DefectDate"), S("Defect Date"), S("DefectDatePicker"));
  const TBoundField completed = f.Date(S("CompletedDate"), S("Completed Date"), S("CompletedDatePicker"));
  const TBoundField location = f.Text(S("Location"), S("Location"), S("LocationEdit"));
  // The defect and the list name the key differently: the value stored in LevelID is matched to
  // SiteBuildingLevelID in the list. Room works the same way. Both lists are opened later, once
  // the building is known.
  const TBoundField level = f.Lookup(S("LevelID"), S("Level"), LevelSP, S("SiteBuildingLevelID"),
                                     {S("CombinedDesc")}, S("LevelLuCmb"));
  const TBoundField room =
      f.Lookup(S("RoomID"), S("Room"), RoomSP, S("SiteBuildingLevelRoomID"), {S("RoomDesc")}, S("RoomLuCmb"));
  const TBoundField asset =
      f.Lookup(S("AssetID"), S("Asset"), AssetSP, S("AssetID"), {S("AssetName")}, S("AssetLuCmb"));
  const TBoundField hours = f.Number(S("EstimatedHours"), S("Estimated Hours"), S("EstimatedHoursEdit"));
  const TBoundField cost = f.Money(S("EstimatedCost"), S("Estimated Cost"), S("EstimatedCostEdit"));
  const TBoundField year = f.Number(S("RepairRequiredYear"), S("Repair Required Year"), S("RepairRequiredYearEdit"));
  const TBoundField consequence = f.Lookup(S("ConsequenceID"), S("Risk Consequence"), LU_MatrixConsequenceSP,
                                           S("MatrixConsequenceID"), {S("ConsequenceDesc")}, S("ConsequenceLuCmb"));
  const TBoundField probability = f.Lookup(S("ProbabilityID"), S("Risk Probability"), LU_MatrixProbabilitySP,
                                           S("MatrixProbabilityID"), {S("ProbabilityDesc")}, S("ProbabilityLuCmb"));
  // The residual risk uses the same two lists as the risk before treatment, so one call of
  // SetMatrixTypeID fills all four boxes.
  const TBoundField residualConsequence =
      f.Lookup(S("ResidualConsequenceID"), S("Residual Consequence"), LU_MatrixConsequenceSP, S("MatrixConsequenceID"),
               {S("ConsequenceDesc")}, S("ResidualConsequenceLuCmb"));
  const TBoundField residualProbability =
      f.Lookup(S("ResidualProbabilityID"), S("Residual Probability"), LU_MatrixProbabilitySP, S("MatrixProbabilityID"),
               {S("ProbabilityDesc")}, S("ResidualProbabilityLuCmb"));
  const TBoundField size = f.Number(S("Size"), S("Size"), S("SizeEdit"));
  const TBoundField unit = f.Lookup(S("SizeUnitOfMeasureID"), S("Size Unit"), LU_UnitOfMeasureSP,
                                    S("UnitOfMeasureID"), {S("UnitOfMeasureDesc")}, S("SizeUnitLuCmb"));
  const TBoundField category = f.Lookup(S("DefectCategoryID"), S("Category"), LU_SurveyDefectCategorySP,
                                        S("SurveyDefectCategoryID"), {S("SurveyDefectCategoryDesc")},
                                        S("CategoryLuCmb"));
  const TBoundField charge = f.Check(S("ChargeRequired"), S("Charge Required"), S("ChargeRequiredCB"));
  const TBoundField permit = f.Check(S("PermitRequired"), S("Permit/Certificate Required"), S("PermitRequiredCB"));
  const TBoundField priced = f.Check(S("Priced"), S("Priced"), S("PricedCB"));
  const TBoundField desc = f.Memo(S("DefectDesc"), S("Defect Description"), S("DefectDescMemo"));
  // The memo editors are kept as members because SetReadOnly must reach them one by one.
  DefectDescMemo = desc.As<QPlainTextEdit>();
  const TBoundField cause = f.Memo(S("DefectCause"), S("Defect Cause"), S("DefectCauseMemo"));
  DefectCauseMemo = cause.As<QPlainTextEdit>();
  const TBoundField comment = f.Memo(S("Comment"), S("Comment"), S("CommentMemo"));
  CommentMemo = comment.As<QPlainTextEdit>();
  for (QWidget *list : {category.Editor, unit.Editor})
    if (auto *combo = qobject_cast<TLookupComboBox *>(list))
      combo->SetDropDownFilter(S("InActive=0 or InActive = null"));

  // Two fields a line; the risk before treatment above the residual one.
  DetailsPnl = FormBuilder::Header{date,        completed,   br, location, br, level, room, br, asset, br,
                                   hours,       cost,        br, year,     br, consequence, probability, br,
                                   residualConsequence,      residualProbability, br, size, unit, br,
                                   category,    br,          charge, permit, priced}
                   .Page(S("DetailsPnl"));
  // The three memos lie outside DetailsPnl, so the enabling rule on that panel does not cover
  // them.
  auto *details = Column{DetailsPnl, Row{Column{desc}, Column{cause}, Column{comment}}}.Page(S("DefectDetailsTS"));

  // Filled in by Grid below; the link leads to the model, which is needed to allow editing.
  TGridLink *link = nullptr;
  // The item and unit columns hold ids and show the text found in the lookup lists, the same unit
  // list that serves the defect's own size.
  CostGrid = Parts().Grid({.Name = S("CostGrid"),
                           .DataSet = DefectCostSP,
                           .Columns = {{.FieldName = S("SurveyDefectCostItemID"),
                                        .Width = 260,
                                        .Caption = S("Cost Item"),
                                        .LookupList = LU_SurveyDefectCostItemSP,
                                        .LookupKey = S("SurveyDefectCostItemID"),
                                        .LookupText = S("CostItemDesc")},
                                       {S("Size"), 80, S("Size")},
                                       {.FieldName = S("SizeUnitOfMeasureID"),
                                        .Width = 100,
                                        .Caption = S("Size Unit"),
                                        .LookupList = LU_UnitOfMeasureSP,
                                        .LookupKey = S("UnitOfMeasureID"),
                                        .LookupText = S("UnitOfMeasureDesc")},
                                       {S("UnitCost"), 90, S("Unit Cost")},
                                       {S("EstimatedCost"), 100, S("Estimated Cost")}},
                           .FocusesNewRow = true},
                          &link);
  // Typing in a cell needs both halves: the model must accept edits, and the view must have
  // triggers that open an editor. SetReadOnly later switches only the triggers.
  link->Model()->SetEditable(true);
  CostGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // The price and its estimate follow the item picked and the size.
  ChainEvent(DefectCostSP->AfterOpen, [](TDataSet &lines) {
    // The lock is set again after each open. SetCostItem and recomputeLine lift it just for their
    // own writes, so a user can type the size and unit but not the item, price or estimate.
    for (const char16_t *field : {u"UnitCost", u"EstimatedCost", u"SurveyDefectCostItemID"})
      lines.FieldByName(field).ReadOnly = true;
  });
  CostItemTS = Column{Row{Parts().Button(AddCostItemAction, S("AddCostItemBtn")),
                          Parts().Button(RemoveCostItemAction, S("RemoveCostItemBtn")),
                          Parts().Button(SelectCostItemAction, S("SelectCostItemBtn")), st},
                      CostGrid}
                   .Page(S("CostItemTS"));

  // Two tabs are made here. The documents tab needs the caller's connection, so LoadJob adds it.
  DefectPageControl = new QTabWidget(this);
  DefectPageControl->setObjectName(S("DefectPageControl"));
  DefectPageControl->addTab(details, tr("Defect Details"));
  DefectPageControl->addTab(CostItemTS, tr("Cost Items"));
  Column{DefectPageControl}.AttachTo(Body());
  // Picking an item fills in a line that already exists, so that action also depends on a row in
  // DefectCostSP. PickCostItem makes the same test itself, as it can be called directly.
  Enabling = DeclareEnabling(this, {{.Target = DetailsPnl, .In = InEditing},
                                    {.Target = AddCostItemAction, .In = InEditing},
                                    {.Target = RemoveCostItemAction, .In = InEditing},
                                    {.Target = SelectCostItemAction, .In = InEditing, .RowOf = DefectCostSP}});
  resize(900, 600);
}

// Document is deleted here, in the body, while the base class, its session and the tab page still
// exist. It is null if LoadJob never ran, which delete accepts.
TJobSurveyDefectDlg::~TJobSurveyDefectDlg() { delete Document; }

// Null means no defect yet. The test matches the key the lists are opened with, so a line's parent
// and the rows shown agree.
QVariant TJobSurveyDefectDlg::RecordKey() const { return m_defectId > 0 ? QVariant(m_defectId) : QVariant(); }

// Must come before OpenDefect and NewDefect, which use the connection and the document list set up
// here.
void TJobSurveyDefectDlg::LoadJob(TADOConnection *Connection, qint64 JobID) {
  m_connection = Connection;
  // The tab and its document list are made on the first call only, so a second call adds no second
  // tab.
  if (!Document) {
    // The page is made without a parent; addTab hands it to the tab widget, which then owns it.
    DocumentTS = new QWidget;
    DocumentTS->setObjectName(S("DocumentTS"));
    DefectPageControl->addTab(DocumentTS, tr("Documents"));
    // In the dialog's edit on the caller's connection: a document linked
    // here goes with the defect's OK or Cancel, and the job's Save or Cancel.
    Document = new TDocument(this, DocumentTS, dtJobSurveyDefect, Connection, false, S("Document"));
    Session->Own(Document->LinksSP, tr("Documents"));
  }
  // On the caller's connection: a job of its open edit counts.
  const TProcCall survey = Call(*Connection, S("JobSurveyDefect_GetSurveyDetail_ByJobID"), {{S("JobID"), JobID}});
  // A job that carries out no survey has no categories or cost schedule.
  m_surveyId = survey.Value(S("SurveyID")).toInt();
  // A null result becomes 0 through toInt. The id is only kept here; PickCostItem passes it to the
  // picker when that opens.
  m_costScheduleId = survey.Value(S("SurveyDefectCostID")).toInt();
  // Categories depend on the survey, so this waits for its id. The two lists after it take no
  // parameter.
  OpenWith(*LU_SurveyDefectCategorySP, {{S("SurveyID"), m_surveyId}});
  LU_UnitOfMeasureSP->Open();
  LU_SurveyDefectCostItemSP->Open();
  SetMatrixTypeID(survey.Value(S("MatrixTypeID")).toInt());
}

// Both risk lists are reopened together, because consequences and probabilities must come from the
// same matrix.
void TJobSurveyDefectDlg::SetMatrixTypeID(int MatrixTypeID) {
  m_matrixTypeId = MatrixTypeID;
  OpenWith(*LU_MatrixConsequenceSP, {{S("MatrixTypeID"), MatrixTypeID}});
  OpenWith(*LU_MatrixProbabilitySP, {{S("MatrixTypeID"), MatrixTypeID}});
}

// Takes a key, opens the dialog on it as if the defect were stored, then starts the row. Cost
// lines and documents thus have a key to hang on before the defect is posted.
void TJobSurveyDefectDlg::NewDefect(qint64 JobSurveyID, qint64 SurveyQuestionID) {
  // Set before OpenDefect, which finds the building from it when there is no stored row to read it
  // from.
  m_jobSurveyId = JobSurveyID;
  m_defectId = Call(*MainDM->ADOConnection, S("sa_GetNextID"), {{S("IDName"), S("JobSurveyDefect")}})
                   .Value(S("IDValue"))
                   .toLongLong();
  OpenDefect(m_defectId);
  // Append is skipped if the set is already inserting, so there is never a second new row.
  if (DefectSP->State() != TDataSetState::dsInsert)
    DefectSP->Append();
  // These two come after Append because they belong to the new row, on top of the defaults its
  // AfterInsert gave it.
  DefectSP->FieldByName(u"JobSurveyID").SetValue(JobSurveyID);
  DefectSP->FieldByName(u"SurveyQuestionID").SetValue(SurveyQuestionID);
}

// Serves stored and new defects alike. The steps depend on each other: the id feeds the lists, the
// rows give the job survey, that gives the building, and the building opens the location lists.
void TJobSurveyDefectDlg::OpenDefect(qint64 JobSurveyDefectID) {
  m_defectId = JobSurveyDefectID;
  // The caller's connection, inside its open edit: the dialog's work is
  // kept under a savepoint of its own.
  Session->Borrow(m_connection);
  // The session must be on the caller's connection before it begins, and begun before the rows are
  // read, so that reading and editing fall inside the same savepoint.
  Session->Begin();
  Session->Reread(DefectSP);
  Session->Reread(DefectCostSP);
  // A stored defect brings its own job survey. A new one has no row yet and keeps the id NewDefect
  // set.
  if (!DefectSP->IsEmpty() && !DefectSP->FieldByName(u"JobSurveyID").IsNull())
    m_jobSurveyId = DefectSP->FieldByName(u"JobSurveyID").AsLargeInt();
  // Asked on the caller's connection, so a survey row not yet saved by the job can be found.
  m_buildingId = Call(*m_connection, S("JobSurveyDefect_GetBuildingID"), {{S("JobSurveyID"), m_jobSurveyId}})
                     .Value(S("BuildingID"))
                     .toInt();
  openLocationLists();
  if (Document)
    Document->SetPrimaryID(JobSurveyDefectID);
}

// Fills the place lists for the defect as read. Unlike the change of level above, this keeps the
// stored room: level 12 and room 40 open the rooms of 12 and the assets of 12 and 40.
void TJobSurveyDefectDlg::openLocationLists() {
  OpenWith(*LevelSP, {{S("SiteBuildingID"), m_buildingId}});
  const QVariant level = SurveyDefectKeyOrNull(*DefectSP, u"LevelID");
  OpenWith(*RoomSP, {{S("SiteBuildingLevelID"), level.isNull() ? 0 : level.toInt()}});
  openAssets();
}

// A missing level or room is passed as null, not 0. With building 3 and level 12 but no room, the
// list is asked for with 3, 12 and null.
void TJobSurveyDefectDlg::openAssets() {
  OpenWith(*AssetSP, {{S("SiteBuildingID"), m_buildingId},
                      {S("SiteBuildingLevelID"), SurveyDefectKeyOrNull(*DefectSP, u"LevelID")},
                      {S("SiteBuildingLevelRoomID"), SurveyDefectKeyOrNull(*DefectSP, u"RoomID")}});
}

// Call this after the defect is open and before exec. It keeps the flag for OkClicked and
// PickCostItem, then sets each part of the dialog that needs its own switch.
void TJobSurveyDefectDlg::SetReadOnly(bool Value) {
  m_readOnly = Value;
  Enabling->SetState(Value ? 0 : 2);
  // Read-only memos, unlike disabled ones, still let the user scroll, select and copy long text.
  for (QPlainTextEdit *memo : {DefectDescMemo, DefectCauseMemo, CommentMemo})
    memo->setReadOnly(Value);
  // Without triggers no cell editor opens, so whole rows are selected; when editing, single cells
  // are.
  CostGrid->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
  CostGrid->setSelectionBehavior(Value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  if (Document)
    Document->SetReadOnly(Value);
}

// Sets the current line's estimate to size times price. A size of 2.5 at 40.00 gives 100.00; a
// missing size or price counts as zero, so the estimate becomes zero rather than null.
void TJobSurveyDefectDlg::recomputeLine() {
  TDataSet &line = *DefectCostSP;
  // The estimate can only be written to a line being edited or inserted. A change reported in
  // another state is left alone, so this never opens an edit by itself.
  if (line.State() == TDataSetState::dsBrowse || line.State() == TDataSetState::dsInactive)
    return;
  // Money arithmetic: four decimals, the line's own price.
  const TMoney size = line.FieldByName(u"Size").IsNull() ? TMoney() : line.FieldByName(u"Size").AsCurrency();
  const TMoney unit = line.FieldByName(u"UnitCost").IsNull() ? TMoney() : line.FieldByName(u"UnitCost").AsCurrency();
  TField &estimate = line.FieldByName(u"EstimatedCost");
  // The lock is off for this one write and back on at once, so the grid never offers the estimate
  // for typing.
  estimate.ReadOnly = false;
  estimate.SetValue(QVariant::fromValue(size * unit));
  estimate.ReadOnly = true;
}

// Item 15 at 40.00 on a line of size 2.5 stores item 15, price 40.00 and estimate 100.00. The
// price is copied to the line, which then no longer needs the schedule.
void TJobSurveyDefectDlg::SetCostItem(int SurveyDefectCostItemID, TMoney Cost) {
  TDataSet &line = *DefectCostSP;
  // A line just added is already in insert and stays so; only a line at rest is put into edit.
  if (line.State() == TDataSetState::dsBrowse)
    line.Edit();
  // AfterOpen locked both fields, so they must be opened for the writes below and locked again
  // after them.
  for (const char16_t *field : {u"SurveyDefectCostItemID", u"UnitCost"})
    line.FieldByName(field).ReadOnly = false;
  line.FieldByName(u"SurveyDefectCostItemID").SetValue(SurveyDefectCostItemID);
  line.FieldByName(u"UnitCost").SetValue(QVariant::fromValue(Cost));
  for (const char16_t *field : {u"SurveyDefectCostItemID", u"UnitCost"})
    line.FieldByName(field).ReadOnly = true;
  // Needed here because the change handler reacts to Size alone, so a new price would leave the
  // old estimate standing.
  recomputeLine();
}

// Does nothing when read-only or when there is no line to fill. A cancelled picker leaves the line
// as it was, not even in edit.
void TJobSurveyDefectDlg::PickCostItem() {
  if (m_readOnly || !DefectCostSP->Active() || DefectCostSP->IsEmpty())
    return;
  TSurveyDefectCostItemDlg picker(this);
  // The schedule comes from LoadJob and must be set before exec, as the picker's list stays closed
  // until then.
  picker.SetSurveyDefectCostID(m_costScheduleId);
  if (picker.exec() != QDialog::Accepted)
    return;
  // The picker is still alive here, so its current row can be read after it has closed.
  SetCostItem(picker.GetSurveyDefectCostItemID(), picker.GetCost());
}

void TJobSurveyDefectDlg::OkClicked() {
  // There is nothing to store, so OK acts as Cancel and the caller is told that nothing was
  // accepted.
  if (m_readOnly) {
    reject();
    return;
  }
  // A post that fails keeps the dialog open with its rows.
  AcceptLine(*DefectSP, S("JobSurveyDefect"));
}

// --- the cost item picker ---------------------------------------------------

TSurveyDefectCostItemDlg::TSurveyDefectCostItemDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TSurveyDefectCostItemDlg"));
  setWindowTitle(tr("Defect Cost Item"));
  // Only declared here; SetSurveyDefectCostID opens it with the schedule.
  CostItemSP = NewStoredProc(this, "CostItemSP", "JobSurveyDefect_ListCostItem_BySurveyDefectCostID",
                             MainDM->ADOConnection);
  CostItemGrid = Parts().Grid({.Name = S("CostItemGrid"),
                               .DataSet = CostItemSP,
                               .Columns = {{S("SurveyDefectCostCategoryDesc"), 150, S("Category")},
                                           {S("RefCode"), 80, S("Item Code")},
                                           {S("CostItemDesc"), 300, S("Cost Item")},
                                           {S("Cost"), 90, S("Cost")}}});
  // The getters read the list's current row, so whole rows are selected to show which item will be
  // taken.
  CostItemGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CostItemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Column{CostItemGrid}.AttachTo(Body());
  resize(680, 420);
}

// Can be called again with another schedule, which reopens the list.
void TSurveyDefectCostItemDlg::SetSurveyDefectCostID(int SurveyDefectCostID) {
  OpenWith(*CostItemSP, {{S("SurveyDefectCostID"), SurveyDefectCostID}});
}

// Gives 0 when the list is closed or empty, where there is no row to read.
int TSurveyDefectCostItemDlg::GetSurveyDefectCostItemID() const {
  return CostItemSP->Active() && !CostItemSP->IsEmpty() ? CostItemSP->FieldByName(u"SurveyDefectCostItemID").AsInteger()
                                                         : 0;
}

// Reads the same row as the item id, so the two belong together as long as the row does not move
// between the calls.
TMoney TSurveyDefectCostItemDlg::GetCost() const {
  return CostItemSP->Active() && !CostItemSP->IsEmpty() ? CostItemSP->FieldByName(u"Cost").AsCurrency() : TMoney();
}

// --- creating the repair job -------------------------------------------------

namespace {

// The first name is the one the grid and JobDescription use; the second differs for risk, level
// and room, as in Level and LevelDescription. The last number is a length for text and 0 for other
// types. Fields such as EstimatedHours are carried without a grid column.
const TDefectJobField kSurveyDefectFields[] = {
    {u"DefectDate", u"DefectDate", TFieldType::ftDateTime, 0},
    {u"DefectDesc", u"DefectDesc", TFieldType::ftString, 8000},
    {u"Location", u"Location", TFieldType::ftString, 200},
    {u"DefectRisk", u"DefectRiskDesc", TFieldType::ftString, 50},
    {u"Comment", u"Comment", TFieldType::ftString, 8000},
    {u"CompletedDate", u"CompletedDate", TFieldType::ftDateTime, 0},
    {u"EstimatedHours", u"EstimatedHours", TFieldType::ftFloat, 0},
    {u"ChargeRequired", u"ChargeRequired", TFieldType::ftBoolean, 0},
    {u"NewDefect", u"NewDefect", TFieldType::ftBoolean, 0},
    {u"JobSurveyDefectID", u"JobSurveyDefectID", TFieldType::ftInteger, 0},
    {u"SurveyQuestionID", u"SurveyQuestionID", TFieldType::ftInteger, 0},
    {u"Question", u"Question", TFieldType::ftString, 8000},
    {u"ReferenceNo", u"ReferenceNo", TFieldType::ftString, 20},
    {u"Level", u"LevelDescription", TFieldType::ftString, 120},
    {u"Room", u"RoomDescription", TFieldType::ftString, 120},
    {u"AssetName", u"AssetName", TFieldType::ftString, 200},
};

} // namespace

// The base dialog does the work from this description. L_Selected is shown as the tick column but
// is not among the fields above, and JobDescription reads it by that name.
TCreateSurveyDefectJobDlg::TCreateSurveyDefectJobDlg(QWidget *parent)
    : TDefectJobDlg(parent, {.Name = "TCreateSurveyDefectJobDlg",
                             .Title = tr("Create Survey Defect Job"),
                             .Size = {940, 460},
                             .ListName = "DefectSP",
                             .Procedure = "JobSurveyDefect_List_ByJobID",
                             .TableName = "DefectTbl",
                             .Fields = kSurveyDefectFields,
                             .Columns = {{S("ReferenceNo"), 60, S("Question No")},
                                         {S("Question"), 180, S("Question")},
                                         {S("DefectDate"), 90, S("Defect Date")},
                                         {S("DefectDesc"), 200, S("Defect")},
                                         {S("Location"), 100, S("Location")},
                                         {S("Level"), 90, S("Level")},
                                         {S("Room"), 90, S("Room")},
                                         {S("AssetName"), 120, S("Asset")},
                                         {S("DefectRisk"), 70, S("Risk")},
                                         {S("L_Selected"), 50, S("Create")}},
                             .KeyField = u"JobSurveyDefectID"}) {
  // Other names for the base dialog's own list and table, not second copies.
  DefectSP = m_list;
  DefectTbl = m_rows;
}

void TCreateSurveyDefectJobDlg::LoadJob(TADOConnection *Connection, qint64 JobID) { LoadDefects(Connection, JobID); }

QString TCreateSurveyDefectJobDlg::JobDescription() const {
  // The columns are looked up once, before the loop, and then read by index for each row.
  const int selected = DefectTbl->FieldByName(u"L_Selected").Index();
  const int reference = DefectTbl->FieldByName(u"ReferenceNo").Index();
  const int question = DefectTbl->FieldByName(u"Question").Index();
  const int defect = DefectTbl->FieldByName(u"DefectDesc").Index();
  QString text;
  for (int row = 0; row < DefectTbl->RecordCount(); ++row)
    if (DefectTbl->ValueAt(row, selected).toBool())
      text += DefectTbl->ValueAt(row, reference).toString() + QLatin1Char(' ') +
              DefectTbl->ValueAt(row, question).toString() + QStringLiteral(" - ") +
              DefectTbl->ValueAt(row, defect).toString() + QStringLiteral("\r\n");
  return text;
}

// The job and its links in one statement, in the job's edit.
qint64 TCreateSurveyDefectJobDlg::CreateJob(const QString &defectIds) {
  // The ids arrive as one text and go to the procedure in a single call with the job and its
  // description. The result is the DefectID it returns, or 0 if that is null.
  return Call(*m_connection, S("JobSurvey_CreateDefect"),
              {{S("JobID"), m_jobId}, {S("JobDesc"), JobDescription()}, {S("JobSurveyDefectIDs"), defectIds}})
      .Value(S("DefectID"))
      .toLongLong();
}

// --- the job form's door -------------------------------------------------------

void RegisterJobSurveyDialogs() {
  // The dialog lives only for this call. True goes back only after an accepted OK, so Cancel and a
  // read-only OK both report false.
  RegisterLineDialog(S("TJobSurveyDefectDlg"), [](QWidget *owner, const TLineDialogCall &call) {
    TJobSurveyDefectDlg dialog(owner);
    dialog.LoadJob(call.Connection, call.JobID);
    // A line id above 0 opens that defect. Otherwise a new one is started: owner row 88 and item 5
    // become job survey 88 and question 5.
    if (call.LineID > 0)
      dialog.OpenDefect(call.LineID);
    else
      dialog.NewDefect(call.OwnerRowID, call.ItemID);
    // Comes last because it also reaches the document list and grid prepared above. A caller in
    // state 0 gets the dialog for reading only.
    dialog.SetReadOnly(call.CallerState == 0);
    return dialog.exec() == QDialog::Accepted;
  });
  // Works from the job alone, so the line, owner and item ids of the call are not used.
  RegisterLineDialog(S("TCreateSurveyDefectJobDlg"), [](QWidget *owner, const TLineDialogCall &call) {
    TCreateSurveyDefectJobDlg dialog(owner);
    dialog.LoadJob(call.Connection, call.JobID);
    return dialog.exec() == QDialog::Accepted;
  });
}
