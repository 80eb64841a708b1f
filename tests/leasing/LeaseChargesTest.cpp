// The lease form's money on a real server: the charge footers read as
// money, the charge types a row may still take, the new-lease fee of its
// job; the "Outgoing" tab's financial years, its outgoings of the chosen
// year with their budgets typed in the grid and the one change a day of the
// percentage charged; and the reads and writes of the outgoings refused to
// a user without the lease form's rights and to a session not logged in.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FrmLease.h"
#include "GridPage.h"
#include "LeaseOutgoingPage.h"
#include "LookupComboBox.h"
#include "Parameters.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Lease 501 lets tenancy 51 (400 sqm) with 4 car parks, rent 48000 and
// car parks 24000 a year; charge type 6 is inactive. Its outgoing 801 of
// the year under way (92) budgets 1000 at 25 % from ten days ago; 802 is of
// the year before (91). Its fee job 31 charges 110 ex tax.
const char *const kLeaseChargesData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co'), (15, 'Landlord');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (911, 11, 5);
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe debtor');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'One Shop', 15);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "NettAreaSqm", "PercentOfTotalNettArea",
                           "InActive", "NoOfCarPark") VALUES (51, 41, 'Shop 1', 400, 25, false, 4);
INSERT INTO "LU_LeaseType" ("LeaseTypeID", "LeaseTypeDesc") VALUES (1, 'Retail');
UPDATE "LU_ChargeType" SET "InActive" = true WHERE "ChargeTypeID" = 6;
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (91, 'Last', current_date - 400, current_date - 31), (92, 'This', current_date - 30, current_date + 300);
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (61, 'Cleaning'), (62, 'Security');
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID") VALUES (31, 1, 'Caller', 11);
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "LabourDate", "ChargeExTax", "ChargeTax", "ChargeIncTax")
VALUES (311, 31, current_date - 40, 110, 11, 121);
INSERT INTO "Lease" ("LeaseID", "LeaseTypeID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID",
                     "StartDate", "ExpiryDate", "NoOfCarPark", "PercentOutgoingCharged", "FeeID") VALUES
  (501, 1, 41, 51, 11, 72, '2024-07-01', '2029-06-30', 4, 20, 31);
INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA") VALUES (501, 1, 48000), (501, 4, 24000);
INSERT INTO "LeaseOutgoing" ("LeaseOutgoingID", "LeaseID", "FinancialYearID", "ServiceTypeID", "Budget") VALUES
  (801, 501, 92, 61, 1000), (802, 501, 91, 62, 500);
INSERT INTO "LeaseOutgoingCharge" ("LeaseOutgoingChargeID", "LeaseOutgoingID", "ChangeDate", "PercentCharged")
VALUES (901, 801, current_date - 10, 25);
)SQL";

class LeaseChargesTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLeaseChargesData));
    RegisterLeaseForms();
    LogIn(S("leaser"), S("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(S("TLeaseFrm"));
    RecordFormTest::TearDown();
  }
  TLeaseFrm *Lease(qint64 key) { return Open<TLeaseFrm>(S("TLeaseFrm"), key); }
  static QString Money(const char *amount) { return MainDM->FormatCurrency(*TMoney::Parse(QString::fromLatin1(amount))); }
  // Types text into a cell of a grid on the current row, as the user does.
  static void TypeInto(QTableView *grid, TDataSet &list, const char *field, const QString &text) {
    const auto *model = qobject_cast<const TDataSetModel *>(grid->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex index = grid->model()->index(list.RecNo() - 1, model->ColumnOf(QString::fromLatin1(field)));
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
    ASSERT_NE(editor, nullptr) << field;
    editor->setText(text);
    QMetaObject::invokeMethod(grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
  }
  // The rows of a list, fields joined by "|".
  static QStringList Rows(TDataSet &list, std::initializer_list<const char16_t *> fields) {
    QStringList rows;
    for (int row = 0; row < list.RecordCount(); ++row) {
      QStringList values;
      for (const char16_t *field : fields) {
        const QVariant value = list.ValueAt(row, list.FieldByName(field).Index());
        values << (value.userType() == qMetaTypeId<TMoney>() ? value.value<TMoney>().ToString() : value.toString());
      }
      rows << values.join(QLatin1Char('|'));
    }
    return rows;
  }
};

// --- charges ---------------------------------------------------------------------------

// The footers total the charges as money; the car parks (per car park a
// month) stay out of the per-area total. The fee shows what its job
// charges. Every charge shows the lease's last review up to today and its
// next one.
TEST_F(LeaseChargesTest, TheChargeFootersAndTheFeeReadAsMoney) {
  Sql(S("INSERT INTO \"LeaseReview\" (\"LeaseReviewID\", \"LeaseID\", \"ReviewDate\") VALUES "
        "(611, 501, current_date - 400), (612, 501, current_date - 35), (613, 501, current_date + 330), "
        "(614, 501, current_date + 695)"));
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ChargePage->Totals[S("cAmountPA")]->text(), Money("72000"));
  EXPECT_EQ(form->ChargePage->Totals[S("cAmountPCM")]->text(), Money("6000"));
  EXPECT_EQ(form->ChargePerAreaTotalLbl->text(), Money("120"));
  EXPECT_EQ(form->FeeAmountLbl->text(), Money("110"));
  const QString current = QDate::currentDate().addDays(-35).toString(Qt::ISODate);
  const QString next = QDate::currentDate().addDays(330).toString(Qt::ISODate);
  EXPECT_EQ(Rows(*form->LeaseChargeTypeSP, {u"ChargeTypeID", u"cReviewDate", u"cNextReview"}),
            (QStringList{S("1|") + current + S("|") + next, S("4|") + current + S("|") + next}));
}

// A new charge row offers the active charge types the lease has no row of
// yet; a row keeps its own.
TEST_F(LeaseChargesTest, AChargeRowOffersOnlyTheTypesTheLeaseHasNot) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  TDataSet &charges = *form->LeaseChargeTypeSP;
  QTableView *grid = form->ChargePage->Grid;
  const auto offered = [&](int row) {
    QWidget parent;
    auto *combo = qobject_cast<TLookupComboBox *>(
        grid->itemDelegateForColumn(0)->createEditor(&parent, QStyleOptionViewItem(), grid->model()->index(row, 0)));
    QStringList keys;
    if (!combo)
      return keys;
    combo->showPopup();
    const auto *model = qobject_cast<const TDataSetModel *>(combo->model());
    const int key = form->LU_ChargeTypeSP->FieldByName(u"ChargeTypeID").Index();
    for (int i = 0; model && i < model->rowCount(); ++i)
      keys << form->LU_ChargeTypeSP->ValueAt(model->DataSetRowOf(i), key).toString();
    combo->hidePopup();
    keys.sort();
    return keys;
  };
  form->ChargeTypes->NewAction->trigger();
  ASSERT_EQ(charges.RecordCount(), 3);
  EXPECT_EQ(offered(2), (QStringList{S("2"), S("3")}));
  EXPECT_EQ(offered(0), (QStringList{S("1"), S("2"), S("3")}));
  Cancel(*form);
}

// --- financial years ----------------------------------------------------------------------

struct LeaseYearCase {
  const char *label;
  const char *today;
  const char *chosen; // in both combos; empty: none
};

class LeaseYearTest : public ::testing::TestWithParam<LeaseYearCase> {};

TEST_P(LeaseYearTest, TheYearOfTodayIsChosenInBothCombos) {
  const LeaseYearCase &c = GetParam();
  TMemTable years;
  years.AddField(S("FinancialYearID"), TFieldType::ftLargeint);
  years.AddField(S("StartDate"), TFieldType::ftDate);
  years.AddField(S("EndDate"), TFieldType::ftDate);
  years.Open();
  for (const auto &[key, from, to] : {std::tuple{91, "2023-07-01", "2024-06-30"}, {92, "2024-07-01", "2025-06-30"}}) {
    years.Append();
    years.FieldByName(u"FinancialYearID").SetValue(key);
    years.FieldByName(u"StartDate").SetValue(QDate::fromString(QString::fromLatin1(from), Qt::ISODate));
    years.FieldByName(u"EndDate").SetValue(QDate::fromString(QString::fromLatin1(to), Qt::ISODate));
    years.Post();
  }
  QComboBox outgoing, invoice;
  FillLeaseYears(years, {&outgoing, &invoice}, QDate::fromString(QString::fromLatin1(c.today), Qt::ISODate));
  for (QComboBox *combo : {&outgoing, &invoice}) {
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), S("2024 - 2025"));
    EXPECT_EQ(combo->currentText(), QString::fromLatin1(c.chosen));
    EXPECT_EQ(LeaseYearOf(combo).isNull(), !*c.chosen);
  }
}

