/*
 * Works out the name a user logs in with, from the environment, the process's account and the
 * Kerberos credential. LoginName takes the plain login name unless both option texts ask for the
 * principal; PrincipalName then asks the installed lookup or, without one, joins UserName with the
 * realm that klist prints. When no principal is found, LoginName falls back to the login name.
 */
#include "OsUser.h"

#include "Exceptions.h"

#include <QProcess>
#include <QRegularExpression>
#include <pwd.h>
#include <unistd.h>

namespace OsUser {
namespace {

PrincipalLookup &principalLookup() {
  static PrincipalLookup lookup;
  return lookup;
}

// The realm of klist's "Default principal: someone@REALM"; empty when klist
// is missing, has no credential or does not answer promptly.
QString realmFromKlist() {
  QProcess klist;
  klist.start(QStringLiteral("klist"), {});
  if (!klist.waitForStarted(2000))
    return {};
  if (!klist.waitForFinished(3000)) {
    // The second wait lets the killed process end before the QProcess is destroyed, which must not
    // happen while it runs.
    klist.kill();
    klist.waitForFinished(1000);
    return {};
  }
  if (klist.exitStatus() != QProcess::NormalExit || klist.exitCode() != 0)
    return {};
  // The greedy \S* runs to the last @ of the line, so "Default principal: a@b@REALM" gives REALM.
  static const QRegularExpression principal(QStringLiteral("^Default principal:\\s*\\S*@(\\S+)\\s*$"),
                                            QRegularExpression::MultilineOption);
  const auto match = principal.match(QString::fromLocal8Bit(klist.readAllStandardOutput()));
  return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString UserName() {
  const QString fromEnvironment = qEnvironmentVariable("USER");
  if (!fromEnvironment.isEmpty())
    return fromEnvironment;
  if (const passwd *account = ::getpwuid(::geteuid()))
    return QString::fromLocal8Bit(account->pw_name);
  return {};
}

QString PrincipalName() {
  if (principalLookup())
    return principalLookup()();
  const QString name = UserName();
  const QString realm = realmFromKlist();
  return name.isEmpty() || realm.isEmpty() ? QString() : name + QLatin1Char('@') + realm;
}

void SetPrincipalLookup(PrincipalLookup lookup) { principalLookup() = std::move(lookup); }

bool OptionToBool(const QString &text) {
  const QString value = text.trimmed();
  if (value.isEmpty() || value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  bool isNumber = false;
  const double number = value.toDouble(&isNumber);
  if (!isNumber)
    throw Exception(QStringLiteral("'%1' is not a valid boolean value").arg(text));
  return number != 0;
}

QString LoginName(const QString &adAuthentication, const std::function<QString()> &adType) {
  const QString name = UserName();
  if (!OptionToBool(adAuthentication))
    return name;
  // adType is called only once the first option is true, so a bad type text throws nothing while
  // that option is off.
  const QString type = adType().trimmed();
  bool isNumber = false;
  const int typeNumber = type.toInt(&isNumber);
  if (!type.isEmpty() && !isNumber)
    throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(type));
  if (typeNumber != 3)
    return name;
  const QString principal = PrincipalName();
  return principal.isEmpty() ? name : principal;
}

} // namespace OsUser
