// The contract form on a real server: New by kind (and a plain New when
// sales contracts are off), New then Cancel leaves nothing, the save's
// checks of duplicate schedules and of an expired contract, the edit lock,
// the client cascade, and the rates: a work type twice in a period, a work
// type before any period, a work type deleted with its rates, the rate
// columns by kind.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "Connection.h"
#include "ContractRatesPage.h"
#include "DMSetting.h"
#include "FrmContractDetail.h"
#include "Parameters.h"
#include "PgResult.h"
#include "Schedules.h"
#include "ScriptedMessages.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Client 11 has one department (71), tenant (72), contact (21) and address
// (81); client 14 two departments. Provider 12 supplies contract 501, which
// holds rate period 601 with work type 701 (air conditioning) and its
// three rates; 502 is a sales contract without rate periods; 503 holds
// schedule 301 twice in one year; 504 finished long ago with schedule 301
// still active on it.
const char *const kContractFormData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Campus Client'), (12, 'Coolair'), (14, 'Two Depts');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (911, 11, 1), (912, 12, 2), (914, 14, 1);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (21, 11, 'Ann', 'Client'), (22, 12, 'Bob', 'Cool');
INSERT INTO "CompanyDepartment" ("CompanyDepartmentID", "CompanyID", "DepartmentDesc") VALUES
  (71, 11, 'Facilities'), (73, 14, 'Parks'), (74, 14, 'Roads');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe');
INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "AddressDesc", "MainAddress") VALUES
  (81, 11, 'Head Office', true);
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Campus', 11);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceProviderCompanyID", "ClientID") VALUES
  (301, 'Campus plant', 41, 12, 11);
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (91, '2024/25', '2024-07-01', '2025-06-30');
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") VALUES (3, 'Air Conditioning'), (4, 'Fire Services');
INSERT INTO "LU_RateType" ("RateTypeID", "RateDesc") VALUES (1, 'Normal'), (2, 'Overtime'), (3, 'Weekend');
INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "StartDate", "FinishDate",
                        "ClientCompanyID", "UseScheduleCosts") VALUES
  (501, 'Campus plant bought', false, '2024-07-01', '2030-06-30', 12, true),
  (502, 'Campus plant sold', true, '2024-07-01', '2030-06-30', NULL, false),
  (503, 'Twice scheduled', false, '2024-07-01', '2030-06-30', 12, true),
  (504, 'Long over', false, '2019-01-01', '2020-12-31', 12, true);
INSERT INTO "ContractSchedule" ("ContractScheduleID", "ContractID", "ScheduleID", "FinancialYearID") VALUES
  (801, 503, 301, 91), (802, 503, 301, 91), (803, 504, 301, 91);
INSERT INTO "ContractDate" ("ContractDateID", "ContractID", "StartDate", "FinishDate") VALUES
  (601, 501, '2024-07-01', '2025-06-30');
INSERT INTO "ContractDateWorkType" ("ContractWorkTypeID", "ContractDateID", "WorkTypeID") VALUES (701, 601, 3);
INSERT INTO "ContractWorkTypeRate" ("ContractWorkTypeRateID", "ContractWorkTypeID", "RateTypeID", "ChargeRate") VALUES
  (711, 701, 1, 95), (712, 701, 2, 140), (713, 701, 3, 190);
)SQL";

// Tests change the form's datasets directly and then read the result in three places: the form's
// fields, the open edit through the form's connection, and the committed tables through Scalar.
class ContractFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Seeded before the login and before a form is opened, so that the form finds the contracts
    // and lookup rows when it loads.
    Sql(QString::fromUtf8(kContractFormData));
    RegisterScheduleForms();
    LogIn(QStringLiteral("planner"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TContractDetailFrm"));
    RecordFormTest::TearDown();
  }
  TContractDetailFrm *Contract(qint64 key = 0) {
    return Open<TContractDetailFrm>(QStringLiteral("TContractDetailFrm"), key);
  }
  // What the edit sees on the form's own connection.
  static QString InEdit(TContractDetailFrm &form, const QString &sql, const SqlParams &params = {}) {
    // Goes through the form's own connection because rows of an unfinished edit are visible only
    // there; the first column of the first row is returned.
    return QString::fromUtf8(form.ContractConnection->Exec(sql, params).Value(0, 0));
  }
  // Values are compared as text: a boolean reads "True" or "False", and an empty field gives an
  // empty text.
  static QString Field(TContractDetailFrm &form, const char16_t *name) {
    return form.ContractDetailSP->FieldByName(name).AsString();
  }
};

