// Account maintenance over the fixture's chart, on the dialog's own
// connection and transaction; what others see is read on a connection of
// their own.

#include "AccountsFixture.h"

#include "ADODataSet.h"
#include "AccountRules.h"
#include "Connection.h"
#include "DataSet.h"
#include "DlgAccount.h"
#include "DlgFinancialYear.h"
#include "DialogRoads.h"
#include "Exceptions.h"
#include "LookupComboBox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the account maintenance dialog through its datasets, buttons and grids, and checks both
// what the dialog shows and what reaches the database. Edits are posted inside the dialog's own
// transaction, while Committed reads from outside it, so a change counts as stored only after OK.
// Expected messages are announced before the step that raises them. Smaller groups check the
// account code and month arithmetic of AccountRules and the financial year dialog without the
// accounts fixture. The last group types a row into each list and checks that OK keeps it and
// Cancel drops it.
constexpr int kAccountDebtorSegmentID = 15;

// Reads the captions from the model, so they come in model order and a column hidden in the view
// would still be listed.
QStringList Titles(const QTableView *grid) {
  QStringList titles;
  for (int i = 0; i < grid->model()->columnCount(); ++i)
    titles << grid->model()->headerData(i, Qt::Horizontal).toString();
  return titles;
}

// Opens the budget tree's nodes at these rows from a year down, as the user
// opens them: how many years there are, each node opened with how many it
// holds, then the caption and budget of the node at the last row.
QString OpenedBudget(TAccountDlg &dlg, std::initializer_list<int> opened, int last) {
  const QAbstractItemModel &tree = *dlg.BudgetTV->model();
  // The text starts with the number of years and a colon. For example, "2: 2026/27(2) 41(2) 300"
  // followed by a budget means two years, a year holding two values, a value holding two, and the
  // node at the last row.
  QStringList seen{QString::number(tree.rowCount()) + QLatin1Char(':')};
  // An invalid index stands for the root, so the first row picks a year and each later one picks a
  // child of the node before it.
  QModelIndex node;
  for (const int row : opened) {
    node = tree.index(row, 0, node);
    dlg.BudgetTV->expand(node);
    // The rows are counted after the node is expanded, so children that are filled in only on
    // opening are included.
    seen << QStringLiteral("%1(%2)").arg(node.data().toString()).arg(tree.rowCount(node));
  }
  // The last node is read but not opened; its budget stands beside the caption in column 1.
  const QModelIndex shown = tree.index(last, 0, node);
  return (seen << shown.data().toString() << shown.siblingAtColumn(1).data().toString()).join(QLatin1Char(' '));
}

class AccountDlgTest : public AccountsTest {
protected:
  // Names the purpose of the read: it does not go through the dialog's connection, so work not yet
  // committed there is not seen.
  QString Committed(const QString &sql) const { return Scalar(sql); }
  // Leaves the new row unposted, so the caller decides whether to post it, to expect a refusal or
  // to let OK deal with it. The number is a QVariant so that a missing one can be passed too.
  void NewSegment(TAccountDlg &dlg, const QVariant &number, const QString &description) {
    dlg.AddSegment();
    dlg.SegmentSP->FieldByName(u"SegmentID").SetValue(number);
    dlg.SegmentSP->FieldByName(u"SegmentDescription").SetValue(description);
  }
};

// --- what is refused before it is posted ------------------------------------

struct RefusalCase {
  const char *label;
  // An invalid QVariant stands for a number that was never filled in, which is not the same as 0.
  QVariant number;
  const char *description;
  const char *message; // null: posted
};

class SegmentRefusalTest : public AccountDlgTest, public ::testing::WithParamInterface<RefusalCase> {};

// Follows one of two roads: a valid row is posted and counted, while a refused one must show its
// message and stop the Post.
TEST_P(SegmentRefusalTest, ChecksNumberAndDescription) {
  const RefusalCase &c = GetParam();
  TAccountDlg dlg;
  NewSegment(dlg, c.number, QString::fromLatin1(c.description));
  if (!c.message) {
    dlg.SegmentSP->Post();
    // The chart starts with two segments, so the new one makes three.
    EXPECT_EQ(dlg.SegmentSP->RecordCount(), 3);
    return;
  }
  messages.Expect(TMsgDlgType::mtInformation, QString::fromLatin1(c.message));
  // A refusal is a message followed by EAbort, raised before the row is sent to the database.
  EXPECT_THROW(dlg.SegmentSP->Post(), EAbort);
  // The row stays in insert state, so what was typed is still there to be corrected.
  EXPECT_EQ(dlg.SegmentSP->State(), TDataSetState::dsInsert);
}

// 0 and 9 lie just outside the allowed range and 8 is its upper edge. A description made of spaces
// alone counts as blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentRefusalTest,
    ::testing::Values(RefusalCase{"number_0", 0, "Cost Centre", "Segment No. must be between 1 and 8."},
                      RefusalCase{"number_9", 9, "Cost Centre", "Segment No. must be between 1 and 8."},
                      RefusalCase{"no_number", QVariant(), "Cost Centre", "Segment No. must be between 1 and 8."},
                      RefusalCase{"blank_description", 3, "   ", "Segment Description cannot be blank"},
                      RefusalCase{"number_8", 8, "Project", nullptr}),
    [](const auto &info) { return std::string(info.param.label); });

