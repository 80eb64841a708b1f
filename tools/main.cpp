// tavimor-db: creates and upgrades Tavimor databases and runs a private
// PostgreSQL server for one user.

#include "Console.h"
#include "DatabaseSetup.h"
#include "Exceptions.h"
#include "LocalServer.h"
#include "Publish.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The process ends with one of these when it fails, so a script can tell a command that went wrong
// (1) from a command line that was not understood (2).
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char *const kUsageText =
    "Usage:\n"
    "  tavimor-db create CONNSTR [--demo] [--admin NAME] [--organisation NAME | --no-organisation]\n"
    "                    [--approval-limit AMOUNT] [--no-server-jobs] [--sql-dir DIR]\n"
    "      Creates the database CONNSTR names (dbname=...), with the schema, an\n"
    "      administrator (default: your login name; a password only from\n"
    "      TAVIMOR_ADMIN_PASSWORD) who is a contact of the installing\n"
    "      organisation (default: \"Our Organisation\"; none with\n"
    "      --no-organisation, for a template of test databases) and may\n"
    "      approve purchases up to AMOUNT (default: 10000, a plain decimal\n"
    "      number such as 2500.50) and, with --demo, demonstration data. The\n"
    "      job statuses are updated every 15 minutes and the alerts listed daily\n"
    "      by the server agent (no such server jobs with --no-server-jobs, for a\n"
    "      template of test databases).\n"
    "  tavimor-db upgrade CONNSTR [--sql-dir DIR]\n"
    "      Brings the database to the shape the schema files declare, built\n"
    "      afresh in a scratch database beside it to compare with, keeping\n"
    "      every row; runs the data steps it has not had, renews every\n"
    "      function, and refuses with nothing changed where data would be lost.\n"
    "  tavimor-db grant CONNSTR LOGIN\n"
    "      Lets the server login LOGIN use the program: makes it a member of\n"
    "      the client role tavimor_client.\n"
    "  tavimor-db grant-agent CONNSTR LOGIN\n"
    "      Lets the server login LOGIN run the server agent: makes it a member\n"
    "      of the agent role tavimor_agent (not for a superuser or the owner).\n"
    "  tavimor-db local init [--throwaway] [--users N] DIR | start DIR | stop DIR | status DIR\n"
    "      A private PostgreSQL server with its data in DIR, reached only\n"
    "      through a socket in DIR (host=DIR); init sizes its connections and\n"
    "      memory for N users of the program (default 500) and prints what\n"
    "      memory that needs.\n"
    "  tavimor-db keygen KEYFILE\n"
    "      Makes a key pair for signing releases: the secret key into KEYFILE\n"
    "      (readable by you only), the public key printed in hex for the\n"
    "      program's build setting TAVIMOR_UPDATE_PUBLIC_KEY.\n"
    "  tavimor-db publish CONNSTR --key KEYFILE --version V FILE...\n"
    "      Stores the program files, signed with the secret key, as release V;\n"
    "      programs update from it when the database expects version V.\n"
    "  --sql-dir DIR reads the SQL files from a source tree instead of the\n"
    "  copy built into the tool.\n";

// Thrown for a wrong command line. It derives from Exception, so main has to catch it first;
// behind the general handler it would end with kFailed and lose the pointer to --help.
class UsageError : public Exception {
public:
  using Exception::Exception;
};

// The words of a command line: positional ones in order, options by name.
struct Arguments {
  // The command itself is element 0, so "create CONNSTR" gives two words here. A word lands here
  // when it does not begin with two dashes.
  QStringList positional;
  bool demo = false;
  bool throwaway = false;
  bool noOrganisation = false;
  bool noServerJobs = false;
  QString admin;
  QString organisation;
  QString approvalLimit;
  QString sqlDir;
  QString key;
  QString version;
  // 0 means that --users was not given. The accepted range starts at 1, so a given number can't be
  // mistaken for it.
  int users = 0;

