/*
 * Runs the agent on Qt's event loop: a single-shot timer and PostgreSQL notifications wake tick(),
 * which connects when needed, sends queued mail, then claims and runs due jobs until none is left.
 * Work is claimed in the database under the agent's name, held by a keeper while in hand, and
 * closed by a call whose answer tells what became of it. Mail goes out one message at a time,
 * first on the agent's own connection, then also from worker threads that share one MailPassState.
 * Connection failures travel up as exceptions to tick(), which closes the connection and tries
 * again later, or quits with the server.
 */
#include "ServerAgent.h"

#include "ClaimKeeper.h"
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
#include <mutex>
#include <thread>

namespace {

// NULL becomes a null QString, so toInt() and toLongLong() on it give 0. Callers that must tell
// NULL from an empty value ask IsNull themselves.
QString text(const PgResult &r, int row, int col) {
  return r.IsNull(row, col) ? QString() : QString::fromUtf8(r.Value(row, col), r.Length(row, col));
}

// PostgreSQL sends booleans in text form as "t" or "f"; NULL counts as false.
bool flag(const PgResult &r, int row, int col) { return !r.IsNull(row, col) && r.Value(row, col)[0] == 't'; }

QByteArray bytea(const PgResult &r, int row, int col) {
  if (r.IsNull(row, col))
    return {};
  size_t length = 0;
  // The value arrives in bytea's text form. libpq decodes it into a buffer of its own, which
  // QByteArray copies before PQfreemem gives it back.
  unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(r.Value(row, col)), &length);
  QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(length));
  PQfreemem(bytes);
  return data;
}

SqlParam num(qint64 v) { return SqlParam::Text(QByteArray::number(v)); }
SqlParam str(const QString &v) { return SqlParam::Text(v.toUtf8()); }
SqlParam boolean(bool v) { return SqlParam::Text(v ? "true" : "false"); }

// Separates a lost database from an error of the work itself: callers rethrow the first up to
// tick() and record the second as a result.
bool isConnectionFailure(const std::exception &e) {
  const auto *db = dynamic_cast<const EDatabaseError *>(&e);
  return db && db->IsConnectionFailure();
}

// Counts 1048576 bytes to the megabyte, with one decimal: 1572864 bytes give "1.5".
QString megabytes(qint64 bytes) { return QString::number(bytes / 1048576.0, 'f', 1); }

} // namespace

// What the threads of one mail pass share.
struct TServerAgent::MailPassState {
  // Guards pass and stop once the workers run. The settings need no lock, because they are
  // complete before the first worker starts and are only read after that.
  std::mutex mutex;
  TMailPass pass;
  TSmtpSettings settings;
  // Ends the loop of each thread before its next claim. A failed thread sets this alone;
  // pass.stopped is set only when sending is switched off.
  bool stop = false;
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
  // Claims are made and closed under this name, so the process ID keeps two agents on one host
  // apart.
  if (m_name.isEmpty())
    m_name = QStringLiteral("%1:%2").arg(QHostInfo::localHostName()).arg(QCoreApplication::applicationPid());
}

TServerAgent::~TServerAgent() = default;

// Makes the keeper on first use and hands it the lifetimes on each call, so changed values reach
// it. The creation takes no lock, which is why SendQueuedMail calls this before it starts threads.
TClaimKeeper &TServerAgent::keeper() {
  if (!m_keeper)
    m_keeper = std::make_unique<TClaimKeeper>(m_connectionString, m_name, [this](const QString &line) { write(line); });
  m_keeper->SetLifetimes(LeaseSeconds, MailStaleSeconds);
  return *m_keeper;
}

// The mail workers call this too, so a Log handler must cope with calls from several threads.
void TServerAgent::write(const QString &line) {
  if (Log) {
    Log(line);
    return;
  }
  const QByteArray out = (QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line).toUtf8();
  std::fprintf(stderr, "%s\n", out.constData());
  std::fflush(stderr);
}

// Connects only when there is no connection object yet; one that was closed is returned as it is,
// and tick() is what reopens it. For the agent's own thread only, since the workers bring their
// own.
TADOConnection &TServerAgent::Connection() {
  if (!m_connection)
    Connect();
  return *m_connection;
}

