#include "ServerAgent.h"

#include "Connection.h"
#include "Exceptions.h"
#include "MimeMessage.h"
#include "ScheduledReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

namespace {

QString text(const PgResult &r, int row, int col) {
  return r.IsNull(row, col) ? QString() : QString::fromUtf8(r.Value(row, col), r.Length(row, col));
}

bool flag(const PgResult &r, int row, int col) { return !r.IsNull(row, col) && r.Value(row, col)[0] == 't'; }

QByteArray bytea(const PgResult &r, int row, int col) {
  if (r.IsNull(row, col))
    return {};
  size_t length = 0;
  unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(r.Value(row, col)), &length);
  QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(length));
  PQfreemem(bytes);
  return data;
}

SqlParam num(qint64 v) { return SqlParam::Text(QByteArray::number(v)); }
SqlParam str(const QString &v) { return SqlParam::Text(v.toUtf8()); }
SqlParam boolean(bool v) { return SqlParam::Text(v ? "true" : "false"); }

bool isConnectionFailure(const std::exception &e) {
  const auto *db = dynamic_cast<const EDatabaseError *>(&e);
  return db && db->IsConnectionFailure();
}

QString megabytes(qint64 bytes) { return QString::number(bytes / 1048576.0, 'f', 1); }

} // namespace

// One queue of outgoing mail: how its messages are claimed and marked.
struct TServerAgent::Queue {
  const char *label;
  QString claim, sent, failed;
};

QString TServerAgent::TMailPass::Summary() const {
  if (stopped)
    return QStringLiteral("E-mail sending is stopped; queued messages wait until it is started again.");
  QString line = QStringLiteral("%1 message(s) sent, %2 failed.").arg(sent).arg(failed);
  if (!problems.isEmpty())
    line += QLatin1Char(' ') + problems.join(QLatin1Char(' '));
  return line;
}

TServerAgent::TServerAgent(QString connectionString, QString agentName, QObject *parent)
    : QObject(parent), m_connectionString(std::move(connectionString)), m_name(std::move(agentName)) {
  if (m_name.isEmpty())
    m_name = QStringLiteral("%1:%2").arg(QHostInfo::localHostName()).arg(QCoreApplication::applicationPid());
}

TServerAgent::~TServerAgent() = default;

void TServerAgent::write(const QString &line) {
  if (Log) {
    Log(line);
    return;
  }
  const QByteArray out = (QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line).toUtf8();
  std::fprintf(stderr, "%s\n", out.constData());
  std::fflush(stderr);
}

TADOConnection &TServerAgent::Connection() {
  if (!m_connection)
    Connect();
  return *m_connection;
}

void TServerAgent::Connect() {
  m_notifier.reset();
  if (!m_connection)
    m_connection = std::make_unique<TADOConnection>();
  if (m_connection->Connected())
    m_connection->Close();
  m_connection->SetConnectionString(m_connectionString);
  m_connection->Open();
  m_connection->Exec(QStringLiteral("LISTEN tavimor_agent"));
  if (m_running) {
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_connection->Handle()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
      if (readNotifications())
        scheduleTick(std::max<qint64>(0, m_lastTick + 1000 - QDateTime::currentMSecsSinceEpoch()));
    });
  }
}

bool TServerAgent::readNotifications() {
  if (!m_connection || !m_connection->Connected())
    return false;
  PGconn *conn = m_connection->Handle();
  // A connection the server closed is news too: the next tick finds out.
  if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
    if (m_notifier)
      m_notifier->setEnabled(false);
    return true;
  }
  bool any = false;
  while (PGnotify *n = PQnotifies(conn)) {
    any = true;
    if (qstrcmp(n->extra, "mail") == 0)
      m_mailWaiting = true;
    PQfreemem(n);
  }
  return any;
}

// ===========================================================================
// Jobs
// ===========================================================================

