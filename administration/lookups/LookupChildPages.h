#pragma once

// Pages of lookup maintenance that keep a table together with a child list
// of each of its rows: tool-bar actions with their searches, and site and
// building attributes with their possible values. Each binds the window's
// five buttons to actions of its own; the edit is the window's one
// transaction (New or Edit begins it, Save commits, Cancel rolls back, and
// child rows posted meanwhile go with it).

#include <QHash>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QBoxLayout;
class QPushButton;
class TDeclaredEnabling;
struct TStateRightRule;
class QComboBox;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TDataSet;
class TEditSession;
class TGridLink;
class TMemTable;

// The caption of a search condition for a search field's type ("string",
// "number", "date", "datetime", "bit", "lookup", ...); empty when the
// condition or the type is empty.
QString SearchConditionCaption(const QString &fieldType, const QVariant &conditionId);

// What a page needs of its window.
struct TPageHost {
  QWidget *Owner = nullptr;
  TEditSession *Session = nullptr;
  TADOConnection *Connection = nullptr;
  std::function<int()> State{};
  std::function<void(int)> SetState{};
  // The program's record forms (FormName, FormCaption), for a column that
  // names one.
  TDataSet *RecordForms = nullptr;
};

class TMasterChildPage : public QWidget {
  Q_OBJECT
public:
  // The page's New, Edit, Save, Cancel and Delete.
  std::array<QAction *, 5> Buttons() const { return m_buttons; }
  TADOStoredProc *MainSP = nullptr;
  TADOStoredProc *ChildSP = nullptr;
  QTableView *MainGrid = nullptr;
  QTableView *ChildGrid = nullptr;
  QAction *AddChildAction = nullptr;
  QAction *DeleteChildAction = nullptr;
  QAction *MoveUpChildAction = nullptr;
  QAction *MoveDownChildAction = nullptr;
  // Reads the page's lists again (the page is shown).
  virtual void OpenPage();
  // Decides the child commands and controls for the state and the row.
  virtual void UpdateControls() = 0;
  TDeclaredEnabling *Enabling = nullptr;

protected:
  struct TNames {
    QString Page;
    QString Main, MainKey, MainNextId, MainOrder;
    QString Child, ChildKey, ChildNextId, ChildOrder;
    std::array<const char *, 5> Actions;
    std::array<const char *, 4> ChildActions;
  };
  TMasterChildPage(const TPageHost &host, TNames names, const char *mainProc, const char *childProc);
  // The complaint that stops a main row's post; empty: none.
  virtual QString MainComplaint(const TDataSet &row) const = 0;
  virtual void MainDefaults(TDataSet &row) = 0;
  virtual void ChildDefaults(TDataSet &) {}
  // Before a child is added; false: it is not.
  virtual bool MayAddChild() { return true; }
  virtual void RemoveChild();
  void SetCellEditing(TGridLink *link, bool on);
  void PostMainFirst();
  void MoveChild(int delta);
  // A button for each child command, in row.
  void AddChildButtons(QBoxLayout *row);
  // Declares when a child command is enabled, its button alike.
  void DeclareChildCommand(QAction *action, TStateRightRule rule);

  TPageHost m_host;
  TNames m_names;
  TGridLink *m_mainLink = nullptr;
  TGridLink *m_childLink = nullptr;
  std::array<QAction *, 5> m_buttons{};
  // Main rows as editable cells (the tool-bar actions) or edited in a panel.
  bool m_mainCells = true;
  // Move Up / Move Down move the main rows rather than the child rows.
  bool m_moveMain = false;
  QHash<QAction *, QPushButton *> m_childButtons;

private:
  void newRow();
  void editRow();
  void saveRows();
  void cancelRows();
  void deleteRow();
};

class TToolbarActionPage : public TMasterChildPage {
  Q_OBJECT
public:
  explicit TToolbarActionPage(const TPageHost &host);
  TADOStoredProc *SearchFieldSP = nullptr;
  void OpenPage() override;
  void UpdateControls() override;
  // What the Condition cell of a search row shows.
  QString ConditionText(int row) const;

protected:
  QString MainComplaint(const TDataSet &row) const override;
  void MainDefaults(TDataSet &row) override;
  void ChildDefaults(TDataSet &row) override;
  bool MayAddChild() override;
};

// "Site" or "Building".
class TAttributePage : public TMasterChildPage {
  Q_OBJECT
public:
  TAttributePage(const TPageHost &host, const QString &kind);
  TADOStoredProc *LookupListSP = nullptr;
  TMemTable *FieldTypeList = nullptr;
  QWidget *FieldsPnl = nullptr;
  QComboBox *FieldTypeCmb = nullptr;
  QComboBox *LookupTableCmb = nullptr;
  QComboBox *CategoryCmb = nullptr;
  void OpenPage() override;
  void UpdateControls() override;

protected:
  QString MainComplaint(const TDataSet &row) const override;
  void MainDefaults(TDataSet &row) override;
  void RemoveChild() override;

private:
  // The attribute's values come from a lookup table.
  bool lookupValue() const;
  QString m_kind;
};