void TServerAgent::Connect() {
  // The notifier watches the old socket's descriptor, so it has to go before that socket is
  // closed.
  m_notifier.reset();
  if (!m_connection)
    m_connection = std::make_unique<TADOConnection>();
  if (m_connection->Connected())
    m_connection->Close();
  m_connection->SetConnectionString(m_connectionString);
  m_connection->Open();
  m_connection->Exec(QStringLiteral("SELECT \"sa_Session_AgentBegin\"()"));
  // LISTEN belongs to the server session, so it has to be issued again after each reconnect.
  m_connection->Exec(QStringLiteral("LISTEN tavimor_agent"));
  // Notifications are watched only between Start() and Stop(); jobs run without the loop need no
  // notifier.
  if (m_running) {
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_connection->Handle()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
      // Keeps ticks that news brings on at least a second after the start of the last one: with
      // that start at 10000 ms and news at 10300 ms the timer gets 700 ms, with news at 12000 ms
      // it gets 0.
      if (readNotifications())
        scheduleTick(std::max<qint64>(0, m_lastTick + 1000 - QDateTime::currentMSecsSinceEpoch()));
    });
  }
}

// Takes in whatever the server has sent, without waiting for more, and returns whether a tick is
// worthwhile. The "mail" payload also sets m_mailWaiting; other payloads just count as news.
bool TServerAgent::readNotifications() {
  if (!m_connection || !m_connection->Connected())
    return false;
  PGconn *conn = m_connection->Handle();
  // A connection the server closed is news too: the next tick finds out.
  if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
    // A closed socket stays readable, so an enabled notifier would fire again and again until the
    // reconnect.
    if (m_notifier)
      m_notifier->setEnabled(false);
    return true;
  }
  bool any = false;
  while (PGnotify *n = PQnotifies(conn)) {
    any = true;
    if (qstrcmp(n->extra, "mail") == 0)
      m_mailWaiting = true;
    // libpq hands each notification over to the caller, who has to free it.
    PQfreemem(n);
  }
  return any;
}

// ===========================================================================
// Jobs
// ===========================================================================

bool TServerAgent::claimOne(const QStringList &kinds, Claimed &job) {
  // Builds a PostgreSQL array literal: Alerts and JobStatus become {"Alerts","JobStatus"}. A size
  // above 1 means an element already follows the brace. An empty list is sent as NULL instead of
  // {}.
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
  // Kept as the server wrote it, so that runReportSchedule can pass back exactly the same
  // timestamp.
  job.claimedAt = text(r, 0, 6);
  if (job.retaken)
    write(QStringLiteral("\"%1\" was claimed by %2, whose lease ran out before it finished: running it again.")
              .arg(job.name, text(r, 0, 5)));
  return true;
}

// Claims, runs and finishes one job after another and returns the number claimed, failed ones
// included. An error of a job becomes its recorded result; a connection failure leaves the job
// unfinished and ends the loop.
int TServerAgent::RunDueJobs(const QStringList &kinds) {
  int count = 0;
  Claimed job;
  while (claimOne(kinds, job)) {
    ++count;
    // Renewed while it runs, however long that takes.
    keeper().HoldJob(job.id);
    bool succeeded = false;
    QString result;
    try {
      result = runJob(job, succeeded);
    } catch (const std::exception &e) {
      // Released before the rethrow: a keeper that went on renewing would keep the lease from
      // running out, and no agent could take the job again.
      keeper().ReleaseJob();
      if (isConnectionFailure(e))
        throw; // the lease runs out and the job is taken again
      succeeded = false;
      result = QString::fromUtf8(e.what());
    }
    keeper().ReleaseJob();
    write(QStringLiteral("%1: %2").arg(job.name, result));
    const PgResult r = Connection().Exec(QStringLiteral("SELECT \"ServerJob_Finish\"($1, $2, $3, $4)"),
                                         {num(job.id), str(m_name), boolean(succeeded), str(result)}, true);
    if (!flag(r, 0, 0))
      write(QStringLiteral("%1: the claim ran out before the run ended; its result is only in this log.")
                .arg(job.name));
  }
  return count;
}

