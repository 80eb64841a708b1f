/*
 * Plants one schedule with two assets for each test and reads back the jobs made from it. SetUp
 * runs the base set-up, logs a user in and then inserts the rows, whose fixed keys are repeated as
 * constants in the header and must stay in step with them. The readers find a job by schedule,
 * month and year, straight from the tables.
 */
#include "ScheduleJobsFixture.h"

#include "Utf8.h"

void ScheduleJobsFixture::SetUp() {
  RecordFormTest::SetUp();
  // DO NOTHING lets a row that is already there stand, here and for the job status below; the
  // other inserts fail on a duplicate key.
  Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (2, 'Staff') "
        "ON CONFLICT DO NOTHING"));
  // Kept because tests compare it with a job's EnteredBy.
  userId = LogIn(S("scheduler"));
  Sql(S("INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"JobStatusDescription\") VALUES (1, 'Open') "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO \"LU_Frequency\" (\"FrequencyID\", \"FrequencyName\", \"FrequencyDays\") "
        "VALUES (9001, 'Quarterly', 91);"
        "INSERT INTO \"LU_AssetType\" (\"AssetTypeID\", \"AssetTypeDesc\") VALUES (9001, 'Chiller');"
        "INSERT INTO \"AssetTypeFrequency\" (\"AssetTypeFrequencyID\", \"AssetTypeID\", \"FrequencyID\") "
        "VALUES (9001, 9001, 9001);"
        "INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (9101, 'Harbour Council'), "
        "(9102, 'Cool Air Services');"
        "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", \"LastName\") "
        "VALUES (9103, 9102, 'Tess', 'Tech');"
        "INSERT INTO \"Site\" (\"SiteID\", \"SiteName\", \"CompanyID\") VALUES (9101, 'Harbour Depot', 9101);"
        "INSERT INTO \"Asset\" (\"AssetID\", \"AssetNo\", \"AssetName\", \"AssetTypeID\", \"SiteID\") "
        "VALUES (9201, 'CH-1', 'Chiller one', 9001, 9101), (9202, 'CH-2', 'Chiller two', 9001, 9101);"
        "INSERT INTO \"Schedule\" (\"ScheduleID\", \"ScheduleDesc\", \"SiteID\", \"ClientID\", "
        "\"ServiceProviderCompanyID\", \"ServiceProviderContactID\", \"ScheduleStartDate\", \"JobDesc\", "
        "\"InvoiceDesc\", \"SingleInvoice\") "
        "VALUES (9301, 'Chiller care', 9101, 9101, 9102, 9103, '2025-03-15', "
        "'Service <<ScheduleDesc>> for <<schedulemonth>> at <<SiteName>> <<Unknown>>', 'Invoice <<YEAR>>', true);"
        "INSERT INTO \"ScheduleAsset\" (\"ScheduleAssetID\", \"ScheduleID\", \"AssetID\", \"OrderIndex\", "
        "\"YearlyScheduleMonth\") VALUES (9401, 9301, 9201, 1, 3), (9402, 9301, 9202, 2, 5);"
        "INSERT INTO \"ScheduleAssetTypeFrequency\" (\"ScheduleAssetTypeFrequencyID\", \"ScheduleID\", "
        "\"AssetTypeFrequencyID\", \"ServiceProviderCompanyID\", \"IssuedToContactID\") "
        "VALUES (9501, 9301, 9001, 9102, 9103)"));
}

// JobDeletedDate is not looked at, so a job marked deleted still matches.
QString ScheduleJobsFixture::MonthJob(int month, int year) const {
  return Scalar(S("SELECT \"JobID\" FROM \"Job\" WHERE \"ScheduleID\" = $1 AND \"ScheduleMonth\" = $2 "
                  "AND \"ScheduleYear\" = $3"),
                {Int(kSchedule), Int(month), Int(year)});
}

// string_agg gives null over no rows, which coalesce turns into empty text: a month without a job
// and a job without assets read the same.
QString ScheduleJobsFixture::MonthJobAssets(int month, int year) const {
  return Scalar(S("SELECT coalesce(string_agg(ja.\"AssetID\"::text, ',' ORDER BY ja.\"AssetID\"), '') "
                  "FROM \"Job\" j JOIN \"JobAsset\" ja ON ja.\"JobID\" = j.\"JobID\" "
                  "WHERE j.\"ScheduleID\" = $1 AND j.\"ScheduleMonth\" = $2 AND j.\"ScheduleYear\" = $3"),
                {Int(kSchedule), Int(month), Int(year)});
}

// A column name cannot be a bound parameter, so it is quoted and put in for %1, while $1 to $3
// stay bound. The cast makes a true boolean read "true", not "t".
QString ScheduleJobsFixture::MonthJobField(int month, int year, const QString &column) const {
  return Scalar(S("SELECT j.%1::text FROM \"Job\" j WHERE j.\"ScheduleID\" = $1 AND j.\"ScheduleMonth\" = $2 "
                  "AND j.\"ScheduleYear\" = $3")
                    .arg(QString::fromUtf8(QuoteIdent(column))),
                {Int(kSchedule), Int(month), Int(year)});
}

// Counts the jobs of all schedules, those marked deleted included.
int ScheduleJobsFixture::JobCount() const { return Scalar(S("SELECT count(*) FROM \"Job\"")).toInt(); }