struct ValueRefusalCase {
  const char *label;
  const char *code;
  const char *description;
  const char *message;
};

class SegmentValueRefusalTest : public AccountDlgTest, public ::testing::WithParamInterface<ValueRefusalCase> {};

TEST_P(SegmentValueRefusalTest, ChecksCodeAndDescription) {
  const ValueRefusalCase &c = GetParam();
  TAccountDlg dlg;
  dlg.AddSegmentValue();
  // The new value takes the segment that is current in the list above it, which is the first one
  // when the dialog has just opened.
  EXPECT_EQ(dlg.SegmentValueSP->FieldByName(u"SegmentID").AsInteger(), 1);
  dlg.SegmentValueSP->FieldByName(u"AccountSegmentCode").SetValue(QString::fromLatin1(c.code));
  dlg.SegmentValueSP->FieldByName(u"AccountSegmentDesc").SetValue(QString::fromLatin1(c.description));
  messages.Expect(TMsgDlgType::mtInformation, QString::fromLatin1(c.message));
  EXPECT_THROW(dlg.SegmentValueSP->Post(), EAbort);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentValueRefusalTest,
    ::testing::Values(ValueRefusalCase{"blank_code", " ", "Property", "Segment Account Code cannot be blank"},
                      ValueRefusalCase{"blank_description", "71", "", "Segment Account Description cannot be blank"}),
    [](const auto &info) { return std::string(info.param.label); });

// The segment that is current on opening has values, so the request ends in an information message
// rather than a question, and both segments remain.
TEST_F(AccountDlgTest, SegmentWithValuesIsNotDeleted) {
  TAccountDlg dlg;
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Cannot delete a segment that has segment accounts."));
  dlg.DeleteSegment();
  EXPECT_EQ(dlg.SegmentSP->RecordCount(), 2);
}

// The accounts go with the value, but only inside the dialog's transaction until OK. Outside it
// all four accounts are still counted before the click; afterwards the two that used 41 are gone
// and the two under 51 are left.
TEST_F(AccountDlgTest, DeletingAValueWarnsAndTakesItsAccounts) {
  TAccountDlg dlg;
  ASSERT_TRUE(dlg.SegmentValueSP->Locate(QStringLiteral("AccountSegmentCode"), QStringLiteral("41")));
  // The question is answered with yes in advance, as DeleteSegmentValue waits for the answer
  // before it deletes.
  messages.Expect(TMsgDlgType::mtConfirmation,
                  QStringLiteral("Deleting the current segment account will delete any accounts that use this segment "
                                 "account.\r\n\r\nAre you sure you would like to delete the current segment account?"),
                  mrYes);
  dlg.DeleteSegmentValue();
  EXPECT_EQ(dlg.SegmentValueSP->RecordCount(), 1);
  EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"Account\"")), QStringLiteral("4"));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(Committed(QStringLiteral("SELECT string_agg(\"AccountCode\", ' ' ORDER BY 1) FROM \"Account\"")),
            QStringLiteral("51-200 51-300"));
}

// As a user does it: the add button, the code and description typed into
// the grid, OK.
TEST_F(AccountDlgTest, ValueTypedIntoTheGridIsSavedByOk) {
  TAccountDlg dlg;
  dlg.show();
  // Keys are sent to the widget with the focus, which exists only while one of the application's
  // windows is active.
  QApplication::setActiveWindow(&dlg);
  // The last segment is number 2, so the value added next belongs to it; the stored text "2 West"
  // confirms that.
  dlg.SegmentSP->Last();
  dlg.findChild<QPushButton *>(QStringLiteral("AddSegmentValueBtn"))->click();
  // Each key goes where the keyboard is: the first opens the cell's editor.
  const auto type = [](const QString &keys) {
    // The focus is looked up again for each key, because the first key opens an editor that takes
    // the focus from the grid. The assertion leaves only this lambda, not the test.
    for (QChar key : keys) {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    }
  };
  type(QStringLiteral("400"));
  // Tab finishes the code cell and goes on to the description, which the next keys fill.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  type(QStringLiteral("West"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The cell is written once the key is handled.
  QApplication::processEvents();
  // The new row has not been posted by the test, so OK has to post it before it commits.
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"SegmentID\" || ' ' || \"AccountSegmentDesc\" FROM "
                                     "\"LU_AccountSegment\" WHERE \"AccountSegmentCode\" = '400'")),
            QStringLiteral("2 West"));
}

// --- accounts ---------------------------------------------------------------

struct CodeCase {
  const char *label;
  // The value of the AccountingPackage option, set before the dialog is created.
  const char *package;
  const char *code;
  const char *description;
};

class AccountCodeTest : public AccountDlgTest, public ::testing::WithParamInterface<CodeCase> {};

