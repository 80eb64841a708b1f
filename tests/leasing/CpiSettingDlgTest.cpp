// The CPI setting dialog on a real server: the stored index of a figure by
// its type's conversion factor, a setting added and its figure typed then
// OK (written in one transaction, the review charges recalculated), Cancel
// writing nothing, a delete or factor change alone not recalculating, a
// factor of 0 refused with nothing written, and the CPI procedures refused
// to a user without the right and before login.

#include "RecordFormFixture.h"

#include "DlgCPISetting.h"
#include "FrmLease.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// CPI type 5 (factor 1.25) was 100 from 2020; lease 601's review of July
// 2021 is reviewed by CPI from 1000 a year, and holds a stale 999.
const char *const kCpiData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe debtor');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (41, 'One Shop');
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc", "CPI", "ConversionFactor") VALUES
  (1, 'Fixed', false, NULL), (5, 'CPI', true, 1.25);
INSERT INTO "sa_CPISetting" ("CPISettingID", "ChangeDate") VALUES (1, '2020-01-01');
INSERT INTO "sa_CPISettingIndex" ("CPISettingID", "ReviewTypeID", "CPIIndex", "CPIDisplay") VALUES (1, 5, 100, 125);
INSERT INTO "Lease" ("LeaseID", "SiteID", "CompanyID", "CompanyTenantID", "StartDate", "ExpiryDate")
VALUES (601, 41, 11, 72, '2020-07-01', '2025-06-30');
INSERT INTO "LeaseReview" ("LeaseReviewID", "LeaseID", "ReviewDate") VALUES (701, 601, '2020-07-01'),
  (702, 601, '2021-07-01');
INSERT INTO "LeaseReviewCharge" ("LeaseReviewChargeID", "LeaseReviewID", "ChargeTypeID", "ReviewTypeID",
                                 "ReviewValue") VALUES (801, 701, 1, 1, 1000), (802, 702, 1, 5, 999);
)SQL";

// Figures are held as text and parsed in the test. An empty factor stands for a review type
// without one, and an empty index means that IndexOf gives no value.
struct IndexCase {
  const char *label;
  const char *display;
  const char *factor; // empty: none
  const char *index;  // empty: unchanged
};

class CpiIndexOfTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(CpiIndexOfTest, TheStoredIndexIsTheFigureByTheFactor) {
  const IndexCase &c = GetParam();
  // An empty text is turned into an absent factor here and never reaches the parser.
  const std::optional<TMoney> factor =
      *c.factor ? TMoney::Parse(QString::fromLatin1(c.factor)) : std::optional<TMoney>();
  // The index is the figure divided by the factor, kept to four decimals: 125 / 1.25 gives
  // 100.0000 and 100 / 3 gives 33.3333. A factor that is zero, negative or absent gives no index.
  const std::optional<TMoney> index = TCPISettingDlg::IndexOf(*TMoney::Parse(QString::fromLatin1(c.display)), factor);
  EXPECT_EQ(index ? index->ToString() : QString(), QString::fromLatin1(c.index));
}

INSTANTIATE_TEST_SUITE_P(Factors, CpiIndexOfTest,
                         ::testing::Values(IndexCase{"factor_1_25", "125", "1.25", "100.0000"},
                                           IndexCase{"rounded", "100", "3", "33.3333"},
                                           IndexCase{"factor_0", "125", "0", ""},
                                           IndexCase{"negative_factor", "125", "-1", ""},
                                           IndexCase{"no_factor", "125", "", ""}),
                         [](const auto &info) { return std::string(info.param.label); });

