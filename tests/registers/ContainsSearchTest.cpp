// A contains or ends-with search of a register, made by a logged-in client,
// is found and read with the owner's plan: the rows, their columns and their
// order must be exactly those the owner's own search lists.

#include "LoginFixture.h"

#include "Exceptions.h"

namespace {

const QString kPassword = QStringLiteral("Finder#246");

const char *const kRegisters = R"SQL(
INSERT INTO "LU_CompanyStatus" ("CompanyStatusID", "CompanyStatusDesc") VALUES (71, 'Trading')
  ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName", "CompanyStatusID", "InActive")
SELECT i, CASE WHEN i % 3 = 0 THEN 'Harbour Works ' ELSE 'Quay Supplies ' END || i, 71, i % 10 = 0
FROM generate_series(1, 60) i;
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "MainContact")
SELECT i, i, 'First' || i, 'Last' || i, true FROM generate_series(1, 60) i;
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID")
SELECT i, 'Dock ' || (i % 7) || ' Shed ' || i, 1 + i % 60 FROM generate_series(1, 40) i;
)SQL";

struct ContainsSearch {
  const char *label;
  const char *call; // the register's search, $1 the text, $2 the condition, $3 whether inactive rows count
  const char *field;
  const char *text;
  const char *condition;
  bool inactive;
};

const char *const kCompanySearch =
    "SELECT * FROM \"Company_Search\"(1, 1, 0, 1000, NULL, $3, $4, $1, NULL, $2, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";
const char *const kSiteSearch =
    "SELECT * FROM \"Site_Search\"(1, 1, 0, 1000, NULL, $3, $4, $1, NULL, $2, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";

const ContainsSearch kSearches[] = {
    {"CompanyContains", kCompanySearch, "CompanyName", "works 1", "2", false},
    {"CompanyContainsInactiveToo", kCompanySearch, "CompanyName", "works 1", "2", true},
    {"CompanyEndsWith", kCompanySearch, "CompanyName", "s 12", "1", false},
    {"CompanyContainsNothing", kCompanySearch, "CompanyName", "no such", "2", false},
    {"SiteContains", kSiteSearch, "SiteName", "3 shed", "2", false},
    {"SiteEndsWith", kSiteSearch, "SiteName", "ed 4", "1", false},
};

// Every row with every column, in order, as text.
QStringList rows(TADOConnection &c, const ContainsSearch &s) {
  const PgResult r = c.Exec(QString::fromUtf8(s.call),
                            {SqlParam::Text(QByteArray(s.text)), SqlParam::Text(QByteArray(s.condition)),
                             SqlParam::Text(s.inactive ? "true" : "false"), SqlParam::Text(QByteArray(s.field))});
  QStringList all;
  for (int row = 0; row < r.Rows(); ++row) {
    QStringList values;
    for (int col = 0; col < r.Columns(); ++col)
      values << (r.IsNull(row, col) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(row, col)));
    all << values.join(QLatin1Char('|'));
  }
  return all;
}

class ContainsSearchTest : public LoginFixture, public ::testing::WithParamInterface<ContainsSearch> {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QString::fromUtf8(kRegisters));
    m_role = ClientRole(QStringLiteral("finder"));
    AddUser({QStringLiteral("finder"), kPassword});
  }
  void TearDown() override {
    m_role.reset();
    LoginFixture::TearDown();
  }
  std::unique_ptr<TsaADOConnection> Client() const {
    auto c = Connect(m_role.get());
    EXPECT_EQ(CheckLogin(*c, QStringLiteral("finder"), kPassword).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    return c;
  }
  std::unique_ptr<ServerRole> m_role;
};

TEST_P(ContainsSearchTest, AClientListsWhatTheOwnerLists) {
  const ContainsSearch &s = GetParam();
  auto owner = Connect();
  const QStringList expected = rows(*owner, s);
  if (QByteArray(s.label) != "CompanyContainsNothing") {
    ASSERT_FALSE(expected.isEmpty()) << "the search finds nothing to compare";
  }
  auto client = Client();
  EXPECT_EQ(rows(*client, s), expected);
}

INSTANTIATE_TEST_SUITE_P(Searches, ContainsSearchTest, ::testing::ValuesIn(kSearches),
                         [](const auto &info) { return std::string(info.param.label); });

// The owner's reading of a search's rows is for relations whose every row
// and column a logged-in client may read: the users' register is not one of
// them, and nothing is read before a login.
TEST_F(ContainsSearchTest, TheOwnersRowsAreRefusedForARegisterAClientDoesNotSeeWhole) {
  const QString call = QStringLiteral(
      "SELECT * FROM \"sa_Search_OwnerRows\"(NULL::\"sa_User\", 'User Details', ARRAY['UserName', 'UserID'], "
      "'UserName', 'a', NULL, '2', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, true)");
  auto client = Client();
  EXPECT_EQ(FailureState(*client, call), QStringLiteral("42501"));
  auto anonymous = Connect(m_role.get());
  EXPECT_EQ(FailureState(*anonymous,
                         QStringLiteral("SELECT * FROM \"sa_Search_OwnerRows\"(NULL::\"CompanySearch\", 'Company Details', "
                                        "ARRAY['CompanyName', 'CompanyID'], 'CompanyName', 'a', NULL, '2', NULL, NULL, "
                                        "NULL, NULL, NULL, NULL, NULL, NULL, true)")),
            QStringLiteral("42501"));
}

// A contains search of a register every logged-in client reads whole is
// found with the owner's plan, which knows the column's statistics: the
// policies that bind other roles (the writer's, for the owner's own
// sessions) leave that so. The users' register is not read whole.
TEST_F(ContainsSearchTest, RegistersAClientReadsWholeAreSearchedWithTheOwnersPlan) {
  auto client = Client();
  const auto ownerMayFind = [&](const char *source) {
    return QString::fromUtf8(
        client->Exec(QStringLiteral("SELECT \"sa_Search_OwnerMayFind\"($1::regclass, NULL)"),
                     {SqlParam::Text(QByteArray("\"") + source + "\"")})
            .Value(0, 0));
  };
  for (const char *source : {"CompanySearch", "SiteSearch", "JobSearchSource"})
    EXPECT_EQ(ownerMayFind(source), QStringLiteral("t")) << source;
  EXPECT_EQ(ownerMayFind("sa_User"), QStringLiteral("f"));
}

} // namespace