// The code and description are checked without a Post: they have to be filled in as soon as the
// segment fields are set.
TEST_P(AccountCodeTest, CodeAndDescriptionFollowTheSegmentsWithoutAPackage) {
  const CodeCase &c = GetParam();
  SetOption(QStringLiteral("AccountingPackage"), c.package ? QString::fromLatin1(c.package) : QString());
  TAccountDlg dlg;
  dlg.AccountPC->setCurrentWidget(dlg.AccountTab);
  dlg.AddAccount();
  // The field holds the key of a segment value, so the helper looks up the key for the code 41.
  dlg.AccountSP->FieldByName(u"AccountSegmentID1").SetValue(SegmentValue(QStringLiteral("41")));
  dlg.AccountSP->FieldByName(u"AccountSegmentID2").SetValue(SegmentValue(QStringLiteral("200")));
  EXPECT_EQ(dlg.AccountSP->FieldByName(u"AccountCode").AsString(), QString::fromLatin1(c.code));
  EXPECT_EQ(dlg.AccountSP->FieldByName(u"AccountDescription").AsString(), QString::fromLatin1(c.description));
}

// The value "0" must behave just like having no package at all.
INSTANTIATE_TEST_SUITE_P(Packages, AccountCodeTest,
                         ::testing::Values(CodeCase{"none", nullptr, "41-200", "Sales-North"},
                                           CodeCase{"none_as_0", "0", "41-200", "Sales-North"},
                                           CodeCase{"great_plains", "1", "", ""}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(AccountRulesTest, CodeAndDescriptionFromShownValues) {
  QString code, description;
  // Each shown value is split into its code and its description, and the parts are joined with a
  // hyphen. The empty middle value is left out, hyphen included, so the result is "41-200" and not
  // "41--200".
  AccountRules::BuildCodeAndDescription({QStringLiteral("41 - Sales"), QString(), QStringLiteral("200 - North")}, code,
                                        description);
  EXPECT_EQ(code, QStringLiteral("41-200"));
  EXPECT_EQ(description, QStringLiteral("Sales-North"));
}

// With package 1 the segments do not fill in the code and description, so both are still blank
// when the row is posted.
TEST_F(AccountDlgTest, AccountWithoutCodeAndDescriptionNamesBoth) {
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("1"));
  TAccountDlg dlg;
  dlg.AccountPC->setCurrentWidget(dlg.AccountTab);
  dlg.AddAccount();
  dlg.AccountSP->FieldByName(u"AccountSegmentID1").SetValue(SegmentValue(QStringLiteral("51")));
  dlg.AccountSP->FieldByName(u"AccountSegmentID2").SetValue(SegmentValue(QStringLiteral("300")));
  // Both omissions come in a single message, each on a line that ends in a carriage return and
  // line feed, so the user need not find them one at a time.
  messages.Expect(TMsgDlgType::mtInformation,
                  QStringLiteral("Account Code cannot be blank\r\nAccount Description cannot be blank\r\n"));
  EXPECT_THROW(dlg.AccountSP->Post(), EAbort);
  EXPECT_EQ(messages.Last(), QStringLiteral("Account Code cannot be blank\r\nAccount Description cannot be blank\r\n"));
}

struct ColumnsCase {
  const char *label;
  const char *package;
  QStringList titles;
};

class AccountColumnsTest : public AccountDlgTest, public ::testing::WithParamInterface<ColumnsCase> {};

// The option decides the grid's columns when the dialog is built. The page caption also carries
// the number of accounts, four in the fixture's chart, whatever the package.
TEST_P(AccountColumnsTest, SegmentColumnsUnlessThePackageKeepsTheChart) {
  const ColumnsCase &c = GetParam();
  SetOption(QStringLiteral("AccountingPackage"), c.package ? QString::fromLatin1(c.package) : QString());
  TAccountDlg dlg;
  dlg.AccountPC->setCurrentWidget(dlg.AccountTab);
  EXPECT_EQ(Titles(dlg.AccountGrid), c.titles);
  EXPECT_EQ(dlg.AccountPC->tabText(1), QStringLiteral("Accounts (4)"));
}

// With package 6 the two segment columns disappear and a Tax Code column joins the others.
INSTANTIATE_TEST_SUITE_P(
    Packages, AccountColumnsTest,
    ::testing::Values(ColumnsCase{"none",
                                  nullptr,
                                  {"Division", "Region", "Account Code", "Account Description", "Capital", "InActive"}},
                      ColumnsCase{"xero", "6", {"Account Code", "Account Description", "Capital", "Tax Code", "InActive"}}),
    [](const auto &info) { return std::string(info.param.label); });

// Makes one good change and one refused row in the same transaction. In PostgreSQL a failed
// statement blocks the rest of its transaction unless that statement alone is rolled back, so the
// saved description proves the failure was contained.
TEST_F(AccountDlgTest, DuplicateCodeIsRefusedAndTheRestStays) {
  TAccountDlg dlg;
  dlg.SegmentSP->Edit();
  dlg.SegmentSP->FieldByName(u"SegmentDescription").SetValue(QStringLiteral("Business Unit"));
  dlg.SegmentSP->Post();
  dlg.AccountPC->setCurrentWidget(dlg.AccountTab);
  dlg.AddAccount();
  dlg.AccountSP->FieldByName(u"AccountSegmentID1").SetValue(SegmentValue(QStringLiteral("41")));
  dlg.AccountSP->FieldByName(u"AccountSegmentID2").SetValue(SegmentValue(QStringLiteral("200")));
  // The code 41-200 already exists. The refusal comes as EDatabaseError, unlike the dialog's own
  // checks, which raise EAbort.
  EXPECT_THROW(dlg.AccountSP->Post(), EDatabaseError);
  // Drops the refused row; otherwise it would still be pending when OK saves.
  dlg.AccountSP->Cancel();
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"SegmentDescription\" FROM \"LU_Segment\" WHERE \"SegmentID\" = 1")),
            QStringLiteral("Business Unit"));
}