bool TServerAgent::claimOne(const QStringList &kinds, Claimed &job) {
  QByteArray kindArray = "{";
  for (const QString &k : kinds)
    kindArray += (kindArray.size() > 1 ? "," : "") + QByteArray("\"") + k.toUtf8() + '"';
  kindArray += '}';
  const PgResult r = Connection().Exec(
      QStringLiteral("SELECT c.\"ServerJobID\", c.\"Kind\", c.\"JobName\", c.\"ReportScheduleID\", c.\"Retaken\", "
                     "c.\"PreviousAgent\", c.\"ClaimedAt\" FROM \"ServerJob_Claim\"($1, $2, $3::varchar[]) c"),
      {str(m_name), num(LeaseSeconds), kinds.isEmpty() ? SqlParam::Null() : SqlParam::Text(kindArray)}, true);
  if (r.Rows() == 0)
    return false;
  job.id = text(r, 0, 0).toInt();
  job.kind = text(r, 0, 1);
  job.name = text(r, 0, 2);
  job.reportScheduleID = text(r, 0, 3).toInt();
  job.retaken = flag(r, 0, 4);
  job.claimedAt = text(r, 0, 6);
  if (job.retaken)
    write(QStringLiteral("\"%1\" was claimed by %2, whose lease ran out before it finished: running it again.")
              .arg(job.name, text(r, 0, 5)));
  return true;
}

void TServerAgent::renewLease() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (m_currentJob == 0 || now - m_leaseRenewedAt < qint64(LeaseSeconds) * 1000 / 4)
    return;
  m_leaseRenewedAt = now;
  const PgResult r = Connection().Exec(QStringLiteral("SELECT \"ServerJob_Renew\"($1, $2, $3)"),
                                       {num(m_currentJob), str(m_name), num(LeaseSeconds)}, true);
  if (!flag(r, 0, 0))
    write(QStringLiteral("The claim on server job %1 is no longer this agent's.").arg(m_currentJob));
}

int TServerAgent::RunDueJobs(const QStringList &kinds) {
  int count = 0;
  Claimed job;
  while (claimOne(kinds, job)) {
    ++count;
    m_currentJob = job.id;
    m_leaseRenewedAt = QDateTime::currentMSecsSinceEpoch();
    bool succeeded = false;
    QString result;
    try {
      result = runJob(job, succeeded);
    } catch (const std::exception &e) {
      m_currentJob = 0;
      if (isConnectionFailure(e))
        throw; // the lease runs out and the job is taken again
      succeeded = false;
      result = QString::fromUtf8(e.what());
    }
    m_currentJob = 0;
    write(QStringLiteral("%1: %2").arg(job.name, result));
    const PgResult r = Connection().Exec(QStringLiteral("SELECT \"ServerJob_Finish\"($1, $2, $3, $4)"),
                                         {num(job.id), str(m_name), boolean(succeeded), str(result)}, true);
    if (!flag(r, 0, 0))
      write(QStringLiteral("%1: the claim ran out before the run ended; its result is only in this log.")
                .arg(job.name));
  }
  return count;
}

QString TServerAgent::runJob(const Claimed &job, bool &succeeded) {
  succeeded = true;
  if (job.kind == QLatin1String("JobStatus")) {
    const PgResult r = Connection().Exec(QStringLiteral("CALL \"Job_UpdateStatuses\"(NULL, NULL)"));
    return QStringLiteral("%1 job(s) checked, %2 moved to a new status.").arg(text(r, 0, 0), text(r, 0, 1));
  }
  if (job.kind == QLatin1String("Alerts")) {
    const PgResult r =
        Connection().Exec(QStringLiteral("SELECT to_regproc('public.\"Alert_GenerateList_All\"') IS NOT NULL"));
    if (!flag(r, 0, 0))
      return QStringLiteral("No alert list was refreshed: this database has no alert list to generate yet.");
    Connection().Exec(QStringLiteral("SELECT \"Alert_GenerateList_All\"()"));
    return QStringLiteral("The alert list was generated.");
  }
  if (job.kind == QLatin1String("Notifications")) {
    const TMailPass pass = SendQueuedMail();
    succeeded = pass.problems.isEmpty();
    return pass.Summary();
  }
  if (job.kind == QLatin1String("ReportSchedule"))
    return runReportSchedule(job, succeeded);
  succeeded = false;
  return QStringLiteral("Unknown kind of job \"%1\".").arg(job.kind);
}

