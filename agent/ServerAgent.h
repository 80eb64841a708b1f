#pragma once

#include "SmtpSender.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;
class TADOConnection;

class TClaimKeeper;
class TMimeMessage;

// The server's job agent: claims due server jobs (the job-status update,
// the alert list, the notification queue, report schedules) and runs them,
// and sends queued mail. Every claim and every mail mark is its own short
// transaction, and a claim in hand is renewed while its work goes on (see
// TClaimKeeper), so two agents on one database never run one job or send
// one message twice; one killed mid-run leaves its claims to be taken again
// when their leases run out. It connects under a login of its own (a member
// of tavimor_agent); what a user defined (a scheduled report's data) runs in
// a session acting as that user.
class TServerAgent : public QObject {
  Q_OBJECT
public:
  TServerAgent(QString connectionString, QString agentName, QObject *parent = nullptr);
  ~TServerAgent() override;

  // Seconds a claimed job stays this agent's without a renewal; renewed
  // while the job runs.
  int LeaseSeconds = 300;
  // Seconds after which a message marked sending by an agent that never
  // marked it sent or failed is taken again (the agent stopped); renewed
  // while the message is being sent.
  int MailStaleSeconds = 900;
  // Messages sent at once, each over a connection of its own to the mail
  // server (and one to the database).
  int MailWorkers = 4;
  // Failed sends are tried again after 1, 2, 4 ... minutes (RetryBaseSeconds
  // doubled each time, at most six hours), MaxAttempts times in all.
  int MaxAttempts = 8;
  int RetryBaseSeconds = 60;
  qint64 MaxAttachmentBytes = 25 * 1024 * 1024;
  // The most a message may be, its text and attachments together: nothing
  // larger is read from the database.
  qint64 MaxMessageBytes = 32 * 1024 * 1024;
  // Replaces the settings read from the database (tests, a receiver of
  // one's own); the database still says whether sending is on.
  std::unique_ptr<TSmtpSettings> SmtpOverride;
  // Quits the application when the database server goes away, instead of
  // waiting for it (an agent started beside a private local server).
  bool StopWithServer = false;
  // Where the log goes; by default standard error with the time.
  std::function<void(const QString &)> Log;

  QString AgentName() const { return m_name; }
  // Opens the connection (again, after a failure), starts the agent's
  // session and listens for news of queued mail and changed jobs.
  void Connect();
  TADOConnection &Connection();

  // Runs every due job of the kinds given (all when empty), one claim at a
  // time, until none is due. Returns the number run.
  int RunDueJobs(const QStringList &kinds = {});

  struct TMailPass {
    int sent = 0;
    int failed = 0;
    bool stopped = false; // sending is stopped (no SMTP server)
    QStringList problems;
    QString Summary() const;
  };
  // Sends queued mail (notifications, then the server's own mail) while
  // sending is on, MailWorkers messages at once, each claimed on its own.
  // With a run, only the mails of that report schedule run.
  TMailPass SendQueuedMail(qint64 onlyRun = 0);

  // Runs the agent on the event loop until Stop: due jobs when their time
  // comes, mail as soon as the database tells of it.
  void Start();
  void Stop();
  // How often the run loop has woken since Start.
  int Wakes() const { return m_wakes; }

private:
  struct Claimed {
    int id = 0;
    QString kind, name;
    int reportScheduleID = 0;
    bool retaken = false;
    QString claimedAt;
  };
  bool claimOne(const QStringList &kinds, Claimed &job);
  QString runJob(const Claimed &job, bool &succeeded);
  QString runReportSchedule(const Claimed &job, bool &succeeded);
  bool loadSmtpSettings(TADOConnection &connection, TSmtpSettings &settings);
  struct MailPassState;
  // Claims and sends messages on one connection, at most `most` (-1: until
  // none is left or sending stops); returns the number claimed.
  int sendMessages(TADOConnection &connection, TSmtpSender &sender, MailPassState &state, qint64 onlyRun, int most);
  // Sends one claimed message and marks it.
  void sendMessage(TADOConnection &connection, TSmtpSender &sender, MailPassState &state, const QString &queue,
                   qint64 id);
  TClaimKeeper &keeper();
  void tick();
  void scheduleTick(int ms);
  // Takes the database's news; true when there was any.
  bool readNotifications();
  void write(const QString &line);

  QString m_connectionString;
  QString m_name;
  std::unique_ptr<TADOConnection> m_connection;
  std::unique_ptr<TClaimKeeper> m_keeper;
  std::unique_ptr<QSocketNotifier> m_notifier;
  QTimer *m_timer = nullptr;
  bool m_mailWaiting = true;
  bool m_running = false;
  bool m_reportedDown = false;
  qint64 m_lastTick = 0;
  int m_wakes = 0;
};
