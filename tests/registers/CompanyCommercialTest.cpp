// The company form's commercial pages on the test server: rates and their
// cascade, rate sets, debtors and their transmissions, insurance policies,
// contact authorisations, overheads.

#include "CertificateRows.h"
#include "ChildList.h"
#include "CompanyContactRegisters.h"
#include "CompanyInsurancePage.h"
#include "CompanyRatesPage.h"
#include "CompanyServicesPage.h"
#include "CompanyTenantsPage.h"
#include "DateEdit.h"
#include "FrmCompanyDetails.h"
#include "LookupComboBox.h"
#include "RateCascade.h"
#include "RecordFormFixture.h"
#include "SubsystemHooks.h"

#include "ADODataSet.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTabWidget>

namespace {

// The parse result is dereferenced without a check, so the text has to be a valid amount. Going
// through text keeps the expected amounts exact decimals, not rounded binary doubles.
TMoney M(const char *text) { return *TMoney::Parse(QString::fromLatin1(text)); }

// --- the cascade alone ---------------------------------------------------------------

struct ChargeCase {
  // The label becomes the test's name suffix, so it must be unique within the suite and made of
  // letters and digits. The amounts stay as text and are parsed by M inside the test body.
  const char *label;
  const char *cost, *markup, *tax, *rounding, *charge;
};

class RateChargeTest : public ::testing::TestWithParam<ChargeCase> {};

// The charge is cost raised by the markup and then by the tax: 100 with 25 percent is 125, and a
// further 10 percent on that gives 137.50. The tax applies to the marked-up amount, not to the
// bare cost.
TEST_P(RateChargeTest, FollowsFromCostMarkupAndTax) {
  const ChargeCase &c = GetParam();
  EXPECT_EQ(RateChargeFromCost(M(c.cost), M(c.markup), M(c.tax), QString::fromLatin1(c.rounding)), M(c.charge));
}

// An empty rounding code rounds to the nearest cent, "2" rounds down and "1" rounds up. The up
// case uses 33.3311, which nearest rounding would turn into 33.33, so 33.34 shows that the code
// was honoured. A markup may be negative: 200 less 12.5 percent is 175.
INSTANTIATE_TEST_SUITE_P(
    Cascade, RateChargeTest,
    ::testing::Values(ChargeCase{"CostAndMarkup", "100", "25", "0", "", "125.00"},
                      ChargeCase{"WithTenPercentTax", "100", "25", "10", "", "137.50"},
                      ChargeCase{"NoMarkup", "80", "0", "0", "", "80"},
                      ChargeCase{"NegativeMarkup", "200", "-12.5", "0", "", "175"},
                      // One rounding at the end: 33.3333 x 1.1 = 36.66663.
                      ChargeCase{"RoundedToNearest", "33.3333", "10", "0", "", "36.67"},
                      ChargeCase{"RoundedDown", "33.3333", "10", "0", "2", "36.66"},
                      ChargeCase{"RoundedUp", "33.3311", "0", "0", "1", "33.34"},
                      ChargeCase{"NothingFromNothing", "0", "25", "10", "", "0"}),
    [](const auto &info) { return std::string(info.param.label); });

struct MarkupCase {
  const char *label;
  const char *cost, *charge, *markup;
};

class RateMarkupTest : public ::testing::TestWithParam<MarkupCase> {};

// This is the reverse of the charge calculation, but it takes no tax: markup is (charge - cost) /
// cost in percent.
TEST_P(RateMarkupTest, FollowsFromATypedCharge) {
  const MarkupCase &c = GetParam();
  EXPECT_EQ(RateMarkupFromCharge(M(c.cost), M(c.charge)), M(c.markup));
}

// A charge below cost gives a negative markup: 80 against 100 is -20. One third is cut to two
// decimals, 33.33. With a cost of zero there is nothing to divide by, and the expected answer is a
// markup of 0.
INSTANTIATE_TEST_SUITE_P(Cascade, RateMarkupTest,
                         ::testing::Values(MarkupCase{"Half", "100", "150", "50"},
                                           MarkupCase{"BelowCost", "100", "80", "-20"},
                                           MarkupCase{"Thirds", "3", "4", "33.33"},
                                           MarkupCase{"ZeroCost", "0", "150", "0"}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- policy dates ---------------------------------------------------------------------

struct PolicyCase {
  const char *label;
  QDate start, end;
};

class PolicyEndTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyEndTest, IsTheDayBeforeTheAnniversary) {
  EXPECT_EQ(TCompanyInsurancePage::PolicyEndDate(GetParam().start), GetParam().end);
}

// No single order of date steps passes every case. Adding a year and then taking a day off turns
// 29 February 2024 into 27 February 2025, because the added year already lands on the 28th. Taking
// the day off first turns 1 March 2023 into 28 February 2024 and misses the leap day. The two leap
// cases hold both ends in place.
INSTANTIATE_TEST_SUITE_P(
    Dates, PolicyEndTest,
    ::testing::Values(PolicyCase{"FirstOfJuly", QDate(2024, 7, 1), QDate(2025, 6, 30)},
                      PolicyCase{"NewYear", QDate(2024, 1, 1), QDate(2024, 12, 31)},
                      PolicyCase{"AcrossALeapDay", QDate(2023, 3, 1), QDate(2024, 2, 29)},
                      PolicyCase{"BeforeALeapDay", QDate(2024, 2, 1), QDate(2025, 1, 31)},
                      PolicyCase{"FromALeapDay", QDate(2024, 2, 29), QDate(2025, 2, 28)}),
    [](const auto &info) { return std::string(info.param.label); });

// --- on the form ----------------------------------------------------------------------

const char *const kCompanies = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName", "EntityID") VALUES (801, 'Volt & Söhne', NULL), (802, 'Owner Trust', 'OT');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (8001, 801, 2), (8002, 802, 6);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID") VALUES
  (811, 801, 'Ada', 'Kerr', 1), (812, 801, 'Bo', 'Lind', 1);
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") VALUES (81, 'Electrical') ON CONFLICT DO NOTHING;
INSERT INTO "LU_RateType" ("RateTypeID", "RateDesc") VALUES (81, 'Normal'), (82, 'Overtime');
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (81, 'GST', 10);
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('OT', 'Owner Trust');
INSERT INTO "LU_AuthorisationType" ("AuthorisationTypeID", "AuthorisationTypeDesc", "Medical") VALUES
  (81, 'Licence', false), (82, 'Medical Clearance', true);
INSERT INTO "CompanyContactAuthorisation" ("CompanyContactAuthorisationID", "CompanyContactID",
  "AuthorisationTypeID", "RefNo") VALUES (821, 811, 81, 'L-1'), (822, 811, 82, 'M-1');
INSERT INTO "LU_InsuranceType" ("InsuranceTypeID", "InsuranceType") VALUES (81, 'Public Liability');
INSERT INTO "CompanyInsurance" ("CompanyInsuranceID", "CompanyID", "InsuranceTypeID", "Amount") VALUES
  (831, 801, 81, 1000000);
)SQL";

