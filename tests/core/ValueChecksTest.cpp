// Values the server checks whoever writes them: every number column refuses
// NaN and infinities, every text without a length of its own is limited by
// a setting, a text past its column's length and a password breaking the
// rules are refused; each with words the user understands.

#include "ConstraintText.h"
#include "Exceptions.h"
#include "LoginFixture.h"

namespace {

// Table rows print as their labels.
using ::PrintTo;

// It has 11 characters, both cases and digits, so it keeps the three rules that the password test
// switches on before it calls Clerk().
const QString kPassword = QStringLiteral("Checks#2026");

class ValueChecks : public LoginFixture {
protected:
  // A session of the client group logged in as an administrator.
  std::unique_ptr<TsaADOConnection> Clerk() {
    // The user must exist before CheckLogin runs. The name is fixed, so a second call within one
    // test would add the same user again.
    AddUser({.name = QStringLiteral("value_clerk"), .password = kPassword, .securityLevel = 1});
    auto c = Connect(m_role.get());
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
    // void. A failed login is therefore recorded, but the session is still handed back and the
    // test goes on.
    EXPECT_EQ(CheckLogin(*c, QStringLiteral("value_clerk"), kPassword).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    return c;
  }
  // The message the user is shown for a statement; empty when it succeeds.
  static QString Told(TADOConnection &c, const QString &sql, const SqlParams &params = {}) {
    // Only database errors become text; another kind of exception leaves this method and fails the
    // test.
    try {
      c.Exec(sql, params);
    } catch (const EDatabaseError &e) {
      return UserMessage(e);
    }
    // Empty means that no error was raised, not that a row was changed, so callers also read the
    // stored data.
    return {};
  }

  // The fixture owns the role and Connect gets only a raw pointer. Sessions are locals of a test
  // body, so they are gone before the role is destroyed.
  std::unique_ptr<ServerRole> m_role = ClientRole(QStringLiteral("value_checks"));
};

// ---------------------------------------------------------------- the catalogue

TEST_F(ValueChecks, EveryNumberColumnRefusesNaNAndInfinity) {
  // Each column of a numeric, real or double precision type (or a domain
  // over one) needs a check of its own whose expression refuses both.
  const QString missing = Scalar(QStringLiteral(
      "SELECT coalesce(string_agg(c.relname || '.' || a.attname, ', ' ORDER BY c.relname, a.attname), '') "
      "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "JOIN pg_type t ON t.oid = a.atttypid "
      "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND NOT c.relispartition "
      "  AND coalesce(nullif(t.typbasetype, 0), t.oid) IN ('numeric'::regtype, 'real'::regtype, "
      "                                                    'double precision'::regtype) "
      "  AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'c' "
      "                  AND k.conkey = ARRAY[a.attnum] "
      "                  AND pg_get_constraintdef(k.oid) LIKE '%abs(%''Infinity''%')"));
  // The query lists offenders as table.column, so a failure names them. Without any, string_agg
  // gives NULL, which coalesce turns into the empty text expected here.
  EXPECT_EQ(missing, QString());
  // An empty list would also result if the query above matched no columns at all. Requiring more
  // than 50 constraints of this name shows that the checks are really there.
  EXPECT_GT(Scalar(QStringLiteral("SELECT count(*) FROM pg_constraint WHERE conname LIKE 'finite: %'")).toInt(), 50);
}

TEST_F(ValueChecks, EveryTextWithoutALengthIsLimited) {
  // A varchar counts as unlimited only if neither the column nor its domain has a length.
  // PostgreSQL stores varchar(200) as type modifier 204, which is skipped here, while -1 means no
  // length. The check must cover this one column alone, as conkey is compared with a
  // single-element array.
  const QString missing = Scalar(QStringLiteral(
      "SELECT coalesce(string_agg(c.relname || '.' || a.attname, ', ' ORDER BY c.relname, a.attname), '') "
      "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "JOIN pg_type t ON t.oid = a.atttypid "
      "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND NOT c.relispartition "
      "  AND (coalesce(nullif(t.typbasetype, 0), t.oid) = 'text'::regtype "
      "       OR (coalesce(nullif(t.typbasetype, 0), t.oid) = 'character varying'::regtype "
      "           AND a.atttypmod < 0 AND (t.typbasetype = 0 OR t.typtypmod < 0))) "
      "  AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'c' "
      "                  AND k.conkey = ARRAY[a.attnum] "
      "                  AND pg_get_constraintdef(k.oid) LIKE '%sa_Text_WithinLimit%')"));
  EXPECT_EQ(missing, QString());
}

// ---------------------------------------------------------------- refusals

struct RefusalCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits only.
  const char *label;
  QString sql;     // run by the owner, whom no right or row policy stops
  QString value;   // $1
  QString told;    // what the user is shown
  // A query giving a single value, read before and after the refused statement; the two results
  // must match.
  QString unchanged;
};

// Must stay above kRefusals, which copies it: objects in one source file are initialised in the
// order they are written.
const QString kNotFinite = QStringLiteral("A number entered is not a finite number. Please enter an ordinary number.");

// Each value breaks one limit. 1e20 is finite but too large for its column, 201 characters are one
// more than 200, and 1100 * 1024 one-byte letters make 1100 KB against 1024. The UPDATE cases need
// a row in their table, as otherwise no value would be there to refuse.
const RefusalCase kRefusals[] = {
    {"NotANumber", QStringLiteral("UPDATE \"Plendrik\" SET \"LatePaymentBaseIntrest\" = $1::numeric"),
     QStringLiteral("NaN"), kNotFinite, QStringLiteral("SELECT \"LatePaymentBaseIntrest\" FROM \"Plendrik\"")},
    {"InfinityInAFloatColumn",
     QStringLiteral("INSERT INTO \"SiteBuilding\" (\"SiteBuildingID\", \"SiteID\", \"GPSLatitude\") "
                    "VALUES (900, 900, $1::double precision)"),
     QStringLiteral("Infinity"), kNotFinite, QStringLiteral("SELECT count(*) FROM \"SiteBuilding\"")},
    {"NegativeInfinity",
     QStringLiteral("INSERT INTO \"SiteBuilding\" (\"SiteBuildingID\", \"SiteID\", \"FootprintSQM\") "
                    "VALUES (900, 900, $1::double precision)"),
     QStringLiteral("-Infinity"), kNotFinite, QStringLiteral("SELECT count(*) FROM \"SiteBuilding\"")},
    {"TooLargeForItsColumn", QStringLiteral("UPDATE \"Plendrik\" SET \"LatePaymentBaseIntrest\" = $1::numeric"),
     QStringLiteral("1e20"), QStringLiteral("A number entered is too large to be stored here. Please enter a smaller one."),
     QStringLiteral("SELECT \"LatePaymentBaseIntrest\" FROM \"Plendrik\"")},
    {"TextPastTheSetting",
     QStringLiteral("INSERT INTO \"NewsFeed\" (\"Title\", \"Description\") VALUES ('News', $1)"),
     QString(1100 * 1024, QLatin1Char('x')),
     QStringLiteral("This text is too long to be stored: it has 1100 KB, and at most 1024 KB are allowed."),
     QStringLiteral("SELECT count(*) FROM \"NewsFeed\"")},
    {"TextPastItsColumn", QStringLiteral("INSERT INTO \"NewsFeed\" (\"Title\") VALUES ($1)"),
     QString(201, QLatin1Char('x')),
     QStringLiteral("A text entered is too long: at most 200 characters fit here. Please shorten it."),
     QStringLiteral("SELECT count(*) FROM \"NewsFeed\"")},
};

// WithParamInterface adds only the parameter, since ValueChecks already brings the GoogleTest base
// class.
class ValueRefusal : public ValueChecks, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ValueRefusal, IsToldAndNothingIsStored) {
  const RefusalCase &c = GetParam();
  // The building cases refer to site 900, so it is stored first and the number remains the reason
  // for the refusal.
  Sql(QStringLiteral("INSERT INTO \"Site\" (\"SiteID\", \"SiteName\") VALUES (900, 'Depot')"));
  const QString before = Scalar(c.unchanged);
  auto owner = Connect();
  EXPECT_EQ(Told(*owner, c.sql, {Text(c.value)}), c.told);
  EXPECT_EQ(Scalar(c.unchanged), before);
}

