// The server's side of defects and defect jobs: every function refuses a
// session that has not logged in; a defect a job repairs is not deleted;
// one repair job is made from several defects all or nothing, with the
// place the defects share; adding a defect to a job and taking it off
// again ask for their rights and for the edit lock of every job they
// change; the risk matrix is read from the server's data.

#include "JobDefectsSeed.h"
#include "JobsFixture.h"

#include "Exceptions.h"

namespace {

using ::PrintTo;

// Each defect's repair job as seeded.
const char *const kDefectsAsSeeded = "701:-,702:-,703:-,704:502,705:-,706:-";

// Fixture for calling the server functions directly, with no form in between. Tests act through
// Staff, through a session that has not logged in, or against a lock held by EditElsewhere, and
// then compare RepairJobs and JobCount with the seeded state. A refused call must leave both as
// they were.
class JobDefectProcsTest : public JobsTest {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    Sql(JobDefectsSeedSql());
  }

  // Each defect's repair job, "701:-,702:-,...".
  QString RepairJobs() const {
    // The inner coalesce keeps unrepaired defects in the list: a null JobID would make the whole
    // piece null, and string_agg skips nulls. The fixed order lets tests compare the state of all
    // defects as one string.
    return Scalar(QStringLiteral("SELECT string_agg(\"JobAssetDefectID\" || ':' || coalesce(\"JobID\"::text, '-'), ',' "
                                 "ORDER BY \"JobAssetDefectID\") FROM \"JobAssetDefect\""));
  }
  // The seed holds four jobs, so "4" after a call means that no job was made.
  QString JobCount() const { return Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")); }
  // The other user editing a job, as an edit holds its lock.
  TADOConnection &EditElsewhere(int jobId) {
    TADOConnection &other = Client();
    // The transaction is left open on purpose: the lock lasts as long as it does. The caller gets
    // the connection back and must send ROLLBACK once the refusal has been seen.
    other.Exec(QStringLiteral("BEGIN"));
    // Checks that the lock was really obtained, since a refusal test would prove nothing without
    // it. The cast to text is why the value reads "true"; a plain boolean arrives as "t", as in
    // the tests further down.
    EXPECT_EQ(Rows(other, QStringLiteral("SELECT \"Acquired\"::text AS v FROM \"sa_RecordLock_Acquire\"('Job', $1)"),
                   {Int(jobId)})
                  .first()
                  .value(QStringLiteral("v")),
              QStringLiteral("true"));
    return other;
  }
};

// ---------------------------------------------------------------- not logged in

TEST_F(JobDefectProcsTest, EveryFunctionRefusesASessionThatHasNotLoggedIn) {
  // Reading functions stand beside writing ones, and the general row delete beside the special
  // one. A new function for defects or defect jobs belongs in this list too, because nothing else
  // here would notice that it answers a stranger.
  const char *const calls[] = {
      R"(SELECT * FROM "JobAsset_GetDefect_ByJobAssetID"(601))",
      R"(SELECT * FROM "JobAssetDefect_GetDetail_ByJobAssetDefectID"(701))",
      R"(SELECT * FROM "JobAsset_ListDefect_ByAssetID"(41))",
      R"(SELECT * FROM "JobAsset_ListDefect_ByJobID"(501))",
      R"(SELECT * FROM "Job_DefectList_BySite"(21))",
      R"(SELECT * FROM "JobAssetDefect_GetMatrixType_ByJobAssetID"(601))",
      R"(SELECT * FROM "LU_MatrixProbability_ByMatrixTypeID"(1))",
      R"(SELECT * FROM "LU_MatrixConsequence_ByMatrixTypeID"(1))",
      R"(SELECT * FROM "Matrix_GetRiskDetail"(1, 1))",
      R"(SELECT * FROM "LU_DefectCategory_All"())",
      R"(SELECT * FROM "LU_UnitOfMeasure_All"())",
      R"(SELECT "JobAssetDefect_Delete"(701))",
      R"(SELECT "JobAsset_AddDefect"(502, 701))",
      R"(SELECT "JobAsset_RemoveFromDefectJob"(704))",
      R"(SELECT * FROM "JobAsset_CreateDefect"(501, ARRAY[701, 702]))",
      R"(SELECT "sa_Row_Delete"('JobAssetDefect', '{JobAssetDefectID}', '{701}'))",
      R"(SELECT * FROM "Job_RepairStatusID"())",
      R"(SELECT * FROM "JobAsset_Details_ByJobAssetID"(601))",
      R"(SELECT * FROM "JobAsset_MoreWorkJobDetails_ByJobAssetID"(601))",
      R"(SELECT * FROM "JobAsset_Asset_JSACheck"(601))",
      R"(SELECT * FROM "JobAsset_ListCheck"(601))",
      R"(SELECT * FROM "JobAsset_CreateMoreWorkJob"(601))",
      R"(SELECT * FROM "JobAsset_CreateJSAJob"(601, 1))",
  };
  auto anonymous = NotLoggedIn();
  // Refusal gives the server's error text, or an empty string when the statement went through. Any
  // text will do here, since only the fact of being refused matters; the failing call is printed.
  for (const char *call : calls)
    EXPECT_NE(Refusal(*anonymous, QString::fromLatin1(call)), QString()) << call;
  // The list also holds calls that delete, attach, detach and create, so the data is checked as
  // well as the errors.
  EXPECT_EQ(RepairJobs(), QString::fromLatin1(kDefectsAsSeeded));
  EXPECT_EQ(JobCount(), QStringLiteral("4"));
}

// ---------------------------------------------------------------- deleting

struct DefectDeleteCase {
  // The label becomes part of the test's name, so it has to be unique in its suite and made of
  // letters and digits only.
  const char *label;
  const char *statement;
  const char *refusal; // empty: deleted
  // The state of all defects afterwards, in the form RepairJobs gives; a deleted defect is simply
  // absent from it.
  const char *left;
};

class JobDefectDeleteTest : public JobDefectProcsTest, public ::testing::WithParamInterface<DefectDeleteCase> {};

TEST_P(JobDefectDeleteTest, ADefectAJobRepairsIsNotDeleted) {
  const DefectDeleteCase &c = GetParam();
  const QString refusal = Refusal(Staff(), QString::fromLatin1(c.statement));
  // An empty refusal must be compared exactly. Every string contains the empty string, so contains
  // would pass even if the delete had failed.
  if (*c.refusal)
    EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
  else
    EXPECT_EQ(refusal, QString());
  EXPECT_EQ(RepairJobs(), QString::fromLatin1(c.left));
}

// Defect 704 is repaired by job 502 and must survive both the special function and the general row
// delete, with the same text. The last case is an update: 701 belongs to job asset 601, which is
// of asset 41, so giving it asset 44 must fail.
INSTANTIATE_TEST_SUITE_P(
    Defects, JobDefectDeleteTest,
    ::testing::Values(
        DefectDeleteCase{"AnUnrepairedOne", R"(SELECT "JobAssetDefect_Delete"(701))", "",
                         "702:-,703:-,704:502,705:-,706:-"},
        DefectDeleteCase{"ARepairedOne", R"(SELECT "JobAssetDefect_Delete"(704))",
                         "Delete failed. Can not delete defect attached to job.", kDefectsAsSeeded},
        DefectDeleteCase{"ARepairedOneByItsRow", R"(SELECT "sa_Row_Delete"('JobAssetDefect', '{JobAssetDefectID}', '{704}'))",
                         "Delete failed. Can not delete defect attached to job.", kDefectsAsSeeded},
        DefectDeleteCase{"OneOfAnotherSitesAsset",
                         R"(SELECT * FROM "sa_Row_Update"('JobAssetDefect', '{JobAssetDefectID}', '{701}', '{AssetID}', ARRAY['44']::text[], '{}', '{}', '{}'))",
                         "A defect must be of its job asset's asset.", kDefectsAsSeeded}),
    [](const auto &info) { return std::string(info.param.label); });

// Deleting a defect changes the job that found it, so the lock of job 501 counts even though 701
// has no repair job.
TEST_F(JobDefectProcsTest, DeletingRefusesWhileAnotherUserEditsTheJobThatFoundIt) {
  TADOConnection &other = EditElsewhere(501);
  EXPECT_TRUE(Refusal(Staff(), QStringLiteral("SELECT \"JobAssetDefect_Delete\"(701)"))
                  .contains(QStringLiteral("Job 501 is being edited by workflow_clerk")));
  // Released only after the delete was tried; any earlier and there would have been no lock to
  // refuse it.
  other.Exec(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(RepairJobs(), QString::fromLatin1(kDefectsAsSeeded));
}

// ---------------------------------------------------------------- a defect job

struct DefectJobCase {
  const char *label;
  // Write the keys in ascending order and without spaces: the test strips the braces and compares
  // the rest with the keys read back in order.
  const char *defects; // array literal
  // A part the defects do not share, or do not have, is shown as "-".
  const char *place;   // site/building/level/room of the new job
  const char *text;
};

class JobDefectCreateTest : public JobDefectProcsTest, public ::testing::WithParamInterface<DefectJobCase> {};

TEST_P(JobDefectCreateTest, MakesOneJobWithThePlaceTheDefectsShare) {
  const DefectJobCase &c = GetParam();
  // The column is named DefectID, but what it holds is the key of the new job, and it is used as a
  // JobID from here on.
  const auto made = Rows(Staff(), QStringLiteral("SELECT \"DefectID\" FROM \"JobAsset_CreateDefect\"(501, $1::integer[])"),
                         {SqlParam::Text(QByteArray(c.defects))});
  ASSERT_EQ(made.size(), 1);
  const QString job = made.first().value(QStringLiteral("DefectID"));
  // concat_ws leaves nulls out, so without the coalesce a missing building would shift level and
  // room to the left. With it there are four parts each time, such as "21/-/-/-".
  const auto row = Rows(Client(), QStringLiteral("SELECT concat_ws('/', coalesce(\"SiteID\"::text, '-'), "
                                                 "coalesce(\"BuildingSiteID\"::text, '-'), "
                                                 "coalesce(\"SiteBuildingLevelID\"::text, '-'), "
                                                 "coalesce(\"SiteBuildingLevelRoomID\"::text, '-')) AS place, "
                                                 "\"JobDesc\", \"ClientCompanyID\", \"EnteredBy\" IS NOT NULL AS entered "
                                                 "FROM \"Job\" WHERE \"JobID\" = $1::bigint"),
                        {SqlParam::Text(job.toUtf8())});
  ASSERT_EQ(row.size(), 1);
  EXPECT_EQ(row[0].value(QStringLiteral("place")), QString::fromLatin1(c.place));
  EXPECT_EQ(row[0].value(QStringLiteral("JobDesc")), QString::fromLatin1(c.text));
  EXPECT_EQ(row[0].value(QStringLiteral("ClientCompanyID")), QStringLiteral("10"));
  // The expression is not cast to text, so a true boolean arrives as "t".
  EXPECT_EQ(row[0].value(QStringLiteral("entered")), QStringLiteral("t"));
  // The defects now pointing at the new job must be exactly those asked for: "{701,702}" without
  // its braces is "701,702", the same form string_agg gives.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobAssetDefectID\"::text, ',' ORDER BY \"JobAssetDefectID\") "
                                  "FROM \"JobAssetDefect\" WHERE \"JobID\" = $1::bigint"),
                   {SqlParam::Text(job.toUtf8())}),
            QString::fromLatin1(c.defects).remove(QLatin1Char('{')).remove(QLatin1Char('}')));
}

