/*
 * Holds the rows of one record's list and, when a count procedure is declared, their number. The
 * two are fetched separately, so the caption can be right while the list is still closed. A caller
 * sets a key first; Refresh and the count both use it.
 */
#include "CommittedList.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "ProcCall.h"

TCommittedList::TCommittedList(TCommittedListDecl decl, QObject *parent) : QObject(parent), m_decl(std::move(decl)) {
  setObjectName(m_decl.Name + QStringLiteral("Committed"));
  m_list = new TADOStoredProc(parent ? parent : this);
  m_list->setObjectName(m_decl.Name);
  m_list->SetProcedureName(m_decl.Procedure);
  m_list->SetConnection(connection());
}

TADOConnection *TCommittedList::connection() const {
  if (m_decl.Connection)
    return m_decl.Connection;
  return MainDM ? MainDM->ADOConnection : nullptr;
}

void TCommittedList::SetKey(const QVariant &key, bool listNow) {
  m_key = key;
  m_list->Close();
  if (!m_decl.CountProcedure.isEmpty()) {
    // Only this step updates m_count, so Refresh alone leaves the caption's number unchanged.
    m_count = Call(*connection(), m_decl.CountProcedure, {{m_decl.KeyParam, m_key}}).Out<int>(QStringLiteral("Count"));
    Q_EMIT CaptionChanged(CaptionText());
  }
  if (listNow)
    Refresh();
}

void TCommittedList::Refresh() {
  m_list->Close();
  // Looked up again for each read, because connection() gives null while MainDM is not set.
  m_list->SetConnection(connection());
  OpenWith(*m_list, {{m_decl.KeyParam, m_key}});
}

QString TCommittedList::CaptionText() const {
  if (m_decl.CountProcedure.isEmpty())
    return m_decl.Caption;
  return QStringLiteral("%1 (%2)").arg(m_decl.Caption).arg(m_count);
}