QString TServerAgent::runReportSchedule(const Claimed &job, bool &succeeded) {
  TScheduleRun run;
  // A run taken over from a dead agent that had already queued its mails
  // only sends what is left of them: no recipient gets the report twice.
  if (job.retaken) {
    const PgResult earlier = Connection().Exec(
        QStringLiteral("SELECT r.\"ReportScheduleRunID\", r.\"Recipients\", p.\"ReportName\", "
                       "(SELECT max(octet_length(m.\"Attachment\")) FROM \"ServerMail\" m "
                       " WHERE m.\"ReportScheduleRunID\" = r.\"ReportScheduleRunID\") "
                       "FROM \"sa_ReportScheduleRun\" r JOIN \"sa_ReportSchedule\" s USING (\"ReportScheduleID\") "
                       "JOIN \"sa_Report\" p ON p.\"ReportID\" = s.\"ReportID\" "
                       "WHERE r.\"ReportScheduleID\" = $1 AND r.\"RunDate\" >= $2::timestamptz AND r.\"Recipients\" > 0 "
                       "ORDER BY r.\"ReportScheduleRunID\" DESC LIMIT 1"),
        {num(job.reportScheduleID), str(job.claimedAt)});
    if (earlier.Rows() > 0) {
      run.runID = QByteArray(earlier.Value(0, 0)).toLongLong();
      run.recipients = text(earlier, 0, 1).toInt();
      run.reportName = text(earlier, 0, 2);
      run.pdfBytes = text(earlier, 0, 3).toLongLong();
      write(QStringLiteral("%1: the mails of its run %2 were queued before its agent stopped; sending what is left.")
                .arg(job.name)
                .arg(run.runID));
    }
  }
  if (run.runID == 0) {
    try {
      run = QueueReportSchedule(Connection(), job.reportScheduleID, MaxAttachmentBytes);
    } catch (const std::exception &e) {
      if (isConnectionFailure(e))
        throw;
      // The failed run is recorded with the schedule, as a sent one is.
      Connection().Exec(QStringLiteral("INSERT INTO \"sa_ReportScheduleRun\" (\"ReportScheduleID\", \"Result\") "
                                       "SELECT $1, $2 WHERE EXISTS (SELECT 1 FROM \"sa_ReportSchedule\" s "
                                       "WHERE s.\"ReportScheduleID\" = $1)"),
                        {num(job.reportScheduleID), str(QString::fromUtf8(e.what()))});
      succeeded = false;
      return QString::fromUtf8(e.what());
    }
  }
  const TMailPass pass = SendQueuedMail(run.runID);
  const PgResult r = Connection().Exec(
      QStringLiteral("SELECT count(*) FILTER (WHERE m.\"DateSent\" IS NOT NULL), "
                     "string_agg(m.\"ToAddress\" || ': ' || m.\"Error\", '; ') FILTER (WHERE m.\"DateSent\" IS NULL "
                     "AND m.\"Error\" IS NOT NULL) FROM \"ServerMail\" m WHERE m.\"ReportScheduleRunID\" = $1"),
      {num(run.runID)});
  const int sent = text(r, 0, 0).toInt();
  QString result = QStringLiteral("\"%1\" (%2 KB) mailed to %3 of %4 recipient(s).")
                       .arg(run.reportName)
                       .arg((run.pdfBytes + 1023) / 1024)
                       .arg(sent)
                       .arg(run.recipients);
  if (pass.stopped)
    result += QStringLiteral(" E-mail sending is stopped; the others wait.");
  if (!text(r, 0, 1).isEmpty())
    result += QStringLiteral(" Not yet sent: %1.").arg(text(r, 0, 1));
  if (!run.note.isEmpty())
    result += QLatin1Char(' ') + run.note;
  succeeded = sent == run.recipients && run.note.isEmpty();
  Connection().Exec(QStringLiteral("UPDATE \"sa_ReportScheduleRun\" SET \"Result\" = $2 "
                                   "WHERE \"ReportScheduleRunID\" = $1"),
                    {num(run.runID), str(result)});
  return result;
}

