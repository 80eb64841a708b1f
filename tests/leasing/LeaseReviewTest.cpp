// The lease form's reviews on a real server: the yearly reviews of a term,
// Add Lease Review a year after the last, the first review's rent charge,
// later reviews copying the charges before them, the percentage and CPI
// recalculation after a charge is posted, the delete question, the notice's
// response date, the summary's columns and grid, and the review procedures
// refused to a user without the lease form's rights and before login.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "Connection.h"
#include "FrmLease.h"
#include "LeaseReviewPage.h"
#include "Parameters.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QAction>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Lease 601 lets tenancy 51 of site 41 to debtor 72 with a rent charge;
// review types are fixed (1), a percentage (2), market (3) and CPI (5),
// whose index was 100 in 2020 and 110 from July 2021.
const char *const kReviewData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe debtor');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (41, 'One Shop');
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "NettAreaSqm", "PercentOfTotalNettArea",
                           "InActive") VALUES (51, 41, 'Shop 1', 400, 25, false);
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc", "CPI", "ConversionFactor") VALUES
  (1, 'Fixed', false, NULL), (2, 'Percentage', false, NULL), (3, 'Market', false, NULL), (5, 'CPI', true, 1);
INSERT INTO "sa_CPISetting" ("CPISettingID", "ChangeDate") VALUES (1, '2020-01-01'), (2, '2021-07-01');
INSERT INTO "sa_CPISettingIndex" ("CPISettingID", "ReviewTypeID", "CPIIndex", "CPIDisplay") VALUES
  (1, 5, 100, 100), (2, 5, 110, 110);
INSERT INTO "Lease" ("LeaseID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID", "StartDate", "ExpiryDate",
                     "RentPA") VALUES (601, 41, 51, 11, 72, '2020-07-01', '2025-06-30', 48000);
INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA") VALUES (601, 1, NULL);
)SQL";

// Fixture for the review tests. Lease() opens the form, Set() changes a lease field through the
// form's dataset, TwoReviews() puts known reviews straight into the tables, and Reviews() reads
// back what was stored. Rows from TwoReviews() must be inserted before the form opens if the form
// is to load them.
class LeaseReviewTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kReviewData));
    RegisterLeaseForms();
    LogIn(S("leaser"), S("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(S("TLeaseFrm"));
    RecordFormTest::TearDown();
  }
  // Opens the lease without starting an edit. A test that changes something calls Edit itself, and
  // one that only looks, such as the summary test, leaves the form browsing.
  TLeaseFrm *Lease(qint64 key = 601) { return Open<TLeaseFrm>(S("TLeaseFrm"), key); }
  static void Set(TLeaseFrm &form, const char16_t *name, const QVariant &value) {
    // Edit is called only from the browse state, so several fields can be set within one edit.
    // Nothing is posted here; that is left to the caller's save.
    if (form.LeaseDetailSP->State() == TDataSetState::dsBrowse)
      form.LeaseDetailSP->Edit();
    form.LeaseDetailSP->FieldByName(name).SetValue(value);
  }
  // Two reviews of lease 601, the first a fixed rent of 1000 a year.
  void TwoReviews(int secondType, const char *secondPercent) {
    // The reviews lie exactly one year apart, on either side of the CPI change of July 2021.
    Sql(S("INSERT INTO \"LeaseReview\" (\"LeaseReviewID\", \"LeaseID\", \"ReviewDate\", \"ReviewStatusID\") VALUES "
          "(701, 601, '2020-07-01', 3), (702, 601, '2021-07-01', 3)"));
    // Charge 802 starts at 1234, which is neither 1000 nor 1000 raised by 10 percent. A
    // recalculated value of 1100 and a value left alone can therefore be told apart.
    Sql(S("INSERT INTO \"LeaseReviewCharge\" (\"LeaseReviewChargeID\", \"LeaseReviewID\", \"ChargeTypeID\", "
          "\"ReviewTypeID\", \"ReviewValue\", \"ReviewPercentage\") VALUES "
          "(801, 701, 1, 1, 1000, 0), (802, 702, 1, $1, 1234, $2)"),
        {Int(secondType), Text(QString::fromLatin1(secondPercent))});
  }
  // Gives date:flag pairs in date order, where the flag is ChargeFee written as t or f, for
  // example "2020-07-01:f,2021-07-01:t". No reviews give an empty string.
  QString Reviews() const {
    return Scalar(S("SELECT coalesce(string_agg(concat(r.\"ReviewDate\", ':', r.\"ChargeFee\"), ',' "
                    "ORDER BY r.\"ReviewDate\"), '') FROM \"LeaseReview\" r WHERE r.\"LeaseID\" = 601"));
  }
};

