#pragma once

#include "LoginFixture.h"
#include "ServerAgent.h"
#include "TestSmtpReceiver.h"

#include <QMutex>
#include <memory>

// The server agent on the suite database, sending to a receiver of the
// test's own: the options row points the mail settings at it.
class AgentTest : public LoginFixture {
protected:
  void SetUp() override;
  void TearDown() override;

  // An agent with its own connection under the agent's login, logging into
  // log (kept for the test to read).
  std::unique_ptr<TServerAgent> Agent(const QString &name = QStringLiteral("agent-a"));
  QStringList Log() const;

  // A company with contacts ("First Last", address) and their keys.
  QList<int> AddContacts(const QList<QPair<QString, QString>> &contacts);
  // The agent login's connection string.
  QString AgentConnStr() const;
  // A report listing the rows of "Test_AgentRows"(Count), named name (a
  // registered report source, unless another procedure is named).
  int AddReport(const QString &name, const QString &procName = QStringLiteral("Test_AgentRows"));
  // A schedule of the report, daily from today, to the contacts, with the
  // parameter string, made by the scheduler; returns its key.
  int AddSchedule(int reportId, const QList<int> &contacts, const QString &paramStr = QStringLiteral("@Count=3"),
                  const QVariant &emailTemplateId = QVariant());
  // A notification queued for a job, to the addresses given.
  int AddNotification(const QString &subject, const QStringList &addresses, int recipientField = 0);
  QHash<QString, QString> JobRow(int serverJobId) const;
  int ReportScheduleJob(int reportScheduleId) const;

  std::unique_ptr<TTestSmtpReceiver> receiver;
  // The user who makes the schedules (security level 2), and the contact
  // that user is.
  qint64 schedulerUserID = 0;
  int schedulerContactID = 0;

private:
  mutable QMutex m_logMutex;
  QStringList m_log;
};