// ===========================================================================
// Mail
// ===========================================================================

bool TServerAgent::sendingOn() {
  const PgResult r = Connection().Exec(
      QStringLiteral("SELECT coalesce(trim(p.\"SMTPServer\"), '') <> '' FROM \"Plendrik\" p WHERE p.\"PlendrikID\" = 1"),
      {}, true);
  return r.Rows() > 0 && flag(r, 0, 0);
}

bool TServerAgent::loadSmtpSettings(TSmtpSettings &settings) {
  const PgResult r = Connection().Exec(
      QStringLiteral("SELECT p.\"SMTPServer\", p.\"SMTPPort\", p.\"SMTPSSL\", p.\"SMTPUsername\", p.\"SMTPDomain\", "
                     "p.\"SMTPEmailAddress\", (SELECT s.\"SettingValue\" FROM \"sa_ProgramSetting\" s "
                     "WHERE s.\"SectionName\" = 'Email' AND s.\"SettingName\" = 'SMTPPassword' AND s.\"UserID\" = 1) "
                     "FROM \"Plendrik\" p WHERE p.\"PlendrikID\" = 1"),
      {}, true);
  if (r.Rows() == 0 || text(r, 0, 0).trimmed().isEmpty())
    return false;
  if (SmtpOverride) {
    settings = *SmtpOverride;
    return true;
  }
  settings.server = text(r, 0, 0).trimmed();
  settings.port = text(r, 0, 1).toInt();
  settings.ssl = flag(r, 0, 2);
  settings.username = text(r, 0, 3);
  settings.domain = text(r, 0, 4);
  settings.fromAddress = text(r, 0, 5).trimmed();
  settings.password = text(r, 0, 6);
  return true;
}