// Shared fixture for the tests on the form. Each test starts from the seeded companies with alice
// logged in, adds its own rows by SQL before it opens the form, and then checks both the form's
// datasets and the tables.
class CompanyCommercialTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // The seed text holds a non-ASCII company name, hence the UTF-8 conversion. Company 801 has no
    // entity while 802 has 'OT', and contact 811 holds both authorisations while 812 holds none;
    // several tests rest on these differences.
    Sql(QString::fromUtf8(kCompanies));
    RegisterCompanyForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    // Tests install runners that capture their local variables by reference. Those locals are gone
    // once the test body ends, so the runner has to be replaced before anything else can call it.
    SubsystemHooks::SetTransmissionRunner({});
    UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // The result can be null when the form does not open, so tests assert on it.
  TCompanyDetailsFrm *OpenOn(int companyId) {
    return Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), companyId);
  }
  // Returns the count as text, which is why callers compare it with "0" or "1". Both arguments are
  // pasted into the statement unescaped: the table name gets its quotes here, but column names in
  // the condition must bring their own.
  QString Count(const char *table, const char *where = "true") const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(QString::fromLatin1(table),
                                                                            QString::fromLatin1(where)));
  }
  // Joins the texts of the messages recorded so far. It mostly serves as failure output, so that a
  // save that was refused shows the reason; an empty result means that no message appeared.
  QString Errors() const { return messages.Texts().join(QLatin1Char('|')); }
};

