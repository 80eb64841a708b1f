// The jobs of an asset: the job history with each job's type, status
// colours, cost and charge, newest first; the jobs per month, scheduled
// and not, over the last twelve months; and "Open Job" on the asset form,
// which opens only a job the user may open.

#include "AssetRegisterFixture.h"

#include "ADODataSet.h"
#include "AssetInfoPages.h"
#include "Connection.h"
#include "FormRegistry.h"
#include "FrmAssetDetails.h"
#include "Utf8.h"

#include <QAction>
#include <QTabWidget>

namespace {

// Asset 43 was worked on by three jobs: 502 (fixed figures beside
// estimates, completed), 501 (estimates alone) and 503 (not received yet,
// nothing priced); 504 worked on asset 41 only.
class AssetJobsTest : public AssetRegisterTest {
protected:
  // The lookup rows go in before the jobs and the jobs before their links, so that whatever a row
  // names is already there. Asset 42 gets no link at all, which makes it the asset without jobs in
  // the tests below.
  void SetUp() override {
    AssetRegisterTest::SetUp();
    Sql(S(R"SQL(
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "BackgroundColor", "FontColor", "Default")
VALUES (1, 1, 'New', 255, 0, true), (2, 2, 'Completed', 65280, 16777215, false);
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc") VALUES (1, 'Reactive'), (2, 'Planned');
INSERT INTO "Job" ("JobID", "JobStatusID", "JobTypeID", "SiteID", "CallerName", "JobDesc", "ReceivedDate",
                   "CompletedDate", "EstimatedPrice", "FixedPrice", "EstimatedCharge", "FixedCharge") VALUES
  (501, 1, 1, 21, 'Olive', 'Smoke alarm sounding', '2026-01-10 09:00', NULL, 100, NULL, 150, NULL),
  (502, 2, 2, 21, 'Sam', 'Annual service', '2026-03-05 08:30', '2026-03-06 16:00', 100, 80, 90, 120),
  (503, 1, NULL, 21, NULL, 'Replace head', NULL, NULL, NULL, NULL, NULL, NULL),
  (504, 1, 1, 21, 'Sue', 'Panel fault', '2026-04-01 10:00', NULL, 60, NULL, 70, NULL);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES
  (601, 501, 43), (602, 502, 43), (603, 503, 43), (604, 504, 41);
)SQL"));
  }
};

// --- the job history ----------------------------------------------------------------------

struct JobRowCase {
  const char *label;
  int job;
  // Counted from 0, so that it can be compared directly with what indexOf gives, -1 included.
  int position; // in the list of asset 43; -1: not listed
  const char *shown; // description/caller/received/completed/type/status/background/font/cost/charge
};

// The first three cases take the figures through their choices. Job 502 has both kinds, so the
// fixed 80 and 120 win over the estimated 100 and 90; job 501 has no fixed figures and falls back
// to 100 and 150; job 503 has neither and shows a dash for null.
const JobRowCase kJobRows[] = {
    {"FixedFiguresOverEstimates", 502, 0,
     "Annual service/Sam/2026-03-05 08:30:00/2026-03-06 16:00:00/Planned/Completed/65280/16777215/80.0000/120.0000"},
    {"EstimatesAlone", 501, 1, "Smoke alarm sounding/Olive/2026-01-10 09:00:00/-/Reactive/New/255/0/100.0000/150.0000"},
    {"NotReceivedYetComesLast", 503, 2, "Replace head/-/-/-/-/New/255/0/-/-"},
    {"AnotherAssetsJob", 504, -1, ""},
};

class AssetJobRowTest : public AssetJobsTest, public ::testing::WithParamInterface<JobRowCase> {};

TEST_P(AssetJobRowTest, EachJobOfTheAssetWithItsFigures) {
  auto clerk = AssetClerk(false);
  // string_agg has no ORDER BY here, so the list shows the order in which the function itself
  // gives its rows. March comes before January, and the job without a received date goes last.
  const QString jobs =
      Row(*clerk, S("SELECT string_agg(\"JobID\"::text, ',') AS v FROM \"Asset_JobList_ByAssetID\"(43)")).value(S("v"));
  EXPECT_EQ(jobs, S("502,501,503"));
  EXPECT_EQ(jobs.split(QLatin1Char(',')).indexOf(QString::number(GetParam().job)), GetParam().position);
  // A job that is not listed has no row to read, so its case ends with the position.
  if (GetParam().position < 0)
    return;
  // concat_ws leaves out nulls, so each column that may be null is turned into a dash first.
  // Without that, the later values of job 503 would move up and the places in the text would no
  // longer tell which column is which.
  const auto row = Row(*clerk, S(R"SQL(
SELECT concat_ws('/', "JobDesc", coalesce("CallerName", '-'), coalesce("ReceivedDate"::text, '-'),
                 coalesce("CompletedDate"::text, '-'), coalesce("JobTypeDesc", '-'), "JobStatusDescription",
                 "BackgroundColor", "FontColor", coalesce("Cost"::text, '-'), coalesce("Charge"::text, '-')) AS v,
       "InspectionResult" IS NULL AS uninspected
FROM "Asset_JobList_ByAssetID"(43) WHERE "JobID" = %1)SQL")
                                   .arg(GetParam().job));
  EXPECT_EQ(row.value(S("v")), S(GetParam().shown));
  EXPECT_EQ(row.value(S("uninspected")), S("t"));
}

// The label becomes part of the test's name, so it has to be unique within the table and made of
// letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Jobs, AssetJobRowTest, ::testing::ValuesIn(kJobRows),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetJobsTest, AnAssetWithoutJobsHasNoHistoryAndAJobWithoutCostsNoCostLines) {
  auto clerk = AssetClerk(false);
  // count(*) gives one row even when the function gives none, so there is a value to read and to
  // compare with 0.
  EXPECT_EQ(Row(*clerk, S("SELECT count(*) AS n FROM \"Asset_JobList_ByAssetID\"(42)")).value(S("n")), S("0"));
  EXPECT_EQ(Row(*clerk, S("SELECT count(*) AS n FROM \"Asset_JobCostList_ByJobID\"(502)")).value(S("n")), S("0"));
}