// --- yearly reviews ----------------------------------------------------------------------

struct YearlyCase {
  const char *label;
  // Text of the PopulateLeaseReview setting for the case.
  const char *option;
  const char *expiry; // empty: none
  // The result expected from Reviews(). When it is empty the check on the first review's charge is
  // skipped too, as there is no row to read.
  const char *reviews;
};

class LeaseYearlyReviewTest : public LeaseReviewTest, public ::testing::WithParamInterface<YearlyCase> {};

TEST_P(LeaseYearlyReviewTest, EnteringTheRentMakesAReviewForEachWholeYear) {
  const YearlyCase &c = GetParam();
  SetOption(S("PopulateLeaseReview"), QString::fromLatin1(c.option));
  // nullif turns the empty text into null before the cast; casting an empty string to a date would
  // be an error. It runs before the form opens, so the form loads the case's expiry.
  Sql(S("UPDATE \"Lease\" SET \"ExpiryDate\" = nullif($1, '')::date WHERE \"LeaseID\" = 601"),
      {Text(QString::fromLatin1(c.expiry))});
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Entering a rent is what sets off the yearly reviews. 60000 differs from the stored 48000, so
  // the charge check can tell that the new rent was used.
  Set(*form, u"RentPA", 60000);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Reviews(), QString::fromLatin1(c.reviews));
  // The first review's rent is reviewed by type 3 at the lease's rent.
  if (*c.reviews)
    EXPECT_EQ(Scalar(S("SELECT concat(c.\"ReviewTypeID\", '|', c.\"ReviewPercentage\", '|', c.\"ReviewValue\") "
                       "FROM \"LeaseReviewCharge\" c JOIN \"LeaseReview\" r USING (\"LeaseReviewID\") "
                       "WHERE r.\"LeaseID\" = 601 AND c.\"ChargeTypeID\" = 1 ORDER BY r.\"ReviewDate\" LIMIT 1")),
              S("3|0.0000|60000.0000"));
}

