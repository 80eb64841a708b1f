// The lease form on a real server: New then Cancel leaves nothing, the
// three server steps of a save (the outgoing percentage for the lease types
// that share outgoings only), the rent kept in step three ways, the site,
// tenancy, company and tenant cascades with the outgoing-percentage
// question, a lease that may not be left without a site or tenant, Edit
// and Assign of a lease another user holds, Assign then Cancel, and the
// rights of Assign.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DlgTenantHistory.h"
#include "Connection.h"
#include "DMMain.h"
#include "FrmLease.h"
#include "Parameters.h"
#include "PgResult.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Company 11 has one debtor (72, held by lease 501) and one active contact
// (21); company 14 two debtors, of which 73 names contact 24; company 16 one
// free debtor (76) and one contact (26). The sites are the landlord's,
// whose entity bills debtor 72. Site 41 has one active
// tenancy (51, 400 sqm, 25 %) beside an inactive one; site 42 two active
// tenancies; site 43 a car park without net area. Lease 501 lets tenancy
// 51 and shares an outgoing of the year; lease 502 lets the car park.
const char *const kLeaseFormData = R"SQL(
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('E1', 'Estate');
INSERT INTO "Company" ("CompanyID", "CompanyName", "EntityID") VALUES
  (11, 'Cafe Co', NULL), (14, 'Two Debtors', NULL), (15, 'Landlord', 'E1'), (16, 'Free Co', NULL);
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (911, 11, 5), (914, 14, 5), (916, 16, 5);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "InActive") VALUES
  (21, 11, 'Ann', 'Cafe', false), (22, 11, 'Old', 'Cafe', true), (23, 14, 'Tom', 'Two', false),
  (24, 14, 'Tia', 'Two', false), (26, 16, 'Fay', 'Free', false);
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "CompanyTenantContactID", "EntityID")
VALUES (72, 11, 'Cafe debtor', NULL, 'E1'), (73, 14, 'First debtor', 24, NULL), (74, 14, 'Second debtor', NULL, NULL),
       (76, 16, 'Free debtor', NULL, NULL);
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES
  (41, 'One Shop', 15), (42, 'Two Shops', 15), (43, 'Car Park', 15);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "NettAreaSqm", "PercentOfTotalNettArea",
                           "InActive", "NoOfCarPark") VALUES
  (51, 41, 'Shop 1', 400, 25, false, 4), (55, 41, 'Old shop', 100, 0, true, 0),
  (52, 42, 'Shop A', 200, 40, false, 0), (53, 42, 'Shop B', 300, 60, false, 0),
  (54, 43, 'Bays', 0, 10, false, 4);
INSERT INTO "LU_LeaseType" ("LeaseTypeID", "LeaseTypeDesc") VALUES
  (1, 'Retail'), (2, 'Commercial'), (3, 'Gross Outgoings'), (4, 'Net Outgoings');
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (91, '2024/25', '2024-07-01', '2025-06-30');
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (61, 'Cleaning');
INSERT INTO "Lease" ("LeaseID", "LeaseTypeID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID",
                     "StartDate", "ExpiryDate") VALUES
  (501, 1, 41, 51, 11, 72, '2024-07-01', '2029-06-30'),
  (502, 1, 43, 54, 14, 74, '2024-07-01', '2029-06-30');
INSERT INTO "LeaseOutgoing" ("LeaseOutgoingID", "LeaseID", "FinancialYearID", "ServiceTypeID", "Budget") VALUES
  (801, 501, 91, 61, 1000);
UPDATE "Lease" SET "NoOfCarPark" = 4 WHERE "LeaseID" = 501;
INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA") VALUES (501, 1, 48000), (501, 4, 24000);
)SQL";

