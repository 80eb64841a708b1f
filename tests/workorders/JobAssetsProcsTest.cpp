// The server side of the job's assets: the inspection result each job
// asset keeps from its flags, the assets at the job's place to add from, a
// schedule job's assets that clients cannot add or remove, the outstanding
// defects of a job asset and the marks set on every asset of a job at once,
// for users holding the job's rights only, and for none before login.
#include "JobsFixture.h"

namespace {

using ::PrintTo;

// Site 41 with building 51 (level 61, room 71) holding assets 81 (in the
// room), 82 (on the level) and 83 (in the building); asset 84 is inactive
// and 85 disposed of; asset 86 is at another site. Job 1 is a reactive job
// at the site holding asset 81 (job asset 101) and 82 (102); job 2 was
// raised by a schedule and holds asset 83 (103).
class JobAssetsProcsTest : public JobsTest {
protected:
  // The base fixture sets up first, since the seed below is written into the database it prepares.
  // Each test in the classes derived from this one begins with these same rows.
  void SetUp() override {
    JobsTest::SetUp();
    // Rows go in by reference: company, sites, building, level, room, assets, jobs, then job
    // assets. Asset 87 is an active boiler in room 71 that no job holds, so it is the asset the
    // tests below add to a job. Maintained, RequiresMoreWork, Defect and NoAccess are left out of
    // the job asset rows, so each starts at what the server gives it.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'City Council');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 11), (42, 'Depot', 11);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (51, 41, 'Town Hall');
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelDesc") VALUES (61, 51, 'Ground');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomDesc")
VALUES (71, 61, 'Plant Room');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "SiteBuildingID", "SiteBuildingLevelID",
                     "SiteBuildingLevelRoomID", "InActive", "DisposalDate") VALUES
  (81, 'A-81', 'Chiller', 41, 51, 61, 71, false, NULL),
  (82, 'A-82', 'Switchboard', 41, 51, 61, NULL, false, NULL),
  (83, 'A-83', 'Lift', 41, 51, NULL, NULL, false, NULL),
  (84, 'A-84', 'Old pump', 41, 51, 61, 71, true, NULL),
  (85, 'A-85', 'Old fan', 41, 51, 61, 71, false, '2020-01-01'),
  (86, 'A-86', 'Gate', 42, NULL, NULL, NULL, false, NULL),
  (87, 'A-87', 'Boiler', 41, 51, 61, 71, false, NULL);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "SiteID", "ScheduleID") VALUES
  (1, 1, 'Caller', 41, NULL), (2, 1, 'Caller', 41, 9);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES (101, 1, 81), (102, 1, 82), (103, 2, 83);
)SQL"));
  }

  // A defect on an asset, found by a job asset; repaired when completed.
  void AddDefect(int id, int jobAsset, int asset, bool completed) {
    // The completion date alone decides whether the defect counts as repaired: NULL leaves it
    // outstanding. The cast is there because the parameter is passed as text. The asset is given
    // apart from the job asset, so the caller must pass the one that job asset refers to, such as
    // 81 with 101.
    Sql(QStringLiteral("INSERT INTO \"JobAssetDefect\" (\"JobAssetDefectID\", \"JobAssetID\", \"AssetID\", "
                       "\"DefectDesc\", \"CompletedDate\") VALUES ($1, $2, $3, 'Worn', $4::timestamp)"),
        {Int(id), Int(jobAsset), Int(asset), completed ? Text(QStringLiteral("2026-01-01")) : SqlParam::Null()});
  }
  // Reads the row back through the client connection, with values as text: "t" or "f" for a flag
  // and "<null>" for NULL. If no row has the id, value(0) gives an empty hash and each lookup in
  // it an empty string, so a missing row does not look like a NULL column.
  QHash<QString, QString> JobAsset(int id) {
    return Rows(Client(), QStringLiteral("SELECT * FROM \"JobAsset\" WHERE \"JobAssetID\" = $1"), {Int(id)}).value(0);
  }
  // A user of level 3, which holds none of the rights that guard the job's
  // assets, logged in on a connection of its own.
  std::unique_ptr<TADOConnection> WithoutRights() {
    // The level may exist already, hence ON CONFLICT DO NOTHING. The rights are selected from
    // sa_SecurityAction rather than written as literal ids, so they follow whatever ids the
    // actions have; a form and action pair not found there adds no row and raises no error.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (3, 'Clerk') ON CONFLICT DO NOTHING;
INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
SELECT 3, a."ActionID", 2 FROM "sa_SecurityAction" a
WHERE (a."FormName", a."ActionName") IN (('TJobDetailsFrm', 'NewJobAction'), ('TJobDetailsFrm', 'EditJobAction'),
                                         ('TJobDetailsFrm', 'SaveJobAction'), ('TJobDetailsFrm', 'CopyJobAction'),
                                         ('TMainFrm', 'OpenJobDetailsAction'), ('TMainFrm', 'UpdateJobStatusAction'));
)SQL"));
    // The user has to exist before the login below, and carries level 3 so that the rights just
    // written apply to it.
    AddUser({.name = QStringLiteral("visitor"), .password = QStringLiteral("Assets#2026"), .securityLevel = 3});
    auto c = NotLoggedIn();
    // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and this
    // one must return a connection. After a failed login the test is marked failed but goes on
    // with a session that is not logged in.
    EXPECT_EQ(CheckLogin(*c, QStringLiteral("visitor"), QStringLiteral("Assets#2026")).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    return c;
  }
};