TServerAgent::TMailPass TServerAgent::SendQueuedMail(qint64 onlyRun) {
  TMailPass pass;
  TSmtpSettings settings;
  if (!loadSmtpSettings(settings)) {
    pass.stopped = true;
    return pass;
  }
  if (settings.fromAddress.isEmpty())
    settings.fromAddress = QStringLiteral("tavimor@%1").arg(QHostInfo::localHostName());
  if (!TMimeMessage::IsPlainAddress(settings.fromAddress)) {
    pass.problems << QStringLiteral("The sender address \"%1\" (SMTP Email Address) is not an e-mail address: "
                                    "nothing was sent.").arg(settings.fromAddress);
    return pass;
  }
  TSmtpSender sender(settings);

  static const Queue notifications{
      "job notification",
      QStringLiteral(
          "WITH c AS (SELECT n.\"JobNotificationID\" AS id, n.\"SendingBy\" AS previous FROM \"JobNotification\" n "
          "  WHERE n.\"DateSent\" IS NULL AND (n.\"ErrorDate\" IS NULL OR n.\"RetryDate\" <= now()) "
          "    AND (n.\"SendingDate\" IS NULL OR n.\"SendingDate\" < now() - make_interval(secs => $2::integer)) "
          "    AND $4::bigint IS NULL "
          "  ORDER BY n.\"JobNotificationID\" LIMIT $3::integer FOR UPDATE SKIP LOCKED) "
          "UPDATE \"JobNotification\" n SET \"SendingDate\" = now(), \"SendingBy\" = $1 FROM c "
          "WHERE n.\"JobNotificationID\" = c.id "
          "RETURNING n.\"JobNotificationID\", c.previous, n.\"NotificationSubject\", n.\"NotificationMessage\", "
          "  n.\"HTMLMail\", n.\"RecipientField\""),
      QStringLiteral("UPDATE \"JobNotification\" SET \"DateSent\" = localtimestamp, \"Attempts\" = \"Attempts\" + 1, "
                     "\"Error\" = NULL, \"ErrorDate\" = NULL, \"RetryDate\" = NULL "
                     "WHERE \"JobNotificationID\" = $1 AND \"SendingBy\" = $2"),
      QStringLiteral("UPDATE \"JobNotification\" SET \"Attempts\" = \"Attempts\" + 1, \"Error\" = $3, "
                     "\"ErrorDate\" = localtimestamp, \"SendingDate\" = NULL, \"RetryDate\" = CASE "
                     "WHEN $4::boolean OR \"Attempts\" + 1 >= $5::integer THEN NULL "
                     "ELSE now() + least(make_interval(secs => $6::integer * power(2, \"Attempts\")), "
                     "interval '6 hours') END WHERE \"JobNotificationID\" = $1 AND \"SendingBy\" = $2")};
  static const Queue serverMail{
      "report mail",
      QStringLiteral(
          "WITH c AS (SELECT m.\"ServerMailID\" AS id, m.\"SendingBy\" AS previous FROM \"ServerMail\" m "
          "  WHERE m.\"DateSent\" IS NULL AND (m.\"ErrorDate\" IS NULL OR m.\"RetryDate\" <= now()) "
          "    AND (m.\"SendingDate\" IS NULL OR m.\"SendingDate\" < now() - make_interval(secs => $2::integer)) "
          "    AND ($4::bigint IS NULL OR m.\"ReportScheduleRunID\" = $4::bigint) "
          // The mails of a run whose job another agent holds are that agent's to send.
          "    AND ($4::bigint IS NOT NULL OR NOT EXISTS (SELECT 1 FROM \"sa_ReportScheduleRun\" r "
          "      JOIN \"ServerJob\" j ON j.\"ReportScheduleID\" = r.\"ReportScheduleID\" "
          "      WHERE r.\"ReportScheduleRunID\" = m.\"ReportScheduleRunID\" AND j.\"ClaimedBy\" <> $1 "
          "        AND j.\"LeaseUntil\" > now())) "
          "  ORDER BY m.\"ServerMailID\" LIMIT $3::integer FOR UPDATE SKIP LOCKED) "
          "UPDATE \"ServerMail\" m SET \"SendingDate\" = now(), \"SendingBy\" = $1 FROM c "
          "WHERE m.\"ServerMailID\" = c.id "
          "RETURNING m.\"ServerMailID\", c.previous, m.\"Subject\", m.\"Message\", m.\"HTMLMail\", m.\"ToAddress\", "
          "  m.\"ToName\", m.\"AttachmentName\", m.\"Attachment\""),
      QStringLiteral("WITH m AS (UPDATE \"ServerMail\" SET \"DateSent\" = now(), \"Attempts\" = \"Attempts\" + 1, "
                     "\"Error\" = NULL, \"ErrorDate\" = NULL, \"RetryDate\" = NULL "
                     "WHERE \"ServerMailID\" = $1 AND \"SendingBy\" = $2 RETURNING \"ReportScheduleRunID\") "
                     "UPDATE \"sa_ReportScheduleRun\" r SET \"Sent\" = r.\"Sent\" + 1 FROM m "
                     "WHERE r.\"ReportScheduleRunID\" = m.\"ReportScheduleRunID\""),
      QStringLiteral("UPDATE \"ServerMail\" SET \"Attempts\" = \"Attempts\" + 1, \"Error\" = $3, "
                     "\"ErrorDate\" = now(), \"SendingDate\" = NULL, \"RetryDate\" = CASE "
                     "WHEN $4::boolean OR \"Attempts\" + 1 >= $5::integer THEN NULL "
                     "ELSE now() + least(make_interval(secs => $6::integer * power(2, \"Attempts\")), "
                     "interval '6 hours') END WHERE \"ServerMailID\" = $1 AND \"SendingBy\" = $2")};
  for (const Queue *queue : {&notifications, &serverMail}) {
    if (sendQueue(*queue, sender, pass, onlyRun) < 0) {
      pass.stopped = true;
      break;
    }
  }
  return pass;
}