// From 2020-07-01 to 2025-06-30 there are five whole years, so reviews start on 1 July 2020 to
// 2024, and only the first has ChargeFee off. Up to 2020-12-31 no whole year fits and none is
// made. Without an expiry only the review at the start is made.
INSTANTIATE_TEST_SUITE_P(
    Terms, LeaseYearlyReviewTest,
    ::testing::Values(YearlyCase{"five_years", "True", "2025-06-30",
                                 "2020-07-01:f,2021-07-01:t,2022-07-01:t,2023-07-01:t,2024-07-01:t"},
                      YearlyCase{"half_a_year", "True", "2020-12-31", ""},
                      YearlyCase{"no_expiry", "True", "", "2020-07-01:f"},
                      YearlyCase{"option_off", "False", "2025-06-30", ""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LeaseReviewTest, ALeaseWithAReviewGetsNoYearlyOnes) {
  SetOption(S("PopulateLeaseReview"), S("True"));
  // The date is no anniversary of the lease's start, so had any yearly reviews been added they
  // would stand beside it in the result. One existing review is enough to stop them, unlike Create
  // Review on an option, which fills in the missing years.
  Sql(S("INSERT INTO \"LeaseReview\" (\"LeaseReviewID\", \"LeaseID\", \"ReviewDate\") VALUES (701, 601, '2022-01-01')"));
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  Set(*form, u"RentPA", 60000);
  Save(*form);
  EXPECT_EQ(Reviews(), S("2022-01-01:f"));
}

// --- Add Lease Review --------------------------------------------------------------------

TEST_F(LeaseReviewTest, AddLeaseReviewComesAYearAfterTheLastAndCopiesItsCharges) {
  // A leap day is the hard case for adding a year: 2025 has no 29 February, so the new review
  // falls on 2025-02-28.
  Sql(S("INSERT INTO \"LeaseReview\" (\"LeaseReviewID\", \"LeaseID\", \"ReviewDate\") VALUES (701, 601, '2024-02-29')"));
  // A charge of type 2 carries a percentage, so the copy must both keep the 5 percent and raise
  // the value: 1000 x 1.05 = 1050.
  Sql(S("INSERT INTO \"LeaseReviewCharge\" (\"LeaseReviewChargeID\", \"LeaseReviewID\", \"ChargeTypeID\", "
        "\"ReviewTypeID\", \"ReviewValue\", \"ReviewPercentage\") VALUES (801, 701, 1, 2, 1000, 5)"));
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  auto *button = form->findChild<QPushButton *>(S("AddReviewBtn"));
  ASSERT_NE(button, nullptr);
  // click() does nothing on a disabled button, so this is checked first to keep the cause of a
  // failure clear.
  ASSERT_TRUE(button->isEnabled());
  button->click();
  // Adding a review also brings its detail page to the front, ready for entry.
  EXPECT_EQ(form->ReviewPage->ReviewDetailPages->currentWidget(), form->ReviewPage->ReviewDetailTS);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Reviews(), S("2024-02-29:f,2025-02-28:t"));
  // The copy rises by its percentage from the review before.
  EXPECT_EQ(Scalar(S("SELECT concat(c.\"ReviewTypeID\", '|', c.\"ReviewPercentage\", '|', c.\"ReviewValue\") "
                     "FROM \"LeaseReviewCharge\" c JOIN \"LeaseReview\" r USING (\"LeaseReviewID\") "
                     "WHERE r.\"ReviewDate\" = '2025-02-28'")),
            S("2|5.0000|1050.0000"));
}

TEST_F(LeaseReviewTest, CancelTakesAnAddedReviewAway) {
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->ReviewPage->AddReviewAction->trigger();
  // Shows that the review really was in the dataset before the cancel; otherwise the empty tables
  // below would also pass if the action had done nothing.
  EXPECT_EQ(form->ReviewPage->LeaseReviewSP->RecordCount(), 1);
  // Cancelling has to drop the review and any charge made with it, which is why both tables are
  // checked.
  Cancel(*form);
  EXPECT_EQ(Reviews(), S(""));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"LeaseReviewCharge\"")), S("0"));
}

// --- recalculation ---------------------------------------------------------------------

struct RecalcCase {
  const char *label;
  // Review type given to the second review's charge; the first stays a fixed 1000.
  int reviewType;
  const char *percent; // typed into the second review's charge
  // The charge's value expected both straight after the post and in the table after the save.
  const char *value;
  // Expected in the calculated field C_CPIPercent; zero for the types that do not follow the
  // index.
  const char *cpiPercent;
};

class LeaseReviewRecalcTest : public LeaseReviewTest, public ::testing::WithParamInterface<RecalcCase> {};

