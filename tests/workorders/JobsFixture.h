#pragma once

#include "LoginFixture.h"

#include <QList>

// The shard database with a small workflow: statuses 1 "New", 2 "Issued",
// 3 "In Progress", 4 "Completed", 5 "On Hold" and 6 "Closed" in view 1,
// no conditions yet, and a client connection of an ordinary user (level 2)
// logged in, as the job form's main connection is.
class JobsTest : public LoginFixture {
protected:
  void SetUp() override;

  // Job JobID in a status, with the other columns given as SQL assignments
  // of constants in the test (never outside input).
  void AddJob(int jobId, int statusId);
  // A condition of a status, inserted as the owner.
  void AddCondition(int id, int statusId, int order, const QString &source, const QString &expr,
                    const QString &value, int passed, int failed);

  TADOConnection &Client();
  // A logged-in user of level 2 (made on first use) whose level is denied
  // the named rights of the job form.
  TADOConnection &Staff(const QStringList &denied = {});
  std::unique_ptr<TADOConnection> NotLoggedIn() const;
  // Every row of a query, columns as text ("<null>" for null).
  static QList<QHash<QString, QString>> Rows(TADOConnection &c, const QString &sql, const SqlParams &params = {});
  // The message a statement is refused with; empty when it succeeds.
  static QString Refusal(TADOConnection &c, const QString &sql, const SqlParams &params = {});
  int Status(int jobId) const;

private:
  std::unique_ptr<TADOConnection> m_client;
  std::unique_ptr<TADOConnection> m_staff;
};