// An account has one budget a year: a new budget row offers only the years
// the account has no budget for yet, and its own row keeps its year. An
// inactive year is not offered, but a row that holds it shows its caption.
TEST_F(AccountDlgTest, BudgetYearsAlreadyUsedOrInactiveAreNotOffered) {
  // Account 1 gets a budget for year 1 and one for the inactive year 3, which leaves year 2 as the
  // only active year without one.
  Sql(QStringLiteral("INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", \"StartDate\", "
                     "\"EndDate\", \"InActive\") VALUES (3, '2024/25', '2024-07-01', '2025-06-30', true);"
                     "INSERT INTO \"AccountBudget\" (\"AccountBudgetID\", \"AccountID\", \"FinancialYearID\", "
                     "\"Budget\") VALUES (1, 1, 1, 1200), (2, 1, 3, 900)"));
  TAccountDlg dlg;
  dlg.AccountPC->setCurrentWidget(dlg.AccountTab);
  ASSERT_TRUE(dlg.AccountSP->Locate(QStringLiteral("AccountID"), 1));
  ASSERT_EQ(dlg.AccountBudgetSP->RecordCount(), 2);
  QAbstractItemModel *model = dlg.AccountBudgetGrid->model();
  const auto shown = [model](int row) { return model->index(row, 0).data().toString(); };
  // Finds a row by its budget key, so the test does not depend on the order of the list. ValueAt
  // takes the row number, so the current record need not move. Gives -1 when the key is not there.
  const auto rowOfBudget = [&dlg](int budgetId) {
    for (int row = 0; row < dlg.AccountBudgetSP->RecordCount(); ++row)
      if (dlg.AccountBudgetSP->ValueAt(row, dlg.AccountBudgetSP->FieldByName(u"AccountBudgetID").Index()) == budgetId)
        return row;
    return -1;
  };
  const int inactiveRow = rowOfBudget(2);
  ASSERT_GE(inactiveRow, 0);
  EXPECT_EQ(shown(inactiveRow), QStringLiteral("2024/25"));
  dlg.AddAccountBudget();
  // RecNo counts from 1 and the model's rows from 0.
  const int newRow = dlg.AccountBudgetSP->RecNo() - 1;
  // Asks the column's delegate for an editor just as the grid would, but gives it a temporary
  // parent. The years are read while the drop-down is open, since that is when the list is
  // narrowed to what the row may take.
  const auto offered = [&dlg, model](int row) {
    QWidget parent;
    // The editor belongs to parent and goes with it.
    auto *combo = qobject_cast<TLookupComboBox *>(dlg.AccountBudgetGrid->itemDelegateForColumn(0)->createEditor(
        &parent, QStyleOptionViewItem(), model->index(row, 0)));
    EXPECT_NE(combo, nullptr);
    QStringList years;
    // The check above does not stop the lambda, so a missing editor must return here before it is
    // used.
    if (!combo)
      return years;
    combo->showPopup();
    for (int i = 0; i < combo->count(); ++i)
      years << combo->itemText(i);
    combo->hidePopup();
    QApplication::processEvents();
    return years;
  };
  // The new row can take only 2026/27. The row of budget 1 keeps its own 2025/26 beside it, while
  // the row of the inactive year is offered only 2026/27, although its cell still shows 2024/25.
  EXPECT_EQ(offered(newRow), (QStringList{QStringLiteral("2026/27")}));
  EXPECT_EQ(offered(rowOfBudget(1)), (QStringList{QStringLiteral("2025/26"), QStringLiteral("2026/27")}));
  EXPECT_EQ(offered(inactiveRow), (QStringList{QStringLiteral("2026/27")}));
  // The drop-down gone, every year is there again for the cells.
  EXPECT_EQ(dlg.FinancialYearSP->RecordCount(), 3);
  EXPECT_EQ(shown(inactiveRow), QStringLiteral("2024/25"));
  // A year chosen is stored as its key and shown as its caption.
  ASSERT_TRUE(model->setData(model->index(newRow, 0), 2, Qt::EditRole));
  EXPECT_EQ(dlg.AccountBudgetSP->FieldByName(u"FinancialYearID").AsInteger(), 2);
  EXPECT_EQ(shown(newRow), QStringLiteral("2026/27"));
  // The new budget row was there only to try the year cell, so it is dropped unposted.
  dlg.AccountBudgetSP->Cancel();
  EXPECT_EQ(messages.Texts(), QStringList());
}

