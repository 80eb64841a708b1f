// The contract form's Schedules and Financial tabs as the user meets them:
// the dates filled in and the schedules worked out as they change, the
// Amount box by the CPI type, the schedule figures kept by Save and
// dropped by Cancel, the copy commands in the Actions menu and the tab's
// caption counting the year's schedules.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "ContractYearSelector.h"
#include "FrmContractDetail.h"
#include "PgResult.h"
#include "Schedules.h"
#include "ScriptedMessages.h"
#include "contracts/figures/ContractSchedulesPage.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Supplier 12 holds purchase contract 501 from 2024-25 on, with schedule
// 301 at nothing a month in year 91; year 90 runs before it. Review type 5
// is a CPI type.
const char *const kContractFormFiguresSeed = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (12, 'Coolair');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (912, 12, 2);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "ServiceProviderCompanyID") VALUES
  (301, 'Campus plant', 12);
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (90, '2023/24', '2023-07-01', '2024-06-30'), (91, '2024/25', '2024-07-01', '2025-06-30');
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc", "CPI") VALUES (5, 'CPI', true);
INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "StartDate", "FinishDate",
                        "ClientCompanyID", "UseScheduleCosts") VALUES
  (501, 'Campus plant bought', false, '2024-07-01', '2030-06-30', 12, true);
INSERT INTO "ContractSchedule" ("ContractScheduleID", "ContractID", "ScheduleID", "FinancialYearID",
  "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12") VALUES
  (821, 501, 301, 91, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
)SQL";

// Two views of the data matter here: InEdit reads through the form's own connection and so sees
// the open edit, while Scalar is used for what is committed. Comparing the two shows whether a
// change is still pending, kept or gone.
class ContractFrmFiguresTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kContractFormFiguresSeed));
    RegisterScheduleForms();
    LogIn(QStringLiteral("planner"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TContractDetailFrm"));
    RecordFormTest::TearDown();
  }
  // The key is left at 0 by tests that go on to press New rather than load a contract.
  TContractDetailFrm *Contract(qint64 key = 0) {
    return Open<TContractDetailFrm>(QStringLiteral("TContractDetailFrm"), key);
  }
  // The user chooses a year on the Schedules tab.
  static void ChooseYear(TContractDetailFrm &form, int year) {
    // The years are found by their key held as text, so 90 is looked up as "90"; a year not on
    // offer gives -1 and stops the helper.
    QComboBox *years = form.ScheduleYear->YearCmb;
    const int at = years->findData(QString::number(year));
    ASSERT_GE(at, 0);
    years->setCurrentIndex(at);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted by hand to make the form react as it would to a click.
    Q_EMIT years->activated(at);
  }
  static QString InEdit(TContractDetailFrm &form, const QString &sql, const SqlParams &params = {}) {
    return QString::fromUtf8(form.ContractConnection->Exec(sql, params).Value(0, 0));
  }
  static QString Field(TContractDetailFrm &form, const char16_t *name) {
    return form.ContractDetailSP->FieldByName(name).AsDate().toString(Qt::ISODate);
  }
  static QString SchedulesCaption(TContractDetailFrm &form) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(form.SchedulesTS));
  }
  // A value may only be set while the row is being edited. A new contract is already in insert and
  // must not be put in edit again, hence the test for browse. The form's own reaction to the date
  // runs inside SetValue, so callers can check the result straight away.
  static void SetDate(TContractDetailFrm &form, const char16_t *name, const QDate &date) {
    if (form.ContractDetailSP->State() == TDataSetState::dsBrowse)
      form.ContractDetailSP->Edit();
    form.ContractDetailSP->FieldByName(name).SetValue(date);
  }
};

// --- the dates ---------------------------------------------------------------------------