// Base of every test here: it seeds the rows above, registers the lease form and logs in as
// leaser. The parameterised suites derive from it, so each case starts from the same leases 501
// and 502 and may change them without regard to other cases.
class LeaseFrmTest : public RecordFormTest {
protected:
  // The base comes first because the seeding and the login go through what it provides. The rows
  // are in place before the login and before a form opens, so a form reads them on its first load.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLeaseFormData));
    RegisterLeaseForms();
    LogIn(S("leaser"), S("Secret-1"), 1);
  }
  // The reverse of SetUp: the form class goes before the base clears away what it was registered
  // in.
  void TearDown() override {
    UnregisterFormClass(S("TLeaseFrm"));
    RecordFormTest::TearDown();
  }
  // Opens the form by its registered name, which is why SetUp registers the class first. Without a
  // key it opens on no particular lease, which is enough for a test that starts with New.
  TLeaseFrm *Lease(qint64 key = 0) { return Open<TLeaseFrm>(S("TLeaseFrm"), key); }
  // Reads the field as the form holds it, saved or not. A boolean comes back as "True" or "False"
  // and a null as empty text, so an expected empty string means that nothing is chosen.
  static QString Field(TLeaseFrm &form, const char16_t *name) {
    return form.LeaseDetailSP->FieldByName(name).AsString();
  }
  // Sets a field of the lease being edited, as its editor would.
  static void Set(TLeaseFrm &form, const char16_t *name, const QVariant &value) {
    // Edit is called from browse only, so several Sets in a row belong to one edit and a dataset
    // that is already inserting stays in insert.
    if (form.LeaseDetailSP->State() == TDataSetState::dsBrowse)
      form.LeaseDetailSP->Edit();
    // Giving the value is also what starts the form's cascades: the tests read the dependent
    // fields straight after it, with no other call between.
    form.LeaseDetailSP->FieldByName(name).SetValue(value);
  }
  // Runs on the form's own connection and so sees rows the open edit has written but not
  // committed. Scalar serves for what remains after a save or a cancel. Only the first column of
  // the first row is read, and a NULL there gives empty text.
  static QString InEdit(TLeaseFrm &form, const QString &sql, const SqlParams &params = {}) {
    return QString::fromUtf8(form.LeaseConnection->Exec(sql, params).Value(0, 0));
  }
};

// --- the parties ------------------------------------------------------------------------

// A debtor numbered in the accounts keeps the lease's company and tenant, in
// browse and in an edit; a debtor without a number leaves them open in the
// edit. Choosing a numbered debtor in the edit does not close them under
// the user.
TEST_F(LeaseFrmTest, ANumberedDebtorKeepsTheParties) {
  // Debtors 72 and 73 become C-72 and C-73, while 74, the debtor of lease 502, stays without a
  // number. So lease 501 has a numbered debtor and 502 does not.
  Sql(S("UPDATE \"CompanyTenant\" SET \"CustomerNumber\" = 'C-' || \"CompanyTenantID\" "
        "WHERE \"CompanyTenantID\" IN (72, 73)"));
  struct Case {
    qint64 lease;
    // Whether the company and tenant may be changed once the lease is in edit; in browse they are
    // closed either way.
    bool open;
  };
  for (const Case c : {Case{501, false}, Case{502, true}}) {
    TLeaseFrm *form = Lease(c.lease);
    ASSERT_NE(form, nullptr);
    // Browse is checked before edit on the same form, so the second turn shows what entering the
    // edit changes: nothing for lease 501, both boxes opened for 502.
    for (const bool editing : {false, true}) {
      if (editing) {
        Edit(*form);
        ASSERT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
      }
      // Both boxes are held to the same rule, and the failure text names the box, the lease and
      // the state, since one line checks eight combinations.
      for (QWidget *party : {form->CustomerCompanyLUCmb, form->TenantLUCmb})
        EXPECT_EQ(party->isEnabled(), c.open && editing)
            << party->objectName().toStdString() << " lease " << c.lease << (editing ? " edit" : " browse");
    }
    if (c.open) {
      // 73 is the other debtor of company 14, which lease 502 already has, and it was numbered
      // above. The box must stay open so that a wrong choice can still be put right in the same
      // edit.
      Set(*form, u"CompanyTenantID", 73);
      EXPECT_TRUE(form->TenantLUCmb->isEnabled());
    }
    Cancel(*form);
    form->close();
  }
}

// --- New and Cancel ----------------------------------------------------------------------

TEST_F(LeaseFrmTest, ANewLeaseHasItsFlagsOffAndCancelLeavesNoRow) {
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle().isEmpty(), false);
  // Counted before New, because New already writes a row on the server that the edit owns.
  const QString before = Scalar(S("SELECT count(*) FROM \"Lease\""));
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  // A flag left null would read as empty text, so this tells a flag that is really set to false
  // from one never filled.
  const QStringList flags{Field(*form, u"SecurityRequired"), Field(*form, u"InsuranceRequired"),
                          Field(*form, u"Agent"), Field(*form, u"InActive"), Field(*form, u"IgnoreFee")};
  EXPECT_EQ(flags.join(QLatin1Char(',')), S("False,False,False,False,False"));
  // The new row can be found by PrimaryID while the form is still in insert, and it carries the
  // lock of the user who logged in in SetUp. The form's connection is needed to see it before the
  // commit.
  EXPECT_EQ(InEdit(*form, S("SELECT \"RecordLockedBy\" FROM \"Lease\" WHERE \"LeaseID\" = $1"), {Int(form->PrimaryID)}),
            S("leaser"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // The same count as before New means Cancel took the inserted row away again, lock included.
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Lease\"")), before);
}

// --- the save ----------------------------------------------------------------------------

struct LeaseTypeSaveCase {
  const char *label;
  int leaseType;
  // Empty where the percentage stays null.
  const char *percent; // of the lease after the save
  // The number of charge rows of outgoing 801, as text to match what Scalar returns.
  const char *outgoingCharges;
};