// --- OK, Cancel and the time-out ---------------------------------------------

TEST_F(AccountDlgTest, OkCommitsCancelRollsBack) {
  {
    // The inner block destroys the cancelled dialog before the second one opens, so the two do not
    // overlap.
    TAccountDlg dlg;
    NewSegment(dlg, 3, QStringLiteral("Cost Centre"));
    dlg.SegmentSP->Post();
    // The segment is already posted here, yet from outside there are still two: Post alone does
    // not commit.
    EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"LU_Segment\"")), QStringLiteral("2"));
    dlg.TemplateCancelBtn->click();
  }
  EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"LU_Segment\"")), QStringLiteral("2"));
  TAccountDlg dlg;
  NewSegment(dlg, 3, QStringLiteral("Cost Centre"));
  // This time the test does not call Post, so OK must both post the pending row and commit it.
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"SegmentDescription\" FROM \"LU_Segment\" WHERE \"SegmentID\" = 3")),
            QStringLiteral("Cost Centre"));
}

struct TimeoutCase {
  const char *label;
  // One expected question is queued for each answer, so the length also says how many times the
  // update has to time out.
  std::vector<int> answers; // to the time-out question, in turn
  bool committed;
};

class AccountTimeoutTest : public AccountDlgTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(AccountTimeoutTest, RetryOrCancelAfterTheUpdateOfSitesTimesOut) {
  const TimeoutCase &c = GetParam();
  // Slow the first time only (a sequence is not rolled back with the
  // call): a retry goes through. Each case starts its own count.
  Sql(QStringLiteral("DROP SEQUENCE IF EXISTS \"SlowOnce\"; CREATE SEQUENCE \"SlowOnce\""));
  // Replaces the function OK calls with one that sleeps 30 seconds when the sequence gives 1 and
  // returns at once from 2 on. The login check stays, so the call still needs a logged-in session.
  Sql(QStringLiteral("CREATE OR REPLACE FUNCTION \"ServiceType_PopulateBudgetAndOutgoing\"() RETURNS void "
                     "LANGUAGE plpgsql AS $$ BEGIN PERFORM \"sa_RequireLogin\"(); "
                     "IF nextval('\"SlowOnce\"') = 1 THEN PERFORM pg_sleep(30); END IF; END $$"));
  TAccountDlg dlg;
  // Far below the 30 seconds of the first call, so the time-out is certain to come and the test
  // stays short.
  dlg.PopulateTimeoutMs = 200;
  NewSegment(dlg, 3, QStringLiteral("Cost Centre"));
  for (int answer : c.answers)
    messages.Expect(TMsgDlgType::mtWarning,
                    QStringLiteral("Tavimor was unable to update all the sites and lease.\r\n Please ensure no one "
                                   "has either of these forms in edit mode and try again."),
                    answer);
  dlg.TemplateOkBtn->click();
  // The dialog closes as accepted only after the commit; cancelling the question must leave it
  // unaccepted.
  EXPECT_EQ(dlg.result() == QDialog::Accepted, c.committed);
  EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"LU_Segment\"")),
            QString::number(c.committed ? 3 : 2));
  if (!c.committed) {
    // The edit is still there for a later OK or Cancel.
    EXPECT_TRUE(dlg.AccountConnection->InTransaction());
    // The list still holds the third segment although only two are committed, so the user has lost
    // nothing by the time-out.
    EXPECT_EQ(dlg.SegmentSP->RecordCount(), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, AccountTimeoutTest,
                         ::testing::Values(TimeoutCase{"cancel_commits_nothing", {mrCancel}, false},
                                           TimeoutCase{"retry_then_saved", {mrRetry}, true}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the sync buttons and the budget tree -------------------------------------

TEST_F(AccountDlgTest, SyncButtonsShowOnTheirSegmentsOnly) {
  // The two buttons get their segments from different places: the department's from an option, the
  // debtor's from an integer setting. Both are set before the dialog is created.
  SetOption(QStringLiteral("AccountDepartmentSegmentID"), QStringLiteral("1"));
  settings->SetIntSetting(kAccountDebtorSegmentID, 2);
  TAccountDlg dlg;
  // The dialog is never shown, so isVisible would be false for both buttons. isHidden tells
  // whether a button itself was hidden.
  EXPECT_FALSE(dlg.SyncDepartmentBtn->isHidden());
  EXPECT_TRUE(dlg.SyncDebtorBtn->isHidden());
  // Moves from segment 1 to segment 2, and the buttons must change places with it.
  dlg.SegmentSP->Last();
  EXPECT_TRUE(dlg.SyncDepartmentBtn->isHidden());
  EXPECT_FALSE(dlg.SyncDebtorBtn->isHidden());
}

TEST_F(AccountDlgTest, BudgetTreeRollsUpYearThenSegments) {
  // The budgets fall on three accounts in year 2: two under value 41 and one under 51.
  Sql(QStringLiteral("INSERT INTO \"AccountBudget\" (\"AccountBudgetID\", \"AccountID\", \"FinancialYearID\", "
                     "\"Budget\") VALUES (1, 1, 2, 1200), (2, 2, 2, 2400), (3, 3, 2, 600)"));
  TAccountDlg dlg;
  dlg.AccountPC->setCurrentWidget(dlg.BudgetTab);
  // Opens the second year and then its first value, 41. The second account below it is 300, whose
  // budget is the 2400 entered for account 2.
  EXPECT_EQ(OpenedBudget(dlg, {1, 0}, 1),
            QStringLiteral("2: 2026/27(2) 41(2) 300 ") + dm->FormatCurrency(TMoney::FromInt(2400)));
}

// Keys outgrow an integer: a segment value and a financial year keyed past
// its range, as their key names hand them out, make an account and its
// budget, and the budget tree rolls the year up value by value.
TEST_F(AccountDlgTest, ValuesAndYearsKeyedPastTheIntegerRangeMakeAccountsAndRollUp) {
  // Sets both key counters to the largest 32-bit integer, so the next key handed out is
  // 2147483648, the first that no longer fits. The counter rows may already exist, hence the
  // update on conflict.
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") "
                     "VALUES ('LU_AccountSegment', 2147483647), ('LU_FinancialYear', 2147483647) "
                     "ON CONFLICT (\"IDName\") DO UPDATE SET \"IDValue\" = excluded.\"IDValue\""));
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"FinancialYear_Popluate\"(7, 0, 1)"));
  // The fixture's years are 1 and 2, so a key above 2 is the year just added.
  const QString year = Scalar(QStringLiteral("SELECT \"FinancialYearID\" FROM \"LU_FinancialYear\" "
                                             "WHERE \"FinancialYearID\" > 2"));
  ASSERT_EQ(year, QStringLiteral("2147483648"));

  TAccountDlg dlg;
  dlg.AddSegmentValue();
  dlg.SegmentValueSP->FieldByName(u"AccountSegmentCode").SetValue(QStringLiteral("61"));
  dlg.SegmentValueSP->FieldByName(u"AccountSegmentDesc").SetValue(QStringLiteral("Projects"));
  dlg.SegmentValueSP->Post();
  // Read as a 64-bit number; a 32-bit read could not hold this key.
  const qint64 value = dlg.SegmentValueSP->FieldByName(u"AccountSegmentID").AsLargeInt();
  ASSERT_EQ(value, Q_INT64_C(2147483648));
  dlg.AccountPC->setCurrentWidget(dlg.AccountTab);
  dlg.AddAccount();
  dlg.AccountSP->FieldByName(u"AccountSegmentID1").SetValue(value);
  dlg.AccountSP->FieldByName(u"AccountSegmentID2").SetValue(SegmentValue(QStringLiteral("200")));
  // The new value must be found by its large key for its code to appear in the account's code.
  EXPECT_EQ(dlg.AccountSP->FieldByName(u"AccountCode").AsString(), QStringLiteral("61-200"));
  // The test has not posted the account itself, so the budget is added to an account that is still
  // being entered.
  dlg.AddAccountBudget();
  dlg.AccountBudgetSP->FieldByName(u"FinancialYearID").SetValue(year.toLongLong());
  dlg.AccountBudgetSP->FieldByName(u"Budget").SetValue(900);
  dlg.AccountBudgetSP->Post();
  dlg.TemplateOkBtn->click();
  ASSERT_EQ(dlg.result(), int(QDialog::Accepted)) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // Reads both large keys back through the join, which finds a row only if the account and its
  // budget were stored with them intact.
  EXPECT_EQ(Committed(QStringLiteral("SELECT a.\"AccountCode\" || ' ' || b.\"FinancialYearID\" FROM \"Account\" a "
                                     "JOIN \"AccountBudget\" b ON b.\"AccountID\" = a.\"AccountID\" "
                                     "WHERE a.\"AccountSegmentID1\" = 2147483648")),
            QStringLiteral("61-200 2147483648"));

  // A second dialog reads the committed rows afresh, so the tree is not built from what the first
  // one held in memory.
  TAccountDlg again;
  again.AccountPC->setCurrentWidget(again.BudgetTab);
  // There are three years now. The third, 2027/28, holds only value 61, which holds only 200 with
  // the budget of 900.
  EXPECT_EQ(OpenedBudget(again, {2, 0}, 0),
            QStringLiteral("3: 2027/28(1) 61(1) 200 ") + dm->FormatCurrency(TMoney::FromInt(900)));
}