// Builds a work type, a rate set and a rate from the top down, since each row belongs to the one
// above it. The steps then alternate between typing a markup and typing a charge, to show that
// either one recalculates the other.
TEST_F(CompanyCommercialTest, RateFieldsFollowEachOtherAsTheyAreTyped) {
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TCompanyRatesPage &rates = *form->RatesPage;
  form->DetailsPageControl->setCurrentWidget(rates.WorkTypeTS);
  Edit(*form);
  rates.WorkTypes->NewAction->trigger();
  rates.CompanyWorkTypeSP->FieldByName(u"WorkTypeID").SetValue(81);
  rates.WorkTypeDates->NewAction->trigger();
  rates.CompanyWorkTypeDateSP->FieldByName(u"StartDate").SetValue(QDateTime(QDate(2026, 7, 1), QTime()));
  rates.Rates->NewAction->trigger();
  TDataSet &rate = *rates.CompanyWorkTypeDateRateSP;
  rate.FieldByName(u"RateTypeID").SetValue(81);
  rate.FieldByName(u"CostRate").SetAsCurrency(M("100"));
  rate.FieldByName(u"MarkupPercent").SetAsCurrency(M("25"));
  EXPECT_EQ(rate.FieldByName(u"ChargeRate").AsCurrency(), M("125"));
  // A typed charge works backwards: 150 on a cost of 100 makes the markup 50.
  rate.FieldByName(u"ChargeRate").SetAsCurrency(M("150"));
  EXPECT_EQ(rate.FieldByName(u"MarkupPercent").AsCurrency(), M("50"));
  // Puts the markup back to 25 so that the tax step starts from 125. The seeded tax code carries a
  // rate of 10, and choosing it alone must lift the charge to 137.50.
  rate.FieldByName(u"MarkupPercent").SetAsCurrency(M("25"));
  rate.FieldByName(u"TaxCodeID").SetValue(81);
  EXPECT_EQ(rate.FieldByName(u"ChargeRate").AsCurrency(), M("137.50"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Errors().toStdString();
  // Reads the stored value through the joins from rate to rate set to work type, which also proves
  // that the three new rows were linked to each other and to company 801. The column keeps four
  // decimals, so its text is 137.5000.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT r.\"ChargeRate\"::text FROM \"CompanyWorkTypeDateRate\" r "
                                  "JOIN \"CompanyWorkTypeDate\" d USING (\"CompanyWorkTypeDateID\") "
                                  "JOIN \"CompanyWorkType\" w USING (\"CompanyWorkTypeID\") WHERE w.\"CompanyID\" = 801")),
            QStringLiteral("137.5000"));
}

// Rate sets need a work type to belong to and a start date; refused ones
// leave no row behind.
struct RateSetCase {
  const char *label;
  // Decides which refusal is provoked: without a work type the new date itself is refused, with
  // one the missing start date is found later, on saving.
  bool withWorkType;
  const char *message;
};

// The form fixture is already a test class, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class RateSetRefusalTest : public CompanyCommercialTest, public ::testing::WithParamInterface<RateSetCase> {};

TEST_P(RateSetRefusalTest, SaysWhatIsMissing) {
  const RateSetCase &c = GetParam();
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TCompanyRatesPage &rates = *form->RatesPage;
  form->DetailsPageControl->setCurrentWidget(rates.WorkTypeTS);
  Edit(*form);
  if (c.withWorkType) {
    rates.WorkTypes->NewAction->trigger();
    rates.CompanyWorkTypeSP->FieldByName(u"WorkTypeID").SetValue(81);
  }
  // The answer is queued before the action because the message comes up inside the trigger or save
  // call, which cannot go on until it is answered.
  messages.Expect(QString::fromUtf8(c.message), mrOk);
  rates.WorkTypeDates->NewAction->trigger();
  // With a work type the new date row is accepted, still empty, and it takes the save to raise the
  // message. Without one the message has already come from the action.
  if (c.withWorkType)
    Save(*form);
  EXPECT_EQ(messages.Last(), QString::fromUtf8(c.message));
  // A refused save has to leave the form in its editing state, so that the user can correct the
  // entry. The cancel that follows then drops the half-made rows.
  EXPECT_NE(form->FormState, fsBrowse);
  Cancel(*form);
  EXPECT_EQ(Count("CompanyWorkTypeDate"), QStringLiteral("0"));
  EXPECT_EQ(Count("CompanyWorkType", "\"CompanyID\" = 801"), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, RateSetRefusalTest,
    ::testing::Values(RateSetCase{"NoWorkType", false, "Please enter a work type before entering a date."},
                      RateSetCase{"NoDate", true, "Please enter a date."}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyCommercialTest, DeletingAWorkTypeTakesItsRateSetsAndRates) {
  // The six rates are dealt out by i % 2: even numbers go to rate set 851 and odd ones to 852,
  // three each. The work type is inserted without a column list, so this statement depends on the
  // column order of its table.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "CompanyWorkType" VALUES (841, 801, 81);
INSERT INTO "CompanyWorkTypeDate" ("CompanyWorkTypeDateID", "CompanyWorkTypeID", "StartDate") VALUES
  (851, 841, '2025-01-01'), (852, 841, '2026-01-01');
INSERT INTO "CompanyWorkTypeDateRate" ("CompanyWorkTypeDateRateID", "CompanyWorkTypeDateID", "RateTypeID")
SELECT 860 + i, 851 + i % 2, 81 FROM generate_series(0, 5) i;
)SQL"));
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->RatesPage->WorkTypeTS);
  EXPECT_EQ(form->RatesPage->CompanyWorkTypeDateSP->RecordCount(), 2);
  // Six rates exist for the work type, but the list holds just the three of the current rate set.
  EXPECT_EQ(form->RatesPage->CompanyWorkTypeDateRateSP->RecordCount(), 3);
  Edit(*form);
  messages.Expect(QStringLiteral("Are you sure you want to delete this Company work type?"), mrYes);
  form->RatesPage->WorkTypes->DeleteAction->trigger();
  // The dependent rate sets leave the list as soon as the deletion is confirmed, before the save
  // writes anything.
  EXPECT_EQ(form->RatesPage->CompanyWorkTypeDateSP->RecordCount(), 0);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Errors().toStdString();
  // The counts are strings, so the plus signs join them: three empty tables give "000", not a sum
  // of 0.
  EXPECT_EQ(Count("CompanyWorkType") + Count("CompanyWorkTypeDate") + Count("CompanyWorkTypeDateRate"),
            QStringLiteral("000"));
}