// --- the kind ----------------------------------------------------------------------------

struct ContractKindCase {
  const char *label;
  bool sales;
  // Expected field texts for the new row. The two flags are opposites: a purchase contract uses
  // schedule costs, a sales contract does not.
  const char *salesContract;
  const char *useScheduleCosts;
  // The purchase invoices tab is expected to be the reverse of this, so one flag covers both tabs.
  bool salesTabShown;
};

class ContractKindTest : public ContractFrmTest, public ::testing::WithParamInterface<ContractKindCase> {};

// The kind is picked from the New button's menu, and the fields, the radio button, the tabs and
// the rate grid must all follow it before anything is saved.
TEST_P(ContractKindTest, ANewContractTakesItsKind) {
  const ContractKindCase &c = GetParam();
  TContractDetailFrm *form = Contract();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->NewKindBtn->menu(), nullptr);
  // Comparing whole lists fixes the order too: purchase first, then sales, and no further entry.
  EXPECT_EQ(form->NewKindBtn->menu()->actions(),
            (QList<QAction *>{form->NewPurchaseContractAction, form->NewSaleContractAction}));
  (c.sales ? form->NewSaleContractAction : form->NewPurchaseContractAction)->trigger();
  ASSERT_EQ(form->FormState, fsInsert);
  EXPECT_EQ(Field(*form, u"SalesContract"), QString::fromLatin1(c.salesContract));
  EXPECT_EQ(Field(*form, u"UseScheduleCosts"), QString::fromLatin1(c.useScheduleCosts));
  EXPECT_EQ(form->SalesRB->isChecked(), c.sales);
  // Indexes are looked up from the pages themselves, so moving a tab in the form does not upset
  // the test.
  const int salesTab = form->DetailsPageControl->indexOf(form->SalesInvoicesTS);
  const int purchaseTab = form->DetailsPageControl->indexOf(form->PurchaseInvoicesTS);
  EXPECT_EQ(form->DetailsPageControl->isTabVisible(salesTab), c.salesTabShown);
  EXPECT_EQ(form->DetailsPageControl->isTabVisible(purchaseTab), !c.salesTabShown);
  // The rate grid: cost and minimum hours bought, the charge alone sold.
  EXPECT_EQ(form->RatesPage->WorkTypeRateGrid->model()->columnCount(), c.sales ? 2 : 3);
  Cancel(*form);
}

// The label ends up in the test's name, so it has to be unique within the suite and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ContractKindTest,
                         ::testing::Values(ContractKindCase{"purchase", false, "False", "True", false},
                                           ContractKindCase{"sales", true, "True", "False", true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ContractFrmTest, WithoutSalesContractsNewIsAPlainButtonForPurchaseContracts) {
  // Switched off before the form is opened, so that the form is built under this setting.
  settings->SetBoolSetting(TContractDetailFrm::EnableSaleContractSetting, false);
  // A sales contract still loads as one.
  TContractDetailFrm *form = Contract(502);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->SalesRB->isChecked());
  // The ampersand is part of the text: Qt turns it into the keyboard shortcut on N.
  EXPECT_EQ(form->TemplateNewBtn->text(), QStringLiteral("&New"));
  // isHidden reports that the button itself was hidden, whether or not the form is on screen,
  // which a check of isVisible could not tell apart.
  EXPECT_TRUE(form->NewKindBtn->isHidden());
  // No kind is named here, unlike in the tests that trigger one of the two kind actions. The
  // contract on show is a sales contract, so the new one must come out as a purchase contract and
  // not inherit the kind of the last.
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  EXPECT_EQ(Field(*form, u"SalesContract"), QStringLiteral("False"));
  EXPECT_TRUE(form->PurchaseRB->isChecked());
  Cancel(*form);
}

