#pragma once

// A dialog over one row of a parent's list (a cost line of a job, an item
// of an order), declared rather than wired: the line's list read by its
// key, its rules by field name, its price line and its enabling. It runs
// on its caller's connection, inside the caller's open edit and under a
// savepoint of its own: OK checks the line and keeps it in the caller's
// edit, Cancel rolls back to the savepoint.

#include "FieldRules.h"
#include "PriceLineRule.h"
#include "StateRightsTable.h"
#include "TemplateFrmMenuBase.h"

#include <QString>
#include <functional>

class TADOConnection;
class TADOStoredProc;
class TDeclaredEnabling;

struct TLineDecl {
  // Reads the line by its key (KeyParam); the key -1 reads none, for a new
  // line.
  QString Procedure{};
  QString KeyParam{};
  // The line's table: its required fields are checked on OK.
  QString Table{};
  // Names the line when the server refuses it.
  QString Caption{};
  // The list's objectName.
  QString Name{};
};

class TLineDialog : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TLineDialog(QWidget *parent = nullptr);

  // The line's list, owned by the dialog's session; its editors start the
  // edit by themselves. Declared once, before the fields are laid out.
  TADOStoredProc *DeclareLine(const TLineDecl &decl);
  TADOStoredProc *Line() const { return m_line; }
  qint64 LineID() const { return m_lineId; }
  // The rules of the line (see TFieldRules).
  TFieldRules *Rules() const { return m_rules; }
  // Prices the line by the price line's one rule whenever a field it reads
  // changes.
  void DeclarePriceLine(TPriceLineDecl decl);
  // Works the price line out again now (a "Recalculate" button names the
  // cost, or what changed names); its writes set off no rule.
  void PriceNow();
  void PriceNow(const QString &changed);
  // The enabling of the dialog's controls by the caller's state and the
  // user's rights (Enabling); applied as the line opens. A caller that is
  // not editing gives its state to Enabling first: the dialog then only
  // shows the line.
  TDeclaredEnabling *DeclareEnabling(std::initializer_list<TStateRightRule> rows);
  TDeclaredEnabling *Enabling = nullptr;

  // Joins the caller's edit on its connection (a savepoint of the dialog's
  // own) and reads the line; lineId -1 reads none, for Append. The lists
  // readFirst (the parent record as its edit has it) are read before it.
  void OpenLine(TADOConnection *callerConnection, qint64 lineId, std::initializer_list<TDataSet *> readFirst = {});

protected:
  // Takes what is typed, refuses a line lacking a required field and keeps
  // the line in the caller's edit.
  void OkClicked() override;

private:
  TADOStoredProc *m_line = nullptr;
  TFieldRules *m_rules = nullptr;
  TLineDecl m_decl;
  TPriceLineDecl m_price;
  qint64 m_lineId = 0;
};
