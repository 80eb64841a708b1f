// tavimor-agent: the server's job agent. Runs beside the database server,
// under a server login of its own (a member of tavimor_agent), and runs the
// server jobs and sends the mail. See the README ("The server agent") for
// making that login and running it as a service.

#include "Exceptions.h"
#include "LockWatch.h"
#include "ServerAgent.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char **argv) {
  // Reports are drawn with the engine's fonts and painter; no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tavimor-agent"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TAVIMOR_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Runs the server jobs of a Tavimor database (job statuses, alerts, report schedules) and "
                     "sends its e-mail."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("connection"),
      QStringLiteral("libpq connection string of the database, e.g. \"host=/srv/tavimor dbname=tavimor\" "
                     "(default: $TAVIMOR_AGENT_CONNECTION)."));
  const QCommandLineOption once(QStringLiteral("once"),
                                QStringLiteral("Run what is due and send the queued mail once, then exit."));
  const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("The agent's name in claims and logs."),
                                QStringLiteral("name"));
  const QCommandLineOption withServer(QStringLiteral("stop-with-server"),
                                      QStringLiteral("Exit when the database server stops, instead of waiting for it."));
  parser.addOption(once);
  parser.addOption(name);
  parser.addOption(withServer);
  parser.process(app);

  QString connection = parser.positionalArguments().value(0);
  if (connection.isEmpty())
    connection = qEnvironmentVariable("TAVIMOR_AGENT_CONNECTION");
  if (connection.isEmpty()) {
    std::fprintf(stderr, "tavimor-agent: give the database's connection string (see --help).\n");
    return 2;
  }
  if (!connection.contains(QLatin1String("application_name")))
    connection += QStringLiteral(" application_name=tavimor-agent");

  TServerAgent agent(connection, parser.value(name));
  agent.StopWithServer = parser.isSet(withServer);
  if (parser.isSet(once)) {
    try {
      agent.Connect();
      const TServerAgent::TMailPass pass = agent.SendQueuedMail();
      std::fprintf(stderr, "%s\n", pass.Summary().toUtf8().constData());
      agent.RunDueJobs();
      return 0;
    } catch (const std::exception &e) {
      std::fprintf(stderr, "tavimor-agent: %s\n", e.what());
      return 1;
    }
  }

  // SIGTERM (systemd, run.sh) and SIGINT stop after the message in hand.
  if (::pipe(signalPipe) != 0)
    return 1;
  QSocketNotifier stopper(signalPipe[0], QSocketNotifier::Read);
  // Sessions that hold up the others are ended beside the agent's loop.
  TLockWatch lockWatch(connection);
  QObject::connect(&stopper, &QSocketNotifier::activated, &app, [&] {
    lockWatch.Stop();
    agent.Stop();
    QCoreApplication::quit();
  });
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  std::signal(SIGPIPE, SIG_IGN);
  agent.Start();
  lockWatch.Start();
  return app.exec();
}