TEST_F(ContractFrmTest, NewThenCancelLeavesNoContractRow) {
  TContractDetailFrm *form = Contract();
  ASSERT_NE(form, nullptr);
  // Taken before New, since the new row exists inside the edit from the moment New is pressed.
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM \"Contract\""));
  form->NewPurchaseContractAction->trigger();
  ASSERT_EQ(form->FormState, fsInsert);
  // Read while the insert is open, when the form already holds the key given to the new contract.
  const qint64 key = form->PrimaryID;
  // Shows that the row really is in the table during the edit and is locked for the user who made
  // it, so the unchanged count at the end means Cancel removed it.
  EXPECT_EQ(InEdit(*form, QStringLiteral("SELECT \"RecordLockedBy\" FROM \"Contract\" WHERE \"ContractID\" = $1"),
                   {Int(key)}),
            QStringLiteral("planner"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Contract\"")), before);
}

// --- the save ----------------------------------------------------------------------------

struct ContractSaveCase {
  // Each case raises exactly one message. Contract 503 is stopped by an error; 504 gets a
  // question, and either answer lets the save go on.
  const char *label;
  qint64 contract;
  TMsgDlgType kind;
  const char *message;
  // The button pressed on the message; mrNone for the error, which asks nothing.
  int answer;
  bool saved;
  const char *activeSchedules; // of the contract, committed after the save
};

class ContractSaveTest : public ContractFrmTest, public ::testing::WithParamInterface<ContractSaveCase> {};

// A harmless change of the description is made first, because whether it was committed tells if
// the save went through.
TEST_P(ContractSaveTest, TheSaveChecksTheContractsSchedules) {
  const ContractSaveCase &c = GetParam();
  TContractDetailFrm *form = Contract(c.contract);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->ContractDetailSP->Edit();
  form->ContractDetailSP->FieldByName(u"ContractDescription").SetValue(QStringLiteral("Renamed"));
  // Message and answer are lined up before Save, which waits for the answer in the middle of its
  // work.
  messages.Expect(c.kind, QString::fromUtf8(c.message), c.answer);
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList{QString::fromUtf8(c.message)});
  // A refused save must leave the form in edit, so that the user can put the schedules right
  // without losing other changes.
  EXPECT_EQ(form->FormState, c.saved ? fsBrowse : fsEdit);
  const QString name = QStringLiteral("SELECT \"ContractDescription\" FROM \"Contract\" WHERE \"ContractID\" = $1");
  if (c.saved)
    EXPECT_EQ(Scalar(name, {Int(c.contract)}), QStringLiteral("Renamed"));
  else
    EXPECT_NE(Scalar(name, {Int(c.contract)}), QStringLiteral("Renamed"));
  // Contract 503 keeps its two active schedules as nothing was saved. For 504, Yes takes the one
  // active schedule to 0 and No leaves it at 1.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ContractSchedule\" WHERE \"ContractID\" = $1 AND NOT "
                                  "\"InActive\""),
                   {Int(c.contract)}),
            QString::fromLatin1(c.activeSchedules));
  // After a refusal the edit is still open and has to be ended here; after a save there is nothing
  // to cancel.
  if (!c.saved)
    Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ContractSaveTest,
    ::testing::Values(
        ContractSaveCase{"duplicate_schedules", 503, TMsgDlgType::mtError,
                         "This Contract has duplicate schedules. Please correct this before saving.", mrNone, false,
                         "2"},
        ContractSaveCase{"expired_yes_makes_schedules_inactive", 504, TMsgDlgType::mtConfirmation,
                         "This Contract has expired. Would you like to make all the attached Schedules inactive?",
                         mrYes, true, "0"},
        ContractSaveCase{"expired_no_still_saves", 504, TMsgDlgType::mtConfirmation,
                         "This Contract has expired. Would you like to make all the attached Schedules inactive?",
                         mrNo, true, "1"}),
    [](const auto &info) { return std::string(info.param.label); });

// A second user works on a connection of his own, so the lock is a real one between two sessions
// and not a state faked in the form.
TEST_F(ContractFrmTest, EditOfAContractAnotherUserHoldsIsRefused) {
  TMainDM *bob = LoginAs(QStringLiteral("bob"));
  // The transaction stays open over the whole attempt, so that bob still holds the contract when
  // planner presses Edit.
  bob->ADOConnection->BeginTrans();
  bob->ADOConnection->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Contract', 501)"));
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by bob."));
  Edit(*form);
  // The refusal leaves the form in browse, with no edit to cancel.
  EXPECT_EQ(form->FormState, fsBrowse);
  // Ends bob's transaction, and with it his hold on the contract, before the fixture is taken
  // down.
  bob->ADOConnection->RollbackTrans();
}

// --- the other party -------------------------------------------------------------------