// Returns the text recorded as the job's result. succeeded starts as true and the branches clear
// it; when one throws, RunDueJobs sets it to false.
QString TServerAgent::runJob(const Claimed &job, bool &succeeded) {
  succeeded = true;
  if (job.kind == QLatin1String("JobStatus")) {
    // The NULLs hold the places of the procedure's output parameters, whose values come back as a
    // single row.
    const PgResult r = Connection().Exec(QStringLiteral("CALL \"Job_UpdateStatuses\"(NULL, NULL)"));
    return QStringLiteral("%1 job(s) checked, %2 moved to a new status.").arg(text(r, 0, 0), text(r, 0, 1));
  }
  if (job.kind == QLatin1String("Alerts")) {
    // to_regproc gives NULL for a function that does not exist, where a direct call would raise an
    // error. The job then still counts as succeeded.
    const PgResult r =
        Connection().Exec(QStringLiteral("SELECT to_regproc('public.\"Alert_GenerateList_All\"') IS NOT NULL"));
    if (!flag(r, 0, 0))
      return QStringLiteral("No alert list was refreshed: this database has no alert list to generate yet.");
    Connection().Exec(QStringLiteral("SELECT \"Alert_GenerateList_All\"()"));
    return QStringLiteral("The alert list was generated.");
  }
  if (job.kind == QLatin1String("Notifications")) {
    const TMailPass pass = SendQueuedMail();
    // One refused or failed message is enough to fail the job, even when others went out. Sending
    // that is switched off leaves problems empty, so the job succeeds.
    succeeded = pass.problems.isEmpty();
    return pass.Summary();
  }
  if (job.kind == QLatin1String("ReportSchedule"))
    return runReportSchedule(job, succeeded);
  succeeded = false;
  return QStringLiteral("Unknown kind of job \"%1\".").arg(job.kind);
}

// Queues the mails of one report run, sends them, and takes the result text from the database. A
// runID of 0 means that nothing is queued yet and the report must be rendered.
QString TServerAgent::runReportSchedule(const Claimed &job, bool &succeeded) {
  TScheduleRun run;
  // A run taken over from a dead agent that had already queued its mails
  // only sends what is left of them: no recipient gets the report twice.
  if (job.retaken) {
    const PgResult earlier = Connection().Exec(
        QStringLiteral("SELECT e.\"ReportScheduleRunID\", e.\"Recipients\", e.\"ReportName\", e.\"Bytes\" "
                       "FROM \"ServerJob_ReportRun_Earlier\"($1, $2::timestamptz) e"),
        {num(job.reportScheduleID), str(job.claimedAt)});
    // No earlier run leaves runID at 0, and the report is rendered as on a first claim.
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
      // The PDF has to fit both limits: with 20 MB for attachments and 15 MB for a message, 15 MB
      // applies.
      run = QueueReportSchedule(Connection(), m_connectionString, job.reportScheduleID,
                                std::min(MaxAttachmentBytes, MaxMessageBytes));
    } catch (const std::exception &e) {
      // Recording the failure needs the same connection, so a lost one is passed on and the job
      // stays open to be claimed again.
      if (isConnectionFailure(e))
        throw;
      // The failed run is recorded with the schedule, as a sent one is.
      Connection().Exec(QStringLiteral("SELECT \"ServerJob_ReportRun_Add\"($1, 0, NULL, $2)"),
                        {num(job.reportScheduleID), str(QString::fromUtf8(e.what()))});
      succeeded = false;
      return QString::fromUtf8(e.what());
    }
  }
  // Limited to this run, so the result below is not held up by other mail in the queue.
  const TMailPass pass = SendQueuedMail(run.runID);
  // The run's result is written again whenever one of its mails goes out
  // later; the stop of sending is this pass's remark only.
  const PgResult r = Connection().Exec(
      QStringLiteral("SELECT x.\"Result\", x.\"Sent\", x.\"Recipients\" FROM \"ServerJob_ReportRun_Result\"($1, $2) x"),
      {num(run.runID),
       pass.stopped ? str(QStringLiteral("E-mail sending is stopped; the others wait.")) : SqlParam::Null()});
  if (r.Rows() == 0) {
    succeeded = false;
    return QStringLiteral("The report schedule %1 no longer exists.").arg(job.reportScheduleID);
  }
  // Succeeds only when all recipients were served and rendering left no remark: 4 sent of 5 is a
  // failure, although the 4 have their mail.
  succeeded = text(r, 0, 1).toInt() == text(r, 0, 2).toInt() && run.note.isEmpty();
  return text(r, 0, 0);
}

