/*
 * Seeds the rows that the asset type tests look up by fixed ids and opens the client sessions they
 * act through. SetUp writes the types, their lists and two assets; UseInSchedules builds planned
 * maintenance on those rows and so has to follow it. NotLoggedIn opens a bare connection, and the
 * other two session helpers start from it, add an account and log in. Their accounts differ, so a
 * test can hold a record lock in one session while the other is refused.
 */
#include "AssetTypesFixture.h"

#include "Connection.h"
#include "TestDatabase.h"

namespace {
// The procedure tests write this password out themselves when they log the clerk in again, so a
// change here has to be made there too.
const QString kPassword = QStringLiteral("Policy#2026");
}

void AssetTypesTest::SetUp() {
  RecordFormTest::SetUp();
  // Parents come before the rows that name them; the risk rows, for instance, precede the checks
  // because check 81 points at 71. The tests expect these ids, prices and quantities literally, so
  // a changed value here changes their results.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc", "GroupDesc") VALUES (1, 'Fire Detection', 'Fire Safety');
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (1, 'Monthly', 30), (2, 'Six Monthly', 182), (3, 'Yearly', 365);
INSERT INTO "LU_Probability" ("ProbabilityID", "ProbabilityDesc", "Rank") VALUES (1, 'Rare', 1), (2, 'Likely', 2);
INSERT INTO "LU_Consequence" ("ConsequenceID", "ConsequenceDesc", "Rank") VALUES (1, 'Minor', 1), (2, 'Major', 2);
INSERT INTO "LU_RiskRating" ("ProbabilityID", "ConsequenceID", "RiskDesc", "BackColor", "FontColor") VALUES
  (1, 1, 'Low', 5296274, 0), (1, 2, 'Medium', 65535, 0), (2, 1, 'Medium', 65535, 0), (2, 2, 'Extreme', 255, 16777215);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc", "System") VALUES
  (61, 1, 'Smoke Detector', false), (62, NULL, 'Fire Door', true);
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID", "BudgetCostPerItem") VALUES
  (51, 61, 3, 12.50), (52, 61, 2, 6.00);
INSERT INTO "AssetTypeJSA" ("AssetTypeJSAID", "AssetTypeID", "Name", "ProbabilityID", "ConsequenceID") VALUES
  (71, 61, 'Work at height', 2, 2), (72, 61, 'Dust', 1, 1);
INSERT INTO "AssetTypeFrequencyCheck" ("AssetTypeFrequencyCheckID", "AssetTypeFrequencyID", "Item", "AssetTypeJSAID") VALUES
  (81, 51, 'Functional test', 71), (82, 51, 'Clean', NULL), (83, 52, 'Inspect', NULL);
INSERT INTO "LU_AssetTypeField" ("AssetTypeFieldID", "AssetTypeID", "FieldName", "FieldTypeID", "OrderNo") VALUES
  (91, 61, 'Detector Type', 1, 1), (92, 61, 'Zone', 0, 2);
INSERT INTO "LU_AssetTypeFieldValue" ("AssetTypeFieldValueID", "AssetTypeFieldID", "Value", "ValueDescription") VALUES
  (95, 91, 'PE', 'Photoelectric');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "AssetTypeID", "AssetSystemID", "Quantity",
                     "InstallationDate", "PurchasePrice", "Location") VALUES
  (41, 'A-41', 'Foyer detector', 61, 1, 1, '2020-01-15', 85, 'Foyer'),
  (42, 'A-42', 'O''Brien''s office detector', 61, 1, 2, '2024-06-30', 4800, NULL);
)SQL"));
}

void AssetTypesTest::UseInSchedules() {
  // Schedule 8 has no provider but a name in RecordLockedBy, and 7 has the reverse, so one listing
  // covers both kinds of NULL. Asset 43 brings the number of assets to three.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Sparks');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName") VALUES (12, 11, 'Ada');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (21, 'Civic', 11), (22, 'Library', 11);
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "AssetTypeID") VALUES (43, 'A-43', 'Lift', 62);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceProviderCompanyID", "ServiceProviderContactID",
                        "ScheduleStartDate", "RecordLockedBy") VALUES
  (7, 'North sites', 21, 11, 12, '2026-01-01', NULL), (8, 'South sites', 22, NULL, NULL, '2026-02-01', 'bob'),
  (9, 'Lifts', 21, 11, NULL, '2026-03-01', NULL);
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID") VALUES (1, 7, 41), (2, 8, 42), (3, 9, 43);
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID", "BudgetCostPerItem") VALUES
  (1, 7, 51, 3, 12.50), (2, 8, 51, 3, 12.50), (3, 7, 52, 2, 6.00);
)SQL"));
}

std::unique_ptr<TADOConnection> AssetTypesTest::EditingSchedule(qint64 scheduleId) {
  AddUser({QStringLiteral("schedule_editor"), QStringLiteral("Editor#2026"), 1});
  auto editor = NotLoggedIn();
  EXPECT_EQ(CheckLogin(*editor, QStringLiteral("schedule_editor"), QStringLiteral("Editor#2026"))
                .value(QStringLiteral("Success")),
            QStringLiteral("1"));
  // The transaction must be open before the lock is asked for, since rolling it back is how the
  // caller gives the lock up.
  editor->BeginTrans();
  EXPECT_EQ(Row(*editor, QStringLiteral("SELECT \"Acquired\"::text AS a FROM \"sa_RecordLock_Acquire\"('Schedule', %1)")
                             .arg(scheduleId))
                .value(QStringLiteral("a")),
            QStringLiteral("true"));
  // The caller has to keep this connection: letting it go ends the session and the open
  // transaction with it.
  return editor;
}

std::unique_ptr<TADOConnection> AssetTypesTest::OrdinaryUser(bool denied) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  // The denial is one row with Allow 2 per action of these forms; otherwise no rights are written
  // and the level keeps what it has.
  if (denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" IN ('TAssetTypeDetailsFrm', 'TAssetDetailsFrm', 'TMainFrm')"));
  // Adds the account on each call, so a test calls this once and opens later sessions through
  // NotLoggedIn and CheckLogin.
  AddUser({QStringLiteral("policy_clerk"), kPassword});
  auto c = NotLoggedIn();
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("policy_clerk"), kPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  return c;
}

std::unique_ptr<TADOConnection> AssetTypesTest::NotLoggedIn() const {
  auto c = std::make_unique<TADOConnection>();
  c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  c->Open();
  return c;
}
