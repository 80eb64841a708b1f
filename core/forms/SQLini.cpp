/*
 * Reads and writes settings as text through a stored procedure, with an in-memory cache in front.
 * A typed read goes through readAs to read, which asks the cache first and the procedure only when
 * the cache has no answer; the text is converted inside the same try block, so failed calls and
 * failed conversions both end in the default. A typed write becomes text, goes through writeText
 * to write, and reaches the cache only after the procedure call has returned. The cache fills
 * itself at the first Find, and again at the first one after Clear.
 */
#include "SQLini.h"

#include "ADODataSet.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <QLocale>

namespace {

const QString kReadError = QStringLiteral("There was an Error Reading the Settings Value.\r\n\r\n");
const QString kWriteError = QStringLiteral("Error Writing Settings Value.\r\n\r\n");

// Numbers as the locale writes them, without group separators, so that they
// read back with the same locale.
QLocale numberLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

} // namespace

// The separator character keeps the parts apart: for user 1, section "A" with name "BC" and
// section "AB" with name "C" would both give "1ABC" without it.
QString TSettingsCache::key(qint64 userId, const QString &section, const QString &name) {
  return QString::number(userId) + QChar(0x1f) + section + QChar(0x1f) + name;
}

void TSettingsCache::load() {
  // Set before the query, so a load that fails or finds no connection is not tried again at each
  // read, only after Clear.
  m_loaded = true;
  m_users.clear();
  m_values.clear();
  if (!Connection)
    return;
  try {
    const PgResult r = Connection->Exec(
        QStringLiteral("SELECT \"UserID\", \"SectionName\", \"SettingName\", \"SettingValue\", \"Held\" "
                       "FROM \"sa_ProgramSettings_ForSession\"()"),
        {}, true);
    for (int row = 0; row < r.Rows(); ++row) {
      const qint64 userId = QByteArray(r.Value(row, 0)).toLongLong();
      // A row without a section carries no setting; it only marks the user as covered, so that a
      // user with nothing stored still gets answers from memory.
      if (r.IsNull(row, 1)) {
        if (!r.IsNull(row, 0))
          m_users.insert(userId);
        continue;
      }
      const QString k = key(userId, QString::fromUtf8(r.Value(row, 1)), QString::fromUtf8(r.Value(row, 2)));
      // A setting not marked as held leaves an empty entry in place of its value. Without that
      // entry Find would report it as not stored, and the default would be used.
      if (r.Value(row, 4)[0] != 't')
        m_values.insert(k, std::nullopt);
      else if (!r.IsNull(row, 3))
        m_values.insert(k, QString::fromUtf8(r.Value(row, 3)));
    }
    m_users.insert(1);
  } catch (const EDatabaseError &) {
    // Not logged in, or no such function: every read asks for itself.
    m_users.clear();
    m_values.clear();
  }
}

std::optional<std::optional<QString>> TSettingsCache::Find(qint64 userId, const QString &section,
                                                          const QString &name) {
  if (!m_loaded)
    load();
  if (!m_users.contains(userId))
    return std::nullopt;
  const auto it = m_values.constFind(key(userId, section, name));
  using Held = std::optional<std::optional<QString>>;
  // The outer optional is filled and the inner one left empty, which tells read that nothing is
  // stored. A plain nullopt would send it to the server.
  if (it == m_values.constEnd())
    return Held(std::in_place); // held: nothing stored
  if (!it->has_value())
    return std::nullopt; // a secret
  return Held(std::in_place, **it);
}

void TSettingsCache::Store(qint64 userId, const QString &section, const QString &name, const QString &value) {
  const QString k = key(userId, section, name);
  const auto it = m_values.constFind(k);
  // Only covered users are updated, and a secret's empty entry stays empty. After Clear no user is
  // covered, so the value is left to the next load.
  if (m_users.contains(userId) && !(it != m_values.constEnd() && !it->has_value()))
    m_values.insert(k, value);
}

void TSettingsCache::Clear() {
  m_loaded = false;
  m_users.clear();
  m_values.clear();
}