class CpiSettingDlgTest : public RecordFormTest {
protected:
  // The base set-up comes first, as the data and the login both need its database.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kCpiData));
    LogIn(S("indexer"), S("Secret-1"), 1);
  }
  std::unique_ptr<TCPISettingDlg> Dialog() { return std::make_unique<TCPISettingDlg>(); }
  // Writes each setting as "id:figure/index", by date, so the initial data reads
  // "1:125.0000/100.0000". The left join keeps a setting that has no figure, and the coalesce
  // turns an empty table into an empty text.
  QString Settings() const {
    return Scalar(S("SELECT coalesce(string_agg(concat(s.\"CPISettingID\", ':', i.\"CPIDisplay\", '/', "
                    "i.\"CPIIndex\"), ',' ORDER BY s.\"ChangeDate\"), '') FROM \"sa_CPISetting\" s "
                    "LEFT JOIN \"sa_CPISettingIndex\" i USING (\"CPISettingID\")"));
  }
  // Reads the charge of the 2021 review. It starts at a stale 999, which no calculation would
  // produce from this data, so 999 afterwards proves that nothing was recalculated.
  QString Charge() const {
    return Scalar(S("SELECT \"ReviewValue\" FROM \"LeaseReviewCharge\" WHERE \"LeaseReviewChargeID\" = 802"));
  }
};

TEST_F(CpiSettingDlgTest, ANewSettingsFigureIsWrittenByOkAndTheChargesRecalculated) {
  auto dlg = Dialog();
  dlg->AddCPIBtn->click();
  ASSERT_EQ(dlg->CPISettingGrid->rowCount(), 2);
  // Dated before the review so that it indexes it.
  dlg->CPISettingGrid->item(1, 0)->setText(S("01/06/2021"));
  // Only review type 5 is a CPI type, so the new setting offers a single figure to fill in.
  ASSERT_EQ(dlg->CPIIndexGrid->rowCount(), 1);
  dlg->CPIIndexGrid->item(0, 1)->setText(S("137.5"));
  // Editing the grids leaves the stored charge alone; it changes only with OK.
  EXPECT_EQ(Charge(), S("999.0000"));
  dlg->TemplateOkBtn->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // The added setting is found as the one that is not number 1. Its index is 137.5 / 1.25 = 110.
  EXPECT_EQ(Scalar(S("SELECT concat(\"ChangeDate\", ':', \"CPIDisplay\", '/', \"CPIIndex\") FROM \"sa_CPISetting\" "
                     "JOIN \"sa_CPISettingIndex\" USING (\"CPISettingID\") WHERE \"CPISettingID\" <> 1")),
            S("2021-06-01:137.5000/110.0000"));
  // The rent of 1000 follows the index from 100 to 110: 1000 * 110 / 100 = 1100.
  EXPECT_EQ(Charge(), S("1100.0000"));
}

TEST_F(CpiSettingDlgTest, CancelWritesNothing) {
  auto dlg = Dialog();
  dlg->AddCPIBtn->click();
  dlg->CPIIndexGrid->item(0, 1)->setText(S("150"));
  messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you would like to calculate all lease review charge?"),
                  mrYes);
  // A calculation is confirmed before the cancel, so the test also shows that a confirmed
  // calculation does not reach the database by itself.
  dlg->CalculateReviewChargeBtn->click();
  dlg->TemplateCancelBtn->click();
  // Neither the added setting nor the changed figure is stored.
  EXPECT_EQ(Settings(), S("1:125.0000/100.0000"));
  EXPECT_EQ(Charge(), S("999.0000"));
}

// What OK recalculates after: a deletion, a factor or only an asked
// calculation.
struct OkCase {
  const char *label;
  // Besides "no deletion", this holds the answer given to the confirmation, so a declined deletion
  // can be told from one never asked for.
  int deleteAnswer; // mrNone: nothing deleted
  const char *factor; // empty: unchanged
  bool calculate;
  const char *settings;
  const char *charge;
};

