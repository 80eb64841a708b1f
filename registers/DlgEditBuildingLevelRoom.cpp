/*
 * Edits a site's buildings, levels and rooms as a chain of three datasets, each reopened for the
 * current row of the one above. Opening or scrolling buildings reloads levels, and opening levels
 * reloads rooms in turn, so OpenSite has to open only the first. Before a parent moves or a child
 * row is added, pending edits are settled, so that rows are posted under the parent they were
 * typed for. OK posts what is pending in all three lists; Cancel drops only what is not yet
 * posted.
 */
#include "DlgEditBuildingLevelRoom.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "MessageService.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

using namespace FormBuilder;

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }
} // namespace

TEditBuildingLevelRoomDlg::TEditBuildingLevelRoomDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TEditBuildingLevelRoomDlg"));
  setWindowTitle(tr("Edit Building"));
  BuildingSP = NewStoredProc(this, "BuildingSP", "Site_SiteBuilding_BySiteID");
  LevelSP = NewStoredProc(this, "LevelSP", "SiteBuildingLevel_BySiteBuildingID");
  RoomSP = NewStoredProc(this, "RoomSP", "SiteBuildingLevelRoom_BySiteBuildingLevelID");

  BuildingSP->AfterScroll = [this](TDataSet &ds) { openChildren(LevelSP, "SiteBuildingID", ds, "SiteBuildingID"); };
  // Opening must load the children as well as scrolling does, since openChildren is the only thing
  // that opens the lower lists.
  BuildingSP->AfterOpen = BuildingSP->AfterScroll;
  LevelSP->AfterScroll = [this](TDataSet &ds) { openChildren(RoomSP, "SiteBuildingLevelID", ds, "SiteBuildingLevelID"); };
  LevelSP->AfterOpen = LevelSP->AfterScroll;
  // A pending level edit is settled while its building is still current, because the scroll goes
  // on to close and reopen LevelSP. The level handler below does the same for rooms.
  BuildingSP->BeforeScroll = [this](TDataSet &) {
    if (LevelSP->Active())
      LevelSP->CheckBrowseMode();
  };
  LevelSP->BeforeScroll = [this](TDataSet &) {
    if (RoomSP->Active())
      RoomSP->CheckBrowseMode();
  };
  BuildingSP->AfterInsert = [this](TDataSet &ds) {
    initRow(ds, "SiteBuilding", "SiteBuildingID", "SiteID", m_siteId);
    // This runs after initRow, so a default already applied to either flag is kept and only a null
    // becomes false.
    for (const char16_t *flag : {u"InActive", u"Asbestos"})
      if (ds.FieldByName(flag).IsNull())
        ds.FieldByName(flag).SetValue(false);
  };
  // A level needs its building, a room its level: without one the insert is
  // dropped silently.
  LevelSP->BeforeInsert = [this](TDataSet &) {
    // A building still being typed is posted first, so that the new level refers to a row that
    // exists.
    BuildingSP->CheckBrowseMode();
    if (BuildingSP->IsEmpty())
      throw EAbort();
  };
  LevelSP->AfterInsert = [this](TDataSet &ds) {
    initRow(ds, "SiteBuildingLevel", "SiteBuildingLevelID", "SiteBuildingID",
            BuildingSP->FieldByName(u"SiteBuildingID").Value());
  };
  RoomSP->BeforeInsert = [this](TDataSet &) {
    LevelSP->CheckBrowseMode();
    // The level list may not be open yet, so that is tested before IsEmpty. EAbort stops the
    // insert before a row is made.
    if (!LevelSP->Active() || LevelSP->IsEmpty())
      throw EAbort();
  };
  RoomSP->AfterInsert = [this](TDataSet &ds) {
    initRow(ds, "SiteBuildingLevelRoom", "SiteBuildingLevelRoomID", "SiteBuildingLevelID",
            LevelSP->FieldByName(u"SiteBuildingLevelID").Value());
  };

  const auto action = [this](const char *name, const char *text, std::function<void()> run) {
    return DeclareAction({.Name = S(name), .Text = S(text), .Run = std::move(run)});
  };
  AddBuildingAction = action("AddBuildingAction", "+", [this] { BuildingSP->Append(); });
  DeleteBuildingAction = action("DeleteBuildingAction", "-", [this] { DeleteBuilding(); });
  AddLevelAction = action("AddLevelAction", "+", [this] { LevelSP->Append(); });
  DeleteLevelAction = action("DeleteLevelAction", "-", [this] { DeleteLevel(); });
  AddRoomAction = action("AddRoomAction", "+", [this] { RoomSP->Append(); });
  DeleteRoomAction = action("DeleteRoomAction", "-", [this] { DeleteRoom(); });

  TPageParts parts = Parts();
  TStateRules *rules = new TStateRules(this);
  TGridLink *link = nullptr;
  const auto grid = [&](const char *name, TADOStoredProc *rows, std::vector<TGridColumn> columns) {
    QTableView *view = parts.Grid({.Name = S(name), .DataSet = rows, .Columns = std::move(columns)}, &link);
    // link is set anew by each parts.Grid call, so the rule must be declared before the next grid
    // is built.
    rules->Editable(link, InAnyState);
    return view;
  };
  BuildingGrid = grid("BuildingGrid", BuildingSP, {{S("BuildingName"), 220, S("Building Name")}});
  LevelGrid = grid("LevelGrid", LevelSP, {{S("LevelNo"), 70, S("Level No")}, {S("LevelDesc"), 180, S("Level Description")}});
  RoomGrid = grid("RoomGrid", RoomSP, {{S("RoomNo"), 70, S("Room No")}, {S("RoomDesc"), 180, S("Room Description")}});
  rules->Apply(0);

  auto *panels = new QSplitter(Qt::Horizontal, Body());
  panels->setObjectName(S("EditBuildingSplitter"));
  const auto panel = [&](const char *caption, QAction *add, QAction *remove, QTableView *view) {
    panels->addWidget(Column{Row{S(caption), st, parts.Button(add), parts.Button(remove)}, view}.Emerge());
  };
  panel("Buildings", AddBuildingAction, DeleteBuildingAction, BuildingGrid);
  panel("Levels", AddLevelAction, DeleteLevelAction, LevelGrid);
  panel("Rooms", AddRoomAction, DeleteRoomAction, RoomGrid);
  Column{panels}.AttachTo(Body());
  resize(900, 420);
}