TEST_P(LeaseReviewRecalcTest, APostedChargeRisesFromTheReviewBefore) {
  const RecalcCase &c = GetParam();
  // The percentage is stored as 0, so in the percentage case the rise can come only from the 10
  // entered in the form.
  TwoReviews(c.reviewType, "0");
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  TLeaseReviewPage &page = *form->ReviewPage;
  // The review is located before its charge because both reviews have a charge of type 1. Locating
  // the charge alone could not tell 801 from 802.
  ASSERT_TRUE(page.LeaseReviewSP->Locate(S("LeaseReviewID"), 702));
  ASSERT_TRUE(page.LeaseReviewChargeSP->Locate(S("ChargeTypeID"), 1));
  // The percentage can be typed only for type 2; for a fixed or CPI charge the box is disabled.
  EXPECT_EQ(page.ReviewPercentageEdit->isEnabled(), c.reviewType == 2);
  page.LeaseReviewChargeSP->Edit();
  // The value goes in through the dataset and not the edit box, so the same steps serve the types
  // whose box is disabled.
  page.LeaseReviewChargeSP->FieldByName(u"ReviewPercentage").SetValue(QString::fromLatin1(c.percent));
  // Posting the charge starts the recalculation, and the new value must be in the dataset before
  // the form is saved.
  page.LeaseReviewChargeSP->Post();
  EXPECT_EQ(page.LeaseReviewChargeSP->FieldByName(u"ReviewValue").AsCurrency().ToString(),
            QString::fromLatin1(c.value));
  EXPECT_EQ(page.LeaseReviewChargeSP->FieldByName(u"C_CPIPercent").AsCurrency().ToString(),
            QString::fromLatin1(c.cpiPercent));
  Save(*form);
  EXPECT_EQ(Scalar(S("SELECT \"ReviewValue\" FROM \"LeaseReviewCharge\" WHERE \"LeaseReviewChargeID\" = 802")),
            QString::fromLatin1(c.value));
}