INSTANTIATE_TEST_SUITE_P(Days, LeaseYearTest,
                         ::testing::Values(LeaseYearCase{"august", "2024-08-15", "2024 - 2025"},
                                           LeaseYearCase{"last_day_of_june", "2024-06-30", "2023 - 2024"},
                                           LeaseYearCase{"no_year_holds_it", "2026-01-01", ""}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- outgoings ------------------------------------------------------------------------------

// The outgoings of the year under way, a budget typed in the grid, one
// percentage change of today (a second Add that day adds nothing), the
// percentage of the lease applied to them all on Yes, Save; the spin
// buttons move to the year before.
TEST_F(LeaseChargesTest, TheOutgoingsOfTheYearAreEditedInTheLeasesEdit) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  TLeaseOutgoingPage &page = *form->OutgoingPage;
  form->DetailsPageControl->setCurrentWidget(page.OutgoingTS);
  ASSERT_EQ(LeaseYearOf(page.OutgoingYearCmb).toInt(), 92);
  TDataSet &outgoings = *page.LeaseOutgoingSP;
  TDataSet &charges = *page.LeaseOutgoingChargeSP;
  EXPECT_EQ(Rows(outgoings, {u"LeaseOutgoingID", u"ServiceTypeDesc", u"Budget", u"Contribution"}),
            QStringList{S("801|Cleaning|1000.0000|250.0000")});
  EXPECT_EQ(page.OutgoingPage->Totals[S("Contribution")]->text(), Money("250"));
  EXPECT_EQ(page.OutgoingInvoicedLbl->text(), Money("0"));
  EXPECT_EQ(charges.RecordCount(), 1);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  TypeInto(page.OutgoingPage->Grid, outgoings, "Budget", S("2000"));
  page.OutgoingCharges->NewAction->trigger();
  ASSERT_EQ(charges.RecordCount(), 2);
  TypeInto(page.OutgoingChargePage->Grid, charges, "PercentCharged", S("40"));
  page.OutgoingCharges->NewAction->trigger();
  EXPECT_EQ(charges.RecordCount(), 2);
  EXPECT_EQ(charges.FieldByName(u"PercentCharged").AsCurrency().ToString(), S("40.0000"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(S("SELECT concat(o.\"Budget\"::numeric(9,2), '|', string_agg(c.\"PercentCharged\"::numeric(9,2)::text, "
                     "',' ORDER BY c.\"ChangeDate\")) FROM \"LeaseOutgoing\" o JOIN \"LeaseOutgoingCharge\" c "
                     "USING (\"LeaseOutgoingID\") WHERE o.\"LeaseOutgoingID\" = 801 GROUP BY o.\"Budget\"")),
            S("2000.00|25.00,40.00"));
  EXPECT_EQ(Rows(outgoings, {u"Budget", u"Contribution", u"CurrentPercentCharged"}),
            QStringList{S("2000.0000|800.0000|40.0000")});

  // The lease's percentage applied to every outgoing from today.
  Edit(*form);
  messages.Expect(TMsgDlgType::mtWarning,
                  S("Do you want to to apply this percentage charged to all outgoing on this lease?"), mrYes);
  form->LeaseDetailSP->Edit();
  form->LeaseDetailSP->FieldByName(u"PercentOutgoingCharged").SetValue(30);
  EXPECT_EQ(messages.Texts().size(), 1);
  EXPECT_EQ(Rows(charges, {u"PercentCharged"}), (QStringList{S("25.0000"), S("30.0000")}));
  Cancel(*form);

  form->findChild<QToolButton *>(S("RzSpinButtons3Up"))->click();
  EXPECT_EQ(LeaseYearOf(page.OutgoingYearCmb).toInt(), 91);
  EXPECT_EQ(Rows(outgoings, {u"LeaseOutgoingID", u"Contribution"}), QStringList{S("802|100.0000")});
}

// Edit, then Add on the Outgoing tab as a user does it: the buttons
// clicked, the percentage typed into the new row's cell and Enter pressed,
// before and after the tab was first shown; Save keeps the change.
TEST_F(LeaseChargesTest, EditThenAddOnTheOutgoingTabThroughTheWidgets) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  form->show();
  TLeaseOutgoingPage &page = *form->OutgoingPage;
  TDataSet &charges = *page.LeaseOutgoingChargeSP;
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->DetailsPageControl->setCurrentWidget(page.OutgoingTS);
  QTableView *outgoingGrid = page.OutgoingPage->Grid;
  QTest::mouseClick(outgoingGrid->viewport(), Qt::LeftButton, {},
                    outgoingGrid->visualRect(outgoingGrid->model()->index(0, 0)).center());
  auto *add = form->findChild<QAbstractButton *>(S("AddOutgoingChargeBtn"));
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(add->isEnabled());
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_EQ(charges.RecordCount(), 2);
  QTableView *chargeGrid = page.OutgoingChargePage->Grid;
  const auto *model = qobject_cast<const TDataSetModel *>(chargeGrid->model());
  const QModelIndex cell = chargeGrid->model()->index(charges.RecNo() - 1, model->ColumnOf(S("PercentCharged")));
  chargeGrid->setCurrentIndex(cell);
  chargeGrid->setFocus();
  QTest::keyClick(chargeGrid, Qt::Key_F2);
  QWidget *editor = chargeGrid->indexWidget(cell);
  ASSERT_NE(editor, nullptr);
  if (auto *line = qobject_cast<QLineEdit *>(editor))
    line->selectAll();
  QTest::keyClicks(editor, S("35"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The grid commits what was typed once its events are handled, as it does
  // between a user's keystrokes and clicks.
  QCoreApplication::processEvents();
  EXPECT_EQ(charges.FieldByName(u"PercentCharged").AsCurrency().ToString(), S("35.0000"));
  // A second Add the same day adds nothing.
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(charges.RecordCount(), 2);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(S("SELECT string_agg(\"PercentCharged\"::numeric(9,2)::text, ',' ORDER BY \"ChangeDate\") "
                     "FROM \"LeaseOutgoingCharge\" WHERE \"LeaseOutgoingID\" = 801")),
            S("25.00,35.00"));
  form->hide();
}

// --- other sessions ------------------------------------------------------------------------

struct LeaseOutgoingAttackCase {
  const char *label;
  bool loggedIn;
};

class LeaseOutgoingAttackTest : public LeaseChargesTest,
                                public ::testing::WithParamInterface<LeaseOutgoingAttackCase> {};

TEST_P(LeaseOutgoingAttackTest, TheOutgoingsAreNotChangedAndBeforeLoginNotRead) {
  const LeaseOutgoingAttackCase &c = GetParam();
  const char *const state = "SELECT concat((SELECT string_agg(\"Budget\"::text, ',' ORDER BY 1) FROM \"LeaseOutgoing\"), "
                            "'|', (SELECT count(*) FROM \"LeaseOutgoingCharge\"))";
  const QString before = Scalar(QString::fromLatin1(state));
  auto client = c.loggedIn ? OrdinaryClient(S("lease_stranger"), S("Secret-1"), {S("TLeaseFrm")}) : ClientNotLoggedIn();
  for (const char *call :
       {"SELECT * FROM \"sa_Row_Update\"('LeaseOutgoing', '{LeaseOutgoingID}', '{801}', '{Budget}', '{9}', '{}', "
        "'{}', '{}')",
        "DELETE FROM \"LeaseOutgoingCharge\"", "UPDATE \"LeaseOutgoing\" SET \"Budget\" = 9"})
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(call)).isEmpty()) << call;
  if (!c.loggedIn)
    for (const char *read : {"SELECT * FROM \"Lease_Outgoing_ByLeaseID\"(501, 92)",
                             "SELECT * FROM \"Lease_OutgoingCharge_ByLeaseOutgoingID\"(801)",
                             "SELECT * FROM \"Lease_GetOutgoingInvoiced_ByLeaseID\"(501, 92)",
                             "SELECT * FROM \"Lease_GetFeeAmount\"(31)"})
      EXPECT_FALSE(FailureState(*client, QString::fromLatin1(read)).isEmpty()) << read;
  EXPECT_EQ(Scalar(QString::fromLatin1(state)), before);
}

INSTANTIATE_TEST_SUITE_P(Sessions, LeaseOutgoingAttackTest,
                         ::testing::Values(LeaseOutgoingAttackCase{"without_the_lease_forms_rights", true},
                                           LeaseOutgoingAttackCase{"not_logged_in", false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