// The label gives names such as Cases/ValueRefusal.IsToldAndNothingIsStored/NotANumber, by which
// one case can be run.
INSTANTIATE_TEST_SUITE_P(Cases, ValueRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ValueChecks, TheTextLimitIsAProgramSetting) {
  const QString insert =
      QStringLiteral("INSERT INTO \"NewsFeed\" (\"Title\", \"Description\") VALUES ($1, $2)");
  // 10240 one-byte letters are 10 KB, which lies between the limit of 8 KB set below and the 1024
  // KB that applies before.
  const QString text(10 * 1024, QLatin1Char('y'));
  auto owner = Connect();
  EXPECT_EQ(Told(*owner, insert, {Text(QStringLiteral("Kept")), Text(text)}), QString());
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", \"SettingValue\") "
                     "VALUES ('Application', 'MaxTextSize', 1, '8')"));
  // The session was opened before the setting changed, so this also shows that the new limit
  // reaches sessions already open.
  EXPECT_EQ(Told(*owner, insert, {Text(QStringLiteral("Refused")), Text(text)}),
            QStringLiteral("This text is too long to be stored: it has 10 KB, and at most 8 KB are allowed."));
  // The refused row is missing, and the longer text stored earlier survives the lower limit.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"Title\", ',') FROM \"NewsFeed\"")), QStringLiteral("Kept"));
}