// Percentage: 1000 raised by 10 percent is 1100. CPI: the index goes from 100 at the first review
// to 110 at the second, so 110 / 100 gives 10 percent and again 1100, although no percentage was
// entered. Fixed: the value stays at 1234 whatever the review before it holds.
INSTANTIATE_TEST_SUITE_P(Types, LeaseReviewRecalcTest,
                         ::testing::Values(RecalcCase{"percentage", 2, "10", "1100.0000", "0.0000"},
                                           RecalcCase{"cpi", 5, "0", "1100.0000", "10.0000"},
                                           RecalcCase{"fixed", 1, "0", "1234.0000", "0.0000"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(LeaseReviewTest, AReviewOfMinusAHundredPercentIsRefused) {
  TwoReviews(2, "0");
  // The update goes to the table without the form, so the refusal has to come from the server. A
  // rise of -100 percent would take the value to nothing.
  EXPECT_FALSE(FailureState(*Connect(), S("UPDATE \"LeaseReviewCharge\" SET \"ReviewPercentage\" = -100 "
                         "WHERE \"LeaseReviewChargeID\" = 802")).isEmpty());
}

// --- delete -----------------------------------------------------------------------------

struct ReviewDeleteCase {
  const char *label;
  // The button scripted as the answer to the delete question.
  int answer;
  // Keys still stored after the save, as reviews|charges.
  const char *left;
};

class LeaseReviewDeleteTest : public LeaseReviewTest, public ::testing::WithParamInterface<ReviewDeleteCase> {};

TEST_P(LeaseReviewDeleteTest, AReviewGoesWithItsChargesOnlyWhenConfirmed) {
  const ReviewDeleteCase &c = GetParam();
  TwoReviews(2, "5");
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // The later review is the one selected, so 701 and its charge 801 must survive either answer.
  ASSERT_TRUE(form->ReviewPage->LeaseReviewSP->Locate(S("LeaseReviewID"), 702));
  // Scripted before the trigger because the question comes up while the action runs.
  messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you would like to delete the selected lease review?"),
                  c.answer);
  form->ReviewPage->DeleteReviewAction->trigger();
  Save(*form);
  EXPECT_EQ(Scalar(S("SELECT concat((SELECT string_agg(\"LeaseReviewID\"::text, ',' ORDER BY 1) FROM \"LeaseReview\"), "
                     "'|', (SELECT string_agg(\"LeaseReviewChargeID\"::text, ',' ORDER BY 1) FROM \"LeaseReviewCharge\"))")),
            QString::fromLatin1(c.left));
}

// After yes, charge 802 is gone along with review 702, leaving "701|801". After no, saving the
// form must leave both reviews and both charges in place.
INSTANTIATE_TEST_SUITE_P(Answers, LeaseReviewDeleteTest,
                         ::testing::Values(ReviewDeleteCase{"yes", mrYes, "701|801"}, ReviewDeleteCase{"no", mrNo, "701,702|801,802"}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the review row ---------------------------------------------------------------------

TEST_F(LeaseReviewTest, ANoticeSentGivesAResponseRequiredThirtyDaysOn) {
  TwoReviews(1, "0");
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  TDataSet &reviews = *form->ReviewPage->LeaseReviewSP;
  reviews.Edit();
  // Setting the notice date fills in the response date at once, before any post: 1 March plus 30
  // days is 31 March. Counting a calendar month instead would give 1 April.
  reviews.FieldByName(u"NoticeSentDate").SetValue(QDate(2024, 3, 1));
  EXPECT_EQ(reviews.FieldByName(u"ResponseRequired").AsDate(), QDate(2024, 3, 31));
}

// --- summary ----------------------------------------------------------------------------

struct ColumnCase {
  const char *label;
  // Added as the last field of the list, after the four fixed ones.
  const char *field;
  // The line expected for the field, with its parts separated by tabs and ended by a carriage
  // return and line feed.
  const char *line; // empty: no column
};

// BuildReviewSummaryColumns is called directly with a list of names, so these cases use a plain
// test class and need neither the form nor the lease data.
class ReviewSummaryColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ReviewSummaryColumnTest, AFieldBecomesAColumnByTheLastPartOfItsName) {
  const ColumnCase &c = GetParam();
  // The date and the status description give these two lines in every case, while the two ID
  // fields passed with them give none.
  const QString head = S("ReviewDate\t15\tReview Date\tF\t\r\nReviewStatusDesc\t15\tStatus\tF\t\r\n");
  EXPECT_EQ(BuildReviewSummaryColumns({S("LeaseReviewID"), S("ReviewDate"), S("ReviewStatusID"),
                                       S("ReviewStatusDesc"), QString::fromUtf8(c.field)}),
            head + QString::fromUtf8(c.line));
}

// The ending decides the heading and what comes before it is the charge, which forms the group:
// "RentValue" becomes Annual under Rent. "Storage TypeValue" shows why only the ending may count,
// as its charge name itself contains Type. "Comment" has none of the endings and gives no column.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReviewSummaryColumnTest,
    ::testing::Values(ColumnCase{"value", "RentValue", "RentValue\t6\tAnnual\tF\tRent\r\n"},
                      ColumnCase{"type", "RentType", "RentType\t10\tType\tF\tRent\r\n"},
                      ColumnCase{"percent", "RentPercent", "RentPercent\t6\tPercent\tF\tRent\r\n"},
                      ColumnCase{"charge_named_type", "Storage TypeValue",
                                 "Storage TypeValue\t6\tAnnual\tF\tStorage Type\r\n"},
                      ColumnCase{"other", "Comment", ""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LeaseReviewTest, TheSummaryShowsAReviewARowAndAChargeItsColumns) {
  // The percentage is 10 but nothing is posted in this test, so the summary is expected to show
  // the stored 1234 and not a recalculated 1100.
  TwoReviews(2, "10");
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  TLeaseReviewPage &page = *form->ReviewPage;
  page.ReviewTS->setCurrentWidget(page.ReviewSummaryTS);
  QStandardItemModel &summary = *page.ReviewSummary;
  // Stops the test if the rows are missing: item(1, col) returns null for a row that does not
  // exist, and the loop below uses it without a check.
  ASSERT_EQ(summary.rowCount(), 2);
  QStringList heads, second;
  for (int col = 0; col < summary.columnCount(); ++col) {
    heads << summary.headerData(col, Qt::Horizontal).toString();
    second << summary.item(1, col)->text();
  }
  // A charge's group and heading are joined by a line break, so "Rent" and "Annual" become one
  // two-line heading; the review's own columns have no group.
  EXPECT_EQ(heads.join(S("|")), S("Review Date|Status|Rent\nType|Rent\nAnnual|Rent\nPercent"));
  // Row 1 is the second review. Its date is shown day first, so 01/07/2021 is 1 July 2021.
  EXPECT_EQ(second.join(S("|")), S("01/07/2021|Pending|Percentage|1234.0000|10.0000"));
}

// --- rights -----------------------------------------------------------------------------

const char *const kReviewWrites[] = {
    "SELECT \"Lease_PopulateReviewCharge_ByLease\"(601)",
    "SELECT \"Lease_CopyPreviousCharge_ByLeaseReviewID\"(703)",
    "SELECT \"Lease_CalculateReviewCharge_ByLeaseID\"(601)",
    "SELECT \"Lease_Review_RemoveCharge\"(701)",
    ("SELECT * FROM \"sa_Row_Update\"('LeaseReviewCharge', '{LeaseReviewChargeID}', '{802}', '{ReviewValue}', "
     "'{1}', '{}', '{}', '{}')"),
};
// Holds the number of reviews and each charge with its value, so an added, removed or revalued
// charge changes the text.
const char *const kReviewState = "SELECT concat((SELECT count(*) FROM \"LeaseReview\"), '|', "
                                 "(SELECT string_agg(concat(\"LeaseReviewChargeID\", ':', \"ReviewValue\"), ',' "
                                 "ORDER BY 1) FROM \"LeaseReviewCharge\"))";

struct ReviewAttackCase {
  const char *label;
  // True stands for a logged-in user without the lease form's rights, false for a connection
  // before login.
  bool loggedIn;
};

class LeaseReviewAttackTest : public LeaseReviewTest, public ::testing::WithParamInterface<ReviewAttackCase> {};

TEST_P(LeaseReviewAttackTest, EveryReviewWriteIsRefused) {
  const ReviewAttackCase &c = GetParam();
  // Charge 802 holds 1234 although 10 percent on 1000 is 1100, so a recalculation that got through
  // would show in the snapshot.
  TwoReviews(2, "10");
  // Each call would change something: review 703 has no charges yet.
  Sql(S("INSERT INTO \"LeaseReview\" (\"LeaseReviewID\", \"LeaseID\", \"ReviewDate\") VALUES (703, 601, '2022-07-01')"));
  // Read once all the rows are in place and compared after the last call, so a write that took
  // effect in spite of an error is noticed.
  const QString before = Scalar(QString::fromLatin1(kReviewState));
  auto client = c.loggedIn ? OrdinaryClient(S("review_stranger"), S("Secret-1"), {S("TLeaseFrm"), S("TMainFrm")})
                           : ClientNotLoggedIn();
  // Every call is tried even if one is accepted, and the failure message carries the text of that
  // call.
  for (const char *call : kReviewWrites)
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(call)).isEmpty()) << call;
  // The summary only reads, so the state comparison could not reveal it; its refusal before login
  // is checked on its own.
  if (!c.loggedIn)
    EXPECT_FALSE(FailureState(*client, S("SELECT * FROM \"Lease_ReviewSummary_ByLeaseID\"(601)")).isEmpty());
  EXPECT_EQ(Scalar(QString::fromLatin1(kReviewState)), before);
}

INSTANTIATE_TEST_SUITE_P(Sessions, LeaseReviewAttackTest,
                         ::testing::Values(ReviewAttackCase{"without_the_lease_forms_rights", true},
                                           ReviewAttackCase{"not_logged_in", false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
