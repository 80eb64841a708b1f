#pragma once

#include "TemplateFrmMenuBase.h"

class QTableView;
class TADOConnection;
class TADOStoredProc;
class TDataSet;

// The buildings of one site, their levels and the levels' rooms in three
// linked grids. It works on the caller's connection, so what it posts
// belongs to the caller's open transaction: the site's Save commits it, the
// site's Cancel rolls it back.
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

  void DeleteBuilding();
  void DeleteLevel();
  void DeleteRoom();

protected:
  void OkClicked() override;
  void CancelClicked() override;

private:
  void openChildren(TADOStoredProc *child, const char *param, TDataSet &parent, const char *key);
  // A new row's defaults, its key and its parent's key.
  void initRow(TDataSet &row, const char *table, const char *key, const char *parentField, const QVariant &parent);
  // False (and nothing happens) while a row is being inserted: it is
  // cancelled, or when there is no row.
  bool readyToDelete(TDataSet &rows);
  bool ask(const QString &question);

  int m_siteId = 0;
};