  // Parses in one pass: "create dbname=x --demo --admin ann" gives positional {create, dbname=x},
  // demo true and admin "ann". Only the form of the words is checked here; whether the command
  // takes an option at all is left to expect.
  explicit Arguments(const QStringList &words) {
    for (qsizetype i = 0; i < words.size(); ++i) {
      const QString &word = words[i];
      // Takes the word after the option and moves i onto it, so the loop's own increment then
      // steps past the value. The reference word still names the option, which is what the error
      // message needs.
      auto value = [&]() {
        if (i + 1 >= words.size())
          throw UsageError(word + QStringLiteral(" needs a value"));
        return words[++i];
      };
      if (word == QLatin1String("--demo"))
        demo = true;
      else if (word == QLatin1String("--throwaway"))
        throwaway = true;
      else if (word == QLatin1String("--admin"))
        admin = value();
      else if (word == QLatin1String("--organisation"))
        organisation = value();
      else if (word == QLatin1String("--no-organisation"))
        noOrganisation = true;
      else if (word == QLatin1String("--approval-limit")) {
        // Kept as text and not turned into a floating point number, so "2500.50" goes on with the
        // digits typed.
        approvalLimit = value();
        // What the contact's amount column holds: 15 figures, 4 decimals.
        static const QRegularExpression amount(QStringLiteral("^[0-9]{1,15}(\\.[0-9]{1,4})?$"));
        // The pattern is anchored at both ends: "2500.50" and "10000" pass, while "2,500", "-5",
        // ".5" and "1e3" are refused. A decimal point needs a digit on both sides.
        if (!amount.match(approvalLimit).hasMatch())
          throw UsageError(QStringLiteral("--approval-limit needs an amount such as 2500.50 (up to 15 figures "
                                          "and 4 decimals)"));
      }
      else if (word == QLatin1String("--no-server-jobs"))
        noServerJobs = true;
      else if (word == QLatin1String("--sql-dir"))
        sqlDir = value();
      else if (word == QLatin1String("--key"))
        key = value();
      else if (word == QLatin1String("--version"))
        version = value();
      else if (word == QLatin1String("--users")) {
        bool ok = false;
        // toInt clears ok for text that is no number and for one too large for an int, so such
        // input is refused together with values outside the range.
        users = value().toInt(&ok);
        if (!ok || users < 1 || users > 100000)
          throw UsageError(QStringLiteral("--users needs a number of users from 1 to 100000"));
      }
      else if (word.startsWith(QLatin1String("--")))
        throw UsageError(QStringLiteral("unknown option ") + word);
      else
        positional << word;
    }
  }

  // Checks the parsed words against what one command takes. The count includes the command and,
  // for local, its action: "upgrade CONNSTR" is 2 and "local start DIR" is 3. Call it before
  // indexing positional, since that access relies on the count having been checked.
  void expect(qsizetype count, const QStringList &allowed) const {
    if (positional.size() != count)
      throw UsageError(QStringLiteral("wrong number of arguments for %1").arg(positional.value(0)));
    // An option that was not given passes whatever the command allows. "upgrade dbname=x --demo"
    // ends here with "upgrade does not take --demo".
    auto refuse = [&](bool given, const char *option) {
      if (given && !allowed.contains(QLatin1String(option)))
        throw UsageError(QStringLiteral("%1 does not take %2").arg(positional.value(0), QLatin1String(option)));
    };
    refuse(demo, "--demo");
    refuse(throwaway, "--throwaway");
    refuse(!admin.isEmpty(), "--admin");
    refuse(!organisation.isEmpty(), "--organisation");
    refuse(noOrganisation, "--no-organisation");
    refuse(noServerJobs, "--no-server-jobs");
    // Comes after both options were tested against the command, so a command that takes neither
    // says that and doesn't complain of the combination.
    if (noOrganisation && !organisation.isEmpty())
      throw UsageError(QStringLiteral("--organisation and --no-organisation exclude each other"));
    refuse(!approvalLimit.isEmpty(), "--approval-limit");
    if (noOrganisation && !approvalLimit.isEmpty())
      throw UsageError(QStringLiteral("--approval-limit needs the administrator's contact, which "
                                      "--no-organisation leaves out"));
    refuse(!sqlDir.isEmpty(), "--sql-dir");
    refuse(!key.isEmpty(), "--key");
    refuse(!version.isEmpty(), "--version");
    refuse(users != 0, "--users");
  }
};

// Runs the local commands, where positional holds "local", the action and the folder. A missing
// action reads as empty text and then fails on the count.
int local(const Arguments &args) {
  const QString action = args.positional.value(1);
  if (action == QLatin1String("init")) {
    // init is handled apart because it alone takes options; the other actions share the empty list
    // below.
    args.expect(3, {QStringLiteral("--throwaway"), QStringLiteral("--users")});
    LocalServer(args.positional[2]).Init(args.throwaway, args.users ? args.users : LocalServer::DefaultUsers);
    return 0;
  }
  // The count is tested before the action is known: "local foo" reports a wrong number of
  // arguments, "local foo DIR" an unknown action.
  args.expect(3, {});
  LocalServer server(args.positional[2]);
  // Start and Stop give no result here and end in 0 unless they throw; what Status returns becomes
  // the exit code of the process.
  if (action == QLatin1String("start"))
    server.Start();
  else if (action == QLatin1String("stop"))
    server.Stop();
  else if (action == QLatin1String("status"))
    return server.Status();
  else
    throw UsageError(QStringLiteral("unknown local action \"%1\"").arg(action));
  return 0;
}