// ===========================================================================
// Mail
// ===========================================================================

bool TServerAgent::loadSmtpSettings(TADOConnection &connection, TSmtpSettings &settings) {
  // Returns false when sending is switched off, which shows as no row or a blank server name.
  const PgResult r = connection.Exec(
      QStringLiteral("SELECT s.\"SMTPServer\", s.\"SMTPPort\", s.\"SMTPSSL\", s.\"SMTPUsername\", s.\"SMTPDomain\", "
                     "s.\"SMTPEmailAddress\", s.\"SMTPPassword\" FROM \"ServerAgent_SmtpSettings\"() s"),
      {}, true);
  if (r.Rows() == 0 || text(r, 0, 0).trimmed().isEmpty())
    return false;
  // Comes after the check above, so the database can stop sending even when the settings
  // themselves are overridden.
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

// Runs one mail pass on this thread and, when there is more than one message, on up to MailWorkers
// - 1 others. An onlyRun of 0 sets no limit to one run. Returns after the threads have ended, and
// passes on an error that broke off the sending.
TServerAgent::TMailPass TServerAgent::SendQueuedMail(qint64 onlyRun) {
  MailPassState state;
  if (!loadSmtpSettings(Connection(), state.settings)) {
    state.pass.stopped = true;
    return state.pass;
  }
  if (state.settings.fromAddress.isEmpty())
    state.settings.fromAddress = QStringLiteral("tavimor@%1").arg(QHostInfo::localHostName());
  // Checked after the fallback too, since a host name need not give a usable address.
  if (!TMimeMessage::IsPlainAddress(state.settings.fromAddress)) {
    state.pass.problems << QStringLiteral("The sender address \"%1\" (SMTP Email Address) is not an e-mail address: "
                                          "nothing was sent.").arg(state.settings.fromAddress);
    return state.pass;
  }
  keeper(); // made here, on the agent's thread
  TSmtpSender sender(state.settings);
  // The first message goes from here; only when there is more do the other
  // workers start, each with connections of its own.
  if (sendMessages(Connection(), sender, state, onlyRun, 1) == 0)
    return state.pass;
  std::vector<std::thread> workers;
  // An exception that leaves a thread's function terminates the program, so the first one is kept
  // here and rethrown on the agent's thread.
  std::exception_ptr failure;
  // Counts from 1 because this thread sends as well: with MailWorkers at 4, three threads start.
  for (int i = 1; i < MailWorkers; ++i)
    workers.emplace_back([&] {
      // A libpq connection must not be used by two threads at once, so each worker opens its own.
      TADOConnection connection;
      try {
        connection.SetConnectionString(m_connectionString);
        connection.Open();
        connection.Exec(QStringLiteral("SELECT \"sa_Session_AgentBegin\"()"));
      } catch (const std::exception &e) {
        // The others send without this one (the server may be short of
        // connections).
        write(QStringLiteral("A mail sender could not connect to the database: %1")
                  .arg(QString::fromUtf8(e.what()).trimmed()));
        return;
      }
      try {
        TSmtpSender own(state.settings);
        sendMessages(connection, own, state, onlyRun, -1);
      } catch (const std::exception &) {
        std::lock_guard lock(state.mutex);
        // The others finish the message in hand and then leave their loops.
        state.stop = true;
        if (!failure)
          failure = std::current_exception();
      }
    });
  try {
    sendMessages(Connection(), sender, state, onlyRun, -1);
  } catch (...) {
    {
      // The workers use locals of this function by reference, and destroying a joinable
      // std::thread terminates the program. They are therefore told to stop and joined before the
      // exception leaves.
      std::lock_guard lock(state.mutex);
      state.stop = true;
    }
    for (std::thread &t : workers)
      t.join();
    throw;
  }
  for (std::thread &t : workers)
    t.join();
  // Read without the lock, because no worker is running any more.
  if (failure)
    std::rethrow_exception(failure);
  return state.pass;
}

// Claims and sends one message at a time, at most `most` of them (-1: all);
// returns the number claimed. Whether sending was stopped meanwhile (the
// main window's stop) is asked once a second.
int TServerAgent::sendMessages(TADOConnection &connection, TSmtpSender &sender, MailPassState &state, qint64 onlyRun,
                               int most) {
  int claimed = 0;
  // Counts as just asked, since SendQueuedMail loads the settings before it calls this.
  qint64 askedAt = QDateTime::currentMSecsSinceEpoch();
  while (most < 0 || claimed < most) {
    {
      // Locked for the check only; held during a send, it would make the workers take turns.
      std::lock_guard lock(state.mutex);
      if (state.stop)
        return claimed;
    }
    if (QDateTime::currentMSecsSinceEpoch() - askedAt >= 1000) {
      askedAt = QDateTime::currentMSecsSinceEpoch();
      // Only the return value matters here; the pass keeps the settings it began with.
      TSmtpSettings now;
      if (!loadSmtpSettings(connection, now)) {
        std::lock_guard lock(state.mutex);
        state.stop = true;
        state.pass.stopped = true;
        return claimed;
      }
    }
    const PgResult claim = connection.Exec(
        QStringLiteral("SELECT c.\"Queue\", c.\"MessageID\", c.\"InFlightBy\" FROM \"ServerMail_Claim\"($1, $2, $3) c"),
        {str(m_name), num(MailStaleSeconds), onlyRun ? num(onlyRun) : SqlParam::Null()}, true);
    if (claim.Rows() == 0)
      return claimed;
    ++claimed;
    const QString queue = text(claim, 0, 0);
    const qint64 id = QByteArray(claim.Value(0, 1)).toLongLong();
    const QString label = queue == QLatin1String("notification") ? QStringLiteral("job notification")
                                                                   : QStringLiteral("report mail");
    // Only a message that was in flight when its agent stopped can have
    // reached its recipients already.
    if (!claim.IsNull(0, 2))
      write(QStringLiteral("The %1 %2 was being sent by %3, which stopped before marking it sent or failed: "
                           "sending it again, so it may arrive twice.")
                .arg(label).arg(id).arg(text(claim, 0, 2)));
    // Held while it is sent, so a slow mail server does not let the claim go stale. It is released
    // after an error too; a message that was never marked done can then go stale and be claimed
    // again.
    keeper().HoldMessage(queue, id);
    try {
      sendMessage(connection, sender, state, queue, id);
    } catch (...) {
      keeper().ReleaseMessage(queue, id);
      throw;
    }
    keeper().ReleaseMessage(queue, id);
  }
  return claimed;
}

// Builds the message from its queue's tables, sends it, reports the outcome to the database and
// counts it. A text in problem means the message itself cannot go: nothing is sent and the failure
// is permanent. Database errors are not caught here and end the caller's loop.
void TServerAgent::sendMessage(TADOConnection &connection, TSmtpSender &sender, MailPassState &state,
                               const QString &queue, qint64 id) {
  const bool isNotification = queue == QLatin1String("notification");
  const QString label = isNotification ? QStringLiteral("job notification") : QStringLiteral("report mail");
  const TMailAddress from{QString(), state.settings.fromAddress};
  // The queries get the limit as well: a size that comes back without its content means the
  // content was too large to hand over.
  const qint64 limit = MaxMessageBytes;
  TMimeMessage message;
  message.from = from;
  QString problem;
  // Addresses that are no addresses are refused here, for good.
  QList<TRefusedRecipient> unusable;
  if (isNotification) {
    const PgResult head = connection.Exec(
        QStringLiteral("SELECT n.\"Subject\", n.\"Message\", n.\"HTMLMail\", n.\"RecipientField\", n.\"Bytes\" "
                       "FROM \"ServerMail_Notification\"($1, $2) n"),
        {num(id), num(limit)}, true);
    if (head.Rows() == 0)
      return; // deleted meanwhile
    message.subject = text(head, 0, 0);
    message.body = text(head, 0, 1);
    message.html = flag(head, 0, 2);
    if (text(head, 0, 4).toLongLong() > limit)
      problem = QStringLiteral("Its text is %1 MB, more than the %2 MB a message may carry.")
                    .arg(megabytes(text(head, 0, 4).toLongLong()))
                    .arg(limit / 1048576);
    const int field = text(head, 0, 3).toInt();
    // All recipients of a notification share one header field: 1 is Cc, 2 is Bcc, and anything
    // else, NULL included, is To.
    QList<TMailAddress> &list = field == 1 ? message.cc : field == 2 ? message.bcc : message.to;
    const PgResult rcpt = connection.Exec(
        QStringLiteral("SELECT r.\"ContactName\", r.\"EmailAddress\" FROM \"ServerMail_NotificationRecipients\"($1) r"),
        {num(id)}, true);
    for (int i = 0; i < rcpt.Rows(); ++i) {
      const TMailAddress a{text(rcpt, i, 0), text(rcpt, i, 1)};
      // One bad address does not hold back the message; it is reported later together with those
      // the mail server refuses.
      if (TMimeMessage::IsPlainAddress(a.address))
        list.append(a);
      else
        unusable.append({a.address, 553, QStringLiteral("not an e-mail address")});
    }
    const PgResult files = connection.Exec(
        QStringLiteral("SELECT d.\"DocumentName\", d.\"URL\", d.\"Bytes\", d.\"Document\" "
                       "FROM \"ServerMail_NotificationDocuments\"($1, $2) d"),
        {num(id), num(limit)}, true);
    // Collected apart and added to the body after the loop. For HTML mail the URL and the name are
    // escaped, so that an & or < in them cannot break the markup.
    QStringList links;
    qint64 attached = 0;
    for (int i = 0; i < files.Rows() && problem.isEmpty(); ++i) {
      const QString name = text(files, i, 0);
      // Summed before the size check, so the error names the total: 4 MB already attached and 30
      // MB withheld read as 34.0 MB.
      attached += text(files, i, 2).toLongLong();
      // The order decides: stored content is attached, a size without content is too large, then a
      // URL is sent as a link, and a document with none of these fails the message.
      if (!files.IsNull(i, 3))
        message.attachments.append({name, {}, bytea(files, i, 3)});
      else if (!files.IsNull(i, 2))
        problem = QStringLiteral("Its attachments are %1 MB, more than the %2 MB a message may carry.")
                      .arg(megabytes(attached))
                      .arg(std::min(MaxAttachmentBytes, limit) / 1048576);
      else if (!files.IsNull(i, 1))
        // A document that is a link is sent as its link.
        links << (message.html ? QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                                     .arg(text(files, i, 1).toHtmlEscaped(), name.toHtmlEscaped())
                               : QStringLiteral("%1: %2").arg(name, text(files, i, 1)));
      else
        problem = QStringLiteral("The document \"%1\" has no stored file to attach.").arg(name);
    }
    if (!links.isEmpty())
      message.body += (message.html ? QStringLiteral("\n") : QStringLiteral("\n\n")) + links.join(QLatin1Char('\n'));
    // When addresses exist but none is usable, problem stays empty, so that the error built
    // further down can name each of them.
    if (list.isEmpty() && problem.isEmpty() && unusable.isEmpty())
      problem = QStringLiteral("The notification has no recipient with an e-mail address.");
  } else {
    const PgResult mail = connection.Exec(
        QStringLiteral("SELECT m.\"Subject\", m.\"Message\", m.\"HTMLMail\", m.\"ToAddress\", m.\"ToName\", "
                       "m.\"AttachmentName\", m.\"Bytes\", m.\"Attachment\" FROM \"ServerMail_Report\"($1, $2) m"),
        {num(id), num(limit)}, true);
    if (mail.Rows() == 0)
      return;
    message.subject = text(mail, 0, 0);
    message.body = text(mail, 0, 1);
    message.html = flag(mail, 0, 2);
    // TMailAddress takes the name first, while the query returns the address before the name.
    message.to.append({text(mail, 0, 4), text(mail, 0, 3)});
    // There is a single recipient, so a bad address fails the whole mail. With neither content nor
    // size the mail goes without an attachment.
    if (!TMimeMessage::IsPlainAddress(text(mail, 0, 3)))
      problem = QStringLiteral("\"%1\" is not an e-mail address.").arg(text(mail, 0, 3));
    else if (!mail.IsNull(0, 7))
      message.attachments.append({text(mail, 0, 5), {}, bytea(mail, 0, 7)});
    else if (!mail.IsNull(0, 6))
      problem = QStringLiteral("Its attachments are %1 MB, more than the %2 MB a message may carry.")
                    .arg(megabytes(text(mail, 0, 6).toLongLong()))
                    .arg(std::min(MaxAttachmentBytes, limit) / 1048576);
  }
  // The queries know only the message limit; the attachment limit is checked here, on the sum of
  // what was really loaded.
  if (problem.isEmpty() && message.AttachmentBytes() > MaxAttachmentBytes)
    problem = QStringLiteral("Its attachments are %1 MB, more than the %2 MB a message may carry.")
                  .arg(megabytes(message.AttachmentBytes()))
                  .arg(MaxAttachmentBytes / 1048576);

  TSendResult result;
  if (!problem.isEmpty()) {
    result.permanent = true;
    result.error = problem;
  } else if (message.EnvelopeRecipients().isEmpty()) {
    // The error stays empty here and is put together below from the unusable addresses.
    result.permanent = true;
  } else {
    try {
      result = sender.Send(from.address, message.EnvelopeRecipients(), message.Build());
    } catch (const Exception &e) {
      result.permanent = true;
      result.error = e.Message();
    }
  }
  result.refused += unusable;
  // Only fills a gap: an error from the sender or from problem is kept as it is.
  if (!result.sent && result.error.isEmpty() && !result.refused.isEmpty()) {
    QStringList names;
    for (const TRefusedRecipient &r : std::as_const(result.refused))
      names << QStringLiteral("%1 (%2)").arg(r.address, r.error);
    result.error = QStringLiteral("No valid recipient: %1.").arg(names.join(QStringLiteral(", ")));
  }
  // Three parallel array literals in which the same position describes the same recipient:
  // address, error, and whether the refusal is permanent.
  QByteArray refused = "{", errors = "{", forGood = "{";
  auto element = [](const QString &value) {
    QByteArray quoted = value.toUtf8();
    // Backslashes go first; done second, it would double those just put before the quotes. a"b
    // becomes a\"b.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
  };
  for (const TRefusedRecipient &r : std::as_const(result.refused)) {
    const char *comma = refused.size() > 1 ? "," : "";
    refused += comma + element(r.address);
    errors += comma + element(r.error);
    forGood += comma + QByteArray(r.Permanent() ? "true" : "false");
  }
  // The database settles the outcome from these facts and the retry limits; the code below only
  // counts and logs its answer.
  const PgResult done = connection.Exec(
      QStringLiteral("SELECT d.\"Outcome\", d.\"Detail\" FROM \"ServerMail_Done\"($1, $2, $3, $4, $5, $6, "
                     "$7::varchar[], $8::varchar[], $9::boolean[], $10, $11) d"),
      {str(m_name), str(queue), num(id), boolean(result.sent), boolean(result.permanent),
       result.error.isEmpty() ? SqlParam::Null() : str(result.error), SqlParam::Text(refused + '}'),
       SqlParam::Text(errors + '}'), SqlParam::Text(forGood + '}'), num(MaxAttempts), num(RetryBaseSeconds)},
      true);
  const QString outcome = text(done, 0, 0);
  // Held to the end of the method, so write() and its Log handler run under this lock.
  std::lock_guard lock(state.mutex);
  if (outcome == QLatin1String("sent") || outcome == QLatin1String("partly")) {
    ++state.pass.sent;
    if (!result.refused.isEmpty()) {
      const QString line = QStringLiteral("The %1 %2 went to all but %3%4")
                               .arg(label).arg(id).arg(text(done, 0, 1),
                                    outcome == QLatin1String("partly") ? QStringLiteral(", who wait to be tried again.")
                                                                        : QStringLiteral("."));
      write(line);
      // Only the first five problems reach the summary, which becomes a job's result; the log gets
      // them all.
      if (state.pass.problems.size() < 5)
        state.pass.problems << QStringLiteral("%1 %2: refused %3").arg(label).arg(id).arg(text(done, 0, 1));
    }
  } else if (outcome == QLatin1String("lost")) {
    // Counted neither as sent nor as failed, since the message now belongs to the other agent.
    write(QStringLiteral("The %1 %2 was taken by another agent while this one sent it.").arg(label).arg(id));
  } else {
    // A message that waits for another try counts as failed in this pass too.
    ++state.pass.failed;
    const QString error = result.error.isEmpty() ? QStringLiteral("not sent") : result.error;
    write(QStringLiteral("The %1 %2 was not sent: %3%4")
              .arg(label)
              .arg(id)
              .arg(error, outcome == QLatin1String("retry") ? QStringLiteral(" (it will be tried again)") : QString()));
    if (state.pass.problems.size() < 5)
      state.pass.problems << QStringLiteral("%1 %2: %3").arg(label).arg(id).arg(error);
  }
}

// ===========================================================================
// The run loop
// ===========================================================================

void TServerAgent::Start() {
  // Set first, because scheduleTick() and the notifier in Connect() depend on it. The first tick
  // comes from the event loop, so Start() returns before the database is touched.
  m_running = true;
  m_timer = new QTimer(this);
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
  write(QStringLiteral("Agent %1 started.").arg(m_name));
  scheduleTick(0);
}

void TServerAgent::Stop() {
  // With this cleared, a tick still under way cannot set the timer again. The database connection
  // stays open.
  m_running = false;
  if (m_timer)
    m_timer->stop();
  m_notifier.reset();
  write(QStringLiteral("Agent %1 stopped.").arg(m_name));
}

void TServerAgent::scheduleTick(int ms) {
  // Starting a running timer restarts it, so the latest call replaces the wait set before.
  if (m_running && m_timer)
    m_timer->start(std::max(ms, 0));
}

// One round of work, which ends by setting the timer for the next. No std::exception leaves it;
// what went wrong decides between reconnecting, quitting and just logging.
void TServerAgent::tick() {
  if (!m_running)
    return;
  m_lastTick = QDateTime::currentMSecsSinceEpoch();
  ++m_wakes;
  int wait = 60000;
  try {
    // A connection opened before Start() has no notifier, so it is made anew here to get one.
    if (!m_connection || !m_connection->Connected() || !m_notifier) {
      if (m_connection && m_connection->Handle() && !m_connection->Connected() && !m_reportedDown)
        write(QStringLiteral("The connection to the database was lost; connecting again."));
      Connect();
      if (m_reportedDown)
        write(QStringLiteral("The database is reachable again."));
      m_reportedDown = false;
      // Notifications sent while nobody listened are lost, so mail is assumed to wait after each
      // connect.
      m_mailWaiting = true;
    }
    readNotifications();
    if (m_mailWaiting) {
      // Cleared before sending, so that news arriving during the pass asks for another one.
      m_mailWaiting = false;
      const TMailPass pass = SendQueuedMail();
      if (pass.sent || pass.failed)
        write(pass.Summary());
    }
    RunDueJobs();
    // The statements run meanwhile may already have read notifications off the socket. The
    // notifier would not fire for those, so they are collected here.
    const bool news = readNotifications();
    const PgResult r = Connection().Exec(
        QStringLiteral("SELECT (extract(epoch FROM \"ServerJob_NextWake\"() - now()) * 1000)::bigint"), {}, true);
    // An overdue job gives a negative wait and becomes 1000 ms, one due in ten minutes becomes
    // 60000. NULL keeps the 60000 set at the start.
    if (!r.IsNull(0, 0))
      wait = int(std::clamp<qint64>(QByteArray(r.Value(0, 0)).toLongLong(), 1000, 60000));
    // News that came while working is taken after a second of rest.
    if (news || m_mailWaiting)
      wait = 1000;
  } catch (const std::exception &e) {
    wait = 5000;
    // Only a lost connection is dropped and opened again; after any other error the next tick goes
    // on with the same one.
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
      // Logs an outage once, not at each try, and lets the next successful connect announce
      // itself.
      m_reportedDown = true;
      // Goes before Close() for the same reason as in Connect().
      m_notifier.reset();
      if (m_connection)
        m_connection->Close();
    } else {
      write(QStringLiteral("Error: %1").arg(QString::fromUtf8(e.what())));
    }
  }
  scheduleTick(wait);
}