TEST_F(CompanyCommercialTest, RateOutsideTheLimitsIsRefusedAndNotSaved) {
  Sql(QStringLiteral("INSERT INTO \"CompanyWorkType\" VALUES (841, 801, 81); "
                     "INSERT INTO \"CompanyWorkTypeDate\" (\"CompanyWorkTypeDateID\", \"CompanyWorkTypeID\", "
                     "\"StartDate\") VALUES (851, 841, '2025-01-01')"));
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->RatesPage->WorkTypeTS);
  Edit(*form);
  form->RatesPage->Rates->NewAction->trigger();
  form->RatesPage->CompanyWorkTypeDateRateSP->FieldByName(u"CostRate").SetAsCurrency(M("-5"));
  // Queued after the cost is set, because -5 is accepted into the field and is refused when the
  // form is saved. The form then stays in edit mode, and the cancel leaves no rate row behind.
  messages.Expect(QStringLiteral("An amount must lie between 0 and 1,000,000."), mrOk);
  Save(*form);
  EXPECT_EQ(form->FormState, fsEdit);
  Cancel(*form);
  EXPECT_EQ(Count("CompanyWorkTypeDateRate"), QStringLiteral("0"));
}

TEST_F(CompanyCommercialTest, NewPolicyEndsTheDayBeforeItsAnniversary) {
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->GotoInsurance(-1);
  Edit(*form);
  TCompanyInsurancePage &insurance = *form->InsurancePage;
  insurance.Policies->NewAction->trigger();
  // Setting the start date fills in the empty end date: 1 March 2023 gives 29 February 2024, the
  // day before 1 March 2024.
  insurance.CompanyInsuranceSP->FieldByName(u"StartDate").SetValue(QDateTime(QDate(2023, 3, 1), QTime()));
  EXPECT_EQ(insurance.CompanyInsuranceSP->FieldByName(u"EndDate").AsDate(), QDate(2024, 2, 29));
  // An end already there stays.
  insurance.CompanyInsuranceSP->FieldByName(u"StartDate").SetValue(QDateTime(QDate(2023, 7, 1), QTime()));
  // A recalculation from 1 July 2023 would have given 30 June 2024, so the unchanged date proves
  // that the existing end was kept.
  EXPECT_EQ(insurance.CompanyInsuranceSP->FieldByName(u"EndDate").AsDate(), QDate(2024, 2, 29));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Errors().toStdString();
  // The tab caption counts the seeded policy 831 and the new one.
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(insurance.InsuranceTS)),
            QStringLiteral("Insurance (2)"));
}

// The lease minimum warns but does not block: 5,000,000 against a required 10,000,000 brings up a
// message, and the lower amount is still stored. The lease reaches the company through debtor 871.
TEST_F(CompanyCommercialTest, PolicyBelowTheLeaseMinimumIsWarnedOfAndKept) {
  // The leases of the company's debtors ask for ten million.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (871, 801, 'Shop 1');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (8710, 'Shop 1 site');
INSERT INTO "Lease" ("LeaseID", "SiteID", "CompanyID", "CompanyTenantID", "InsuranceMinAmount")
VALUES (1, 8710, 801, 871, 10000000);
)SQL"));
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->InsurancePage->InsuranceTS);
  Edit(*form);
  TDataSet &policy = *form->InsurancePage->CompanyInsuranceSP;
  policy.Edit();
  policy.FieldByName(u"Amount").SetAsCurrency(M("5000000"));
  // The amount in the message is formatted by the same data module call at run time, so the
  // expectation does not depend on one fixed currency layout. It is queued before the post.
  messages.Expect(TMsgDlgType::mtWarning,
                  QStringLiteral("Insurance amount is less than minimum insurance amount set on lease. The minimum "
                                 "insurance required is ") +
                      MainDM->FormatCurrency(M("10000000")),
                  mrOk);
  policy.Post();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Errors().toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Amount\"::text FROM \"CompanyInsurance\" WHERE \"CompanyInsuranceID\" = 831")),
            QStringLiteral("5000000.0000"));
}

