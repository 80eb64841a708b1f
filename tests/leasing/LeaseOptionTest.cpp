// The lease form's options, securities, tasks and sub-leases on a real
// server: an option's commencement after the lease's or the last option's
// expiry, option numbers after a delete, exercising an option (the lease's
// term and its yearly reviews), Create Review without duplicates, an
// option's job list, a sub-lease comment without a sub-lease, the security
// total, and the writes refused to a user without the lease form's rights
// and before login.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "Connection.h"
#include "FrmLease.h"
#include "LeaseOptionPages.h"
#include "LeaseReviewPage.h"
#include "Parameters.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Lease 601 runs from 1 July 2020 to 30 June 2025 at 48,000 a year with a
// rent charge; jobs 3, 120 and 130 exist.
const char *const kOptionData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe debtor');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (41, 'One Shop');
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "NettAreaSqm", "PercentOfTotalNettArea",
                           "InActive") VALUES (51, 41, 'Shop 1', 400, 25, false);
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc") VALUES (1, 'Fixed'), (3, 'Market');
INSERT INTO "Lease" ("LeaseID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID", "StartDate", "ExpiryDate",
                     "RentPA") VALUES (601, 41, 51, 11, 72, '2020-07-01', '2025-06-30', 48000);
INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA") VALUES (601, 1, NULL);
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (3, 1, 'A'), (120, 1, 'B'), (130, 1, 'C');
)SQL";

// Fixture for the option tests. Each one starts from lease 601 with the form class registered and
// a user logged in, works through the open form or its datasets, saves, and then mostly reads the
// tables with Options() or Reviews(), so the checks see what was stored and not just what the form
// shows.
class LeaseOptionTest : public RecordFormTest {
protected:
  void SetUp() override {
    // The base set-up comes first and the log-in last, so the data is in place and the lease form
    // registered before the user's session begins.
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kOptionData));
    RegisterLeaseForms();
    LogIn(S("leaser"), S("Secret-1"), 1);
  }
  void TearDown() override {
    // Undoes the registration from SetUp before the base fixture is torn down, so the next test
    // can register the form class again.
    UnregisterFormClass(S("TLeaseFrm"));
    RecordFormTest::TearDown();
  }
  // Returns null when the form does not open, so callers assert on the pointer first. It does not
  // check that editing began; a test that depends on this asserts FormState itself.
  TLeaseFrm *LeaseInEdit() {
    TLeaseFrm *form = Open<TLeaseFrm>(S("TLeaseFrm"), 601);
    if (form)
      Edit(*form);
    return form;
  }
  // Gives number:date pairs in number order, such as "1:2025-07-01,2:2030-07-01". string_agg
  // yields null over no rows, which coalesce turns into an empty string.
  QString Options() const {
    return Scalar(S("SELECT coalesce(string_agg(concat(\"OptionNumber\", ':', \"OptionDate\"), ',' "
                    "ORDER BY \"OptionNumber\"), '') FROM \"LeaseOption\" WHERE \"LeaseID\" = 601"));
  }
  // Lists the review dates in order without removing repeats, so a review made twice for one year
  // shows as the same date twice.
  QString Reviews() const {
    return Scalar(S("SELECT coalesce(string_agg(\"ReviewDate\"::text, ',' ORDER BY \"ReviewDate\"), '') "
                    "FROM \"LeaseReview\" WHERE \"LeaseID\" = 601"));
  }
};

// --- adding options ----------------------------------------------------------------------

TEST_F(LeaseOptionTest, AnOptionCommencesTheDayAfterTheLeaseOrTheLastOptionExpires) {
  TLeaseFrm *form = LeaseInEdit();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->FormState, fsEdit);
  TLeaseOptionPages &pages = *form->OptionPages;
  auto *add = form->findChild<QPushButton *>(S("AddOptionBtn"));
  ASSERT_NE(add, nullptr);
  // The lease has no option yet, so the first one follows the lease's own expiry: 2025-06-30 gives
  // 2025-07-01.
  add->click();
  // The second option is dated from this expiry, 2030-06-30 giving 2030-07-01. The test does not
  // post the row itself, so the second click has to take account of a value that was only just
  // entered.
  pages.LeaseOptionSP->FieldByName(u"ExpiryDate").SetValue(QDate(2030, 6, 30));
  add->click();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Options(), S("1:2025-07-01,2:2030-07-01"));
}

