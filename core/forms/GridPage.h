#pragma once

// A page that shows one list in a grid, declared instead of wired: its
// columns, the command a double click or Enter opens the current row with,
// the list's add and remove buttons, more commands in its menu, a footer
// of totals, and the count of its rows in its tab's caption, kept while
// rows are added and removed. Which commands are enabled is a state ×
// rights table of the page, decided again as the form's state changes and
// as the list moves:
//
//   TenancyPage = DeclareGridPage(form, {
//       .Caption = "Tenancy", .Tab = form->TenancyTS,
//       .Grid = {.Name = "TenancyGrid", .DataSet = SiteTenancySP, .Columns = {...}},
//       .Open = OpenLeaseAction, .Rows = Tenancies,
//       .Enabling = {{.Target = OpenLeaseAction, .Rights = {"OpenLeaseAction"}}},
//       .Footer = {.Caption = "Totals:", .Totals = {{"GrossAreaSqm", "GLA"}}}});

#include "FormBuilder.h"
#include "StateRightsTable.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QTableView;
class TChildList;
class TDataSet;
class TGridLink;
class TProjectTemplateMaintenanceFrm;

// One total of the footer: the sum of a numeric field, after its caption,
// in a label named "<Field>TotalLbl".
struct TFooterTotal {
  QString Field{};
  QString Caption{};
  int Decimals = 2;
};

struct TGridFooter {
  QString Name{};
  // Before the totals.
  QString Caption{};
  std::vector<TFooterTotal> Totals{};
  // The rows summed (by position in the list); empty: every row.
  std::function<bool(const TDataSet &list, int row)> Sums{};
};

struct TGridPageDecl {
  // The page's objectName.
  QString Name{};
  // The tab's caption, followed by the rows counted: "Tenancy (3)"; empty:
  // the page counts nothing.
  QString Caption{};
  // The tab page the caption is written for; null: the page itself.
  QWidget *Tab = nullptr;
  // The grid; its double click and first menu entry are Open's.
  FormBuilder::TGridDecl Grid{};
  // Opens the current row (double click, Enter, the menu).
  QAction *Open = nullptr;
  // A child list whose New and Delete are the page's add and remove; or the
  // form's own commands as Add and Remove.
  TChildList *Rows = nullptr;
  QAction *Add = nullptr;
  QAction *Remove = nullptr;
  // The names of the add and remove buttons over the grid; none: the page
  // has no buttons.
  QString AddButton{};
  QString RemoveButton{};
  // The enabling of Open and the menu's commands (never of a child list's
  // New and Delete, which the list enables). A row for Open that names no
  // list follows the page's: Open acts on the current row only. Rights are
  // the main window's unless HasRight answers them.
  std::vector<TStateRightRule> Enabling{};
  std::function<bool(const QString &right)> HasRight{};
  TGridFooter Footer{};
};

class TGridPage : public QWidget {
  Q_OBJECT
public:
  // parts makes the grid and buttons of the page's form (its state rules).
  TGridPage(TGridPageDecl decl, FormBuilder::TPageParts parts, QWidget *parent = nullptr);

  QTableView *Grid = nullptr;
  TGridLink *GridLink = nullptr;
  TDataSet *List() const { return m_decl.Grid.DataSet; }
  QAction *Open() const { return m_decl.Open; }
  QAction *Add() const;
  QAction *Remove() const;
  // The footer (null without totals) and its totals' labels by field.
  QWidget *Footer = nullptr;
  std::map<QString, QLabel *> Totals;
  TStateRightsTable *Enabling = nullptr;

  // The form's state (0 browse, 1 insert, 2 edit): the commands are decided
  // again in it.
  void SetState(int formState);
  // Sums the footer again (done by itself as the list changes).
  void RecalcFooter();

private:
  TGridPageDecl m_decl;
};

// A grid page on a record form: it follows the form's state and rights.
TGridPage *DeclareGridPage(TProjectTemplateMaintenanceFrm *form, TGridPageDecl decl);