void TEditBuildingLevelRoomDlg::OpenSite(TADOConnection *Connection, int SiteID) {
  // Kept beyond this call: new buildings take their SiteID from it in AfterInsert.
  m_siteId = SiteID;
  // All three lists need the connection before the first Open, because opening the buildings opens
  // the levels and rooms at once through the AfterOpen handlers.
  for (TADOStoredProc *rows : {BuildingSP, LevelSP, RoomSP})
    rows->SetConnection(Connection);
  RunGuarded(this, [this] {
    BuildingSP->Close();
    BuildingSP->Parameters().ParamByName(u"@SiteID").SetValue(m_siteId);
    BuildingSP->Open();
  });
}

// Reloads a child list for the parent's current row. Reopening the child fires its own AfterOpen,
// so a call for LevelSP also refreshes RoomSP.
void TEditBuildingLevelRoomDlg::openChildren(TADOStoredProc *child, const char *param, TDataSet &parent,
                                             const char *key) {
  // While the parent's controls are disabled, its moves leave the child list as it is.
  if (parent.ControlsDisabled())
    return;
  // An empty parent or a row still being inserted has no stored children, so -1 is passed as the
  // key. The child is still reopened, so it does not go on showing the previous parent's rows. A
  // site without buildings opens the levels with -1, and if that finds none, the rooms with -1
  // too.
  const QVariant parentKey = parent.IsEmpty() || parent.State() == TDataSetState::dsInsert
                                 ? QVariant(-1)
                                 : parent.FieldByName(QString::fromLatin1(key)).Value();
  child->Close();
  child->Parameters().ParamByName(QLatin1Char('@') + QString::fromLatin1(param)).SetValue(parentKey);
  child->Open();
}

