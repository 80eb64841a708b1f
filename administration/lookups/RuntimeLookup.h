#pragma once

// A lookup built at run time from its definition: one list, one grid per
// level, the grids of child levels unfolded under their parent by an
// expand button, all levels edited in the lookup window's one transaction.
// The list procedures are named by the definitions; the server says which
// exist before one is called, and their rows are written back through the
// server's writer with the rights of their tables.

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QTableView;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TADOStoredProc;
class TDataSet;
class TEditSession;
class TGridLink;

// How a field is shown (ControlTypeID) and filled on a new row (AutoActionID).
enum class TLookupControlType { Hidden = 1, Plain = 2, CheckBox = 3, Expand = 4, DropDown = 5, Memo = 6 };
enum class TLookupAutoAction { NextKey = 1, ParentValue = 2 };

class TRuntimeLookup : public QObject {
  Q_OBJECT
public:
  // One dataset made for the lookup: a level's (kind 0) or the list of a
  // drop-down column (kind 1, LookupLevelID the linked level).
  struct TProcList {
    QString ProcName{};
    int ListKind = 0;
    int LookupLevelID = 0;
    TADOStoredProc *DataSet = nullptr;
  };

  // host: where the top level's grid goes; session: the window's edit.
  TRuntimeLookup(QWidget *owner, QWidget *host, TEditSession *session);
  ~TRuntimeLookup() override;

  void BuildLookup(int lookupId);
  void FreeLookup();
  bool Built() const { return !m_procList.empty(); }
  const std::vector<TProcList> &ProcList() const { return m_procList; }

  // The objects of a level, by its table; null when not built.
  TADOStoredProc *LevelDataSet(const QString &table) const;
  QTableView *LevelGrid(const QString &table) const;
  QToolButton *ExpandButton(const QString &table) const;
  QStringList GridNames() const;

  // The actions of the window's five buttons while the lookup is shown;
  // setState is the window's SetEditState.
  void Add(const std::function<void(int)> &setState);
  void Edit(const std::function<void(int)> &setState);
  void Save(const std::function<void(int)> &setState);
  void Cancel(const std::function<void(int)> &setState);
  void Delete();
  // Level grids read-only in state 0, editable otherwise.
  void SetEditState(int state);
  // Unfolds the child level of a table under the current row of its parent.
  void ExpandLevel(const QString &table);

private:
  struct TLevelField {
    QString FieldName;
    QString DisplayName;
    int Width = 0;
    int FieldTypeID = 0;
    int ControlTypeID = 0;
    int AutoActionID = 0;
    int LinkID = 0;
  };
  struct TLevel {
    int LookupLevelID = 0;
    QString Table;
    QString ListAll;
    QString PrimaryID;
    QString Description;
    TADOStoredProc *DataSet = nullptr;
    QWidget *Box = nullptr; // the grid and the sections of its children
    QVBoxLayout *Layout = nullptr;
    QTableView *Grid = nullptr;
    TGridLink *Link = nullptr;
    std::vector<TLevelField> Fields;
    QStringList Params;
  };
  TLevel *levelOf(int lookupLevelId);
  TLevel *levelOfTable(const QString &table);
  TLevel *levelOfGrid(const QObject *widget);
  void buildLevel(TLevel &level);
  void buildColumns(TLevel &level);
  void levelAfterInsert(TLevel &level, TDataSet &rows);
  void collapseChildren(TLevel &parent);
  TLevel *targetLevel();
  void requeryAll();

  QWidget *m_owner;
  QWidget *m_host;
  TEditSession *m_session;
  std::vector<TLevel> m_levels;
  std::vector<TProcList> m_procList;
  // Expand buttons by the child table they unfold, with the parent's table.
  QHash<QString, QToolButton *> m_expandButtons;
  QHash<QString, QString> m_parentOf;
  int m_state = 0;
};