class LeaseTypeSaveTest : public LeaseFrmTest, public ::testing::WithParamInterface<LeaseTypeSaveCase> {};

// Lease 501 is seeded as retail, without a percentage and without charge rows. Whatever the checks
// find beyond the typed number therefore comes from the change of type and the save.
TEST_P(LeaseTypeSaveTest, TheSaveRunsTheServerStepsOfTheLeaseType) {
  const LeaseTypeSaveCase &c = GetParam();
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  Set(*form, u"LeaseTypeID", c.leaseType);
  Set(*form, u"LeaseNumber", S("L-77"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // concat_ws leaves out nulls, so a lease without percentage and without lock gives just "L-77".
  // A lock still held after the save would add "|leaser" and fail the test, so the release of the
  // lock is checked here too.
  EXPECT_EQ(Scalar(S("SELECT concat_ws('|', \"LeaseNumber\", \"PercentOutgoingCharged\"::numeric(9,2), "
                     "\"RecordLockedBy\") FROM \"Lease\" WHERE \"LeaseID\" = 501")),
            *c.percent ? S("L-77|") + QString::fromLatin1(c.percent) : S("L-77"));
  // The seed gives outgoing 801 no charge row, so a count of 1 means the save made one and 0 that
  // the step was passed over.
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"LeaseOutgoingCharge\" WHERE \"LeaseOutgoingID\" = 801")),
            QString::fromLatin1(c.outgoingCharges));
  // Every type: the debtor is one of the lease's site (its entity's) and
  // has its number.
  EXPECT_EQ(Scalar(S("SELECT concat(\"SiteID\", '|', \"CustomerNumber\" <> '') FROM \"CompanyTenant\" "
                     "WHERE \"CompanyTenantID\" = 72")),
            S("41|t"));
}

// Types 3 and 4 take the 25 % stored with tenancy 51 and get one charge row. Types 1 and 2 run the
// same save but keep the percentage null and the outgoing uncharged.
INSTANTIATE_TEST_SUITE_P(Types, LeaseTypeSaveTest,
                         ::testing::Values(LeaseTypeSaveCase{"retail", 1, "", "0"},
                                           LeaseTypeSaveCase{"commercial", 2, "", "0"},
                                           LeaseTypeSaveCase{"gross_outgoings", 3, "25.00", "1"},
                                           LeaseTypeSaveCase{"net_outgoings", 4, "25.00", "1"}),
                         [](const auto &info) { return std::string(info.param.label); });

struct LeaseRefusedCase {
  const char *label;
  const char16_t *field;
  // 0 stands for an empty field, as an int cannot hold a null.
  int value;
  // A part of the message to look for, not the whole text.
  const char *message;
};

class LeaseRefusedTest : public LeaseFrmTest, public ::testing::WithParamInterface<LeaseRefusedCase> {};

// A lease the server refuses at commit stays in edit with what was typed,
// and nothing of it is saved.
TEST_P(LeaseRefusedTest, ALeaseThatCannotStandIsNotSaved) {
  const LeaseRefusedCase &c = GetParam();
  TLeaseFrm *form = Lease(502);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // A second, harmless change: it shows below that the form keeps what was typed while the table
  // does not get it.
  Set(*form, u"LeaseNumber", S("Refused"));
  // A zero becomes an invalid QVariant, which clears the field. Passed on as 0 it would name a
  // debtor with that key instead of none.
  Set(*form, c.field, c.value ? QVariant(c.value) : QVariant());
  // The expectation is set before Save because the message comes up during it. It gives only the
  // opening words; the server's reason is looked for in the last message afterwards.
  messages.Expect(TMsgDlgType::mtError, S("Record can not be saved. "));
  Save(*form);
  EXPECT_TRUE(messages.Last().contains(QString::fromLatin1(c.message))) << messages.Last().toStdString();
  EXPECT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(Field(*form, u"LeaseNumber"), S("Refused"));
  // The seed leaves the number of lease 502 null, which coalesce turns into empty text, so
  // "Refused" here would mean that part of the save was kept.
  EXPECT_EQ(Scalar(S("SELECT coalesce(\"LeaseNumber\", '') FROM \"Lease\" WHERE \"LeaseID\" = 502")), QString());
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
}

// Debtor 72 belongs to company 11 while lease 502 is let to company 14, so the second case breaks
// the company rule with a debtor that does exist.
INSTANTIATE_TEST_SUITE_P(
    Refusals, LeaseRefusedTest,
    ::testing::Values(LeaseRefusedCase{"no_tenant", u"CompanyTenantID", 0, "A lease must have a tenant."},
                      LeaseRefusedCase{"tenant_of_another_company", u"CompanyTenantID", 72,
                                       "The tenant of a lease must be one of its company's."}),
    [](const auto &info) { return std::string(info.param.label); });