// 701 and 702 are both in building 1 of site 21, so the job gets "21/1/-/-". 701 and 703 are in
// buildings 1 and 2, so only the site is left: "21/-/-/-". 703 alone keeps its own building 2. The
// text has one line per defect, with 701's before the other's.
INSTANTIATE_TEST_SUITE_P(
    Defects, JobDefectCreateTest,
    ::testing::Values(DefectJobCase{"OneBuilding", "{701,702}", "21/1/-/-",
                                    "Pump A - Seal leaks\r\nPump B - Noisy bearing\r\n"},
                      DefectJobCase{"TwoBuildings", "{701,703}", "21/-/-/-",
                                    "Pump A - Seal leaks\r\nFan C - Blade cracked\r\n"},
                      DefectJobCase{"OneDefect", "{703}", "21/2/-/-", "Fan C - Blade cracked\r\n"}),
    [](const auto &info) { return std::string(info.param.label); });

// One refused call: the defects asked for, what stands in the way, and a part of the message
// expected. Besides the denied right and the lock held elsewhere, the choice of defects can itself
// be the reason.
struct DefectJobRefusalCase {
  const char *label;
  const char *defects;
  const char *denied; // a right of the job form denied; null: none
  int editedElsewhere; // a job another user edits; 0: none
  const char *refusal;
};