// --- the months of a financial year ----------------------------------------

struct MonthsCase {
  const char *label;
  QDate start;
  QDate today;
  // Full or begun months of the year up to today, from 0 to 12.
  int months;
  // A budget of 12000 makes 1000 a month, so this is the number of months times 1000.
  qint64 ytdOf12000;
};

// Needs no database: both functions work only on the values passed in.
class FinancialYearMonthsTest : public ::testing::TestWithParam<MonthsCase> {};

TEST_P(FinancialYearMonthsTest, YtdBudgetCountsMonthsOfTheYear) {
  const MonthsCase &c = GetParam();
  // Today is passed in as an argument, so the result does not depend on the day the test runs.
  EXPECT_EQ(AccountRules::MonthsElapsed(c.start, c.today), c.months);
  EXPECT_EQ(AccountRules::YtdBudget(TMoney::FromInt(12000), c.start, c.today), TMoney::FromInt(c.ytdOf12000));
}

// The current month counts in full: from 1 January to 15 March makes 3, and the first day of a
// year already makes 1. A year that is over stops at 12, even 20 months after its start, and one
// that has not begun gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinancialYearMonthsTest,
    ::testing::Values(MonthsCase{"calendar_year_in_march", {2026, 1, 1}, {2026, 3, 15}, 3, 3000},
                      MonthsCase{"july_year_in_march", {2025, 7, 1}, {2026, 3, 15}, 9, 9000},
                      MonthsCase{"july_year_in_july", {2026, 7, 1}, {2026, 7, 1}, 1, 1000},
                      MonthsCase{"july_year_in_june", {2025, 7, 1}, {2026, 6, 30}, 12, 12000},
                      MonthsCase{"year_gone_by", {2024, 7, 1}, {2026, 3, 15}, 12, 12000},
                      MonthsCase{"year_to_come", {2027, 7, 1}, {2026, 3, 15}, 0, 0}),
    [](const auto &info) { return std::string(info.param.label); });