// ---------------------------------------------------------------- passwords

TEST_F(ValueChecks, ThePasswordRulesHoldWhoeverSetsThePassword) {
  SetOption(QStringLiteral("PasswordRule"), QStringLiteral("7"));
  const qint64 id = AddUser({.name = QStringLiteral("rules_user"), .password = QStringLiteral("OldPass12")});
  const QString update = QStringLiteral(
      "SELECT * FROM \"sa_Security_UpdatePassword_ByUserID\"(\"Password\" => $1, \"UserID\" => $2, "
      "\"OldPassword\" => $3)");
  // Read before the attempts, to compare with after them.
  const QString hash = UserField(id, QStringLiteral("Password"));
  // The user with the old password, and an administrator without it.
  auto own = Connect();
  // One lower-case letter breaks all three rules, and the messages arrive together, one to a line.
  // The old password is correct, so only the rules can refuse.
  EXPECT_EQ(Told(*own, update, {Text(QStringLiteral("x")), Int(id), Text(QStringLiteral("OldPass12"))}),
            QStringLiteral("The new password must be at least 8 characters long.\n"
                           "The new password must contain both upper-case and lower-case letters.\n"
                           "The new password must contain at least one digit."));
  auto clerk = Clerk();
  // Ten characters are long enough, so only the messages about case and digits remain.
  EXPECT_EQ(Told(*clerk, update, {Text(QStringLiteral("longenough")), Int(id), SqlParam::Null()}),
            QStringLiteral("The new password must contain both upper-case and lower-case letters.\n"
                           "The new password must contain at least one digit."));
  EXPECT_EQ(UserField(id, QStringLiteral("Password")), hash);
  // One that keeps the rules is taken.
  EXPECT_EQ(Told(*clerk, update, {Text(QStringLiteral("Longenough1")), Int(id), SqlParam::Null()}), QString());
  // An empty answer shows only that the call raised no error; the changed field shows that the new
  // password was stored.
  EXPECT_NE(UserField(id, QStringLiteral("Password")), hash);
}

} // namespace