// Sends one queue batch by batch; -1 when sending was stopped meanwhile.
int TServerAgent::sendQueue(const Queue &queue, TSmtpSender &sender, TMailPass &pass, qint64 onlyRun) {
  const bool isNotification = qstrcmp(queue.label, "job notification") == 0;
  const TMailAddress from{QString(), sender.Settings().fromAddress};
  int total = 0;
  for (;;) {
    // The main window's stop is honoured between batches.
    if (!sendingOn())
      return -1;
    renewLease();
    const PgResult batch =
        Connection().Exec(queue.claim,
                          {str(m_name), num(MailStaleSeconds), num(MailBatch), onlyRun ? num(onlyRun) : SqlParam::Null()},
                          true);
    if (batch.Rows() == 0)
      return total;
    for (int row = 0; row < batch.Rows(); ++row) {
      const qint64 id = QByteArray(batch.Value(row, 0)).toLongLong();
      if (!batch.IsNull(row, 1))
        write(QStringLiteral("The %1 %2 was being sent by %3, which stopped before marking it sent or failed: "
                             "sending it again, so it may arrive twice.")
                  .arg(QLatin1String(queue.label)).arg(id).arg(text(batch, row, 1)));
      TMimeMessage message;
      message.from = from;
      message.subject = text(batch, row, 2);
      message.body = text(batch, row, 3);
      message.html = flag(batch, row, 4);
      QString problem;
      if (isNotification) {
        const int field = text(batch, row, 5).toInt();
        QList<TMailAddress> &list = field == 1 ? message.cc : field == 2 ? message.bcc : message.to;
        const PgResult rcpt = Connection().Exec(
            QStringLiteral("SELECT r.\"ContactName\", trim(r.\"EmailAddress\") FROM \"JobNotificationRecipient\" r "
                           "WHERE r.\"JobNotificationID\" = $1 AND coalesce(trim(r.\"EmailAddress\"), '') <> '' "
                           "ORDER BY r.\"JobNotificationRecipientID\""),
            {num(id)}, true);
        QStringList invalid;
        for (int i = 0; i < rcpt.Rows(); ++i) {
          const TMailAddress a{text(rcpt, i, 0), text(rcpt, i, 1)};
          if (TMimeMessage::IsPlainAddress(a.address))
            list.append(a);
          else
            invalid << a.address;
        }
        const PgResult files = Connection().Exec(
            QStringLiteral("SELECT d.\"DocumentName\", octet_length(d.\"Document\"), d.\"Document\" "
                           "FROM \"JobNotificationAttachment\" a JOIN \"Document\" d ON d.\"DocumentID\" = a.\"DocumentID\" "
                           "WHERE a.\"JobNotificationID\" = $1 ORDER BY a.\"JobNotificationAttachmentID\""),
            {num(id)}, true);
        for (int i = 0; i < files.Rows() && problem.isEmpty(); ++i) {
          if (files.IsNull(i, 2))
            problem = QStringLiteral("The document \"%1\" has no stored file to attach.").arg(text(files, i, 0));
          else
            message.attachments.append({text(files, i, 0), {}, bytea(files, i, 2)});
        }
        if (list.isEmpty() && problem.isEmpty())
          problem = invalid.isEmpty()
                        ? QStringLiteral("The notification has no recipient with an e-mail address.")
                        : QStringLiteral("No valid recipient: %1.").arg(invalid.join(QStringLiteral(", ")));
      } else {
        message.to.append({text(batch, row, 6), text(batch, row, 5)});
        if (!TMimeMessage::IsPlainAddress(text(batch, row, 5)))
          problem = QStringLiteral("\"%1\" is not an e-mail address.").arg(text(batch, row, 5));
        if (!batch.IsNull(row, 8))
          message.attachments.append({text(batch, row, 7), {}, bytea(batch, row, 8)});
      }
      if (problem.isEmpty() && message.AttachmentBytes() > MaxAttachmentBytes)
        problem = QStringLiteral("Its attachments are %1 MB, more than the %2 MB a message may carry.")
                      .arg(megabytes(message.AttachmentBytes()))
                      .arg(MaxAttachmentBytes / 1048576);
      TSendResult result;
      if (problem.isEmpty()) {
        try {
          result = sender.Send(from.address, message.EnvelopeRecipients(), message.Build());
        } catch (const Exception &e) {
          result.permanent = true;
          result.error = e.Message();
        }
      } else {
        result.permanent = true;
        result.error = problem;
      }
      if (result.sent) {
        Connection().Exec(queue.sent, {num(id), str(m_name)}, true);
        ++pass.sent;
      } else {
        Connection().Exec(queue.failed,
                          {num(id), str(m_name), str(result.error), boolean(result.permanent), num(MaxAttempts),
                           num(RetryBaseSeconds)},
                          true);
        ++pass.failed;
        write(QStringLiteral("The %1 %2 was not sent: %3%4")
                  .arg(QLatin1String(queue.label))
                  .arg(id)
                  .arg(result.error, result.permanent ? QString() : QStringLiteral(" (it will be tried again)")));
        if (pass.problems.size() < 5)
          pass.problems << QStringLiteral("%1 %2: %3").arg(QLatin1String(queue.label)).arg(id).arg(result.error);
      }
      ++total;
    }
  }
}

