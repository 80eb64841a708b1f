/*
 * Seeds a small chart of accounts and gives the account tests their lookups and connections. SetUp
 * must have run before the lookups, because SegmentValue and AccountID read the rows it inserts.
 * OrdinaryUser builds on NotLoggedIn: it prepares the user and the user's rights through the
 * fixture, then logs a fresh connection in. StateOf turns a refused statement into a value that a
 * test can compare.
 */
#include "AccountsFixture.h"

#include "Exceptions.h"

namespace {
// Shared by the creation of the user and its login, so the two cannot drift apart.
const QString kPassword = QStringLiteral("Ledger#2026");
}

void AccountsTest::SetUp() {
  LoginFixture::SetUp();
  // Keys are fixed so that tests can name them. Parents go in before the rows that point to them.
  // An account's code is its two segment codes joined by a dash: values 11 ('41') and 21 ('200')
  // make account 1, '41-200'.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (1, 'GST', 10);
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (1, '2025/26', '2025-07-01', '2026-06-30'), (2, '2026/27', '2026-07-01', '2027-06-30');
INSERT INTO "LU_Segment" ("SegmentID", "SegmentDescription", "SegmentLength") VALUES
  (1, 'Division', 2), (2, 'Region', 3);
INSERT INTO "LU_AccountSegment" ("AccountSegmentID", "SegmentID", "AccountSegmentCode", "AccountSegmentDesc") VALUES
  (11, 1, '41', 'Sales'), (12, 1, '51', 'Maintenance'), (21, 2, '200', 'North'), (22, 2, '300', 'South');
INSERT INTO "Account" ("AccountID", "AccountSegmentID1", "AccountSegmentID2", "AccountCode",
                       "AccountDescription", "InActive", "TaxCodeID") VALUES
  (1, 11, 21, '41-200', 'Sales-North', false, 1), (2, 11, 22, '41-300', 'Sales-South', false, 1),
  (3, 12, 21, '51-200', 'Maintenance-North', false, 1), (4, 12, 22, '51-300', 'Maintenance-South', true, 1);
)SQL"));
}

qint64 AccountsTest::SegmentValue(const QString &code) const {
  // The code alone is enough because no two segments in the seed share one. Text that is not a
  // number converts to 0, which is no seeded key.
  return Scalar(QStringLiteral("SELECT \"AccountSegmentID\" FROM \"LU_AccountSegment\" "
                               "WHERE \"AccountSegmentCode\" = $1"),
                {Text(code)})
      .toLongLong();
}

int AccountsTest::AccountID(const QString &code) const {
  return Scalar(QStringLiteral("SELECT \"AccountID\" FROM \"Account\" WHERE \"AccountCode\" = $1"), {Text(code)})
      .toInt();
}

std::unique_ptr<TADOConnection> AccountsTest::OrdinaryUser(bool denied) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  // The refusal is stored before the login, so the user's session starts under it. The action is
  // found by form and name; if neither matched, the statement would insert no row.
  if (denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = 'OpenAccountMaintenanceAction'"));
  AddUser({QStringLiteral("ledger_clerk"), kPassword});
  auto c = NotLoggedIn();
  // EXPECT rather than ASSERT, because ASSERT can only return from a void function.
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("ledger_clerk"), kPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  return c;
}

std::unique_ptr<TADOConnection> AccountsTest::NotLoggedIn() const {
  auto c = std::make_unique<TADOConnection>();
  c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  c->Open();
  return c;
}

// Only database errors become a state; other exceptions reach the test. A statement that succeeds
// keeps its effects on the connection.
QString AccountsTest::StateOf(TADOConnection &c, const QString &sql) {
  try {
    c.Execute(sql);
    return {};
  } catch (const EDatabaseError &e) {
    return e.SqlState();
  }
}
