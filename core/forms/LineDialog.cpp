/*
 * Runs the edit of one line inside the caller's transaction. DeclareLine comes first, since the
 * rules, the price line and OpenLine all work on the list it makes. OpenLine then borrows the
 * connection, begins the session and reads, and OkClicked hands the line to AcceptLine.
 */
#include "LineDialog.h"

#include "ADODataSet.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "FieldBindings.h"

TLineDialog::TLineDialog(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {}

TADOStoredProc *TLineDialog::DeclareLine(const TLineDecl &decl) {
  Q_ASSERT(!m_line);
  m_decl = decl;
  // The key is a lambda, so each read takes the m_lineId of that moment; OpenLine must set it
  // before it rereads the line.
  m_line = Session->DeclareDependentList(decl.Procedure,
                                         {.Param = decl.KeyParam, .Key = [this] { return QVariant(m_lineId); }});
  m_line->setObjectName(decl.Name);
  Session->Own(m_line, decl.Caption);
  Session->BindingsFor(m_line)->SetAutoEdit(true);
  m_rules = new TFieldRules(m_line, this);
  return m_line;
}

TDeclaredEnabling *TLineDialog::DeclareEnabling(std::initializer_list<TStateRightRule> rows) {
  Enabling = ::DeclareEnabling(this, rows);
  return Enabling;
}

void TLineDialog::OpenLine(TADOConnection *callerConnection, qint64 lineId, std::initializer_list<TDataSet *> readFirst) {
  m_lineId = lineId;
  Session->Borrow(callerConnection);
  Session->Begin();
  for (TDataSet *list : readFirst)
    Session->Reread(list);
  Session->Reread(m_line);
  // Applied last, once the line has been read.
  if (Enabling)
    Enabling->Apply();
}

void TLineDialog::OkClicked() { AcceptLine(*m_line, m_decl.Table); }

// --- the price line ------------------------------------------------------------------

void TLineDialog::DeclarePriceLine(TPriceLineDecl decl) {
  m_price = std::move(decl);
  ::DeclarePriceLine(*m_rules, *m_line, m_price);
}

void TLineDialog::PriceNow() { PriceNow(m_price.Cost); }

void TLineDialog::PriceNow(const QString &changed) {
  // Quietly keeps the prices written here from setting off the field rules again.
  RunGuarded(this, [this, &changed] { m_rules->Quietly([this, &changed] { PriceRow(*m_line, m_price, changed); }); });
}