struct ContractClientCase {
  const char *label;
  int client;
  // Four keys joined by commas; an empty place means that the field was left empty.
  const char *filled; // department, tenant, contact, address
};

class ContractClientTest : public ContractFrmTest, public ::testing::WithParamInterface<ContractClientCase> {};

// A field is filled only where the choice is clear. Client 11 has one of each, giving
// "71,72,21,81". Client 14 has departments 73 and 74 to choose from and no tenant, contact or
// address, so all four fields stay empty.
TEST_P(ContractClientTest, AClientWithOneOfEachFillsThem) {
  const ContractClientCase &c = GetParam();
  TContractDetailFrm *form = Contract(502);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->ContractDetailSP->Edit();
  // Setting the client is enough to start the filling; the fields are read straight afterwards,
  // without a post.
  form->ContractDetailSP->FieldByName(u"ClientCompanyID").SetValue(c.client);
  const QStringList filled{Field(*form, u"CompanyDepartmentID"), Field(*form, u"CompanyTenantID"),
                           Field(*form, u"ClientContactID"), Field(*form, u"ClientBillingAddressID")};
  // Four values always join with three commas, so ",,," stands for four empty fields, and a key in
  // the wrong place would show.
  EXPECT_EQ(filled.join(QLatin1Char(',')), QString::fromLatin1(c.filled));
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Clients, ContractClientTest,
                         ::testing::Values(ContractClientCase{"one_of_each", 11, "71,72,21,81"},
                                           ContractClientCase{"two_departments", 14, ",,,"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The accounts offered are read for the contract's department and tenant
// as they are typed: a tenant changed alone reads them again.
TEST_F(ContractFrmTest, TheAccountsFollowTheDepartmentAndTheTenant) {
  TContractDetailFrm *form = Contract(502);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Reads the parameter the account list was last opened with. A dash means there is no such
  // parameter, which keeps that case apart from a parameter whose value is empty.
  const auto readFor = [form](const char16_t *param) {
    const TParameter *p = form->ListAccountSP->Parameters().FindParam(param);
    return p ? p->Value().toString() : QStringLiteral("-");
  };
  form->ContractDetailSP->Edit();
  // Client 11 has one department and one tenant, so this single change also fills 71 and 72, and
  // the accounts must be read for those.
  form->ContractDetailSP->FieldByName(u"ClientCompanyID").SetValue(11);
  ASSERT_TRUE(form->ListAccountSP->Active());
  EXPECT_EQ(readFor(u"CompanyDepartmentID"), QStringLiteral("71"));
  EXPECT_EQ(readFor(u"CompanyTenantID"), QStringLiteral("72"));
  // Only the tenant changes here. The list has to be read again with an empty tenant while
  // department 71 stays as it was.
  form->ContractDetailSP->FieldByName(u"CompanyTenantID").Clear();
  EXPECT_TRUE(form->ListAccountSP->Active());
  EXPECT_EQ(readFor(u"CompanyDepartmentID"), QStringLiteral("71"));
  EXPECT_EQ(readFor(u"CompanyTenantID"), QString());
  Cancel(*form);
}

// --- the rates ---------------------------------------------------------------------------

TEST_F(ContractFrmTest, AWorkTypeTwiceInOneRatePeriodIsRefused) {
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // The dataset is watched directly because its state shows what happened: insert while a choice
  // is still wanted, browse once the row has been posted.
  TADOStoredProc *workTypes = form->RatesPage->ContractDateWorkTypeSP;
  // Starts a row in rate period 601, the only one of contract 501, which already has work type 3.
  form->RatesPage->WorkTypes->NewAction->trigger();
  ASSERT_EQ(workTypes->State(), TDataSetState::dsInsert);
  messages.Expect(TMsgDlgType::mtInformation,
                  QStringLiteral("The work type that you selected has already been added to the contract for the "
                                 "given date range."));
  // The check runs as the type is set, so the message appears here and not at Save.
  workTypes->FieldByName(u"WorkTypeID").SetValue(3);
  EXPECT_EQ(messages.Texts().size(), 1);
  // The refused row stays in insert, so another type can be chosen without pressing New again, as
  // the next step does.
  EXPECT_EQ(workTypes->State(), TDataSetState::dsInsert);
  // Nothing was posted for the refused type: the period still has only the seeded row.
  EXPECT_EQ(InEdit(*form, QStringLiteral("SELECT count(*) FROM \"ContractDateWorkType\" WHERE \"ContractDateID\" = 601")),
            QStringLiteral("1"));
  // Another work type goes in at once.
  workTypes->FieldByName(u"WorkTypeID").SetValue(4);
  EXPECT_EQ(workTypes->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(InEdit(*form, QStringLiteral("SELECT count(*) FROM \"ContractDateWorkType\" WHERE \"ContractDateID\" = 601")),
            QStringLiteral("2"));
  Cancel(*form);
  // Cancel takes back the added Fire Services row as well, so the committed table is left with the
  // seeded one.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ContractDateWorkType\"")), QStringLiteral("1"));
}

// A work type hangs on a rate period, and contract 502 has none, so the command must stop before
// it starts a row.
TEST_F(ContractFrmTest, AWorkTypeBeforeAnyRatePeriodAsksForADate) {
  TContractDetailFrm *form = Contract(502);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Please enter a date before entering a work type."));
  form->RatesPage->WorkTypes->NewAction->trigger();
  EXPECT_EQ(messages.Texts().size(), 1);
  // The message alone would not prove this: the dataset must not be left waiting in insert for a
  // row that has no period to belong to.
  EXPECT_NE(form->RatesPage->ContractDateWorkTypeSP->State(), TDataSetState::dsInsert);
  Cancel(*form);
}

// Follows one deletion through its stages: gone inside the edit together with its rates, still
// there for others, and gone for all after Save.
TEST_F(ContractFrmTest, DeletingAWorkTypeTakesItsThreeRatesInsideTheEdit) {
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Makes sure that work type 701 is the current one and its rates are loaded; otherwise the zero
  // counts below would prove little.
  ASSERT_EQ(form->RatesPage->ContractWorkTypeRateSP->RecordCount(), 3);
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to Delete this Record?"), mrYes);
  form->RatesPage->WorkTypes->DeleteAction->trigger();
  // Used both inside the edit and on committed data, so that the two answers can be compared
  // directly: 0 in the edit against 3 outside it.
  const QString rates = QStringLiteral("SELECT count(*) FROM \"ContractWorkTypeRate\" WHERE \"ContractWorkTypeID\" = 701");
  EXPECT_EQ(InEdit(*form, rates), QStringLiteral("0"));
  EXPECT_EQ(InEdit(*form, QStringLiteral("SELECT count(*) FROM \"ContractDateWorkType\"")), QStringLiteral("0"));
  // Nothing is gone for anyone else until the contract is saved.
  EXPECT_EQ(Scalar(rates), QStringLiteral("3"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(rates), QStringLiteral("0"));
  // The work type must go as well as its rates, so both tables are checked after the commit.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ContractDateWorkType\"")), QStringLiteral("0"));
}

// A contract's comment is removed after the contract's own question, and
// Cancel takes the removal back with the rest of the edit.
TEST_F(ContractFrmTest, DeletingACommentAsksTheContractsQuestion) {
  // Links the logged-in user to contact 22, of supplier 12, before the form is opened. The key
  // comes from the login, so it is not written out here.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 22 WHERE \"UserID\" = %1")
          .arg(MainDM->UserID));
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Later counts are compared with this one, so the test does not depend on how many comments are
  // there at the start.
  const int before = form->Comments->List->DataSet()->RecordCount();
  form->Comments->List->NewAction->trigger();
  form->Comments->Editor->setFocus();
  // The text goes in through the editor, as typing would put it, rather than straight into the
  // field.
  form->Comments->Editor->insertPlainText(QStringLiteral("Supplier rang"));
  // Posted first, so that the delete below works on a finished row and not on one still being
  // inserted.
  form->Comments->List->DataSet()->Post();
  ASSERT_EQ(form->Comments->List->DataSet()->RecordCount(), before + 1);
  ASSERT_TRUE(form->Comments->List->DeleteAction->isEnabled());
  // The wording differs from the question asked for a work type, and that is the point: the
  // comment list must use the contract's own text.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to delete this Comment Record?"),
                  mrYes);
  form->Comments->List->DeleteAction->trigger();
  EXPECT_EQ(messages.Texts().size(), 1);
  // The row is gone from the list as soon as the question is answered, while the contract is still
  // in edit.
  EXPECT_EQ(form->Comments->List->DataSet()->RecordCount(), before);
  Cancel(*form);
}

} // namespace