class JobDefectCreateRefusalTest : public JobDefectProcsTest,
                                   public ::testing::WithParamInterface<DefectJobRefusalCase> {};

TEST_P(JobDefectCreateRefusalTest, ChangesNothingWhenRefused) {
  const DefectJobRefusalCase &c = GetParam();
  // Staff takes the rights to withhold, so an empty list leaves the session with all it normally
  // has.
  TADOConnection &staff = Staff(c.denied ? QStringList{QString::fromLatin1(c.denied)} : QStringList{});
  // Holds the other session only in the cases that need a lock. A plain reference cannot be empty,
  // hence the optional wrapper.
  std::optional<std::reference_wrapper<TADOConnection>> other;
  if (c.editedElsewhere)
    other = EditElsewhere(c.editedElsewhere);
  const QString refusal = Refusal(staff, QStringLiteral("SELECT * FROM \"JobAsset_CreateDefect\"(501, $1::integer[])"),
                                  {SqlParam::Text(QByteArray(c.defects))});
  // Only a part of the message is compared, so the server may put more text around it.
  EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
  if (other)
    other->get().Exec(QStringLiteral("ROLLBACK"));
  // This is where all or nothing shows: with "{701,704}" the first defect could be taken and the
  // second could not, and 701 must still read "701:-".
  EXPECT_EQ(RepairJobs(), QString::fromLatin1(kDefectsAsSeeded));
  EXPECT_EQ(JobCount(), QStringLiteral("4"));
}