TEST_F(LeaseOptionTest, ANewOptionIsNumberedAfterTheHighestNotTheCount) {
  // Two options are needed to tell the rules apart. Once option 1 is deleted the count is 1 and
  // the highest number is 2, so numbering by count would give a second option 2, while numbering
  // after the highest gives 3.
  Sql(S("INSERT INTO \"LeaseOption\" (\"LeaseOptionID\", \"LeaseID\", \"OptionNumber\", \"OptionDate\", "
        "\"ExpiryDate\") VALUES (901, 601, 1, '2025-07-01', '2030-06-30'), (902, 601, 2, '2030-07-01', '2035-06-30')"));
  TLeaseFrm *form = LeaseInEdit();
  ASSERT_NE(form, nullptr);
  TLeaseOptionPages &pages = *form->OptionPages;
  // The delete works on the selected option, so row 901 has to be made current first.
  ASSERT_TRUE(pages.LeaseOptionSP->Locate(S("LeaseOptionID"), 901));
  // The question is asked while the delete action runs, so the expected text and its answer are
  // scripted before the trigger.
  messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you would like to delete the selected lease option?"),
                  mrYes);
  pages.Options->DeleteAction->trigger();
  pages.Options->NewAction->trigger();
  Save(*form);
  // Option 3 starts the day after option 2 expires, 2035-06-30 giving 2035-07-01.
  EXPECT_EQ(Options(), S("2:2030-07-01,3:2035-07-01"));
}

// --- exercising --------------------------------------------------------------------------

struct ExerciseCase {
  const char *label;
  // Text stored as the PopulateLeaseReview setting, "True" or "False".
  const char *option;
  // The result expected from Reviews(); empty when no review may be made.
  const char *reviews;
};

class LeaseOptionExerciseTest : public LeaseOptionTest, public ::testing::WithParamInterface<ExerciseCase> {};

TEST_P(LeaseOptionExerciseTest, TickingExercisedMakesTheOptionsTermTheLeases) {
  const ExerciseCase &c = GetParam();
  // Set before the form opens, so the form finds the case's value whenever it reads the setting.
  SetOption(S("PopulateLeaseReview"), QString::fromLatin1(c.option));
  Sql(S("INSERT INTO \"LeaseOption\" (\"LeaseOptionID\", \"LeaseID\", \"OptionNumber\", \"OptionDate\", "
        "\"ExpiryDate\") VALUES (901, 601, 1, '2025-07-01', '2030-06-30')"));
  TLeaseFrm *form = LeaseInEdit();
  ASSERT_NE(form, nullptr);
  auto *exercised = form->findChild<QCheckBox *>(S("ExercisedCB"));
  ASSERT_NE(exercised, nullptr);
  // Qt ignores click() on a disabled button, so without this check a disabled box would only show
  // up later as unchanged lease dates.
  ASSERT_TRUE(exercised->isEnabled());
  exercised->click();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // The lease has one option, so the join gives one row. The lease's term moves from 2020-07-01 to
  // 2025-06-30 on to the option's 2025-07-01 to 2030-06-30, and concat writes the ticked flag as
  // "t".
  EXPECT_EQ(Scalar(S("SELECT concat(l.\"StartDate\", '|', l.\"ExpiryDate\", '|', o.\"Exercised\") FROM \"Lease\" l "
                     "JOIN \"LeaseOption\" o USING (\"LeaseID\") WHERE l.\"LeaseID\" = 601")),
            S("2025-07-01|2030-06-30|t"));
  EXPECT_EQ(Reviews(), QString::fromLatin1(c.reviews));
}