TProcCall TsaSQLini::call(TProcCall::Inputs inputs) {
  if (!StoredProcedure)
    throw Exception(QStringLiteral("%1: no settings procedure.").arg(objectName()));
  if (!StoredProcedure->Connection())
    throw EDatabaseError(QStringLiteral("%1: Missing Connection").arg(objectName()));
  return Call(*StoredProcedure->Connection(), StoredProcedure->ProcedureName(), inputs);
}

std::optional<QString> TsaSQLini::read(const QString &section, const QString &name) {
  if (Cache)
    if (const auto held = Cache->Find(UserID, section, name))
      return *held;
  const QVariant value = call({{"Reading", true}, {"SectionName", section}, {"SettingName", name}, {"UserID", UserID}})
                             .Value("SettingValue");
  if (value.isNull())
    return std::nullopt;
  return value.toString();
}

void TsaSQLini::write(const QString &section, const QString &name, const QString &value) {
  call({{"Reading", false},
        {"SectionName", section},
        {"SettingName", name},
        {"SettingValue", value},
        {"UserID", UserID}});
  // Comes after the call, which throws on failure: the cache must not hold a value that was not
  // written.
  if (Cache)
    Cache->Store(UserID, section, name, value);
}

template <class T, class Convert>
T TsaSQLini::readAs(const QString &section, const QString &name, bool showErrors, T fallback, Convert convert) {
  try {
    const std::optional<QString> text = read(section, name);
    return text ? convert(*text, fallback) : fallback;
  } catch (const EAbort &) {
    // An abort gives the default silently, even with showErrors set.
    return fallback;
  } catch (const std::exception &e) {
    if (showErrors)
      MessageDlg(kReadError + QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return fallback;
  }
}

void TsaSQLini::writeText(const QString &section, const QString &name, bool showErrors, const QString &value) {
  try {
    write(section, name, value);
  } catch (const EAbort &) {
  } catch (const std::exception &e) {
    if (showErrors)
      MessageDlg(kWriteError + QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  }
}

bool TsaSQLini::ReadBool(const QString &Section, const QString &Name, bool ShowErrors, bool Default) {
  return readAs(Section, Name, ShowErrors, Default, [](const QString &text, bool fallback) {
    // Case counts: "true" matches neither text and gives the default without a message, since
    // nothing is thrown.
    if (text == QLatin1String("True"))
      return true;
    if (text == QLatin1String("False"))
      return false;
    return fallback;
  });
}

int TsaSQLini::ReadInteger(const QString &Section, const QString &Name, bool ShowErrors, int Default) {
  return readAs(Section, Name, ShowErrors, Default, [](const QString &text, int) {
    bool ok = false;
    // Text such as "12.5" or "3000000000" (beyond int) fails here and reaches the default through
    // the exception, with a message if asked for.
    const int value = text.toInt(&ok, 10);
    if (!ok)
      throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
  });
}

double TsaSQLini::ReadFloat(const QString &Section, const QString &Name, bool ShowErrors, double Default) {
  return readAs(Section, Name, ShowErrors, Default, [](const QString &text, double) {
    bool ok = false;
    const double value = numberLocale().toDouble(text, &ok);
    if (!ok)
      throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
  });
}

QString TsaSQLini::ReadString(const QString &Section, const QString &Name, bool ShowErrors, const QString &Default) {
  return readAs(Section, Name, ShowErrors, Default, [](const QString &text, const QString &) { return text; });
}

void TsaSQLini::WriteBool(const QString &Section, const QString &Name, bool ShowErrors, bool Value) {
  writeText(Section, Name, ShowErrors, Value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TsaSQLini::WriteInteger(const QString &Section, const QString &Name, bool ShowErrors, int Value) {
  writeText(Section, Name, ShowErrors, QString::number(Value));
}

void TsaSQLini::WriteFloat(const QString &Section, const QString &Name, bool ShowErrors, double Value) {
  // Fifteen significant digits keep 0.1 as 0.1 (with the locale's separator), where seventeen
  // would write 0.10000000000000001.
  writeText(Section, Name, ShowErrors, numberLocale().toString(Value, 'g', 15));
}

void TsaSQLini::WriteString(const QString &Section, const QString &Name, bool ShowErrors, const QString &Value) {
  writeText(Section, Name, ShowErrors, Value);
}