class CpiSettingOkTest : public CpiSettingDlgTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(CpiSettingOkTest, OkRecalculatesOnlyAfterNewFiguresOrWhenAsked) {
  const OkCase &c = GetParam();
  auto dlg = Dialog();
  if (c.deleteAnswer != mrNone) {
    // The expected question and its answer are set before the click, because the dialog asks while
    // the click is being handled.
    messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you would like to delete the selected CPI Setting?"),
                    c.deleteAnswer);
    dlg->DeleteCPIBtn->click();
  }
  if (*c.factor)
    dlg->CPIReviewTypeGrid->item(0, 1)->setText(QString::fromLatin1(c.factor));
  if (c.calculate) {
    messages.Expect(TMsgDlgType::mtConfirmation,
                    S("Are you sure you would like to calculate all lease review charge?"), mrYes);
    // This is a second calculate button, which asks the same question as the one pressed in the
    // cancel test.
    dlg->CalculateReviewChargeBtn2->click();
  }
  dlg->TemplateOkBtn->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // A changed factor rewrites the stored index but not the figure: 125 / 2.5 gives 50, so the
  // setting reads "1:125.0000/50.0000".
  EXPECT_EQ(Settings(), QString::fromLatin1(c.settings));
  // Deleting or changing a factor leaves the stale 999. When a calculation is asked for, both
  // reviews fall under the one setting of 2020, so the charge becomes 1000 * 100 / 100 = 1000.
  EXPECT_EQ(Charge(), QString::fromLatin1(c.charge));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CpiSettingOkTest,
    ::testing::Values(OkCase{"delete_only", mrYes, "", false, "", "999.0000"},
                      OkCase{"delete_declined", mrNo, "", false, "1:125.0000/100.0000", "999.0000"},
                      OkCase{"factor_only", mrNone, "2.5", false, "1:125.0000/50.0000", "999.0000"},
                      // One figure only: the review keeps its amount.
                      OkCase{"calculation_asked", mrNone, "", true, "1:125.0000/100.0000", "1000.0000"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CpiSettingDlgTest, ZeroFiguresAndFactorsAreRefusedAndNothingIsWritten) {
  // The figure and the factor are each set to zero in a dialog of their own, so that neither
  // refusal can hide the other.
  for (const bool figure : {true, false}) {
    auto dlg = Dialog();
    if (figure)
      dlg->CPIIndexGrid->item(0, 1)->setText(S("0"));
    else
      dlg->CPIReviewTypeGrid->item(0, 1)->setText(S("0"));
    messages.Expect(TMsgDlgType::mtError);
    dlg->TemplateOkBtn->click();
    EXPECT_NE(dlg->result(), QDialog::Accepted) << figure;
    EXPECT_EQ(Settings(), S("1:125.0000/100.0000")) << figure;
    // Settings does not read the factor, so it is checked separately to be still 1.25.
    EXPECT_EQ(Scalar(S("SELECT \"ConversionFactor\" FROM \"LU_ReviewType\" WHERE \"ReviewTypeID\" = 5")), S("1.2500"));
  }
}

// The assumed CPI percentage of the program options, as typed: written by
// OK without recalculating; a text that is no number, or a rise beyond the
// options' bounds, is refused with nothing written.
struct PercentCase {
  const char *label;
  const char *typed;
  bool accepted;
  const char *stored;
  // Differs from the stored value for an emptied field, which is stored as 0.00 but shown as
  // blank.
  const char *shownAgain;
};

class CpiAssumedPercentTest : public CpiSettingDlgTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(CpiAssumedPercentTest, OkWritesTheAssumedPercentageAsTyped) {
  const PercentCase &c = GetParam();
  // A known value is stored first, so that a refused entry can be seen to leave 2.50 in place.
  Sql(S("UPDATE \"Plendrik\" SET \"CPIPercent\" = 2.5 WHERE \"PlendrikID\" = 1"));
  auto dlg = Dialog();
  EXPECT_EQ(dlg->CPIPercentEdit->text(), S("2.50"));
  dlg->CPIPercentEdit->selectAll();
  dlg->CPIPercentEdit->del();
  // The text is sent as key presses because setText would bypass a validator on the field. An
  // empty text sends no keys and leaves the field cleared.
  QTest::keyClicks(dlg->CPIPercentEdit, QString::fromLatin1(c.typed));
  if (!c.accepted)
    messages.Expect(TMsgDlgType::mtError);
  dlg->TemplateOkBtn->click();
  // Compares the acceptance in both directions: a valid entry must close the dialog and a refused
  // one must not.
  EXPECT_EQ(dlg->result() == QDialog::Accepted, c.accepted);
  EXPECT_EQ(Scalar(S("SELECT \"CPIPercent\" FROM \"Plendrik\" WHERE \"PlendrikID\" = 1")), QString::fromLatin1(c.stored));
  // Nothing recalculated.
  EXPECT_EQ(Charge(), S("999.0000"));
  // A new dialog reads the value back from the database and not from what was typed.
  EXPECT_EQ(Dialog()->CPIPercentEdit->text(), QString::fromLatin1(c.shownAgain));
}

INSTANTIATE_TEST_SUITE_P(Typed, CpiAssumedPercentTest,
                         ::testing::Values(PercentCase{"a_percentage", "3.5", true, "3.50", "3.50"},
                                           PercentCase{"emptied_is_none", "", true, "0.00", ""},
                                           PercentCase{"not_a_number", "three", false, "2.50", "2.50"},
                                           PercentCase{"beyond_the_bounds", "5000", false, "2.50", "2.50"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CpiSettingDlgTest, DeleteOnAnEmptyListAsksNothing) {
  // The dialog is built after the deletion, so it opens with no setting to select.
  Sql(S("DELETE FROM \"sa_CPISetting\""));
  auto dlg = Dialog();
  ASSERT_EQ(dlg->CPISettingGrid->rowCount(), 0);
  dlg->DeleteCPIBtn->click();
  // The confirmation is skipped as well: there is no row it could refer to.
  EXPECT_TRUE(messages.Shown().isEmpty());
}

// --- rights -----------------------------------------------------------------------------

struct CpiAttackCase {
  const char *label;
  bool loggedIn;
};

class CpiSettingAttackTest : public CpiSettingDlgTest, public ::testing::WithParamInterface<CpiAttackCase> {};

TEST_P(CpiSettingAttackTest, EveryCpiWriteIsRefused) {
  const CpiAttackCase &c = GetParam();
  // The arguments name the existing setting and review type or carry new values, so a call that
  // went through would have something to change.
  const char *const writes[] = {
      "SELECT \"sa_CPISetting_Delete\"(1)",
      "SELECT * FROM \"sa_CPISetting_Add\"('2022-01-01')",
      "SELECT \"sa_CPISettingIndex_Update\"(1, 5, 200, 160)",
      "SELECT \"sa_CPISetting_UpdateCPIDisplayIndex\"(5, 2)",
      "SELECT \"sa_CPISetting_CalculateReviewCharge\"()",
      "SELECT \"sa_CPISetting_SetAssumedPercent\"(7)",
  };
  // The assumed percentage is in neither Settings nor Charge, so it is read separately to cover
  // the last call.
  const auto percent = [this] { return Scalar(S("SELECT \"CPIPercent\" FROM \"Plendrik\" WHERE \"PlendrikID\" = 1")); };
  const QString before = Settings() + Charge() + percent();
  // The first client has logged in but holds a right for TMainFrm alone; the second has a
  // connection without a login.
  auto client = c.loggedIn ? OrdinaryClient(S("cpi_stranger"), S("Secret-1"), {S("TMainFrm")}) : ClientNotLoggedIn();
  // FailureState gives an empty text when a statement succeeds, so any other text counts as a
  // refusal, whatever its error code.
  for (const char *call : writes)
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(call)).isEmpty()) << call;
  // An error alone does not show that nothing was written, so the settings, the charge and the
  // percentage are compared with their state before the calls.
  EXPECT_EQ(Settings() + Charge() + percent(), before);
}

INSTANTIATE_TEST_SUITE_P(Sessions, CpiSettingAttackTest,
                         ::testing::Values(CpiAttackCase{"without_the_cpi_right", true},
                                           CpiAttackCase{"not_logged_in", false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