// A verification made while the company is edited goes with the edit.
struct VerifyCase {
  const char *label;
  // The table name also tells the test which page to work on; the key is the column by which the
  // row is located and counted.
  const char *table, *key;
  int row;
};

class VerifyThenCancelTest : public CompanyCommercialTest, public ::testing::WithParamInterface<VerifyCase> {};

// Runs the same steps on two lists that each have their own certificate actions. After verifying,
// the flag must show in the list at once, and after the cancel it must be gone from both the table
// and the list.
TEST_P(VerifyThenCancelTest, LeavesTheRowUnverified) {
  const VerifyCase &c = GetParam();
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  const bool insurance = QLatin1String(c.table) == QLatin1String("CompanyInsurance");
  form->DetailsPageControl->setCurrentWidget(insurance ? form->InsurancePage->InsuranceTS : form->ContactsTS);
  TCertificateRows &rows = insurance ? *form->InsurancePage->Certificates : *form->ContactRegisters->Certificates;
  TADOStoredProc &list = insurance ? *form->InsurancePage->CompanyInsuranceSP : *form->ContactRegisters->ContactAuthSP;
  Edit(*form);
  ASSERT_TRUE(list.Locate(QString::fromLatin1(c.key), c.row));
  ASSERT_TRUE(rows.VerifyAction->isEnabled());
  rows.VerifyAction->trigger();
  EXPECT_TRUE(list.FieldByName(u"Verified").AsBoolean()) << Errors().toStdString();
  EXPECT_TRUE(rows.UnverifyAction->isEnabled());
  Cancel(*form);
  // Builds a condition such as "Verified" AND "CompanyInsuranceID" = 831. The pointer from
  // qPrintable lives until the end of the full expression, which is long enough for Count to copy
  // the text; it must not be stored in a variable first.
  EXPECT_EQ(Count(c.table, qPrintable(QStringLiteral("\"Verified\" AND \"%1\" = %2").arg(QString::fromLatin1(c.key)).arg(c.row))),
            QStringLiteral("0"));
  // The table alone would not show whether the form still displays the cancelled flag, so the row
  // is found again and checked in the list too.
  ASSERT_TRUE(list.Locate(QString::fromLatin1(c.key), c.row));
  EXPECT_FALSE(list.FieldByName(u"Verified").AsBoolean());
}

// Authorisation 821 is of the non-medical type, so verifying it brings up no medical question and
// no answer has to be queued. Row 822 has the medical type and is used by the next test.
INSTANTIATE_TEST_SUITE_P(
    Certificates, VerifyThenCancelTest,
    ::testing::Values(VerifyCase{"Authorisation", "CompanyContactAuthorisation", "CompanyContactAuthorisationID", 821},
                      VerifyCase{"Insurance", "CompanyInsurance", "CompanyInsuranceID", 831}),
    [](const auto &info) { return std::string(info.param.label); });

// The verification is triggered without putting the form into edit first. Answering the medical
// question with Cancel must leave the flag unset in the table, not just in the list.
TEST_F(CompanyCommercialTest, MedicalClearanceAnsweredCancelStaysUnverified) {
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  TADOStoredProc &list = *form->ContactRegisters->ContactAuthSP;
  ASSERT_TRUE(list.Locate(QStringLiteral("CompanyContactAuthorisationID"), 822));
  messages.Expect(QString::fromUtf8(TCompanyContactRegisters::MedicalQuestion), mrCancel);
  form->ContactRegisters->Certificates->VerifyAction->trigger();
  EXPECT_EQ(Count("CompanyContactAuthorisation", "\"Verified\""), QStringLiteral("0"));
}