TEST_F(ContractFrmFiguresTest, AStartOnANewContractFillsTheFinishForTheSchedulesRule) {
  TContractDetailFrm *form = Contract();
  ASSERT_NE(form, nullptr);
  form->NewPurchaseContractAction->trigger();
  ASSERT_EQ(form->FormState, fsInsert);
  // The finish is filled as one year less a day after the start: 2024-07-01 gives 2025-06-30.
  SetDate(*form, u"StartDate", QDate(2024, 7, 1));
  EXPECT_EQ(Field(*form, u"FinishDate"), QStringLiteral("2025-06-30"));
  // Posted inside the edit, so that the server worked the schedules out
  // for these dates.
  EXPECT_EQ(InEdit(*form, QStringLiteral("SELECT \"FinishDate\"::date FROM \"Contract\" WHERE \"ContractID\" = $1"),
                   {Int(form->PrimaryID)}),
            QStringLiteral("2025-06-30"));
  Cancel(*form);
}

// Contract 501 starts on 2024-07-01, the day after year 90 ends, so that year has no schedule at
// first. Moving the start back to 2023-07-01 makes the contract cover year 90, and schedule 301
// must appear there.
TEST_F(ContractFrmFiguresTest, AnEarlierStartPutsTheSchedulesOnTheYearItCrossesUntilCancel) {
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  ChooseYear(*form, 90);
  EXPECT_EQ(SchedulesCaption(*form), QStringLiteral("Schedules (0)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  SetDate(*form, u"StartDate", QDate(2023, 7, 1));
  EXPECT_EQ(SchedulesCaption(*form), QStringLiteral("Schedules (1)"));
  // The same query is run inside the edit, where it finds the new row, and on committed data after
  // Cancel, where it must find none.
  const QString year90 = QStringLiteral(
      "SELECT count(*) FROM \"ContractSchedule\" WHERE \"ContractID\" = 501 AND \"FinancialYearID\" = 90");
  EXPECT_EQ(InEdit(*form, year90), QStringLiteral("1"));
  Cancel(*form);
  EXPECT_EQ(Scalar(year90), QStringLiteral("0"));
  // The caption has to be counted again after Cancel, with year 90 still chosen.
  EXPECT_EQ(SchedulesCaption(*form), QStringLiteral("Schedules (0)"));
}

// The message is the one expected when the date is typed; start and finish are both dates as the
// form shows them afterwards.
struct ContractFormDateCase {
  const char *label;
  const char16_t *field;
  QDate date;
  const char *message;
  const char *start;
  const char *finish;
};

class ContractFormDateTest : public ContractFrmFiguresTest, public ::testing::WithParamInterface<ContractFormDateCase> {};

// A refused date is replaced by one worked out from the other date, not by the stored one. A
// finish of 2024-01-01 becomes 2025-06-30, a year less a day after the start, although 2030-06-30
// was stored. A start of 2031-01-01 becomes 2029-07-01, which makes a year up to the finish of
// 2030-06-30.
TEST_P(ContractFormDateTest, ADateOnTheWrongSideIsPutBack) {
  const ContractFormDateCase &c = GetParam();
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Announced beforehand because the message comes up while the date is being set.
  messages.Expect(TMsgDlgType::mtError, QString::fromUtf8(c.message));
  SetDate(*form, c.field, c.date);
  // The whole list is compared, so a second message, for instance one caused by putting the date
  // right, would fail the test.
  EXPECT_EQ(messages.Texts(), QStringList{QString::fromUtf8(c.message)});
  EXPECT_EQ(Field(*form, u"StartDate"), QString::fromLatin1(c.start));
  EXPECT_EQ(Field(*form, u"FinishDate"), QString::fromLatin1(c.finish));
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ContractFormDateTest,
    ::testing::Values(ContractFormDateCase{"finish_before_start", u"FinishDate", QDate(2024, 1, 1),
                                       "Finish Date must be later than the Start Date", "2024-07-01", "2025-06-30"},
                      ContractFormDateCase{"start_after_finish", u"StartDate", QDate(2031, 1, 1),
                                       "Start Date must be earlier than the Finish Date", "2029-07-01", "2030-06-30"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- the figures -------------------------------------------------------------------------

TEST_F(ContractFrmFiguresTest, TheAmountBoxIsOpenExactlyWhileNoCPITypeIsChosen) {
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_TRUE(form->IncAmountEdit->isEnabled());
  form->ContractDetailSP->Edit();
  // Review type 5 is seeded with its CPI flag on, which is what must close the box.
  form->ContractDetailSP->FieldByName(u"CPISettingID").SetValue(5);
  EXPECT_FALSE(form->IncAmountEdit->isEnabled());
  // Setting the type may already have posted the row, so the state is looked at again before the
  // next change.
  if (form->ContractDetailSP->State() == TDataSetState::dsBrowse)
    form->ContractDetailSP->Edit();
  form->ContractDetailSP->FieldByName(u"CPISettingID").Clear();
  EXPECT_TRUE(form->IncAmountEdit->isEnabled());
  Cancel(*form);
}

struct ContractFigureEndCase {
  const char *label;
  bool save;
  const char *m3; // committed afterwards
};

class ContractFigureEndTest : public ContractFrmFiguresTest,
                              public ::testing::WithParamInterface<ContractFigureEndCase> {};

// The figure is typed but not posted, then the edit is ended by Save or Cancel; the cast picks the
// form of Save that takes a maintenance form, so that both can stand in one expression.
TEST_P(ContractFigureEndTest, SaveKeepsATypedFigureAndCancelDropsIt) {
  const ContractFigureEndCase &c = GetParam();
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  // Year 91 holds the only seeded row, 821, with M3 at 0, so the current row is the one read back
  // at the end.
  ChooseYear(*form, 91);
  EXPECT_EQ(SchedulesCaption(*form), QStringLiteral("Schedules (1)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  TADOStoredProc &rows = *form->SchedulesPage->ContractSchedulesSP;
  ASSERT_TRUE(rows.Active());
  ASSERT_FALSE(rows.IsEmpty());
  // Typed and left pending in the grid.
  rows.Edit();
  // No Post follows on purpose: Save itself has to bring the pending figure in, and Cancel has to
  // throw it away.
  rows.FieldByName(u"M3").SetValue(250);
  (c.save ? static_cast<void (*)(TTemplateMaintenanceFrm &)>(Save) : Cancel)(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // The cast to no decimals makes the amount read "250", whatever scale the column has.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"M3\"::numeric(19,0) FROM \"ContractSchedule\" WHERE "
                                  "\"ContractScheduleID\" = 821")),
            QString::fromLatin1(c.m3));
}

INSTANTIATE_TEST_SUITE_P(Ends, ContractFigureEndTest,
                         ::testing::Values(ContractFigureEndCase{"save", true, "250"},
                                           ContractFigureEndCase{"cancel", false, "0"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ContractFrmFiguresTest, TheCopyCommandsAreInTheActionsMenuForTheSchedulesTabInEdit) {
  TContractDetailFrm *form = Contract(501);
  ASSERT_NE(form, nullptr);
  QAction *copy = form->SchedulesPage->PopulateCostsAction;
  QAction *next = form->SchedulesPage->PopulateCostsActionNextFY;
  ASSERT_NE(form->ActionMenu, nullptr);
  // The commands are in the menu from the start; edit state and current tab decide only whether
  // they are enabled.
  EXPECT_TRUE(form->ActionMenu->actions().contains(copy));
  EXPECT_TRUE(form->ActionMenu->actions().contains(next));
  form->DetailsPageControl->setCurrentWidget(form->SchedulesTS);
  ChooseYear(*form, 91);
  // The menu is never really opened, so its signal is emitted by hand before each look at the
  // commands, to let the form bring them up to date.
  Q_EMIT form->ActionMenu->aboutToShow();
  EXPECT_FALSE(copy->isEnabled()) << "browse";
  EXPECT_FALSE(form->SchedulesPage->AddScheduleBtn->isEnabled()) << "browse";
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  Q_EMIT form->ActionMenu->aboutToShow();
  EXPECT_TRUE(copy->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  EXPECT_TRUE(form->SchedulesPage->AddScheduleBtn->isEnabled());
  // Still in edit, so only the change of tab can be what disables the command.
  form->DetailsPageControl->setCurrentWidget(form->ContractTS);
  Q_EMIT form->ActionMenu->aboutToShow();
  EXPECT_FALSE(copy->isEnabled()) << "another tab";
  Cancel(*form);
}

} // namespace