// The order matters: defaults come first, a new key is drawn only if they left the key null, and
// the parent's key is written last so that it replaces any default.
void TEditBuildingLevelRoomDlg::initRow(TDataSet &row, const char *table, const char *key, const char *parentField,
                                        const QVariant &parent) {
  MainDM->ApplyDefaultFields(row, S(table));
  TField &id = row.FieldByName(S(key));
  if (id.IsNull())
    id.SetValue(MainDM->GetNextID(S(table)));
  row.FieldByName(S(parentField)).SetValue(parent);
}

bool TEditBuildingLevelRoomDlg::readyToDelete(TDataSet &rows) {
  // Pressing "-" on a row not yet posted just withdraws it. The false result then keeps the caller
  // from asking about, and deleting, the row that becomes current.
  if (rows.State() == TDataSetState::dsInsert) {
    rows.Cancel();
    return false;
  }
  return rows.Active() && !rows.IsEmpty();
}

bool TEditBuildingLevelRoomDlg::ask(const QString &question) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes;
}

void TEditBuildingLevelRoomDlg::DeleteBuilding() {
  if (!readyToDelete(*BuildingSP) || !ask(tr("Are you sure you would like to delete the selected building?")))
    return;
  // Pending edits are dropped from the rooms upwards, before the server deletes the building and
  // the lists are read again. Working upwards matters because a move of a parent row can reopen
  // the lists below it.
  for (TADOStoredProc *rows : {RoomSP, LevelSP, BuildingSP})
    if (rows->Active() && rows->State() != TDataSetState::dsBrowse)
      rows->Cancel();
  try {
    TADOStoredProc proc(nullptr);
    // Using the list's own connection keeps the delete in the same transaction as the rows posted
    // here.
    proc.SetConnection(BuildingSP->Connection());
    proc.SetProcedureName(S("SiteBuilding_Delete_BySiteBuildingID"));
    proc.Parameters().ParamByName(u"@SiteBuildingID").SetValue(BuildingSP->FieldByName(u"SiteBuildingID").Value());
    proc.ExecProc();
  } catch (const std::exception &) {
    MessageDlg(tr("Failed to delete the selected building."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  }
  // The procedure deletes behind the dataset's back, so the list is read again, also after a
  // failure.
  BuildingSP->Requery();
}

// Unlike a building, a level is deleted through the datasets. RoomSP holds just the selected
// level's rooms, so emptying it row by row removes those and no others, and the level itself goes
// last.
void TEditBuildingLevelRoomDlg::DeleteLevel() {
  if (!readyToDelete(*LevelSP) || !ask(tr("Are you sure you would like to delete the selected level?")))
    return;
  // An unfinished room edit is dropped first, so that the loop starts from a browsing dataset.
  if (RoomSP->State() != TDataSetState::dsBrowse)
    RoomSP->Cancel();
  while (!RoomSP->IsEmpty())
    RoomSP->Delete();
  LevelSP->Delete();
}

void TEditBuildingLevelRoomDlg::DeleteRoom() {
  if (readyToDelete(*RoomSP) && ask(tr("Are you sure you would like to delete the selected room?")))
    RoomSP->Delete();
}

void TEditBuildingLevelRoomDlg::OkClicked() {
  // Parents are posted before children, as a level carries its building's key and a room its
  // level's. accept() stands inside the guard, so a post that throws skips it and the dialog stays
  // open with the row still to be corrected.
  RunGuarded(this, [this] {
    for (TADOStoredProc *rows : {BuildingSP, LevelSP, RoomSP})
      if (rows->Active())
        rows->CheckBrowseMode();
    accept();
  });
}

void TEditBuildingLevelRoomDlg::CancelClicked() {
  // This undoes only unposted edits; rows posted earlier remain in the caller's transaction until
  // the caller ends it.
  for (TADOStoredProc *rows : {RoomSP, LevelSP, BuildingSP})
    if (rows->Active() && rows->State() != TDataSetState::dsBrowse)
      rows->Cancel();
  reject();
}