TEST_F(CompanyCommercialTest, ContactWithoutAuthorisationsOffersNoVerification) {
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  TCertificateRows &rows = *form->ContactRegisters->Certificates;
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 811));
  // Contact 811 has authorisations, so the action must be enabled here. Without this check the
  // disabled actions further down could pass simply because they were never enabled at all.
  ASSERT_TRUE(rows.VerifyAction->isEnabled());
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 812));
  EXPECT_FALSE(rows.VerifyAction->isEnabled());
  EXPECT_FALSE(rows.UnverifyAction->isEnabled());
  EXPECT_FALSE(rows.ViewCertificateAction->isEnabled());
  auto *pages = form->findChild<QTabWidget *>(QStringLiteral("ContactPageCtrl"));
  EXPECT_EQ(pages->tabText(pages->indexOf(form->ContactRegisters->AuthorisationTS)), QStringLiteral("Authorisation (0)"));
}

// The leave filter's end date follows a start date picked or typed, to
// the same day a year on; from 29 February it stays as it was, and a start
// date only passed through leaves the end date the user set.
struct LeaveStartCase {
  const char *label;
  // Chooses the way of entry: typing into the field and pressing Return, or a click in the
  // drop-down calendar. Both must lead to the same end date.
  bool typed;
  QDate start;
  QDate expectedEnd;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the struct. It therefore has to stay in the same namespace as LeaveStartCase.
void PrintTo(const LeaveStartCase &c, std::ostream *os) { *os << c.label; }

class LeaveStartTest : public CompanyCommercialTest, public ::testing::WithParamInterface<LeaveStartCase> {};

TEST_P(LeaveStartTest, SetsTheEndDateAYearOn) {
  const LeaveStartCase &c = GetParam();
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  TDateEdit *start = form->ContactRegisters->LeaveStartDatePicker;
  TDateEdit *end = form->ContactRegisters->LeaveEndDatePicker;
  // A date that no start date in the cases would produce. The leap day cases expect it back
  // unchanged, while the others expect it to be replaced.
  end->SetDate(QDate(2030, 1, 1));
  if (c.typed) {
    start->clear();
    // The typed text uses the editor's own display format and the default locale, so the
    // keystrokes match what the field can read on any machine. The Return that follows commits the
    // text.
    QTest::keyClicks(start, QLocale().toString(c.start, TDateEdit::DisplayFormat()));
    QTest::keyClick(start, Qt::Key_Return);
  } else {
    start->ShowCalendar();
    ASSERT_NE(start->Calendar(), nullptr);
    // Emits the calendar's signal directly, which saves working out where the day's cell lies on
    // the screen. The calendar has to be shown first, as the assertion above relies on it.
    Q_EMIT start->Calendar()->clicked(c.start);
  }
  EXPECT_EQ(start->Date(), c.start) << start->text().toStdString();
  EXPECT_EQ(end->Date(), c.expectedEnd) << end->text().toStdString();

  // Passing through the start date again changes nothing.
  end->SetDate(QDate(2031, 5, 5));
  // The start date has not changed since the last Return, so this commit must not recalculate the
  // end and overwrite 5 May 2031.
  QTest::keyClick(start, Qt::Key_Return);
  EXPECT_EQ(end->Date(), QDate(2031, 5, 5));
  EXPECT_EQ(Errors(), QString());
}

// 1 July 2026 gives 1 July 2027. 29 February 2028 has no same day in 2029, so the end keeps the 1
// January 2030 set at the start of the test.
INSTANTIATE_TEST_SUITE_P(
    Dates, LeaveStartTest,
    ::testing::Values(LeaveStartCase{"Picked", false, QDate(2026, 7, 1), QDate(2027, 7, 1)},
                      LeaveStartCase{"Typed", true, QDate(2026, 7, 1), QDate(2027, 7, 1)},
                      LeaveStartCase{"TypedLeapDay", true, QDate(2028, 2, 29), QDate(2030, 1, 1)},
                      LeaveStartCase{"PickedLeapDay", false, QDate(2028, 2, 29), QDate(2030, 1, 1)}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyCommercialTest, DebtorWithoutEntityIsNotCreated) {
  // Neither the debtor nor company 801 has an entity at this point, which is the condition that
  // the warning reports.
  Sql(QStringLiteral("INSERT INTO \"CompanyTenant\" (\"CompanyTenantID\", \"CompanyID\", \"CompanyTenant\") "
                     "VALUES (871, 801, 'Shop 1')"));
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("1"));
  int sent = 0;
  // Counts the calls and reports success, so a count of 0 later means that no transmission was
  // even tried.
  SubsystemHooks::SetTransmissionRunner([&](QWidget *, const QString &, int, int) { return ++sent > 0; });
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  // The action is offered although the entity is missing; the check is made when it is triggered,
  // and that is where the warning comes from.
  ASSERT_TRUE(form->TenantsPage->CreateDebtorAction->isEnabled());
  messages.Expect(TMsgDlgType::mtWarning,
                  QStringLiteral("Can not create debtor without entity. Specify the entity and try again."), mrOk);
  form->TenantsPage->CreateDebtorAction->trigger();
  EXPECT_EQ(sent, 0);
}

TEST_F(CompanyCommercialTest, SiteGivesADebtorItsCustomerNumberOnce) {
  Sql(QStringLiteral("INSERT INTO \"Site\" (\"SiteID\", \"SiteName\", \"CompanyID\") VALUES (891, 'Mall', 802), "
                     "(892, 'Depot', 802)"));
  // A debtor's site is chosen only when the company has an entity of its own.
  Sql(QStringLiteral("UPDATE \"Company\" SET \"EntityID\" = 'OT' WHERE \"CompanyID\" = 801"));
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->TenantsPage->Tenants->NewAction->trigger();
  TDataSet &tenant = *form->TenantsPage->CompanyTenantSP;
  tenant.FieldByName(u"CompanyTenant").SetValue(QStringLiteral("Shop 2"));
  tenant.FieldByName(u"EntityID").SetValue(QStringLiteral("OT"));
  // The entity is set before the site on purpose, because a change of entity empties the site
  // again, as the end of this test shows.
  tenant.FieldByName(u"SiteID").SetValue(891);
  EXPECT_EQ(tenant.FieldByName(u"CustomerNumber").AsString(), QStringLiteral("891-001"));
  // Moving the debtor to site 892 keeps the number from site 891: a customer number that is
  // already there is not replaced.
  tenant.FieldByName(u"SiteID").SetValue(892);
  EXPECT_EQ(tenant.FieldByName(u"CustomerNumber").AsString(), QStringLiteral("891-001"));
  // A new entity takes the site away.
  tenant.FieldByName(u"EntityID").SetValue(QVariant());
  EXPECT_TRUE(tenant.FieldByName(u"SiteID").IsNull());
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Errors().toStdString();
}

TEST_F(CompanyCommercialTest, ContactChangeMarksItsDebtorUpdatedAndTheSaveSendsIt) {
  // The two debtors differ in their contact: 871 belongs to contact 811 and 872 to 812. The log
  // rows with result 0 make both count as already transmitted, which is why creating them is no
  // longer offered.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('E1', 'Entity') ON CONFLICT DO NOTHING;
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "EntityID", "CompanyTenantContactID")
VALUES (871, 801, 'Shop 1', 'E1', 811), (872, 801, 'Shop 2', 'E1', 812);
INSERT INTO "WebServiceLog" ("FormCaption", "ActionName", "RecordID", "Result") VALUES
  ('Company Details', 'Create Tenant', 871, 0), ('Company Details', 'Create Tenant', 872, 0);
)SQL"));
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("1"));
  std::vector<std::pair<int, int>> sent;
  // Records each operation and key, and returns true to report a successful transmission. The
  // vector is captured by reference and must outlive the save.
  SubsystemHooks::SetTransmissionRunner([&](QWidget *, const QString &caption, int operation, int key) {
    EXPECT_EQ(caption, QStringLiteral("Company Details"));
    sent.emplace_back(operation, key);
    return true;
  });
  TCompanyDetailsFrm *form = OpenOn(801);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->TenantsPage->CreateDebtorAction->isEnabled()) << "a transmitted debtor is not created again";
  Edit(*form);
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 811));
  form->CompanyContactSP->Edit();
  form->CompanyContactSP->FieldByName(u"PhoneNo").SetValue(QStringLiteral("02 5550 1234"));
  // Posting puts the change into the form's dataset only; the count that follows reads the
  // database and must still find no marked debtor.
  form->CompanyContactSP->Post();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"CompanyTenant\" WHERE \"Updated\"")), QStringLiteral("0"))
      << "nothing is marked before the save";
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Errors().toStdString();
  // Comparing the whole list proves two things: debtor 871 was sent once, and 872, whose contact
  // did not change, was not sent.
  EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{TCompanyTenantsPage::UpdateDebtorOperation, 871}}));
  // The mark is gone again because the runner reported success. The next test covers the other
  // outcome.
  EXPECT_EQ(Count("CompanyTenant", "\"Updated\""), QStringLiteral("0"));
}

