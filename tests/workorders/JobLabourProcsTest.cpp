// The server's side of a job's labour: its functions refuse a session that
// has not logged in; a priced-up job's lines change only with the right to
// edit priced-up jobs; Move Labour checks the right, the edit lock of both
// jobs and the priced-up state, and leaves the line where it was when it
// refuses; the rates, work types and a line's edit rights as the dialog
// reads them.

#include "JobsFixture.h"

#include "Exceptions.h"

namespace {

using ::PrintTo;

class JobLabourProcsTest : public JobsTest {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    // Contact 31 has work type 2 as default although the company's first work type row is type 1,
    // so a list in plain id order would fail the test of the default. Work type 1 has two start
    // dates, and only the later one has an after hours rate.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (20, 'Sparks Electrical');
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") VALUES (1, 'Electrical'), (2, 'Data cabling');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "DefaultWorkTypeID")
VALUES (31, 20, 'Sam', 'Sparks', 2);
INSERT INTO "CompanyWorkType" ("CompanyWorkTypeID", "CompanyID", "WorkTypeID") VALUES (1, 20, 1), (2, 20, 2);
INSERT INTO "CompanyWorkTypeDate" ("CompanyWorkTypeDateID", "CompanyWorkTypeID", "StartDate") VALUES
  (1, 1, '2026-01-01'), (2, 1, '2026-07-01');
INSERT INTO "LU_RateType" ("RateTypeID", "RateDesc") VALUES (1, 'Normal'), (2, 'After hours');
INSERT INTO "CompanyWorkTypeDateRate" ("CompanyWorkTypeDateRateID", "CompanyWorkTypeDateID", "RateTypeID",
                                       "CostRate", "MarkupPercent", "ChargeRate") VALUES
  (1, 1, 1, 40, 50, 60), (2, 2, 1, 45, 0, 70), (3, 2, 2, 80, 50, 120);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "IssuedToCompanyID", "PricedUp") VALUES
  (701, 1, 'Caller', 20, false), (702, 1, 'Caller', 20, false), (703, 1, 'Caller', 20, true);
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "CompanyContactID", "Hours", "Minutes", "LabourHours")
VALUES (801, 701, 31, 2, 30, 2.5), (803, 703, 31, 1, 0, 1);
)SQL"));
  }

  QString JobOf(int line) const {
    return Scalar(QStringLiteral("SELECT coalesce(\"JobID\"::text, '<none>') FROM \"JobLabour\" "
                                 "WHERE \"JobLabourID\" = $1"),
                  {Int(line)});
  }
};

// ---------------------------------------------------------------- not logged in

TEST_F(JobLabourProcsTest, EveryFunctionRefusesASessionThatHasNotLoggedIn) {
  // The ids passed here all exist in the seed, so a function that skipped its login check would
  // have rows to return, delete or move. The list is kept by hand: a new labour function is only
  // covered once its call is added.
  const char *const calls[] = {
      R"(SELECT * FROM "Job_Labour_ByJobID"(701))",
      R"(SELECT * FROM "JobLabour_Detail_ByJobLabourID"(801))",
      R"(SELECT "JobLabour_Delete"(801))",
      R"(SELECT * FROM "Job_CheckEditRightForLabour"(801))",
      R"(SELECT * FROM "LU_RateType_CostList"("CostCompanyID" => 20, "WorkTypeID" => 1))",
      R"(SELECT * FROM "Company_WorkType_ByCompanyContactID"(31))",
      R"(SELECT * FROM "Job_List_BySupplier"(20))",
      R"(SELECT "Job_MoveLabour"(801, 702))",
  };
  auto anonymous = NotLoggedIn();
  // Refusal gives the server's error text, or an empty string when the statement went through. Any
  // text will do here. EXPECT lets the loop go on after a failure, and the streamed call says
  // which function let the session in.
  for (const char *call : calls)
    EXPECT_NE(Refusal(*anonymous, QString::fromLatin1(call)), QString()) << call;
  EXPECT_EQ(JobOf(801), QStringLiteral("701"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobLabour\"")), QStringLiteral("2"));
}