// ------------------------------------------------------- the inspection result

struct JobAssetResultCase {
  // Becomes part of the generated test name, so it must be unique in the table and hold only
  // letters and digits.
  const char *name;
  const char *maintained;
  const char *noAccess;
  // Unlike the two flags before it, this may be the word "null", which the test turns into an SQL
  // NULL.
  const char *defect;
  // The expected InspectionResult; "<null>" is how the fixture's Rows shows an SQL NULL.
  const char *result;
};

// The rows fix an order of precedence: Maintained is looked at first, then NoAccess, then Defect.
// With all three true the result is "No Access", and taking NoAccess away turns it into "Fail".
// With Maintained false there is no result, even though both other flags are true.
const JobAssetResultCase kJobAssetResults[] = {
    {"NotInspectedShowsNothingWhateverTheFlags", "false", "true", "true", "<null>"},
    {"NoAccessComesBeforeTheDefect", "true", "true", "true", "No Access"},
    {"ADefectFails", "true", "false", "true", "Fail"},
    {"NoDefectPasses", "true", "false", "false", "Pass"},
    {"AnUnknownDefectPasses", "true", "false", "null", "Pass"},
};

class JobAssetResultTest : public JobAssetsProcsTest, public ::testing::WithParamInterface<JobAssetResultCase> {};

// The grid's "Result" and the asset's job history read the same column.
TEST_P(JobAssetResultTest, FollowsTheFlagsInTheJobsListAndTheAssetsHistory) {
  const JobAssetResultCase &c = GetParam();
  // The key is given as array literals, but the values are built with ARRAY[...] so that each can
  // be a bound parameter and one of them a real NULL. Columns and values pair up by position, so
  // both lists must keep the same order.
  Client().Exec(QStringLiteral("SELECT * FROM \"sa_Row_Update\"('JobAsset', '{JobAssetID}', '{101}', "
                               "'{Maintained,NoAccess,Defect}', ARRAY[$1, $2, $3]::text[], '{}', '{}', '{}')"),
                {Text(c.maintained), Text(c.noAccess),
                 QByteArray(c.defect) == "null" ? SqlParam::Null() : Text(c.defect)});
  // Job 1 holds two assets, so the list is narrowed to asset 81, the one behind job asset 101
  // updated above.
  const auto listed = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_Asset_ByJobID\"(1) WHERE \"AssetID\" = 81"));
  // Stops the test here if the row is missing, since listed[0] below would read past the end of an
  // empty list.
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].value(QStringLiteral("InspectionResult")), QString::fromLatin1(c.result));
  const auto history = Rows(Client(), QStringLiteral("SELECT * FROM \"Asset_JobList_ByAssetID\"(81)"));
  // One row, because job 1 is the only job in the seed that holds asset 81.
  ASSERT_EQ(history.size(), 1);
  EXPECT_EQ(history[0].value(QStringLiteral("InspectionResult")), QString::fromLatin1(c.result));
}