// A job's additional costs in date order, those bought for an asset
// marked; another job's costs are not listed.
TEST_F(AssetJobsTest, AJobsCostLinesAreListedInDateOrderWithTheAssetsOwnMarked) {
  // The keys run against the dates: 9001 is a day later than 9002. A list ordered by key or by
  // insertion would therefore fail, and only date order gives 9002 first.
  Sql(S(R"SQL(
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "CostDate", "Description", "Qty", "GrossCost", "AssetID")
VALUES (9001, 502, '2026-03-06', 'Replacement head', 2, 110.0000, 43),
       (9002, 502, '2026-03-05', 'Call-out', 1, 55.0000, NULL),
       (9003, 501, '2026-01-10', 'Another job''s cost', 1, 10.0000, NULL);
)SQL"));
  auto clerk = AssetClerk(false);
  EXPECT_EQ(Row(*clerk, S("SELECT string_agg(concat_ws('/', \"JobAdditionalCostID\", \"Description\", \"Qty\", "
                          "\"GrossCost\", \"IsAssetCost\"), ';') AS v FROM \"Asset_JobCostList_ByJobID\"(502)"))
                .value(S("v")),
            S("9002/Call-out/1/55.0000/0;9001/Replacement head/2/110.0000/1"));
}

// --- jobs per month -----------------------------------------------------------------------

struct MonthCase {
  const char *label;
  int month; // 12 is this month, 1 eleven months ago
  int unscheduled;
  int scheduled;
};

