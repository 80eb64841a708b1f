#pragma once

#include "TemplateFrmMenuBase.h"

class QTableView;
class TADOConnection;
class TADOStoredProc;
class TChildList;
class TDataSet;

// The buildings of one site, their levels and the levels' rooms in three
// linked grids. Its session borrows the caller's connection: OK leaves what
// it posted in the caller's open edit (the site's Save commits it, the
// site's Cancel rolls it back); its own Cancel undoes exactly its own work.
class TEditBuildingLevelRoomDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TEditBuildingLevelRoomDlg(QWidget *parent = nullptr);

  // Binds the lists to the connection and opens the site's buildings (and
  // with them the first building's levels and the first level's rooms).
  void OpenSite(TADOConnection *Connection, int SiteID);

  TADOStoredProc *BuildingSP = nullptr;
  TADOStoredProc *LevelSP = nullptr;
  TADOStoredProc *RoomSP = nullptr;
  QTableView *BuildingGrid = nullptr;
  QTableView *LevelGrid = nullptr;
  QTableView *RoomGrid = nullptr;
  QAction *AddBuildingAction = nullptr;
  QAction *DeleteBuildingAction = nullptr;
  QAction *AddLevelAction = nullptr;
  QAction *DeleteLevelAction = nullptr;
  QAction *AddRoomAction = nullptr;
  QAction *DeleteRoomAction = nullptr;

  TChildList *Buildings = nullptr;
  TChildList *Levels = nullptr;
  TChildList *Rooms = nullptr;

  // The site: the buildings' parent.
  QVariant RecordKey() const override { return m_siteId; }

private:
  int m_siteId = 0;
};