// The option's five years give a review on each 1 July from 2025 to 2029; 1 July 2030 falls after
// the expiry. With the setting off the lease still takes the new term, but no review is made.
INSTANTIATE_TEST_SUITE_P(
    Options, LeaseOptionExerciseTest,
    ::testing::Values(ExerciseCase{"reviews_populated", "True",
                                   "2025-07-01,2026-07-01,2027-07-01,2028-07-01,2029-07-01"},
                      ExerciseCase{"reviews_not_populated", "False", ""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LeaseOptionTest, CreateReviewAddsOnlyTheYearsWithoutAReview) {
  // Three years, so reviews fall due on 1 July of 2025, 2026 and 2027.
  Sql(S("INSERT INTO \"LeaseOption\" (\"LeaseOptionID\", \"LeaseID\", \"OptionNumber\", \"OptionDate\", "
        "\"ExpiryDate\") VALUES (901, 601, 1, '2025-07-01', '2028-06-30')"));
  // The middle year already has its review. A run that ignored it would list 2026-07-01 twice, and
  // one that stopped at the first existing review would leave out 2027.
  Sql(S("INSERT INTO \"LeaseReview\" (\"LeaseReviewID\", \"LeaseID\", \"ReviewDate\") VALUES (701, 601, '2026-07-01')"));
  TLeaseFrm *form = LeaseInEdit();
  ASSERT_NE(form, nullptr);
  // The option is not exercised here, so the dates come from the option's term while the lease
  // still has its own from 2020.
  form->OptionPages->PopulateReviewAction->trigger();
  Save(*form);
  EXPECT_EQ(Reviews(), S("2025-07-01,2026-07-01,2027-07-01"));
}

// --- lists --------------------------------------------------------------------------------

TEST_F(LeaseOptionTest, AnOptionsJobListLeavesOutTheJobsNotListed) {
  // Job 120 is held on the option row itself, not in LeaseOptionJob, and still belongs in the
  // list.
  Sql(S("INSERT INTO \"LeaseOption\" (\"LeaseOptionID\", \"LeaseID\", \"OptionNumber\", \"JobID\") "
        "VALUES (901, 601, 1, 120)"));
  // Job 3 exists in the Job table, so only its false Listed flag can keep it out of the text.
  Sql(S("INSERT INTO \"LeaseOptionJob\" (\"LeaseOptionJobID\", \"LeaseOptionID\", \"JobID\", \"Listed\") "
        "VALUES (1, 901, 3, false), (2, 901, 130, true)"));
  TLeaseFrm *form = Open<TLeaseFrm>(S("TLeaseFrm"), 601);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->OptionPages->LeaseOptionSP->FieldByName(u"cJobLink").AsString(), S("120, 130"));
}

TEST_F(LeaseOptionTest, ASubLeaseCommentNeedsASubLease) {
  TLeaseFrm *form = LeaseInEdit();
  ASSERT_NE(form, nullptr);
  // The test data holds no sub-lease, so the new comment has no parent to belong to. The count
  // after saving shows that no row was written in spite of the message.
  messages.Expect(TMsgDlgType::mtInformation, S("Please insert a sub lease then try again."));
  form->OptionPages->SubLeaseComments->NewAction->trigger();
  Save(*form);
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"SubLeaseComment\"")), S("0"));
}

TEST_F(LeaseOptionTest, TheSecurityTotalSumsEveryRow) {
  Sql(S("INSERT INTO \"LeaseSecurity\" (\"LeaseSecurityID\", \"LeaseID\", \"Amount\") VALUES "
        "(1, 601, 1000.5), (2, 601, 250.25)"));
  TLeaseFrm *form = LeaseInEdit();
  ASSERT_NE(form, nullptr);
  // Money is shown with four decimals: 1000.5 + 250.25 is "1250.7500".
  EXPECT_EQ(form->OptionPages->SecurityTotalLbl->text(), S("1250.7500"));
  form->OptionPages->Securities->NewAction->trigger();
  form->OptionPages->LeaseSecuritySP->FieldByName(u"Amount").SetValue(S("0.25"));
  // The label has to follow the post and not wait for the save: 1250.75 + 0.25 gives 1251.0000.
  // The same sum is then read from the table after saving.
  form->OptionPages->LeaseSecuritySP->Post();
  EXPECT_EQ(form->OptionPages->SecurityTotalLbl->text(), S("1251.0000"));
  Save(*form);
  EXPECT_EQ(Scalar(S("SELECT sum(\"Amount\") FROM \"LeaseSecurity\"")), S("1251.0000"));
}

