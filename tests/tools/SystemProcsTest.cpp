// The core schema as the tool builds it: version, rounding, administrator.

#include "ADODataSet.h"
#include "Connection.h"
#include "Exceptions.h"
#include "TestDatabase.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {

// Each test gets its own open connection to the database named by ConnStr(), and the parameterised
// rounding tests below inherit it.
class CoreSchemaTest : public DatabaseTest {
protected:
  void SetUp() override {
    m_db.SetConnectionString(ConnStr());
    m_db.Open();
  }
  PgResult Query(const QString &sql, const SqlParams &params = {}) { return m_db.Exec(sql, params); }

  TADOConnection m_db;
};

TEST_F(CoreSchemaTest, VersionStringComesBackAsTheProceduresOutput) {
  TADOStoredProc proc;
  proc.SetConnection(&m_db);
  proc.SetProcedureName(QStringLiteral("sa_DatabaseVersionStr;1"));
  proc.ExecProc();
  // The output parameter is looked up without having been added here, so this also checks that the
  // component fills the parameter list itself.
  EXPECT_EQ(proc.Parameters().ParamByName(u"@DatabaseVersion").Value().toString().toStdString(), TAVIMOR_VERSION);
}

TEST_F(CoreSchemaTest, AdministratorIsTheLoginUserWithoutPassword) {
  const PgResult r = Query("SELECT \"UserName\", \"SecurityLevel\", \"AutoLogin\", \"LockedOut\", "
                           "\"Disabled\", \"Password\" IS NULL FROM \"sa_User\" WHERE \"UserID\" = 1");
  ASSERT_EQ(r.Rows(), 1);
  // The expected name is the account the test runs under, so the database must have been made
  // under that same account. Values arrive as text, booleans as "t" or "f".
  EXPECT_STREQ(r.Value(0, 0), ::getpwuid(::geteuid())->pw_name);
  EXPECT_STREQ(r.Value(0, 1), "1");
  EXPECT_STREQ(r.Value(0, 2), "t");
  EXPECT_STREQ(r.Value(0, 3), "f");
  EXPECT_STREQ(r.Value(0, 4), "f");
  EXPECT_STREQ(r.Value(0, 5), "t");
}

TEST_F(CoreSchemaTest, UserTableRefusesAClearPassword) {
  // Key 2 keeps clear of the administrator's key 1, which would make the insert fail for another
  // reason than the password.
  EXPECT_THROW(Query("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"Password\") VALUES (2, $1, $2)",
                     {SqlParam::Text("clerk"), SqlParam::Text("secret")}),
               EDatabaseError);
}

// Amounts stay text from here to the server, so no binary floating point can shift a half cent. A
// type left empty is sent as NULL.
struct Rounding {
  const char *amount;
  std::optional<const char *> type;
  const char *expected;
};

void PrintTo(const Rounding &c, std::ostream *os) { *os << c.amount << " type " << c.type.value_or("none"); }

class RoundCurrencyTest : public CoreSchemaTest, public ::testing::WithParamInterface<Rounding> {};

TEST_P(RoundCurrencyTest, RoundsToCents) {
  const Rounding &c = GetParam();
  // The arguments are passed by name, so renaming a parameter of the function breaks this test
  // even if the rounding stays right.
  const PgResult r = Query("SELECT \"sa_RoundCurrency\"(\"Amount\" => $1::numeric, \"RoundingType\" => $2::text)",
                           {SqlParam::Text(c.amount), c.type ? SqlParam::Text(*c.type) : SqlParam::Null()});
  ASSERT_EQ(r.Rows(), 1);
  EXPECT_STREQ(r.Value(0, 0), c.expected);
}

// Halves go away from zero: 12.3450 gives 12.35 and -12.3450 gives -12.35. The decision is made in
// one step: 12.3449 stays 12.34, where rounding first to 12.345 would have led to 12.35. Type "0"
// acts like NULL.
INSTANTIATE_TEST_SUITE_P(NearestCent, RoundCurrencyTest,
                         ::testing::Values(Rounding{"12.3444", {}, "12.3400"}, Rounding{"12.3446", {}, "12.3400"},
                                           Rounding{"12.3449", {}, "12.3400"}, Rounding{"12.3450", {}, "12.3500"},
                                           Rounding{"1.2345", {}, "1.2300"}, Rounding{"0.2045", {}, "0.2000"},
                                           Rounding{"-12.3450", {}, "-12.3500"},
                                           Rounding{"-1.2346", {}, "-1.2300"},
                                           Rounding{"12.3450", "0", "12.3500"}));
// Up means towards the larger number, not away from zero: -12.3401 becomes -12.34. Whole cents
// stay as they are.
INSTANTIATE_TEST_SUITE_P(Up, RoundCurrencyTest,
                         ::testing::Values(Rounding{"12.3401", "1", "12.3500"},
                                           Rounding{"-12.3401", "1", "-12.3400"},
                                           Rounding{"12.3400", "1", "12.3400"}));
// Down means towards the smaller number, so -12.3401 becomes -12.35; merely cutting off digits
// would give -12.34.
INSTANTIATE_TEST_SUITE_P(Down, RoundCurrencyTest,
                         ::testing::Values(Rounding{"12.3499", "2", "12.3400"},
                                           Rounding{"-12.3401", "2", "-12.3500"}));

} // namespace