TEST_F(CompanyCommercialTest, FailedUpdateLeavesTheDebtorMarked) {
  // The contact is updated last, once the debtor that refers to it and its log row exist. No form
  // is open yet, so the mark checked next comes from the database's own reaction to the update.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "CompanyTenantContactID")
VALUES (871, 801, 'Shop 1', 811);
INSERT INTO "WebServiceLog" ("FormCaption", "ActionName", "RecordID", "Result") VALUES
  ('Company Details', 'Create Tenant', 871, 0);
UPDATE "CompanyContact" SET "PhoneNo" = '1' WHERE "CompanyContactID" = 811;
)SQL"));
  EXPECT_EQ(Count("CompanyTenant", "\"Updated\""), QStringLiteral("1")) << "a posted contact marks its debtor";
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("2"));
  // Reports failure for every transmission, so the mark must survive the save and the update stays
  // pending. The save itself still succeeds and the form returns to browsing.
  SubsystemHooks::SetTransmissionRunner([](QWidget *, const QString &, int, int) { return false; });
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Errors().toStdString();
  EXPECT_EQ(Count("CompanyTenant", "\"Updated\""), QStringLiteral("1"));
}

TEST_F(CompanyCommercialTest, OverheadsWithoutAFinancialYearAskForOne) {
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  // The seed holds no financial year. The warning comes up while the tab is being switched, so the
  // answer has to be queued before that.
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("Please select a financial year and try again."), mrOk);
  form->DetailsPageControl->setCurrentWidget(form->ServicesPage->OverheadTS);
  EXPECT_EQ(messages.Last(), QStringLiteral("Please select a financial year and try again."));
}