// --- rights -----------------------------------------------------------------------------

const char *const kOptionWrites[] = {
    "INSERT INTO \"LeaseOption\" (\"LeaseOptionID\", \"LeaseID\", \"OptionNumber\") VALUES (905, 601, 9)",
    "SELECT \"sa_Row_Delete\"('SubLease', '{SubLeaseID}', '{1}')",
    ("SELECT * FROM \"sa_Row_Update\"('LeaseOption', '{LeaseOptionID}', '{901}', '{Exercised}', '{true}', '{}', "
     "'{}', '{}')"),
    "SELECT * FROM \"sa_Row_Update\"('SubLease', '{SubLeaseID}', '{1}', '{RentalAmount}', '{1}', '{}', '{}', '{}')",
};
// Joins each option's key and exercised flag to the sub-lease rents. Every write in kOptionWrites
// would alter this text: a new key 905, a missing sub-lease, a flag set on 901, or a rent of 1 in
// place of 100.
const char *const kOptionState = "SELECT concat((SELECT string_agg(concat(\"LeaseOptionID\", \"Exercised\"), ',') "
                                 "FROM \"LeaseOption\"), '|', (SELECT string_agg(\"RentalAmount\"::text, ',') "
                                 "FROM \"SubLease\"))";

struct OptionAttackCase {
  const char *label;
  // True uses a logged-in user without the lease form's rights; false a connection that has not
  // logged in.
  bool loggedIn;
};

class LeaseOptionAttackTest : public LeaseOptionTest, public ::testing::WithParamInterface<OptionAttackCase> {};

TEST_P(LeaseOptionAttackTest, EveryOptionWriteIsRefused) {
  const OptionAttackCase &c = GetParam();
  // Option 901 and sub-lease 1 are the rows the updates and the delete aim at. Without them those
  // calls would have nothing to change and the comparison at the end would prove little.
  Sql(S("INSERT INTO \"LeaseOption\" (\"LeaseOptionID\", \"LeaseID\", \"OptionNumber\") VALUES (901, 601, 1)"));
  Sql(S("INSERT INTO \"SubLease\" (\"SubLeaseID\", \"LeaseID\", \"RentalAmount\") VALUES (1, 601, 100)"));
  // Taken after the inserts and compared after the last call, so a call that reports failure but
  // has still changed a row is caught.
  const QString before = Scalar(QString::fromLatin1(kOptionState));
  auto client =
      c.loggedIn ? OrdinaryClient(S("option_stranger"), S("Secret-1"), {S("TLeaseFrm")}) : ClientNotLoggedIn();
  // EXPECT lets the loop go on after an accepted call, and the streamed text names the call in
  // question.
  for (const char *call : kOptionWrites)
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(call)).isEmpty()) << call;
  // Reading the options is only checked before login; this test makes no claim about reading by
  // the logged-in user.
  if (!c.loggedIn)
    EXPECT_FALSE(FailureState(*client, S("SELECT * FROM \"Lease_Option_ByLeaseID\"(601)")).isEmpty());
  EXPECT_EQ(Scalar(QString::fromLatin1(kOptionState)), before);
}

INSTANTIATE_TEST_SUITE_P(Sessions, LeaseOptionAttackTest,
                         ::testing::Values(OptionAttackCase{"without_the_lease_forms_rights", true},
                                           OptionAttackCase{"not_logged_in", false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
