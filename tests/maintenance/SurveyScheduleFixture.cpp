/*
 * Fills the database with a client's site, two surveys and a recurring schedule with one location,
 * and gives tests an ordinary user's connection to reach them through. SetUp lets the base fixture
 * prepare first and then inserts the rows in one go, so each test starts from the same numbers.
 * Surveyor returns a connection the caller owns, and Column can run a statement on it and flatten
 * the answer to a text that is easy to compare.
 */
#include "SurveyScheduleFixture.h"

#include "Connection.h"
#include "PgResult.h"

namespace {
constexpr const char *kSurveyorPassword = "Survey#2026";
}

void SurveyScheduleTest::SetUp() {
  RecordFormTest::SetUp();
  // Parents come before the rows that refer to them. The lookup rows skip a conflict because the
  // database may hold them already. RecurringDay 17 is 1 + 16, the first and fifth weekday.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_CompType" ("CompTypeID", "CompTypeDescription") VALUES (1, 'Client') ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (51, 'Ridge Property'), (52, 'Survey Partners'), (53, 'Lakeside Trust');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (51, 51, 1), (53, 53, 1);
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (61, 51, 'Ridge Cafe');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (71, 'Ridge Tower', 51);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (72, 71, 'North Wing');
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo", "LevelDesc")
VALUES (73, 72, 'L2', 'Second Floor');
INSERT INTO "Survey" ("SurveyID", "Name") VALUES (81, 'Fire audit'), (82, 'Hygiene audit');
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "Default") VALUES (1, 1, 'New', true)
  ON CONFLICT DO NOTHING;
INSERT INTO "SurveySchedule" ("SurveyScheduleID", "ScheduleName", "StartDate", "Recurring", "RecurringInterval",
                              "RecurringDay", "ClientID", "ServiceProviderCompanyID")
VALUES (91, 'Ridge audits', '2025-01-06', 2, 2, 17, 51, 52);
INSERT INTO "SurveyScheduleLocation" ("SurveyScheduleLocationID", "SurveyScheduleID", "SurveyID", "SiteID",
                                      "SiteBuildingID")
VALUES (92, 91, 81, 71, 72);
)SQL"));
}

std::unique_ptr<TADOConnection> SurveyScheduleTest::Surveyor(bool denied) {
  return OrdinaryClient(QStringLiteral("surveyor"), QString::fromLatin1(kSurveyorPassword),
                        denied ? QStringList{QStringLiteral("TSurveyScheduleFrm"), QStringLiteral("TMainFrm")}
                               : QStringList{});
}

QString SurveyScheduleTest::Column(TADOConnection &connection, const QString &sql, const SqlParams &params) {
  const PgResult r = connection.Exec(sql, params);
  QStringList values;
  // A null is written out so that it differs from an empty text; no rows at all give an empty
  // text.
  for (int row = 0; row < r.Rows(); ++row)
    values << (r.IsNull(row, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(row, 0)));
  return values.join(QLatin1Char(','));
}