// This month two unscheduled jobs and one of a schedule; two months ago a
// scheduled one; eleven months ago an unscheduled one. Thirteen months ago
// and another asset's jobs count nowhere.
const MonthCase kMonths[] = {
    {"ThisMonth", 12, 2, 1},
    {"TwoMonthsAgo", 10, 0, 1},
    {"ElevenMonthsAgo", 1, 1, 0},
    {"AMonthWithoutJobs", 6, 0, 0},
};

// Runs once for each row of kMonths, with the same seven jobs put in afresh, so a case differs
// only in the month it looks at.
class AssetEfficiencyTest : public AssetJobsTest, public ::testing::WithParamInterface<MonthCase> {
protected:
  // The links made by the base are removed first, because those jobs have fixed dates that would
  // drift in and out of the twelve months. The new dates are reckoned from the start of the
  // current month and sit on the edges: in a July 2026 run, job 705 falls on 1 August 2025 and is
  // month 1, while 706 falls on the last second of June 2025 and is outside. Job 707 lies in the
  // current month but is linked to asset 41.
  void SetUp() override {
    AssetJobsTest::SetUp();
    Sql(S(R"SQL(
DELETE FROM "JobAsset";
INSERT INTO "Job" ("JobID", "JobStatusID", "SiteID", "ScheduleID", "ReceivedDate") VALUES
  (701, 1, 21, NULL, date_trunc('month', localtimestamp) + interval '1 hour'),
  (702, 1, 21, NULL, date_trunc('month', localtimestamp) + interval '2 hours'),
  (703, 1, 21, 7, date_trunc('month', localtimestamp)),
  (704, 1, 21, 7, date_trunc('month', localtimestamp) - interval '2 months' + interval '3 days'),
  (705, 1, 21, NULL, date_trunc('month', localtimestamp) - interval '11 months'),
  (706, 1, 21, NULL, date_trunc('month', localtimestamp) - interval '12 months' - interval '1 second'),
  (707, 1, 21, NULL, date_trunc('month', localtimestamp) + interval '1 hour');
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID")
SELECT j."JobID", j."JobID", CASE WHEN j."JobID" = 707 THEN 41 ELSE 43 END FROM "Job" j WHERE j."JobID" >= 701;
)SQL"));
  }
};

TEST_P(AssetEfficiencyTest, JobsAreCountedInTheMonthTheyCameIn) {
  auto clerk = AssetClerk(false);
  // Totals over all the months catch a job counted twice or one let in from outside, which the
  // single months of the cases could miss. Unscheduled are 2 + 1 = 3 and scheduled 1 + 1 = 2;
  // months without jobs must still give a row to make twelve.
  const auto all = Row(*clerk, S("SELECT count(*) AS months, sum(\"UnScheduledJobCount\") AS un, "
                                 "sum(\"ScheduledJobCount\") AS sch, max(\"MonthDesc\") FILTER (WHERE \"JobMonth\" = "
                                 "12) AS last FROM \"Asset_Efficiency_ByAssetID\"(43)"));
  EXPECT_EQ(all.value(S("months")), S("12"));
  EXPECT_EQ(all.value(S("un")) + S("/") + all.value(S("sch")), S("3/2"));
  EXPECT_EQ(all.value(S("last")), QDate::currentDate().toString(S("MMM yyyy")));
  const auto month = Row(*clerk, S("SELECT \"UnScheduledJobCount\" || '/' || \"ScheduledJobCount\" AS v, \"MonthDesc\" "
                                   "FROM \"Asset_Efficiency_ByAssetID\"(43) WHERE \"JobMonth\" = %1")
                                     .arg(GetParam().month));
  EXPECT_EQ(month.value(S("v")), S("%1/%2").arg(GetParam().unscheduled).arg(GetParam().scheduled));
  // Month 12 moves the date by 0 and month 1 by -11. addMonths cuts the day down to the length of
  // the target month, so a run on the 31st still lands in the month meant.
  EXPECT_EQ(month.value(S("MonthDesc")),
            QDate::currentDate().addMonths(GetParam().month - 12).toString(S("MMM yyyy")));
}

INSTANTIATE_TEST_SUITE_P(Months, AssetEfficiencyTest, ::testing::ValuesIn(kMonths),
                         [](const auto &info) { return std::string(info.param.label); });

// --- Open Job on the form -----------------------------------------------------------------

// A job form as the work orders register it: opened on a key.
using FakeJobForm = TKeyedRecordForm;

struct OpenJobCase {
  const char *label;
  int asset;
  bool registered;
  bool right;
  int opens; // the job opened, 0 for none
};

// The first case has all that opening needs: a job, a registered form and the right. Each of the
// others takes away exactly one of these and must open nothing.
const OpenJobCase kOpenJobCases[] = {
    {"TheNewestJobOpens", 43, true, true, 502},
    {"AnAssetWithoutJobs", 42, true, true, 0},
    {"NoJobFormYet", 43, false, true, 0},
    {"NoRightToJobs", 43, true, false, 0},
};

class AssetOpenJobTest : public AssetJobsTest, public ::testing::WithParamInterface<OpenJobCase> {
protected:
  // The row that takes the right away is written before LogIn, so the session starts with it in
  // place. It is added only for the case without the right; the other cases run with the rights as
  // the fixture leaves them.
  void SetUp() override {
    AssetJobsTest::SetUp();
    RegisterAssetForms();
    if (!GetParam().right)
      Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") SELECT 1, a.\"ActionID\", "
            "2 FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = "
            "'OpenJobDetailsAction'"));
    LogIn(S("alice"), S("Secret-1"), 1);
  }
  // The job form's factory refers to a local variable of the test, so its registration must not
  // outlive the test. Both names are taken out here, which is reached even when an ASSERT ends the
  // test early.
  void TearDown() override {
    UnregisterFormClass(S("TAssetDetailsFrm"));
    UnregisterFormClass(S("TJobDetailsFrm"));
    AssetJobsTest::TearDown();
  }
};