// Each case but the first two includes 701, which would be accepted by itself, so the refusal
// comes from the other defect or from the lock. A defect that does not exist gets the same text as
// one of another job.
INSTANTIATE_TEST_SUITE_P(
    Defects, JobDefectCreateRefusalTest,
    ::testing::Values(
        DefectJobRefusalCase{"WithoutTheRight", "{701}", "CreateDefectJobAction", 0,
                             "You do not have the right to create defect jobs."},
        DefectJobRefusalCase{"NothingChosen", "{}", nullptr, 0, "Please select the defects"},
        DefectJobRefusalCase{"OneAlreadyRepaired", "{701,704}", nullptr, 0, "Defect already added to job."},
        DefectJobRefusalCase{"AnotherJobsDefect", "{701,705}", nullptr, 0,
                             "Only defects of the job's assets make its defect job."},
        DefectJobRefusalCase{"AnUnknownDefect", "{701,999}", nullptr, 0,
                             "Only defects of the job's assets make its defect job."},
        DefectJobRefusalCase{"TheJobEditedElsewhere", "{701}", nullptr, 501,
                             "Job 501 is being edited by workflow_clerk"}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- add to and remove from a job

struct DefectLinkCase {
  // Labels name the tests, so they must stay unique within this suite.
  const char *label;
  const char *statement;
  const char *denied;
  // The job another user holds while the statement runs; 0 when there is none.
  int editedElsewhere;
  const char *refusal; // empty: done
  // The repair job of each defect afterwards. Refused cases give the seeded state here, the two
  // that succeed a state that differs in one defect.
  const char *after;
};

class JobDefectLinkTest : public JobDefectProcsTest, public ::testing::WithParamInterface<DefectLinkCase> {};

TEST_P(JobDefectLinkTest, ChecksTheRightAndTheLocksOfTheJobsItChanges) {
  const DefectLinkCase &c = GetParam();
  TADOConnection &staff = Staff(c.denied ? QStringList{QString::fromLatin1(c.denied)} : QStringList{});
  std::optional<std::reference_wrapper<TADOConnection>> other;
  // Taken before the statement runs, so that the statement meets a lock already held.
  if (c.editedElsewhere)
    other = EditElsewhere(c.editedElsewhere);
  const QString refusal = Refusal(staff, QString::fromLatin1(c.statement));
  if (*c.refusal)
    EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
  else
    EXPECT_EQ(refusal, QString());
  if (other)
    other->get().Exec(QStringLiteral("ROLLBACK"));
  // Read after the other session has rolled back, so what is compared is what the tested call
  // itself left behind.
  EXPECT_EQ(RepairJobs(), QString::fromLatin1(c.after));
}

// Adding 701 to job 502 concerns two jobs, the one that repairs it and job 501 that found it, so a
// lock on either refuses it. Success turns "701:-" into "701:502", and removing 704 turns
// "704:502" into "704:-". Job 503 is at another site and cannot take the defect at all.
INSTANTIATE_TEST_SUITE_P(
    Defects, JobDefectLinkTest,
    ::testing::Values(
        DefectLinkCase{"Add", R"(SELECT "JobAsset_AddDefect"(502, 701))", nullptr, 0, "",
                       "701:502,702:-,703:-,704:502,705:-,706:-"},
        DefectLinkCase{"AddWithoutTheRight", R"(SELECT "JobAsset_AddDefect"(502, 701))", "AttachDefectAction", 0,
                       "You do not have the right to add defects to jobs.", kDefectsAsSeeded},
        DefectLinkCase{"AddOneAlreadyAdded", R"(SELECT "JobAsset_AddDefect"(502, 704))", nullptr, 0,
                       "Defect already added to job.", kDefectsAsSeeded},
        DefectLinkCase{"AddToAJobOfAnotherSite", R"(SELECT "JobAsset_AddDefect"(503, 701))", nullptr, 0,
                       "The defect's asset is not at the site of job 503.", kDefectsAsSeeded},
        DefectLinkCase{"AddToAJobEditedElsewhere", R"(SELECT "JobAsset_AddDefect"(502, 701))", nullptr, 502,
                       "Job 502 is being edited by workflow_clerk", kDefectsAsSeeded},
        DefectLinkCase{"AddWhileTheFindingJobIsEditedElsewhere", R"(SELECT "JobAsset_AddDefect"(502, 701))", nullptr,
                       501, "Job 501 is being edited by workflow_clerk", kDefectsAsSeeded},
        DefectLinkCase{"Remove", R"(SELECT "JobAsset_RemoveFromDefectJob"(704))", nullptr, 0, "",
                       "701:-,702:-,703:-,704:-,705:-,706:-"},
        DefectLinkCase{"RemoveWithoutTheRight", R"(SELECT "JobAsset_RemoveFromDefectJob"(704))",
                       "RemoveDefectFromJobAction", 0, "You do not have the right to remove defects from jobs.",
                       kDefectsAsSeeded},
        DefectLinkCase{"RemoveOneNotAdded", R"(SELECT "JobAsset_RemoveFromDefectJob"(701))", nullptr, 0,
                       "Defect not added to job.", kDefectsAsSeeded},
        DefectLinkCase{"RemoveFromAJobEditedElsewhere", R"(SELECT "JobAsset_RemoveFromDefectJob"(704))", nullptr, 502,
                       "Job 502 is being edited by workflow_clerk", kDefectsAsSeeded}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- lists and the risk matrix

TEST_F(JobDefectProcsTest, TheJobsDefectsWaitingForRepairComeWithTheirPlace) {
  // The rows are joined in the order the server returns them, so the order is part of what is
  // tested.
  const auto rows = Rows(Staff(), QStringLiteral("SELECT * FROM \"JobAsset_ListDefect_ByJobID\"(501)"));
  QStringList seen;
  for (const auto &row : rows)
    seen << row.value(QStringLiteral("JobAssetDefectID")) + QLatin1Char(':') + row.value(QStringLiteral("AssetName")) +
                QLatin1Char(':') + row.value(QStringLiteral("SiteBuildingID")) + QLatin1Char(':') +
                row.value(QStringLiteral("NewDefect"));
  // 704 is missing because job 502 already repairs it, and 705 because it belongs to another job.
  // 706 carries "f" for NewDefect: an earlier job found it. The number in the middle is the
  // building, 2 for Fan C and 1 for the pumps.
  EXPECT_EQ(seen.join(QLatin1Char(',')), QStringLiteral("703:Fan C:2:t,706:Pump A:1:f,701:Pump A:1:t,702:Pump B:1:t"));
}

TEST_F(JobDefectProcsTest, TheRiskOfAPairIsTheMatrixsRatingWithItsColours) {
  // Only the pairs 2/2 and 1/1 get a rating. Matrix type 2 is the default and names a single
  // consequence and no probability, which the checks at the end of this test depend on.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_Probability" ("ProbabilityID", "ProbabilityDesc", "Rank") VALUES (1, 'Rare', 1), (2, 'Likely', 2);
INSERT INTO "LU_Consequence" ("ConsequenceID", "ConsequenceDesc", "Rank") VALUES (1, 'Minor', 1), (2, 'Major', 2);
INSERT INTO "LU_RiskRating" ("ProbabilityID", "ConsequenceID", "RiskDesc", "BackColor", "FontColor") VALUES
  (2, 2, 'Extreme', 255, 16777215), (1, 1, 'Low', 65280, 0);
INSERT INTO "LU_MatrixType" ("MatrixTypeID", "MatrixTypeDesc", "Default") VALUES (1, 'Full', false), (2, 'Short', true);
INSERT INTO "LU_MatrixConsequence" ("MatrixTypeID", "ConsequenceID") VALUES (2, 2);
)SQL"));
  // Joins text and both colours with "/" so that one comparison covers the whole rating. It takes
  // the first row without looking, so the function has to return a row for an unrated pair as
  // well.
  const auto risk = [&](int probability, int consequence) {
    const auto r = Rows(Staff(), QStringLiteral("SELECT * FROM \"Matrix_GetRiskDetail\"($1, $2)"),
                        {Int(probability), Int(consequence)});
    return (r[0].value(QStringLiteral("RiskDesc")) + QLatin1Char('/') + r[0].value(QStringLiteral("BackColor")) +
            QLatin1Char('/') + r[0].value(QStringLiteral("FontColor")))
        .toStdString();
  };
  EXPECT_EQ(risk(2, 2), "Extreme/255/16777215");
  EXPECT_EQ(risk(1, 1), "Low/65280/0");
  // A pair that is not chosen yet has no row in the ratings, and still gets an answer: an empty
  // text with colours a label can use.
  EXPECT_EQ(risk(0, 0), "/16777215/0");
  // The job names no matrix: the default one, which offers its one
  // consequence and, naming no probability, every probability.
  EXPECT_EQ(Rows(Staff(), QStringLiteral("SELECT * FROM \"JobAssetDefect_GetMatrixType_ByJobAssetID\"(601)"))
                .first()
                .value(QStringLiteral("MatrixTypeID")),
            QStringLiteral("2"));
  EXPECT_EQ(Rows(Staff(), QStringLiteral("SELECT string_agg(\"ConsequenceDesc\", ',') AS v "
                                         "FROM \"LU_MatrixConsequence_ByMatrixTypeID\"(2)"))
                .first()
                .value(QStringLiteral("v")),
            QStringLiteral("Major"));
  EXPECT_EQ(Rows(Staff(), QStringLiteral("SELECT string_agg(\"ProbabilityDesc\", ',') AS v "
                                         "FROM \"LU_MatrixProbability_ByMatrixTypeID\"(2)"))
                .first()
                .value(QStringLiteral("v")),
            QStringLiteral("Rare,Likely"));
}

// ---------------------------------------------------------------- more work and safety jobs

class JobDefectMoreWorkTest : public JobDefectProcsTest {
protected:
  // Adds a supplier to the seeded job, because the tests below look at what a new job takes over
  // from the job it is raised from and what it leaves out.
  void SetUp() override {
    JobDefectProcsTest::SetUp();
    // Job 501 is issued to a plumber's contact.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (20, 'Held Plumbing');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES (31, 20, 'Pat', 'Held');
UPDATE "Job" SET "IssuedToCompanyID" = 20, "IssuedToContactID" = 31 WHERE "JobID" = 501;
)SQL"));
  }
  // Runs a creating call as Staff, takes the JobID it returns and reads that job back over another
  // connection. What the tests see is therefore the stored row and not the function's own answer.
  QHash<QString, QString> JobMade(const QString &call) {
    const auto made = Rows(Staff(), call);
    // With no row returned the result is an empty hash. Its values are all empty strings, so the
    // caller's comparisons fail with a readable difference instead of a crash.
    if (made.isEmpty())
      return {};
    // The coalesced columns show "-" when they are null, which sets a job issued to nobody apart
    // from a column missing in the result. The subquery joins the assets of the job, so a second
    // asset would show up as "41,42" or the like.
    return Rows(Client(), QStringLiteral("SELECT j.\"ParentID\", j.\"SiteID\", j.\"ClientCompanyID\", j.\"CallerName\", "
                                         "coalesce(j.\"JobDesc\", '-') AS \"JobDesc\", "
                                         "coalesce(j.\"CallerLocation\", '-') AS \"CallerLocation\", "
                                         "coalesce(j.\"IssuedToCompanyID\"::text, '-') AS \"IssuedTo\", "
                                         "(SELECT string_agg(w.\"AssetID\"::text, ',') FROM \"JobAsset\" w "
                                         " WHERE w.\"JobID\" = j.\"JobID\") AS \"Assets\" "
                                         "FROM \"Job\" j WHERE j.\"JobID\" = $1::bigint"),
                {SqlParam::Text(made.first().value(QStringLiteral("JobID")).toUtf8())})
        .value(0);
  }
};

TEST_F(JobDefectMoreWorkTest, AMoreWorkJobIsRaisedFromTheJobForTheAsset) {
  const auto job = JobMade(QStringLiteral("SELECT * FROM \"JobAsset_CreateMoreWorkJob\"(601)"));
  EXPECT_EQ(job.value(QStringLiteral("ParentID")), QStringLiteral("501"));
  EXPECT_EQ(job.value(QStringLiteral("SiteID")), QStringLiteral("21"));
  EXPECT_EQ(job.value(QStringLiteral("ClientCompanyID")), QStringLiteral("10"));
  // The caller is the contact that job 501 is issued to, first name and last name joined by a
  // space. It is not the caller of job 501.
  EXPECT_EQ(job.value(QStringLiteral("CallerName")), QStringLiteral("Pat Held"));
  // The supplier is not carried over: job 501 is issued to company 20, the new job to nobody.
  EXPECT_EQ(job.value(QStringLiteral("IssuedTo")), QStringLiteral("-"));
  EXPECT_EQ(job.value(QStringLiteral("Assets")), QStringLiteral("41"));
  // The new job must also be found from the job asset it was raised for, which is how the dialog
  // lists it.
  EXPECT_EQ(Rows(Staff(), QStringLiteral("SELECT count(*) AS n FROM \"JobAsset_MoreWorkJobDetails_ByJobAssetID\"(601)"))
                .first()
                .value(QStringLiteral("n")),
            QStringLiteral("1"));
  // Another asset of the job has none.
  EXPECT_EQ(Rows(Staff(), QStringLiteral("SELECT count(*) AS n FROM \"JobAsset_MoreWorkJobDetails_ByJobAssetID\"(602)"))
                .first()
                .value(QStringLiteral("n")),
            QStringLiteral("0"));
}

TEST_F(JobDefectMoreWorkTest, ASafetyJobIsNamedAfterItsCheckAndMayGoToTheSameSupplier) {
  // Tells whether the asset's type has safety checks. That answer decides whether the dialog
  // offers the checks or raises a plain job.
  const auto check = [&](int jobAsset) {
    return Rows(Staff(), QStringLiteral("SELECT \"IsJSACheck\"::text AS v FROM \"JobAsset_Asset_JSACheck\"($1)"),
                {Int(jobAsset)})
        .first()
        .value(QStringLiteral("v"));
  };
  EXPECT_EQ(check(601), QStringLiteral("true"));
  EXPECT_EQ(check(602), QStringLiteral("false"));
  // The arguments are the job asset, the check, the location and whether the job goes to the same
  // supplier. With true the new job is issued to company 20, like job 501, where a more-work job
  // is issued to nobody.
  const auto job = JobMade(QStringLiteral("SELECT * FROM \"JobAsset_CreateJSAJob\"(601, 2, 'Plant room', true)"));
  // Check 2 supplies both halves of the description, its item and its defect text.
  EXPECT_EQ(job.value(QStringLiteral("JobDesc")), QStringLiteral("Electrical - Live terminals"));
  EXPECT_EQ(job.value(QStringLiteral("CallerLocation")), QStringLiteral("Plant room"));
  EXPECT_EQ(job.value(QStringLiteral("IssuedTo")), QStringLiteral("20"));
  EXPECT_EQ(job.value(QStringLiteral("Assets")), QStringLiteral("41"));
}

struct MoreWorkRefusalCase {
  const char *label;
  const char *statement;
  // The right withheld from the session; null leaves it with all of them.
  const char *denied;
  int editedElsewhere;
  const char *refusal;
};

// Built on the more-work fixture, so job 501 has its supplier here as well and a refusal cannot
// come from that missing.
class JobDefectMoreWorkRefusalTest : public JobDefectMoreWorkTest,
                                     public ::testing::WithParamInterface<MoreWorkRefusalCase> {};

TEST_P(JobDefectMoreWorkRefusalTest, MakesNoJobWhenRefused) {
  const MoreWorkRefusalCase &c = GetParam();
  TADOConnection &staff = Staff(c.denied ? QStringList{QString::fromLatin1(c.denied)} : QStringList{});
  std::optional<std::reference_wrapper<TADOConnection>> other;
  if (c.editedElsewhere)
    other = EditElsewhere(c.editedElsewhere);
  const QString refusal = Refusal(staff, QString::fromLatin1(c.statement));
  // Every case here expects a refusal and none has an empty text, so contains is enough and no
  // branch for success is needed.
  EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
  if (other)
    other->get().Exec(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(JobCount(), QStringLiteral("4"));
  // Raising a job also writes a job asset for it. The seed has five, so this shows that no such
  // row stays behind without its job.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAsset\"")), QStringLiteral("5"));
}

// Both ways of raising a job hang on the one right, MoreWorkAction. The asset of job asset 602 has
// no safety checks, so check 1 is refused there. An unknown job asset is named in the message
// instead of giving an empty result.
INSTANTIATE_TEST_SUITE_P(
    Jobs, JobDefectMoreWorkRefusalTest,
    ::testing::Values(
        MoreWorkRefusalCase{"WithoutTheRight", R"(SELECT * FROM "JobAsset_CreateMoreWorkJob"(601))", "MoreWorkAction", 0,
                            "You do not have the right to create more-work jobs."},
        MoreWorkRefusalCase{"SafetyWithoutTheRight", R"(SELECT * FROM "JobAsset_CreateJSAJob"(601, 1))",
                            "MoreWorkAction", 0, "You do not have the right to create more-work jobs."},
        MoreWorkRefusalCase{"TheJobEditedElsewhere", R"(SELECT * FROM "JobAsset_CreateMoreWorkJob"(601))", nullptr, 501,
                            "Job 501 is being edited by workflow_clerk"},
        MoreWorkRefusalCase{"ACheckOfAnotherType", R"(SELECT * FROM "JobAsset_CreateJSAJob"(602, 1))", nullptr, 0,
                            "Safety check 1 is not one of the asset's."},
        MoreWorkRefusalCase{"AnUnknownJobAsset", R"(SELECT * FROM "JobAsset_CreateMoreWorkJob"(999))", nullptr, 0,
                            "Job asset 999 does not exist."}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