// ---------------------------------------------------------------- priced up

struct LabourPricedUpCase {
  // Becomes the last part of the test's name, so it must be unique within the table and hold only
  // letters and digits.
  const char *label;
  const char *statement;
  // False puts EditPricedUpAction on the list of denied rights; all other rights stay.
  bool withRight;
  bool refused;
};


class JobLabourPricedUpTest : public JobLabourProcsTest, public ::testing::WithParamInterface<LabourPricedUpCase> {};

TEST_P(JobLabourPricedUpTest, APricedUpJobsLabourChangesOnlyWithTheRight) {
  const LabourPricedUpCase &c = GetParam();
  // Staff takes the rights to deny, not those to grant, so the empty list is the user who may do
  // everything the form offers.
  TADOConnection &staff = Staff(c.withRight ? QStringList{} : QStringList{QStringLiteral("EditPricedUpAction")});
  const QString before = Scalar(QStringLiteral(
      "SELECT string_agg(\"JobLabourID\" || ':' || \"JobID\" || ':' || \"Hours\", ',' ORDER BY \"JobLabourID\") "
      "FROM \"JobLabour\""));
  const QString refusal = Refusal(staff, QString::fromLatin1(c.statement));
  const QString after = Scalar(QStringLiteral(
      "SELECT string_agg(\"JobLabourID\" || ':' || \"JobID\" || ':' || \"Hours\", ',' ORDER BY \"JobLabourID\") "
      "FROM \"JobLabour\""));
  if (c.refused) {
    // The wording is checked so that a refusal for some other reason, such as a mistyped
    // statement, does not pass as the priced-up rule.
    EXPECT_TRUE(refusal.contains(QStringLiteral("priced up"))) << refusal.toStdString();
    EXPECT_EQ(after, before);
  } else {
    EXPECT_EQ(refusal, QString());
    // A statement that raises no error but does nothing must fail too, so an allowed change has to
    // show in the string.
    EXPECT_NE(after, before);
  }
}