// --- rent ---------------------------------------------------------------------------------

struct RentCase {
  const char *label;
  qint64 lease;
  // The one field that is typed in; the other two must follow from it.
  const char16_t *field;
  const char *value;
  const char *rent; // per year, per month, per square metre a year
};

class LeaseRentTest : public LeaseFrmTest, public ::testing::WithParamInterface<RentCase> {};

TEST_P(LeaseRentTest, TheThreeRentFieldsKeepInStep) {
  const RentCase &c = GetParam();
  TLeaseFrm *form = Lease(c.lease);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // The amount goes from text to TMoney without passing through a floating-point number. The
  // result of Parse is used unchecked, so each case must hold text that parses.
  Set(*form, c.field, QVariant::fromValue(*TMoney::Parse(QString::fromLatin1(c.value))));
  // All three are read before a save, so the figures are those the form works out when the field
  // changes.
  const QStringList rent{form->LeaseDetailSP->FieldByName(u"RentPA").AsCurrency().ToString(),
                         form->LeaseDetailSP->FieldByName(u"RentPerMonth").AsCurrency().ToString(),
                         form->LeaseDetailSP->FieldByName(u"RentSquarePA").AsCurrency().ToString()};
  EXPECT_EQ(rent.join(QLatin1Char('|')), QString::fromLatin1(c.rent));
  Cancel(*form);
}