// ===========================================================================
// The run loop
// ===========================================================================

void TServerAgent::Start() {
  m_running = true;
  m_timer = new QTimer(this);
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
  write(QStringLiteral("Agent %1 started.").arg(m_name));
  scheduleTick(0);
}

void TServerAgent::Stop() {
  m_running = false;
  if (m_timer)
    m_timer->stop();
  m_notifier.reset();
  write(QStringLiteral("Agent %1 stopped.").arg(m_name));
}

void TServerAgent::scheduleTick(int ms) {
  if (m_running && m_timer)
    m_timer->start(std::max(ms, 0));
}

void TServerAgent::tick() {
  if (!m_running)
    return;
  m_lastTick = QDateTime::currentMSecsSinceEpoch();
  ++m_wakes;
  int wait = 60000;
  try {
    if (!m_connection || !m_connection->Connected() || !m_notifier) {
      if (m_connection && m_connection->Handle() && !m_connection->Connected() && !m_reportedDown)
        write(QStringLiteral("The connection to the database was lost; connecting again."));
      Connect();
      if (m_reportedDown)
        write(QStringLiteral("The database is reachable again."));
      m_reportedDown = false;
      m_mailWaiting = true;
    }
    readNotifications();
    if (m_mailWaiting) {
      m_mailWaiting = false;
      const TMailPass pass = SendQueuedMail();
      if (pass.sent || pass.failed)
        write(pass.Summary());
    }
    RunDueJobs();
    const bool news = readNotifications();
    const PgResult r = Connection().Exec(
        QStringLiteral("SELECT (extract(epoch FROM \"ServerJob_NextWake\"() - now()) * 1000)::bigint"), {}, true);
    if (!r.IsNull(0, 0))
      wait = int(std::clamp<qint64>(QByteArray(r.Value(0, 0)).toLongLong(), 1000, 60000));
    // News that came while working is taken after a second of rest.
    if (news || m_mailWaiting)
      wait = 1000;
  } catch (const std::exception &e) {
    wait = 5000;
    if (isConnectionFailure(e) || !m_connection || !m_connection->Connected()) {
      if (StopWithServer) {
        write(QStringLiteral("The database server has gone (%1); the agent stops with it.")
                  .arg(QString::fromUtf8(e.what()).trimmed()));
        Stop();
        QCoreApplication::quit();
        return;
      }
      if (!m_reportedDown)
        write(QStringLiteral("The database is not reachable (%1); trying again every 5 seconds.")
                  .arg(QString::fromUtf8(e.what()).trimmed()));
      m_reportedDown = true;
      m_notifier.reset();
      if (m_connection)
        m_connection->Close();
    } else {
      write(QStringLiteral("Error: %1").arg(QString::fromUtf8(e.what())));
    }
  }
  scheduleTick(wait);
}