TEST_F(CompanyCommercialTest, OverheadsOfTheCurrentYearAreListedWithTheirTotal) {
  // The dates are relative to today, so the test does not age. Year 82 runs from 100 days ago to
  // 200 days ahead and holds the entries of 10 and 20 days ago; year 81 holds the one of 300 days
  // ago.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (81, 'Last', current_date - 500, current_date - 200), (82, 'This', current_date - 100, current_date + 200);
INSERT INTO "LU_Overhead" ("OverheadTypeID", "OverheadTypeDesc") VALUES (81, 'Travel');
INSERT INTO "CompanyOverhead" ("CompanyOverheadID", "CompanyContactID", "OverheadDate", "OverheadTypeID", "Hours")
VALUES (1, 811, current_date - 10, 81, 2.5), (2, 812, current_date - 20, 81, 1.25), (3, 811, current_date - 300, 81, 8);
)SQL"));
  TCompanyDetailsFrm *form = OpenOn(801);
  form->DetailsPageControl->setCurrentWidget(form->ServicesPage->OverheadTS);
  ASSERT_NE(form, nullptr);
  TCompanyServicesPage &services = *form->ServicesPage;
  // The year that contains today is preselected, without any choice by the user.
  EXPECT_EQ(services.OverheadYearLuCmb->KeyValue().toInt(), 82);
  form->DetailsPageControl->setCurrentWidget(services.OverheadTS);
  EXPECT_EQ(services.OverheadSP->RecordCount(), 2) << Errors().toStdString();
  // 2.5 and 1.25 hours make 3.75, taken over both contacts of the company.
  EXPECT_DOUBLE_EQ(services.OverheadTotal, 3.75);
  // One step back selects year 81 and reloads the list and the total together, leaving the single
  // entry of 8 hours.
  services.StepYear(-1);
  EXPECT_EQ(services.OverheadSP->RecordCount(), 1);
  EXPECT_DOUBLE_EQ(services.OverheadTotal, 8);
}

TEST_F(CompanyCommercialTest, CommentOfAnotherAuthorCannotBeChangedButOwnOnesCan) {
  Sql(QStringLiteral("INSERT INTO \"CompanyComment\" VALUES (881, 801, 'Old note', '2025-01-01', 812)"));
  // Ties the logged-in user to contact 811, while the old note belongs to 812. This is done before
  // the form opens, so that the form meets alice as a different author.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 811 WHERE \"UserName\" = 'alice'"));
  TCompanyDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TCompanyCommentsPage &comments = *form->CommentsPage;
  form->DetailsPageControl->setCurrentWidget(comments.CommentTab);
  Edit(*form);
  EXPECT_FALSE(comments.Comments->DeleteAction->isEnabled());
  EXPECT_TRUE(comments.CommentEdit->isReadOnly());
  // The new comment becomes the current row and belongs to the user, so deleting and typing are
  // allowed again. The permissions follow the current row, not the page as a whole.
  comments.Comments->NewAction->trigger();
  EXPECT_TRUE(comments.Comments->DeleteAction->isEnabled());
  EXPECT_FALSE(comments.CommentEdit->isReadOnly());
  comments.Comments->DeleteAction->trigger();
  // Just the new comment was deleted; the other author's note is the one row left.
  EXPECT_EQ(comments.CompanyCommentSP->RecordCount(), 1);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Errors().toStdString();
}

} // namespace