struct PopulateCase {
  const char *label;
  const char *month; // null: left as it opens
  // The spin boxes take fractions, while the dialog must report whole years.
  double back;
  double forward;
  int startMonth;
  int yearsBack;
  int yearsForward;
};

class FinancialYearDlgTest : public ::testing::TestWithParam<PopulateCase> {};

TEST_P(FinancialYearDlgTest, ReadsMonthAndWholeYears) {
  const PopulateCase &c = GetParam();
  TFinancialYearDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Populate Financial Year"));
  // Without a month the combo box stays as the dialog set it, and the expected 7 then checks the
  // default.
  if (c.month)
    dlg.MonthCmb->setCurrentText(QString::fromLatin1(c.month));
  dlg.YearsBackSpin->setValue(c.back);
  dlg.YearsForwardSpin->setValue(c.forward);
  EXPECT_EQ(dlg.GetStartMonth(), c.startMonth);
  EXPECT_EQ(dlg.GetYearsBack(), c.yearsBack);
  EXPECT_EQ(dlg.GetYearsForward(), c.yearsForward);
}

// Fractions go to the nearest whole year: 2.4 gives 2 and 2.6 gives 3.
INSTANTIATE_TEST_SUITE_P(Cases, FinancialYearDlgTest,
                         ::testing::Values(PopulateCase{"unchanged", nullptr, 0, 0, 7, 0, 0},
                                           PopulateCase{"january", "January", 1, 1, 1, 1, 1},
                                           PopulateCase{"june", "June", 0, 0, 6, 0, 0},
                                           PopulateCase{"rounded_years", nullptr, 2.4, 2.6, 7, 2, 3}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(FinancialYearDlgNoMonth, NothingChosenIsJanuary) {
  TFinancialYearDlg dlg;
  // Index -1 clears the choice, including the default the dialog opens with, and the result must
  // still be a valid month.
  dlg.MonthCmb->setCurrentIndex(-1);
  EXPECT_EQ(dlg.GetStartMonth(), 1);
}

// --- nothing typed is lost ----------------------------------------------------

// A row typed into each of the dialog's lists, then a step that makes the
// list let go of it, then OK or Cancel: the row is in the database exactly
// when the user said OK, and nowhere before.
struct AccountList {
  const char *label;
  // A pointer to the member, so the table can name a list before any dialog exists; the test
  // applies it to its own dialog.
  TADOStoredProc *TAccountDlg::*list;
  // Must leave its row typed but unposted, as the test checks for the insert state right
  // afterwards.
  void (*type)(TAccountDlg &);
  const char *count; // the typed row in the database
};

const AccountList kAccountLists[] = {
    {"Segments", &TAccountDlg::SegmentSP,
     [](TAccountDlg &dlg) {
       dlg.AddSegment();
       dlg.SegmentSP->FieldByName(u"SegmentID").SetValue(3);
       dlg.SegmentSP->FieldByName(u"SegmentDescription").SetValue(QStringLiteral("Typed"));
     },
     "SELECT count(*) FROM \"LU_Segment\" WHERE \"SegmentDescription\" = 'Typed'"},
    {"SegmentValues", &TAccountDlg::SegmentValueSP,
     [](TAccountDlg &dlg) {
       // A new value goes under the current segment, so that is chosen first. A failed assertion
       // leaves only this function; the state check in the test then stops the rest.
       ASSERT_TRUE(dlg.SegmentSP->Locate(QStringLiteral("SegmentID"), 1));
       dlg.AddSegmentValue();
       dlg.SegmentValueSP->FieldByName(u"AccountSegmentCode").SetValue(QStringLiteral("71"));
       dlg.SegmentValueSP->FieldByName(u"AccountSegmentDesc").SetValue(QStringLiteral("Typed"));
     },
     "SELECT count(*) FROM \"LU_AccountSegment\" WHERE \"AccountSegmentDesc\" = 'Typed'"},
    {"Accounts", &TAccountDlg::AccountSP,
     [](TAccountDlg &dlg) {
       dlg.AccountPC->setCurrentWidget(dlg.AccountTab);
       dlg.AddAccount();
       // 13 is the value '61' that SetUp adds, and no account uses it yet. With 21 it makes the
       // code '61-200', so the new account cannot clash with an existing one.
       dlg.AccountSP->FieldByName(u"AccountSegmentID1").SetValue(13);
       dlg.AccountSP->FieldByName(u"AccountSegmentID2").SetValue(21);
     },
     "SELECT count(*) FROM \"Account\" WHERE \"AccountCode\" = '61-200'"},
    {"Budgets", &TAccountDlg::AccountBudgetSP,
     [](TAccountDlg &dlg) {
       dlg.AccountPC->setCurrentWidget(dlg.AccountTab);
       ASSERT_TRUE(dlg.AccountSP->Locate(QStringLiteral("AccountID"), 1));
       dlg.AddAccountBudget();
       // SetUp gives account 1 a budget for year 1, and an account has one budget a year, so the
       // typed row takes year 2.
       dlg.AccountBudgetSP->FieldByName(u"FinancialYearID").SetValue(2);
       dlg.AccountBudgetSP->FieldByName(u"Budget").SetValue(777);
     },
     "SELECT count(*) FROM \"AccountBudget\" WHERE \"Budget\" = 777"},
    {"ServiceTypes", &TAccountDlg::ServiceTypeSP,
     [](TAccountDlg &dlg) {
       dlg.AccountPC->setCurrentWidget(dlg.ServiceTypeTab);
       dlg.AddServiceType();
       dlg.ServiceTypeSP->FieldByName(u"ServiceTypeDesc").SetValue(QStringLiteral("Typed"));
     },
     "SELECT count(*) FROM \"LU_ServiceType\" WHERE \"ServiceTypeDesc\" = 'Typed'"},
};

class AccountNoLossTest : public AccountDlgTest,
                          public ::testing::WithParamInterface<std::tuple<AccountList, TDialogRoad>> {
protected:
  // Adds its rows before any dialog is opened, so each dialog reads them from the start.
  void SetUp() override {
    AccountDlgTest::SetUp();
    // Another row in each list to move to, and a segment value no account
    // uses yet.
    Sql(QStringLiteral("INSERT INTO \"LU_AccountSegment\" (\"AccountSegmentID\", \"SegmentID\", "
                       "\"AccountSegmentCode\", \"AccountSegmentDesc\") VALUES (13, 1, '61', 'Leasing');"
                       "INSERT INTO \"AccountBudget\" (\"AccountBudgetID\", \"AccountID\", \"FinancialYearID\", "
                       "\"Budget\") VALUES (1, 1, 1, 1200);"
                       "INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\") VALUES (1, 'Cleaning')"));
  }
};

TEST_P(AccountNoLossTest, ARowTypedIsKeptByOkAndDroppedByCancel) {
  const auto &[list, road] = GetParam();
  TAccountDlg dlg;
  list.type(dlg);
  // Applies the case's member pointer to this dialog and takes the list it points to.
  TADOStoredProc &rows = *(dlg.*list.list);
  ASSERT_EQ(rows.State(), TDataSetState::dsInsert) << messages.Texts().join(QLatin1Char('|')).toStdString();
  switch (road.Step) {
  case TDialogRoad::None: break;
  // Moving off the typed row makes the list post it or lose it; the other rows there give First
  // somewhere to go.
  case TDialogRoad::ChangeRow: rows.First(); break;
  // The budget page is not where any of the rows is typed, so this always leaves the page in use.
  case TDialogRoad::ChangePage: dlg.AccountPC->setCurrentWidget(dlg.BudgetTab); break;
  case TDialogRoad::Reread:
    // Closing drops what the list holds in memory, so the typed row survives only if it is posted
    // into the transaction first.
    rows.Close();
    rows.Open();
    break;
  }
  // Some of the steps may already have posted the row, yet outside the dialog's transaction it
  // must not be seen.
  EXPECT_EQ(Committed(QString::fromLatin1(list.count)), QStringLiteral("0")) << "nothing is committed before OK";
  (road.Ok ? dlg.TemplateOkBtn : dlg.TemplateCancelBtn)->click();
  EXPECT_EQ(dlg.result(), int(road.Ok ? QDialog::Accepted : QDialog::Rejected))
      << messages.Texts().join(QLatin1Char('|')).toStdString();
  // The outcome depends only on the button, whichever step came before it.
  EXPECT_EQ(Committed(QString::fromLatin1(list.count)), road.Ok ? QStringLiteral("1") : QStringLiteral("0"));
  // Neither a step nor the button may have brought up a message, so no row was refused or dropped
  // with a notice.
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Runs each of the five lists with each road, so a new list or road is covered by adding it to its
// table alone.
INSTANTIATE_TEST_SUITE_P(Lists, AccountNoLossTest,
                         ::testing::Combine(::testing::ValuesIn(kAccountLists), ::testing::ValuesIn(DialogRoads())),
                         [](const auto &info) {
                           return DialogRoadName(std::get<0>(info.param).label, std::get<1>(info.param));
                         });

} // namespace