// Lease 501 has 400 sqm: 120000 a year is 10000 a month and 300 per square metre; 250 per square
// metre is 100000 a year. From 100 a year the month is 8.3333, and the year must stay 100.0000 and
// not become 12 times that, 99.9996, so a derived figure must not feed back. Lease 502 has no
// area: a yearly rent gives 0 per square metre instead of a division by zero, and 50 per square
// metre gives 0 a year.
INSTANTIATE_TEST_SUITE_P(
    Rent, LeaseRentTest,
    ::testing::Values(RentCase{"per_year", 501, u"RentPA", "120000", "120000.0000|10000.0000|300.0000"},
                      RentCase{"per_month", 501, u"RentPerMonth", "1000", "12000.0000|1000.0000|30.0000"},
                      RentCase{"per_area", 501, u"RentSquarePA", "250", "100000.0000|8333.3333|250.0000"},
                      RentCase{"a_third_rounds_once", 501, u"RentPA", "100", "100.0000|8.3333|0.2500"},
                      RentCase{"no_net_area_per_year", 502, u"RentPA", "1200", "1200.0000|100.0000|0.0000"},
                      RentCase{"no_net_area_per_area", 502, u"RentSquarePA", "50", "0.0000|0.0000|50.0000"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- site, tenancy, company and tenant ---------------------------------------------------

struct SiteCase {
  const char *label;
  int site;
  // The tenancy expected in the lease after the choice of site, empty when it is left to the user.
  const char *tenancy;
};

class LeaseSiteTest : public LeaseFrmTest, public ::testing::WithParamInterface<SiteCase> {};

TEST_P(LeaseSiteTest, ASiteWithOneActiveTenancyLetsIt) {
  const SiteCase &c = GetParam();
  TLeaseFrm *form = Lease(502);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Lease 502 starts on site 43 with tenancy 54. The new site must replace that tenancy or clear
  // it, as 54 does not belong to it.
  Set(*form, u"SiteID", c.site);
  EXPECT_EQ(Field(*form, u"SiteTenancyID"), QString::fromLatin1(c.tenancy));
  Cancel(*form);
}

// On site 41 the inactive tenancy 55 does not count, which leaves 51 as the only choice. Site 42
// has 52 and 53, both active, so neither is taken.
INSTANTIATE_TEST_SUITE_P(Sites, LeaseSiteTest,
                         ::testing::Values(SiteCase{"one_active_beside_an_inactive", 41, "51"},
                                           SiteCase{"two_active", 42, ""}),
                         [](const auto &info) { return std::string(info.param.label); });

struct TenancyCase {
  const char *label;
  qint64 lease;
  int tenancy;
  bool asked;
  // The button the scripted question returns; it matters only where asked is true.
  int answer;
  const char *charged; // today's percentage rows of the lease's outgoings
};

class LeaseTenancyTest : public LeaseFrmTest, public ::testing::WithParamInterface<TenancyCase> {};

TEST_P(LeaseTenancyTest, TheTenancysShareOfOutgoingsIsOfferedForTheOutgoings) {
  const TenancyCase &c = GetParam();
  TLeaseFrm *form = Lease(c.lease);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Lease 501 already lets tenancy 51, so it is emptied first and the choice below starts from a
  // lease without one. The question is expected only after this step, so it has to come from
  // choosing the tenancy.
  Set(*form, u"SiteTenancyID", QVariant());
  if (c.asked)
    messages.Expect(TMsgDlgType::mtWarning,
                    S("Do you want to to apply this percentage charged to all outgoing on this lease?"), c.answer);
  Set(*form, u"SiteTenancyID", c.tenancy);
  // The lease takes the tenancy's 25 % whatever the answer is. The answer decides only whether the
  // outgoings follow.
  EXPECT_EQ(form->LeaseDetailSP->FieldByName(u"PercentOutgoingCharged").AsCurrency().ToString(), S("25.0000"));
  EXPECT_EQ(messages.Texts().size(), c.asked ? 1 : 0);
  // These rows belong to the open edit, hence the form's connection. With no row of today
  // string_agg gives NULL, which reads as the empty text expected after No.
  EXPECT_EQ(InEdit(*form, S("SELECT string_agg(c.\"PercentCharged\"::numeric(9,2)::text, ',') "
                            "FROM \"LeaseOutgoingCharge\" c JOIN \"LeaseOutgoing\" o USING (\"LeaseOutgoingID\") "
                            "WHERE o.\"LeaseID\" = $1 AND c.\"ChangeDate\" = current_date"),
                   {Int(c.lease)}),
            QString::fromLatin1(c.charged));
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Tenancies, LeaseTenancyTest,
                         ::testing::Values(TenancyCase{"outgoings_yes", 501, 51, true, mrYes, "25.00"},
                                           TenancyCase{"outgoings_no", 501, 51, true, mrNo, ""}),
                         [](const auto &info) { return std::string(info.param.label); });

struct PartyCase {
  const char *label;
  int company;
  const char *filled; // tenant, contact
};

class LeasePartyTest : public LeaseFrmTest, public ::testing::WithParamInterface<PartyCase> {};

TEST_P(LeasePartyTest, ACompanyWithOneFreeDebtorFillsItAndItsContact) {
  const PartyCase &c = GetParam();
  TLeaseFrm *form = Lease(502);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Company 14 is already the company of lease 502, with debtor 74. Choosing it again must still
  // run the cascade and empty the debtor, which is why that case expects a bare comma.
  Set(*form, u"CompanyID", c.company);
  EXPECT_EQ(Field(*form, u"CompanyTenantID") + QLatin1Char(',') + Field(*form, u"CompanyTenantContactID"),
            QString::fromLatin1(c.filled));
  Cancel(*form);
}

// Company 16 has one debtor and one contact, so both are filled. Debtor 72 of company 11 is held
// by lease 501 and is not offered, but contact 21 is filled, as the inactive 22 does not count.
// Company 14 has two of each, so both stay empty.
INSTANTIATE_TEST_SUITE_P(Companies, LeasePartyTest,
                         ::testing::Values(PartyCase{"one_free_debtor_one_contact", 16, "76,26"},
                                           PartyCase{"its_debtor_held_by_another_lease", 11, ",21"},
                                           PartyCase{"two_debtors", 14, ","}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(LeaseFrmTest, ADebtorsOwnContactReplacesTheOneChosen) {
  TLeaseFrm *form = Lease(502);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Contact 23 is chosen first so that there is something to replace. Both contacts and both
  // debtors belong to company 14, the company of this lease.
  Set(*form, u"CompanyTenantContactID", 23);
  Set(*form, u"CompanyTenantID", 73);
  EXPECT_EQ(Field(*form, u"CompanyTenantContactID"), S("24"));
  // Set back to 23, so the next check is about a contact the user chose and not about the 24
  // brought in by debtor 73. Debtor 74 names no contact, and the chosen one must then be cleared.
  Set(*form, u"CompanyTenantContactID", 23);
  Set(*form, u"CompanyTenantID", 74);
  EXPECT_EQ(Field(*form, u"CompanyTenantContactID"), QString());
  Cancel(*form);
}

TEST_F(LeaseFrmTest, TheDetailsShowTheTermsAndTheTenancysShare) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  // From 1 July 2024 to 30 June 2029 is five full years only if the expiry day counts as part of
  // the term.
  EXPECT_EQ(form->TermsLbl->text(), S("5 Yr - 0 Mth - 0 Day"));
  // 400 of the site's 400 active square metres.
  EXPECT_EQ(form->PercentOfTotalLbl->text(), S("100.00"));
  // Without a tenancy there is no share to show.
  Edit(*form);
  // The label must follow the field within the edit, without a save or a reload.
  Set(*form, u"SiteTenancyID", QVariant());
  EXPECT_EQ(form->PercentOfTotalLbl->text(), QString());
  Cancel(*form);
}

// --- charges ---------------------------------------------------------------------------------

TEST_F(LeaseFrmTest, ACarParkChargeIsPerCarParkAMonthAndLeftOutOfTheAreaTotal) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  TDataSet &charges = *form->LeaseChargeTypeSP;
  QStringList rows;
  // The rows are compared as a list, so their order counts as well: charge type 1 before 4.
  for (charges.First(); !charges.Eof(); charges.Next())
    rows << QStringList{charges.FieldByName(u"ChargeTypeID").AsString(),
                        charges.FieldByName(u"cAmountPA").AsCurrency().ToString(),
                        charges.FieldByName(u"cAmountPCM").AsCurrency().ToString(),
                        charges.FieldByName(u"cAmountPM").AsCurrency().ToString()}
                .join(QLatin1Char('|'));
  // Type 1: 48000 a year is 4000 a month and, over 400 sqm, 120 per square metre a year. Type 4:
  // 24000 a year is 2000 a month, which over 4 car parks is 500 each a month. The last column thus
  // holds a different unit for type 4.
  EXPECT_EQ(rows, (QStringList{S("1|48000.0000|4000.0000|120.0000"), S("4|24000.0000|2000.0000|500.0000")}));
  // Only the 120 of type 1 is in the total; with the car park figure added it would be 620. The
  // expected text goes through the program's own formatting, so the test does not depend on how
  // currency is shown.
  EXPECT_EQ(form->ChargePerAreaTotalLbl->text(), MainDM->FormatCurrency(TMoney::FromInt(120)));
}

struct ChargeDeleteCase {
  const char *label;
  int answer;
  // The remaining charge types, joined by commas.
  const char *left; // charge types of the lease in the edit
};

class LeaseChargeDeleteTest : public LeaseFrmTest, public ::testing::WithParamInterface<ChargeDeleteCase> {};

TEST_P(LeaseChargeDeleteTest, ADeletedChargeTypeGoesOnlyWhenConfirmed) {
  const ChargeDeleteCase &c = GetParam();
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // The delete action works on the current row, so the cursor must stand on type 4 first. If it is
  // not found the test stops here, before another row could be deleted.
  ASSERT_TRUE(form->LeaseChargeTypeSP->Locate(S("ChargeTypeID"), 4));
  messages.Expect(TMsgDlgType::mtConfirmation,
                  S("This action will also remove all reviews relating to this charge type.\r\nRemove selected "
                    "charge type from this lease?"),
                  c.answer);
  form->ChargeTypes->DeleteAction->trigger();
  // Saved after either answer, so the table itself shows that OK removed type 4 for good and that
  // Cancel left it alone.
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(S("SELECT string_agg(\"ChargeTypeID\"::text, ',' ORDER BY 1) FROM \"LeaseChargeType\" "
                     "WHERE \"LeaseID\" = 501")),
            QString::fromLatin1(c.left));
}

INSTANTIATE_TEST_SUITE_P(Answers, LeaseChargeDeleteTest,
                         ::testing::Values(ChargeDeleteCase{"ok", mrOk, "1"}, ChargeDeleteCase{"cancel", mrCancel, "1,4"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The outgoings charge type carries the financial year of the day.
struct ChargeCaptionCase {
  const char *label;
  const char *today;
  const char *caption;
};

class LeaseChargeCaptionTest : public LeaseFrmTest, public ::testing::WithParamInterface<ChargeCaptionCase> {};

// Asks the server function directly and passes the day in, so no form is opened and the result
// does not depend on the day the test runs.
TEST_P(LeaseChargeCaptionTest, TheOutgoingsCaptionNamesTheFinancialYear) {
  const ChargeCaptionCase &c = GetParam();
  EXPECT_EQ(Scalar(S("SELECT string_agg(\"cChargeType\", ',' ORDER BY \"ChargeTypeID\") "
                     "FROM \"LU_ChargeType_All\"($1::date) WHERE \"ChargeTypeID\" IN (1, 2)"),
                   {Text(QString::fromLatin1(c.today))}),
            QString::fromLatin1(c.caption));
}

// The year turns between 30 June and 1 July: 2024-06-30 still belongs to 2023 - 2024 and the next
// day to 2024 - 2025. The rent caption carries no year on any of these days.
INSTANTIATE_TEST_SUITE_P(Days, LeaseChargeCaptionTest,
                         ::testing::Values(ChargeCaptionCase{"august", "2024-08-15", "Rent,Outgoings (2024 - 2025)"},
                                           ChargeCaptionCase{"march", "2024-03-15", "Rent,Outgoings (2023 - 2024)"},
                                           ChargeCaptionCase{"june_end", "2024-06-30", "Rent,Outgoings (2023 - 2024)"},
                                           ChargeCaptionCase{"july_first", "2024-07-01", "Rent,Outgoings (2024 - 2025)"}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- a debtor's history ----------------------------------------------------------------

// The tenant history lists the debtor's leases, the latest first, the
// assigned one with the lease it came from.
TEST_F(LeaseFrmTest, TheTenantHistoryListsTheDebtorsLeases) {
  // An earlier, inactive lease of debtor 72 that ends the day before lease 501 starts. It gives
  // the history a second row with another site and lease type.
  Sql(S("INSERT INTO \"Lease\" (\"LeaseID\", \"LeaseTypeID\", \"SiteID\", \"SiteTenancyID\", \"CompanyID\", "
        "\"CompanyTenantID\", \"StartDate\", \"ExpiryDate\", \"InActive\") VALUES "
        "(503, 2, 42, 52, 11, 72, '2019-07-01', '2024-06-30', true)"));
  TTenantHistoryDlg dialog;
  dialog.LoadTenant(72);
  TDataSet &leases = *dialog.LeaseSP;
  QStringList rows;
  for (leases.First(); !leases.Eof(); leases.Next())
    rows << QStringList{leases.FieldByName(u"LeaseID").AsString(), leases.FieldByName(u"LeaseTypeDesc").AsString(),
                        leases.FieldByName(u"SiteName").AsString(), leases.FieldByName(u"TenancyName").AsString(),
                        leases.FieldByName(u"InActive").AsString()}
                .join(QLatin1Char('|'));
  // Lease 501 of 2024 stands before 503 of 2019, so the order follows the dates and not descending
  // lease numbers. The inactive lease is listed too.
  EXPECT_EQ(rows, (QStringList{S("501|Retail|One Shop|Shop 1|False"), S("503|Commercial|Two Shops|Shop A|True")}));
  // Checks that the grid is fed by the dataset, which reading the dataset alone would not show.
  EXPECT_EQ(dialog.LeaseGrid->model()->rowCount(), 2);
}

// --- another user's lease, and Assign ----------------------------------------------------

struct HeldCase {
  const char *label;
  bool assign;
};

class LeaseHeldTest : public LeaseFrmTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(LeaseHeldTest, ALeaseAnotherUserHoldsIsNeitherEditedNorAssigned) {
  const HeldCase &c = GetParam();
  // A second user with a connection of his own, so the lock is foreign to the user who opens the
  // form.
  TMainDM *bob = LoginAs(S("bob"));
  // The lock is taken inside a transaction that stays open until the rollback below, so it is held
  // for the whole attempt.
  bob->ADOConnection->BeginTrans();
  bob->ADOConnection->Exec(S("SELECT * FROM \"sa_RecordLock_Acquire\"('Lease', 501)"));
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  // Taken before the attempt, as a successor left behind by Assign would raise it.
  const QString before = Scalar(S("SELECT count(*) FROM \"Lease\""));
  messages.Expect(TMsgDlgType::mtInformation, S("Can not edit record, record is edited by bob."));
  // Assign writes to the lease it starts from, so it must meet the same refusal as Edit, with the
  // same single message.
  if (c.assign)
    form->AssignLeaseAction->trigger();
  else
    Edit(*form);
  EXPECT_EQ(messages.Texts().size(), 1);
  EXPECT_EQ(form->FormState, fsBrowse);
  // A started Assign would move the form on to the successor, so the unchanged key shows that it
  // stopped before that.
  EXPECT_EQ(form->PrimaryID, 501);
  bob->ADOConnection->RollbackTrans();
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Lease\"")), before);
  EXPECT_EQ(Scalar(S("SELECT \"InActive\" FROM \"Lease\" WHERE \"LeaseID\" = 501")), S("f"));
}

INSTANTIATE_TEST_SUITE_P(Held, LeaseHeldTest,
                         ::testing::Values(HeldCase{"edit", false}, HeldCase{"assign", true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(LeaseFrmTest, AssignMakesTheSuccessorAndCancelReturnsToTheLease) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->AssignLeaseAction->isEnabled());
  form->AssignLeaseAction->trigger();
  ASSERT_EQ(form->FormState, fsEdit);
  // Kept aside because Cancel sets PrimaryID back to 501, and the vanished row is looked up by
  // this number later.
  const qint64 successor = form->PrimaryID;
  EXPECT_NE(successor, 501);
  EXPECT_EQ(Field(*form, u"SiteTenancyID"), S("51"));
  // Of the two leases the one with the higher number is read, which is the successor: active, and
  // naming 501 as the lease it came from.
  EXPECT_EQ(InEdit(*form, S("SELECT concat(\"InActive\", '|', \"AssignedFromID\") FROM \"Lease\" l "
                            "WHERE \"LeaseID\" IN (501, $1) ORDER BY \"LeaseID\" DESC LIMIT 1"),
                   {Int(successor)}),
            S("f|501"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(form->PrimaryID, 501);
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Lease\" WHERE \"LeaseID\" = $1"), {Int(successor)}), S("0"));
  // Lease 501 must be active still. Only a saved assignment ends it, as the next test shows.
  EXPECT_EQ(Scalar(S("SELECT \"InActive\" FROM \"Lease\" WHERE \"LeaseID\" = 501")), S("f"));
}

TEST_F(LeaseFrmTest, AssignedToANewDebtorTheSuccessorSavesAndTheLeaseEnds) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  form->AssignLeaseAction->trigger();
  ASSERT_EQ(form->FormState, fsEdit);
  const qint64 successor = form->PrimaryID;
  // The company goes first: company 14 has two debtors, so choosing it empties the tenant, and a
  // debtor set before it would be lost.
  Set(*form, u"CompanyID", 14);
  Set(*form, u"CompanyTenantID", 73);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // The successor's number is not known beforehand, so each row says whether it is the successor
  // instead. Expected is the old lease with debtor 72, now inactive, followed by the successor
  // with debtor 73, active.
  EXPECT_EQ(Scalar(S("SELECT string_agg(concat(\"LeaseID\" = $1, ':', \"CompanyTenantID\", ':', \"InActive\"), ',' "
                     "ORDER BY \"LeaseID\") FROM \"Lease\" WHERE \"LeaseID\" IN (501, $1)"),
                   {Int(successor)}),
            S("f:72:t,t:73:f"));
}

// --- rights ---------------------------------------------------------------------------

TEST_F(LeaseFrmTest, WithoutTheRightAssignIsOff) {
  // The level may exist already, in which case it is kept as it is. Level and right are both
  // written before the clerk logs in.
  Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (2, 'Staff') "
        "ON CONFLICT DO NOTHING"));
  // The action is looked up by form and action name, so its key need not be known here.
  Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
        "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
        "WHERE a.\"FormName\" = 'TLeaseFrm' AND a.\"ActionName\" = 'AssignLeaseAction'"));
  TMainDM *clerk = LoginAs(S("clerk"), 2);
  // The form is opened as the clerk and not as the user from SetUp. A failed ASSERT leaves only
  // the lambda, so nothing that relies on the form may follow it outside.
  As(clerk, [&] {
    TLeaseFrm *form = Lease(501);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->AssignLeaseAction->isEnabled());
  });
}