INSTANTIATE_TEST_SUITE_P(Flags, JobAssetResultTest, ::testing::ValuesIn(kJobAssetResults),
                         [](const auto &info) { return std::string(info.param.name); });

// ----------------------------------------------------------------- the list

TEST_F(JobAssetsProcsTest, TheJobsListShowsEachAssetWithItsPlace) {
  Sql(QStringLiteral("UPDATE \"JobAsset\" SET \"GPSLatitude\" = -33.8688, \"GPSLongitude\" = 151.2093 "
                     "WHERE \"JobAssetID\" = 101"));
  // The checks below go by position, so they also rely on the function listing the chiller (81)
  // before the switchboard (82).
  const auto rows = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_Asset_ByJobID\"(1)"));
  ASSERT_EQ(rows.size(), 2);
  const auto &chiller = rows[0];
  EXPECT_EQ(chiller.value(QStringLiteral("xAssetName")), QStringLiteral("Chiller"));
  EXPECT_EQ(chiller.value(QStringLiteral("xAssetNo")), QStringLiteral("A-81"));
  EXPECT_EQ(chiller.value(QStringLiteral("x_Building")), QStringLiteral("Town Hall"));
  EXPECT_EQ(chiller.value(QStringLiteral("xLevel")), QStringLiteral("Ground"));
  EXPECT_EQ(chiller.value(QStringLiteral("xRoom")), QStringLiteral("Plant Room"));
  // The text form has six decimals, so the stored -33.8688 comes back padded with zeros as
  // -33.868800.
  EXPECT_EQ(chiller.value(QStringLiteral("GPSLatitudeStr")), QStringLiteral("-33.868800"));
  EXPECT_EQ(chiller.value(QStringLiteral("GPSLongitudeStr")), QStringLiteral("151.209300"));
  EXPECT_EQ(chiller.value(QStringLiteral("Maintained")), QStringLiteral("f"));
  // Asset 82 has a level but no room, and its job asset no position. The row must still be listed,
  // with NULL in those columns, rather than drop out for want of a room.
  EXPECT_EQ(rows[1].value(QStringLiteral("xRoom")), QStringLiteral("<null>"));
  EXPECT_EQ(rows[1].value(QStringLiteral("GPSLatitudeStr")), QStringLiteral("<null>"));
}

struct JobAssetPlaceCase {
  const char *name;
  // A null pointer here, or in the level or room, is passed as SQL NULL and leaves the search
  // unnarrowed at that depth. Each case adds one more part of the place, from the site down to the
  // room.
  const char *building;
  const char *level;
  const char *room;
  // The ids joined by commas. Asset 83 has no level, so it is offered for the site and the
  // building but drops out once level 61 is asked for, while 87 stays down to the room.
  const char *offered;
};

// Job 1 holds 81 and 82 already; 84 is inactive, 85 disposed of, 86 at
// another site.
const JobAssetPlaceCase kJobAssetPlaces[] = {
    {"TheSite", nullptr, nullptr, nullptr, "83,87"},
    {"TheBuilding", "51", nullptr, nullptr, "83,87"},
    {"TheLevel", "51", "61", nullptr, "87"},
    {"TheRoom", "51", "61", "71", "87"},
};

class JobAssetPlaceTest : public JobAssetsProcsTest, public ::testing::WithParamInterface<JobAssetPlaceCase> {};

