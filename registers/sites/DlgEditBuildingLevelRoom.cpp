/*
 * Edits the buildings of one site, with their levels and rooms, in three grids side by side. The
 * data sets form a chain: rooms follow the current level, levels the current building, and
 * buildings the site in m_siteId. A child list over each data set supplies the add and delete
 * actions, which the buttons use and, for adding, the grids too. The constructor sets all this up
 * before a site is known, so OpenSite has to be called to supply the site and the connection and
 * to read the rows.
 */
#include "DlgEditBuildingLevelRoom.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DeclaredEnabling.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

using namespace FormBuilder;

TEditBuildingLevelRoomDlg::TEditBuildingLevelRoomDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TEditBuildingLevelRoomDlg"));
  setWindowTitle(tr("Edit Building"));
  // The key is given as a function because the site is not known yet: m_siteId is set in OpenSite,
  // and the function picks up its value from then on.
  BuildingSP = Session->DeclareDependentList(S("Site_SiteBuilding_BySiteID"),
                                             {.Param = S("@SiteID"), .Key = [this] { return QVariant(m_siteId); }});
  // Each detail is declared with its master's data set, so the buildings must be declared before
  // the levels and the levels before the rooms.
  LevelSP = Session->DeclareDetail(S("SiteBuildingLevel_BySiteBuildingID"), BuildingSP, S("SiteBuildingID"));
  RoomSP = Session->DeclareDetail(S("SiteBuildingLevelRoom_BySiteBuildingLevelID"), LevelSP, S("SiteBuildingLevelID"));
  BuildingSP->setObjectName(S("BuildingSP"));
  LevelSP->setObjectName(S("LevelSP"));
  RoomSP->setObjectName(S("RoomSP"));

  // A level needs its building, a room its level: without one the insert is
  // dropped silently.
  Buildings = new TChildList(
      Session, BuildingSP,
      {.TableName = S("SiteBuilding"), .KeyField = S("SiteBuildingID"), .ParentField = S("SiteID"),
       .NewActionName = S("AddBuildingAction"), .DeleteActionName = S("DeleteBuildingAction"), .NewText = S("+"),
       .DeleteText = S("-"), .DeleteQuestion = tr("Are you sure you would like to delete the selected building?"),
       .DeleteRefusal = tr("Failed to delete the selected building."), .Validated = false,
       .InitRow =
           [](TDataSet &ds) {
             // Only flags that are still null are set, so a value already in the new row is kept.
             for (const char16_t *flag : {u"InActive", u"Asbestos"})
               if (ds.FieldByName(flag).IsNull())
                 ds.FieldByName(flag).SetValue(false);
           },
       // The procedure takes the building's levels and rooms with it.
       .DeleteWith =
           [this](TDataSet &ds) {
             // The row is removed on the server by its key and not through the data set, so the
             // buildings are read again afterwards; without that the grid would go on showing the
             // deleted one.
             Session->Call(S("SiteBuilding_Delete_BySiteBuildingID"),
                           {{S("SiteBuildingID"), ds.FieldByName(u"SiteBuildingID").Value()}});
             BuildingSP->Requery();
           }});
  Levels = new TChildList(Session, LevelSP,
                          {.TableName = S("SiteBuildingLevel"), .KeyField = S("SiteBuildingLevelID"),
                           .ParentField = S("SiteBuildingID"), .NewActionName = S("AddLevelAction"),
                           .DeleteActionName = S("DeleteLevelAction"), .NewText = S("+"), .DeleteText = S("-"),
                           .DeleteQuestion = tr("Are you sure you would like to delete the selected level?"),
                           .Master = BuildingSP, .MasterKey = S("SiteBuildingID"), .Validated = false,
                           .DeleteWith =
                               [this](TDataSet &ds) {
                                 // RoomSP holds the rooms of the current level, so they must go
                                 // while that level still exists; once it is deleted, RoomSP would
                                 // follow another level. Each pass removes one room: with two
                                 // rooms the loop runs twice and then finds the data set empty.
                                 while (!RoomSP->IsEmpty())
                                   RoomSP->Delete();
                                 ds.Delete();
                               }});
  // Nothing hangs below a room, so this list needs no DeleteWith of its own.
  Rooms = new TChildList(Session, RoomSP,
                         {.TableName = S("SiteBuildingLevelRoom"), .KeyField = S("SiteBuildingLevelRoomID"),
                          .ParentField = S("SiteBuildingLevelID"), .NewActionName = S("AddRoomAction"),
                          .DeleteActionName = S("DeleteRoomAction"), .NewText = S("+"), .DeleteText = S("-"),
                          .DeleteQuestion = tr("Are you sure you would like to delete the selected room?"),
                          .Master = LevelSP, .MasterKey = S("SiteBuildingLevelID"), .Validated = false});
  AddBuildingAction = Buildings->NewAction;
  DeleteBuildingAction = Buildings->DeleteAction;
  AddLevelAction = Levels->NewAction;
  DeleteLevelAction = Levels->DeleteAction;
  AddRoomAction = Rooms->NewAction;
  DeleteRoomAction = Rooms->DeleteAction;

  TPageParts parts = Parts();
  TStateRules *rules = new TStateRules(this);
  TGridLink *link = nullptr;
  // Each grid's editor is always shown; Down past its last row adds one.
  const auto grid = [&](const char *name, TADOStoredProc *rows, std::vector<TGridColumn> columns, QAction *add) {
    QTableView *view =
        parts.Grid({.Name = S(name), .DataSet = rows, .Columns = std::move(columns), .AppendRow = add}, &link);
    // link is one variable shared by all three calls and refers to the grid just made, so its rule
    // has to be added before the next grid overwrites it.
    rules->Editable(link, InAnyState);
    return view;
  };
  BuildingGrid = grid("BuildingGrid", BuildingSP, {{S("BuildingName"), 220, S("Building Name")}}, AddBuildingAction);
  LevelGrid = grid("LevelGrid", LevelSP, {{S("LevelNo"), 70, S("Level No")}, {S("LevelDesc"), 180, S("Level Description")}},
                   AddLevelAction);
  RoomGrid = grid("RoomGrid", RoomSP, {{S("RoomNo"), 70, S("Room No")}, {S("RoomDesc"), 180, S("Room Description")}},
                  AddRoomAction);
  // Applied once, after all three grids have their rules. These hold in any state, so the state
  // passed here makes no difference to them.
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
  // The OK button's rule is declared under the site form's class name, not this dialog's, and it
  // asks for that form's right to edit buildings as well as an editing state.
  DeclareEnabling(this, S("TSiteDetailsFrm"),
                  {{.Target = TemplateOkBtn, .In = InEditing, .Rights = {S("EditBuildingAction")}}});
  resize(900, 420);
}

// The site and the borrowed connection are set before anything is read, because the reread takes
// its key from m_siteId and runs on the caller's connection. Only the buildings are reread by
// name; levels and rooms depend on them through the chain.
void TEditBuildingLevelRoomDlg::OpenSite(TADOConnection *Connection, int SiteID) {
  m_siteId = SiteID;
  Session->Borrow(Connection);
  RunGuarded(this, [this] {
    Session->Begin();
    Session->Reread(BuildingSP);
  });
}