// Both directions of a move are here because either job may be the priced-up one: 801 goes from
// open 701 to 703, and 803 from 703 to open 701. The change of hours goes through the general row
// update, not a labour function, so the rule has to hold for that path as well.
INSTANTIATE_TEST_SUITE_P(
    Lines, JobLabourPricedUpTest,
    ::testing::Values(
        LabourPricedUpCase{"AddToAnOpenJob", R"(INSERT INTO "JobLabour" ("JobID", "Hours") VALUES (701, 1))", false, false},
        LabourPricedUpCase{"AddToAPricedUpJob", R"(INSERT INTO "JobLabour" ("JobID", "Hours") VALUES (703, 1))", false,
                     true},
        LabourPricedUpCase{"AddToAPricedUpJobWithTheRight", R"(INSERT INTO "JobLabour" ("JobID", "Hours") VALUES (703, 1))",
                     true, false},
        LabourPricedUpCase{"ChangeOnAPricedUpJob", R"(SELECT * FROM "sa_Row_Update"('JobLabour', '{JobLabourID}', '{803}', '{Hours}', ARRAY['5']::text[], '{}', '{}', '{}'))", false,
                     true},
        LabourPricedUpCase{"DeleteFromAPricedUpJob", R"(SELECT "JobLabour_Delete"(803))", false, true},
        LabourPricedUpCase{"DeleteFromAPricedUpJobWithTheRight", R"(SELECT "JobLabour_Delete"(803))", true, false},
        LabourPricedUpCase{"MoveOntoAPricedUpJob", R"(SELECT "Job_MoveLabour"(801, 703))", false, true},
        LabourPricedUpCase{"MoveOffAPricedUpJob", R"(SELECT "Job_MoveLabour"(803, 701))", false, true}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- Move Labour

TEST_F(JobLabourProcsTest, MoveLabourMovesTheLineToTheOtherJob) {
  TADOConnection &staff = Staff();
  EXPECT_EQ(Refusal(staff, QStringLiteral("SELECT \"Job_MoveLabour\"(801, 702)")), QString());
  EXPECT_EQ(JobOf(801), QStringLiteral("702"));
  // The locks were the statement's own: the jobs are free again.
  EXPECT_EQ(Rows(staff, QStringLiteral("SELECT coalesce(\"LockedBy\", '<free>') AS v "
                                       "FROM \"sa_RecordLock_Holder\"('Job', 702)"))
                .first()
                .value(QStringLiteral("v")),
            QStringLiteral("<free>"));
}

TEST_F(JobLabourProcsTest, MoveLabourRefusesAJobAnotherUserIsEditing) {
  TADOConnection &other = Client();
  // The lock has to outlive the statement that takes it, and the open transaction keeps it until
  // the ROLLBACK below.
  other.Exec(QStringLiteral("BEGIN"));
  // Without the lock the refusal below would prove nothing, so the test stops here if it was not
  // acquired.
  ASSERT_EQ(Rows(other, QStringLiteral("SELECT \"Acquired\"::text AS v FROM \"sa_RecordLock_Acquire\"('Job', 702)"))
                .first()
                .value(QStringLiteral("v")),
            QStringLiteral("true"));
  TADOConnection &staff = Staff();
  // Job 702 is the target of the move; the source, 701, is free. The message must name the locked
  // job and its holder.
  EXPECT_TRUE(Refusal(staff, QStringLiteral("SELECT \"Job_MoveLabour\"(801, 702)"))
                  .contains(QStringLiteral("Job 702 is being edited by workflow_clerk")));
  EXPECT_EQ(JobOf(801), QStringLiteral("701"));
  other.Exec(QStringLiteral("ROLLBACK"));
  // The very same statement now succeeds, which shows that the other session's lock was the only
  // thing in its way.
  EXPECT_EQ(Refusal(staff, QStringLiteral("SELECT \"Job_MoveLabour\"(801, 702)")), QString());
  EXPECT_EQ(JobOf(801), QStringLiteral("702"));
}

TEST_F(JobLabourProcsTest, MoveLabourRefusesAUserWithoutTheRight) {
  // Only the move right is denied, so the refusal can't come from the rights to change jobs, which
  // the next test takes away instead.
  TADOConnection &staff = Staff({QStringLiteral("MoveLabourAction")});
  EXPECT_TRUE(Refusal(staff, QStringLiteral("SELECT \"Job_MoveLabour\"(801, 702)"))
                  .contains(QStringLiteral("You do not have the right to move labour.")));
  EXPECT_EQ(JobOf(801), QStringLiteral("701"));
}

TEST_F(JobLabourProcsTest, MoveLabourRefusesAUserWhoMayNotChangeJobs) {
  // MoveLabourAction stays granted here: the right to move is not enough for a user who may
  // neither create, edit nor save jobs.
  TADOConnection &staff = Staff({QStringLiteral("NewJobAction"), QStringLiteral("EditJobAction"),
                                 QStringLiteral("SaveJobAction")});
  EXPECT_NE(Refusal(staff, QStringLiteral("SELECT \"Job_MoveLabour\"(801, 702)")), QString());
  EXPECT_EQ(JobOf(801), QStringLiteral("701"));
}

// ---------------------------------------------------------------- rates and rights

TEST_F(JobLabourProcsTest, TheRateListHoldsTheRatesInForceOnTheDate) {
  // Writes each rate as "name cost/charge" and joins them in the order the server returned them,
  // so the comparisons below hold the order as well as the values.
  const auto rates = [&](const char *date) {
    QStringList out;
    for (const auto &row : Rows(Client(),
                                QStringLiteral("SELECT * FROM \"LU_RateType_CostList\"(\"CostCompanyID\" => 20, "
                                               "\"WorkTypeID\" => 1, \"Date\" => $1::timestamp)"),
                                {SqlParam::Text(QByteArray(date))}))
      out << row.value(QStringLiteral("RateDesc")) + QLatin1Char(' ') + row.value(QStringLiteral("CostRate")) +
                 QLatin1Char('/') + row.value(QStringLiteral("ChargeRate"));
    return out.join(QLatin1Char('|')).toStdString();
  };
  // 1 March lies between the two start dates, so only the set of 1 January applies: its single
  // rate costs 40 and charges 60.
  EXPECT_EQ(rates("2026-03-01"), "Normal 40.0000/60.0000");
  // A start date counts from its own day, and the newer set replaces the older one whole: Normal
  // is 45/70 and no longer 40/60. After hours comes first although its type id is 2, so the order
  // is not that of the ids.
  EXPECT_EQ(rates("2026-07-01"), "After hours 80.0000/120.0000|Normal 45.0000/70.0000");
  // The day before the first start date has no set in force, which gives an empty list and not the
  // nearest later rates.
  EXPECT_EQ(rates("2025-12-31"), "");
}

TEST_F(JobLabourProcsTest, TheTechniciansWorkTypesComeWithTheirDefaultFirst) {
  const auto rows =
      Rows(Client(), QStringLiteral("SELECT * FROM \"Company_WorkType_ByCompanyContactID\"(31)"));
  // The rows are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].value(QStringLiteral("WorkTypeDescription")), QStringLiteral("Data cabling"));
  EXPECT_EQ(rows[0].value(QStringLiteral("DefaultWorkType")), QStringLiteral("t"));
  EXPECT_EQ(rows[1].value(QStringLiteral("DefaultWorkType")), QStringLiteral("f"));
}

// One line, the state it is put in and the two answers expected. Cost and charge are PostgreSQL's
// text for a boolean, "t" or "f".
struct LabourEditRightCase {
  const char *label;
  const char *setUp; // owner's SQL run first; null: none
  const char *denied; // rights of the job form denied, separated by commas; null: none
  int line;
  const char *cost;
  const char *charge;
};


class JobLabourEditRightTest : public JobLabourProcsTest, public ::testing::WithParamInterface<LabourEditRightCase> {};

TEST_P(JobLabourEditRightTest, SaysWhatTheUserMayChange) {
  const LabourEditRightCase &c = GetParam();
  // The owner's change is made before the user is set up and asks, so the function sees the line
  // in its final state.
  if (c.setUp)
    Sql(QString::fromLatin1(c.setUp));
  TADOConnection &staff =
      Staff(c.denied ? QString::fromLatin1(c.denied).split(QLatin1Char(',')) : QStringList{});
  const auto row = Rows(staff, QStringLiteral("SELECT * FROM \"Job_CheckEditRightForLabour\"($1)"), {Int(c.line)});
  ASSERT_EQ(row.size(), 1);
  EXPECT_EQ(row[0].value(QStringLiteral("CanEditCost")), QString::fromLatin1(c.cost));
  EXPECT_EQ(row[0].value(QStringLiteral("CanEditCharge")), QString::fromLatin1(c.charge));
}

// The two answers move apart: a purchase invoice closes only the cost, and a denied
// EditChargeAction only the charge. A priced-up job without its right, or a user who may not
// change jobs, loses both.
INSTANTIATE_TEST_SUITE_P(
    Lines, JobLabourEditRightTest,
    ::testing::Values(
        LabourEditRightCase{"AnOpenLine", nullptr, nullptr, 801, "t", "t"},
        LabourEditRightCase{"ALineOnAPurchaseInvoice", R"(SELECT * FROM "sa_Row_Update"('JobLabour', '{JobLabourID}', '{801}', '{PurchaseInvoiceID}', ARRAY['9']::text[], '{}', '{}', '{}'))",
                      nullptr, 801, "f", "t"},
        LabourEditRightCase{"WithoutTheRightToSeeCharges", nullptr, "EditChargeAction", 801, "t", "f"},
        LabourEditRightCase{"APricedUpJobWithoutTheRight", nullptr, "EditPricedUpAction", 803, "f", "f"},
        LabourEditRightCase{"APricedUpJobWithTheRight", nullptr, nullptr, 803, "t", "t"},
        LabourEditRightCase{"AUserWhoMayNotChangeJobs", nullptr, "NewJobAction,EditJobAction,SaveJobAction", 801, "f", "f"},
        LabourEditRightCase{"NoSuchLine", nullptr, nullptr, 999, "f", "f"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