// What the form calls, called by a user without the lease form's rights
// and by a session that has not logged in: each is refused and nothing
// changes.
const char *const kLeaseWrites[] = {
    "SELECT * FROM \"Lease_AssignLease_ByLeaseID\"(501)",
    "SELECT \"Lease_AdjustOutgoingPercentage\"(501)",
    "SELECT \"Lease_ApplyNewPercentChargeToOutgoing\"(501, 10)",
    "SELECT * FROM \"sa_Row_Update\"('Lease', '{LeaseID}', '{501}', '{LeaseNumber}', '{X}', '{}', '{}', '{}')",
};
// One text that the calls above would alter if they went through: a successor adds to the lease
// count, charged outgoings add rows, and a changed number or an ended lease shows in the list.
const char *const kLeaseState = "SELECT concat((SELECT count(*) FROM \"Lease\"), '|', "
                                "(SELECT count(*) FROM \"LeaseOutgoingCharge\"), '|', "
                                "(SELECT string_agg(concat(\"LeaseNumber\", \"InActive\"), ',') FROM \"Lease\"))";

struct LeaseAttackCase {
  const char *label;
  // Chooses between a user who is logged in but lacks the rights and a client with no login at
  // all.
  bool loggedIn;
};

class LeaseAttackTest : public LeaseFrmTest, public ::testing::WithParamInterface<LeaseAttackCase> {};

TEST_P(LeaseAttackTest, EveryWriteIsRefused) {
  const LeaseAttackCase &c = GetParam();
  const QString before = Scalar(QString::fromLatin1(kLeaseState));
  auto client = c.loggedIn ? OrdinaryClient(S("lease_stranger"), S("Secret-1"), {S("TLeaseFrm")}) : ClientNotLoggedIn();
  // A call that succeeds gives an empty state, so each one must return some failure. The call is
  // printed to tell which of them went through.
  for (const char *call : kLeaseWrites)
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(call)).isEmpty()) << call;
  // Reading a lease is checked only for the client without a login; the test says nothing about
  // reads by the logged-in user.
  if (!c.loggedIn)
    EXPECT_FALSE(FailureState(*client, S("SELECT * FROM \"Lease_Details_ByLeaseID\"(501)")).isEmpty());
  // An error alone does not prove that nothing was written, so the tables are compared as well.
  EXPECT_EQ(Scalar(QString::fromLatin1(kLeaseState)), before);
}

INSTANTIATE_TEST_SUITE_P(Sessions, LeaseAttackTest,
                         ::testing::Values(LeaseAttackCase{"without_the_lease_forms_rights", true},
                                           LeaseAttackCase{"not_logged_in", false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
