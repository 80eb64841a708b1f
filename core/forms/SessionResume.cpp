#include "SessionResume.h"

#include "DlgTemplateLogin.h"
#include "Exceptions.h"
#include "ServerSession.h"
#include "TemplateDMMain.h"

#include <QtDebug>
#include <utility>

TSessionResume::TSessionResume(TTemplateMainDM &dataModule) : QObject(&dataModule), m_dm(dataModule) {
  setObjectName(QStringLiteral("SessionResume"));
}

TSessionResume &TSessionResume::Of(TTemplateMainDM &dataModule) {
  if (auto *made = dataModule.findChild<TSessionResume *>(QStringLiteral("SessionResume"), Qt::FindDirectChildrenOnly))
    return *made;
  return *new TSessionResume(dataModule);
}

void TSessionResume::Issue() {
  const QByteArray previous = std::exchange(m_token, {});
  TADOConnection &connection = *m_dm.ADOConnection;
  if (!connection.Connected())
    return;
  try {
    if (m_dm.UserID <= 0) {
      if (!previous.isEmpty())
        connection.Exec(QStringLiteral("SELECT \"sa_Session_RevokeResumeToken\"($1)"), {SqlParam::Text(previous)});
      return;
    }
    const PgResult r =
        connection.Exec(QStringLiteral("SELECT \"Token\" FROM \"sa_Session_IssueResumeToken\"($1)"),
                        {previous.isEmpty() ? SqlParam::Null() : SqlParam::Text(previous)});
    if (r.Rows() == 1 && !r.IsNull(0, 0))
      m_token = QByteArray(r.Value(0, 0));
    MarkServerSession(connection);
  } catch (const EDatabaseError &e) {
    // Without a token a lost session asks for the password. The session
    // may not have logged in at all (a user set without a login).
    qWarning().noquote() << "No token to log in again was issued:" << e.SqlState();
  }
}

void TSessionResume::LoginAgain(TADOConnection &connection) {
  if (!m_token.isEmpty()) {
    const PgResult r = connection.Exec(
        QStringLiteral("SELECT \"Resumed\", \"SecurityLevel\" FROM \"sa_Session_Resume\"($1, $2)"),
        {SqlParam::Text(m_token), SqlParam::Text(QByteArray::number(m_dm.UserID))});
    if (r.Rows() == 1 && r.Value(0, 0)[0] == 't') {
      m_dm.SecurityLevel = QByteArray(r.Value(0, 1)).toInt();
      MarkServerSession(connection);
      return;
    }
    m_token.clear();
  }
  // The same user proves who they are again; another user would take over
  // this one's open forms, so the name is fixed.
  const qint64 userId = m_dm.UserID;
  TTemplateLoginDlg dialog(nullptr, &m_dm);
  dialog.LoginAgainAs(m_dm.UserName);
  const int result = RunLoginAgainDlg ? RunLoginAgainDlg(dialog) : dialog.exec();
  if (result != QDialog::Accepted || m_dm.UserID != userId)
    Abort();
}

void TSessionResume::End() {
  const QByteArray token = std::exchange(m_token, {});
  TADOConnection *connection = m_dm.ADOConnection;
  if (token.isEmpty() || !connection || !connection->IsAlive())
    return;
  try {
    connection->Exec(QStringLiteral("SELECT \"sa_Session_RevokeResumeToken\"($1)"), {SqlParam::Text(token)});
  } catch (const EDatabaseError &) {
    // The token still ends at its expiry.
  }
}