TEST_P(JobAssetPlaceTest, OffersTheActiveAssetsThereThatTheJobDoesNotHold) {
  const JobAssetPlaceCase &c = GetParam();
  // Tells "not given" from a value: a null pointer must reach the server as NULL, and building an
  // SqlParam from it as text would not do that.
  const auto text = [](const char *v) { return v ? Text(v) : SqlParam::Null(); };
  // The ids are joined into one string on the server in the order the function returns its rows,
  // so the expected "83,87" checks that order as well. The site is 41 in each case; the building,
  // level and room vary.
  const auto rows =
      Rows(Client(),
           QStringLiteral("SELECT string_agg(\"AssetID\"::text, ',') AS ids FROM \"Asset_List_BySiteBuildingLevelRoom\"("
                          "41, $1::integer, $2::integer, $3::integer, NULL, 1)"),
           {text(c.building), text(c.level), text(c.room)});
  EXPECT_EQ(rows.value(0).value(QStringLiteral("ids")), QString::fromLatin1(c.offered));
}

INSTANTIATE_TEST_SUITE_P(Places, JobAssetPlaceTest, ::testing::ValuesIn(kJobAssetPlaces),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ adding, removing

struct JobAssetWriteCase {
  const char *name;
  const char *sql;
  // Empty: the write goes through.
  const char *refusal;
};

// Adding, removing and moving are tried by insert, delete and update, as each could change which
// assets a job holds. The move changes the JobID of job asset 102 from 1 to 2, so it starts on a
// reactive job and is refused for the job it would enter. The last case updates a schedule job's
// row without touching its job or asset, and that goes through.
const JobAssetWriteCase kJobAssetWrites[] = {
    {"AddingToAReactiveJob", "INSERT INTO \"JobAsset\" (\"JobAssetID\", \"JobID\", \"AssetID\") VALUES (104, 1, 87)",
     ""},
    {"RemovingFromAReactiveJob", "SELECT \"sa_Row_Delete\"('JobAsset', '{JobAssetID}', '{102}')", ""},
    {"AddingToAScheduleJob", "INSERT INTO \"JobAsset\" (\"JobAssetID\", \"JobID\", \"AssetID\") VALUES (104, 2, 87)",
     "The assets of a job raised by a maintenance schedule cannot be added or removed in the job."},
    {"RemovingFromAScheduleJob", "SELECT \"sa_Row_Delete\"('JobAsset', '{JobAssetID}', '{103}')",
     "The assets of a job raised by a maintenance schedule cannot be added or removed in the job."},
    {"MovingIntoAScheduleJob", "SELECT * FROM \"sa_Row_Update\"('JobAsset', '{JobAssetID}', '{102}', '{JobID}', "
                                    "ARRAY['2']::text[], '{}', '{}', '{}')",
     "The assets of a job raised by a maintenance schedule cannot be added or removed in the job."},
    {"MarkingAScheduleJobsAsset", "SELECT * FROM \"sa_Row_Update\"('JobAsset', '{JobAssetID}', '{103}', '{Maintained}', "
                                    "ARRAY['true']::text[], '{}', '{}', '{}')", ""},
};

class JobAssetWriteTest : public JobAssetsProcsTest, public ::testing::WithParamInterface<JobAssetWriteCase> {};

TEST_P(JobAssetWriteTest, IsRefusedOnlyWhereItChangesAScheduleJobsAssets) {
  const JobAssetWriteCase &c = GetParam();
  // Lists each job asset with its job, "101:1,102:1,103:2" from the seed. The job is part of it so
  // that a move shows up as well as an added or missing row.
  const auto held = [this] {
    return Scalar(QStringLiteral("SELECT string_agg(concat_ws(':', \"JobAssetID\", \"JobID\"), ',' "
                                 "ORDER BY \"JobAssetID\") FROM \"JobAsset\""));
  };
  // Taken before the write, to compare with afterwards.
  const QString before = held();
  const QString refusal = Refusal(Client(), QString::fromLatin1(c.sql));
  // Tests the first character, which is the terminating zero in an empty string. For these cases
  // the absence of a refusal is what is checked, not the rows that result.
  if (!*c.refusal) {
    EXPECT_EQ(refusal, QString());
  } else {
    // Compared by its beginning, so text that follows the message in the server's error does not
    // matter.
    EXPECT_TRUE(refusal.startsWith(QString::fromLatin1(c.refusal))) << refusal.toStdString();
    EXPECT_EQ(held(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, JobAssetWriteTest, ::testing::ValuesIn(kJobAssetWrites),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------- the check-alls

TEST_F(JobAssetsProcsTest, OutstandingDefectsAreTheAssetsUnrepairedOnesWhicheverJobFoundThem) {
  // Job 2 inspected the same asset too, and found a defect of its own.
  Sql(QStringLiteral("INSERT INTO \"JobAsset\" (\"JobAssetID\", \"JobID\", \"AssetID\") VALUES (105, 2, 81)"));
  // Defects 1 and 2 are on the same asset but were found by different jobs, through job assets 101
  // and 105. Counting by job asset instead of by asset would give 1 for job asset 101, not the 2
  // expected below.
  AddDefect(1, 101, 81, false);
  AddDefect(2, 105, 81, false);
  AddDefect(3, 101, 81, true);  // repaired
  AddDefect(4, 102, 82, true);
  const auto total = [&](int jobAsset) {
    return Rows(Client(), QStringLiteral("SELECT * FROM \"JobAsset_GetOutstandingDefect_ByJobAssetID\"($1)"),
                {Int(jobAsset)})
        .value(0)
        .value(QStringLiteral("Total"));
  };
  EXPECT_EQ(total(101), QStringLiteral("2"));
  // Its single defect is repaired, and the function still answers with a row holding 0 rather than
  // with no row, which would read here as an empty string.
  EXPECT_EQ(total(102), QStringLiteral("0"));
}

// Asset 81 has two outstanding defects, 82 one repaired, 87 none and needs
// more work, with its flags set otherwise.
TEST_F(JobAssetsProcsTest, MaintainedCheckAllSetsDefectFromTheOutstandingCountAndSkipsRowsNeedingMoreWork) {
  // Job asset 104 is marked as having a defect although asset 87 has none recorded. If the
  // check-all did touch this row, it would set Defect from a count of 0 and the change would show.
  Sql(QStringLiteral("INSERT INTO \"JobAsset\" (\"JobAssetID\", \"JobID\", \"AssetID\", \"RequiresMoreWork\", "
                     "\"Defect\") VALUES (104, 1, 87, true, true)"));
  // Set against the facts on purpose: the asset's one defect is repaired, so the check-all has to
  // clear this mark, not just leave or add marks.
  Sql(QStringLiteral("UPDATE \"JobAsset\" SET \"Defect\" = true WHERE \"JobAssetID\" = 102"));
  AddDefect(1, 101, 81, false);
  AddDefect(2, 101, 81, false);
  AddDefect(3, 102, 82, true);
  Client().Exec(QStringLiteral("SELECT \"JobAsset_SetMaintained_ByJobID\"(1, true)"));
  // Joins Maintained, Defect and InspectionResult with nothing between them, so "ttFail" reads as
  // maintained, with a defect, result Fail.
  const auto marks = [&](int id) {
    const auto row = JobAsset(id);
    return row.value(QStringLiteral("Maintained")) + row.value(QStringLiteral("Defect")) +
           row.value(QStringLiteral("InspectionResult"));
  };
  EXPECT_EQ(marks(101), QStringLiteral("ttFail"));
  EXPECT_EQ(marks(102), QStringLiteral("tfPass"));
  // Left as it was: not maintained, the defect mark kept, and so no result.
  EXPECT_EQ(marks(104), QStringLiteral("ft<null>"));
  // Job asset 103 belongs to job 2 and its Defect was never set, hence the NULL in the middle; a
  // check-all on job 1 must not reach it.
  EXPECT_EQ(marks(103), QStringLiteral("f<null><null>")) << "another job's asset";

  // Unchecking keeps the defect marks, and again leaves the row needing
  // more work alone.
  Sql(QStringLiteral("UPDATE \"JobAsset\" SET \"Maintained\" = true WHERE \"JobAssetID\" = 104"));
  // Job asset 104 was set to maintained just before this, because a row already unmaintained could
  // not show whether the uncheck had skipped it.
  Client().Exec(QStringLiteral("SELECT \"JobAsset_SetMaintained_ByJobID\"(1, false)"));
  // Maintained is cleared while Defect stays true, and the result goes back to NULL because it
  // follows Maintained first.
  EXPECT_EQ(marks(101), QStringLiteral("ft<null>"));
  EXPECT_EQ(marks(102), QStringLiteral("ff<null>"));
  EXPECT_EQ(marks(104), QStringLiteral("ttFail"));
}

TEST_F(JobAssetsProcsTest, MoreWorkCheckAllMarksEveryAssetOfTheJobAndUncheckAllClearsThem) {
  const auto moreWork = [&] {
    // Takes in the job assets of both jobs, in the order 101, 102, 103, so the last value belongs
    // to job 2 and must stay false throughout. The cast to text gives whole words, "true" and
    // "false", where a plain boolean column reads "t" or "f" elsewhere in these tests.
    return Scalar(QStringLiteral("SELECT string_agg(\"RequiresMoreWork\"::text, ',' ORDER BY \"JobAssetID\") "
                                 "FROM \"JobAsset\""));
  };
  Client().Exec(QStringLiteral("SELECT \"JobAsset_SetMoreWork_ByJobID\"(1, true)"));
  EXPECT_EQ(moreWork(), QStringLiteral("true,true,false"));
  Client().Exec(QStringLiteral("SELECT \"JobAsset_SetMoreWork_ByJobID\"(1, false)"));
  EXPECT_EQ(moreWork(), QStringLiteral("false,false,false"));
}

// ----------------------------------------------------------------- the rights

TEST_F(JobAssetsProcsTest, AUserWithoutTheJobsRightsChangesNoJobAsset) {
  AddDefect(1, 101, 81, false);
  auto visitor = WithoutRights();
  // The two check-all functions are tried beside the direct insert and the general row update and
  // delete, so each way of writing used in these tests has to hold to the rights by itself. They
  // all aim at job 1, a reactive job, so the rule on schedule jobs cannot be what refuses them.
  const char *writes[] = {
      "SELECT \"JobAsset_SetMaintained_ByJobID\"(1, true)",
      "SELECT \"JobAsset_SetMoreWork_ByJobID\"(1, true)",
      "INSERT INTO \"JobAsset\" (\"JobAssetID\", \"JobID\", \"AssetID\") VALUES (104, 1, 87)",
      "SELECT * FROM \"sa_Row_Update\"('JobAsset', '{JobAssetID}', '{101}', '{NoAccess}', "
                                    "ARRAY['true']::text[], '{}', '{}', '{}')",
      "SELECT \"sa_Row_Delete\"('JobAsset', '{JobAssetID}', '{102}')",
  };
  for (const char *write : writes)
    EXPECT_FALSE(Refusal(*visitor, QString::fromLatin1(write)).isEmpty()) << write;
  // Read on the fixture's side, not through the visitor's session. A row counts when at least one
  // flag is true; NULL flags do not count, as WHERE keeps only rows whose condition is true.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAsset\" WHERE \"Maintained\" OR \"RequiresMoreWork\" "
                                  "OR \"NoAccess\"")),
            QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAsset\"")), QStringLiteral("3"));
}

TEST_F(JobAssetsProcsTest, NoFunctionOfTheTabAnswersASessionThatHasNotLoggedIn) {
  auto stranger = NotLoggedIn();
  // The reading functions are held to the same rule as those that write: without a login the call
  // must fail, and an empty result would not be enough.
  for (const char *call : {"SELECT * FROM \"Job_Asset_ByJobID\"(1)",
                           "SELECT * FROM \"Asset_List_BySiteBuildingLevelRoom\"(41, NULL, NULL, NULL, NULL, 1)",
                           "SELECT * FROM \"JobAsset_GetOutstandingDefect_ByJobAssetID\"(101)",
                           "SELECT \"JobAsset_SetMaintained_ByJobID\"(1, true)",
                           "SELECT \"JobAsset_SetMoreWork_ByJobID\"(1, true)"})
    EXPECT_FALSE(Refusal(*stranger, QString::fromLatin1(call)).isEmpty()) << call;
}

} // namespace