TEST_P(AssetOpenJobTest, OpenJobOpensTheJobOfTheRowOnlyWithTheRight) {
  FakeJobForm *opened = nullptr;
  // The factory notes the form it makes, which is how the test learns whether a form was opened
  // and on which key.
  if (GetParam().registered)
    RegisterFormClass(S("TJobDetailsFrm"), [&opened] { return opened = new FakeJobForm; });
  auto *form = Open<TAssetDetailsFrm>(S("TAssetDetailsFrm"), GetParam().asset);
  ASSERT_NE(form, nullptr);
  TAssetInformationPage &info = *form->InformationPage;
  EXPECT_FALSE(info.OpenJobAction->isEnabled());
  // The inner page is chosen while the information page is still hidden, and the outer page is
  // shown after it. The job list is then the one to be read as the page comes into view.
  info.AssetInformationPageCtrl->setCurrentWidget(info.JobHistoryTS);
  form->DetailsPageControl->setCurrentWidget(info.InformationTS);
  ASSERT_TRUE(info.AssetJobSP->Active());
  EXPECT_EQ(info.AssetJobSP->RecordCount(), GetParam().asset == 43 ? 3 : 0);
  // The cost lines follow the job in view.
  EXPECT_TRUE(info.AssetJobCostSP->Active());
  EXPECT_EQ(info.OpenJobAction->isEnabled(), GetParam().opens != 0);
  // Triggered in every case, also where the action is disabled, so that the disabled action is
  // shown to open nothing.
  info.OpenJobAction->trigger();
  if (opened)
    Keep(static_cast<QWidget *>(opened));
  // No form counts as 0, the same as in the table. That no message was shown means the other cases
  // are refused silently, by the disabled action alone.
  EXPECT_EQ(opened ? opened->key : 0, GetParam().opens);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, AssetOpenJobTest, ::testing::ValuesIn(kOpenJobCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