// Chooses the command by the first word and returns the exit code. Each command calls expect
// before it reads its positional words, and errors leave as exceptions for main to turn into
// messages.
int dispatch(const QStringList &words) {
  // Help is tested before parsing, because Arguments does not know --help and would refuse it as
  // an unknown option.
  if (words.isEmpty() || words.first() == QLatin1String("--help") || words.first() == QLatin1String("-h")) {
    Say(QString::fromLatin1(kUsageText).trimmed());
    // The same text is an answer when asked for (0) and a complaint when nothing was typed (2).
    return words.isEmpty() ? kUsage : 0;
  }
  // As the first word --version asks for the tool's own version; after a command it is an option
  // with a value, as publish uses it. Parsed as an option, a lone --version would fail for want of
  // a value.
  if (words.first() == QLatin1String("--version")) {
    // The two literals are joined at compile time, so TAVIMOR_VERSION has to be defined as a
    // quoted string.
    Say(QStringLiteral("tavimor-db " TAVIMOR_VERSION));
    return 0;
  }
  const Arguments args(words);
  const QString command = args.positional.value(0);
  if (command == QLatin1String("create")) {
    args.expect(2, {QStringLiteral("--demo"), QStringLiteral("--admin"), QStringLiteral("--organisation"),
                    QStringLiteral("--no-organisation"), QStringLiteral("--no-server-jobs"),
                    QStringLiteral("--sql-dir"), QStringLiteral("--approval-limit")});
    // Filled by position, so the order must match the members of CreateOptions. The two "no" flags
    // are turned round: --no-server-jobs passes false.
    CreateOptions options{args.positional[1], args.demo, args.admin, args.sqlDir, args.organisation,
                          !args.noOrganisation, !args.noServerJobs};
    // Set only when given, so that otherwise the default held by CreateOptions stands.
    if (!args.approvalLimit.isEmpty())
      options.approvalLimit = args.approvalLimit;
    CreateDatabase(options);
    return 0;
  }
  if (command == QLatin1String("upgrade")) {
    args.expect(2, {QStringLiteral("--sql-dir")});
    UpgradeDatabase(args.positional[1], args.sqlDir);
    return 0;
  }
  if (command == QLatin1String("grant")) {
    args.expect(3, {});
    GrantClientRole(args.positional[1], args.positional[2]);
    return 0;
  }
  if (command == QLatin1String("grant-agent")) {
    args.expect(3, {});
    GrantAgentRole(args.positional[1], args.positional[2]);
    return 0;
  }
  if (command == QLatin1String("local"))
    return local(args);
  if (command == QLatin1String("keygen")) {
    args.expect(2, {});
    Say(MakeKeyPair(args.positional[1]));
    return 0;
  }
  if (command == QLatin1String("publish")) {
    // publish takes any number of files, so it checks its own minimum: the command, CONNSTR and
    // one file make 3.
    if (args.positional.size() < 3 || args.key.isEmpty() || args.version.isEmpty())
      throw UsageError(QStringLiteral("publish needs CONNSTR, --key KEYFILE, --version V and at least one FILE"));
    // The count is compared with itself and so passes; the call is there for its check of the
    // options.
    args.expect(args.positional.size(), {QStringLiteral("--key"), QStringLiteral("--version")});
    PublishRelease({args.positional[1], args.key, args.version, args.positional.mid(2)});
    return 0;
  }
  throw UsageError(QStringLiteral("unknown command \"%1\"").arg(command));
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tavimor-db"));
  // The first element is the program's own name. It has to go, since dispatch expects the command
  // in front.
  QStringList words = QCoreApplication::arguments();
  words.removeFirst();
  try {
    return dispatch(words);
  } catch (const UsageError &e) {
    Warn(e.Message() + QStringLiteral(" (tavimor-db --help tells the usage)"));
    return kUsage;
  } catch (const Exception &e) {
    Warn(e.Message());
    return kFailed;
  } catch (const std::exception &e) {
    Warn(QString::fromLocal8Bit(e.what()));
    return kFailed;
  }
}
