// The account picker over the fixture's chart: two segments, three active
// accounts and an inactive one.

#include "AccountsFixture.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DlgAccountSelect.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Setting under which the debtor test stores the number of the segment that belongs to customers;
// a stored 0 means no segment does.
constexpr int kSelectDebtorSegmentID = 15;

// Reads the codes through the grid's model, so the tests compare what the user sees, in display
// order. The code is found from the right because the number of segment columns in front of it
// varies: two segments give four columns and the code at index 2.
QStringList Listed(const TAccountSelectDlg &dlg) {
  QStringList codes;
  QAbstractItemModel *model = dlg.AccountGrid->model();
  const int column = model->columnCount() - 2;
  for (int row = 0; row < model->rowCount(); ++row)
    codes << model->index(row, column).data().toString();
  return codes;
}

QStringList SelectTitles(const QTableView *grid) {
  QStringList titles;
  for (int i = 0; i < grid->model()->columnCount(); ++i)
    titles << grid->model()->headerData(i, Qt::Horizontal).toString();
  return titles;
}

// Entries start with "code - ", and the separator is part of the search so that a code cannot
// match a longer one beginning with the same characters. An empty code selects entry 0, which
// lifts the filter.
void Choose(QComboBox *combo, const QString &code) {
  combo->setCurrentIndex(code.isEmpty() ? 0 : combo->findText(code + QStringLiteral(" - "), Qt::MatchStartsWith));
}

using AccountSelectTest = AccountsTest;

TEST_F(AccountSelectTest, OneColumnPerSegmentThenCodeAndDescription) {
  TAccountSelectDlg two;
  EXPECT_EQ(SelectTitles(two.AccountGrid),
            (QStringList{"Division", "Region", "Account Code", "AccountDescription"}));
  EXPECT_EQ(two.SegmentCombos.size(), 2);
  Sql(QStringLiteral("INSERT INTO \"LU_Segment\" VALUES (3, 'Cost Centre', 4)"));
  // The columns are checked on a second dialog, built after the third segment was inserted.
  TAccountSelectDlg three;
  EXPECT_EQ(SelectTitles(three.AccountGrid),
            (QStringList{"Division", "Region", "Cost Centre", "Account Code", "AccountDescription"}));
  // Object names count segments from 1 while the list counts from 0, so index 2 is segment 3.
  EXPECT_EQ(three.SegmentCombos[2]->objectName(), QStringLiteral("AccountSegment3LuCmb"));
}

TEST(AccountSelectColumns, WidthIsTheLongerOfTitleAndCodesPlusOne) {
  // The title has 11 characters, more than a code of 4, giving 11 + 1 = 12; codes of 15 outgrow
  // it, giving 16.
  EXPECT_EQ(TAccountSelectDlg::SegmentColumnChars(QStringLiteral("Cost Centre"), 4), 12);
  EXPECT_EQ(TAccountSelectDlg::SegmentColumnChars(QStringLiteral("Cost Centre"), 15), 16);
}

TEST_F(AccountSelectTest, ListsActiveAccountsOnly) {
  TAccountSelectDlg dlg;
  EXPECT_EQ(Listed(dlg), (QStringList{"41-200", "41-300", "51-200"}));
}

TEST_F(AccountSelectTest, SegmentAndTypedFiltersNarrowTheList) {
  TAccountSelectDlg dlg;
  Choose(dlg.SegmentCombos[1], QStringLiteral("200"));
  EXPECT_EQ(Listed(dlg), (QStringList{"41-200", "51-200"}));
  EXPECT_TRUE(dlg.SegmentCombos[1]->currentText().startsWith(QStringLiteral("200 - ")));
  QTest::keyClicks(dlg.AccountCodeEdit, QStringLiteral("5"));
  EXPECT_EQ(Listed(dlg), (QStringList{"51-200"}));
  // Lifting the region filter must leave the typed "5" in force. The list stays the same only
  // because the other account starting with 5, 51-300, is inactive.
  Choose(dlg.SegmentCombos[1], QString());
  EXPECT_EQ(Listed(dlg), (QStringList{"51-200"}));
  dlg.AccountCodeEdit->clear();
  // Lower-case "south" has to find "Sales-South": the description matches anywhere in the text and
  // in any case.
  QTest::keyClicks(dlg.AccountDescriptionEdit, QStringLiteral("south"));
  EXPECT_EQ(Listed(dlg), (QStringList{"41-300"}));
}

struct DebtorCase {
  const char *label;
  int debtorSegment;
  int customer;
  QStringList listed;
  bool locked;
};

class AccountSelectDebtorTest : public AccountsTest, public ::testing::WithParamInterface<DebtorCase> {};

TEST_P(AccountSelectDebtorTest, CustomerNarrowsToItsDebtorSegment) {
  const DebtorCase &c = GetParam();
  // Ties customer 57 to region 300. Of the accounts in that region only 41-300 is active, which is
  // the single code the locked case expects.
  Sql(QStringLiteral("UPDATE \"LU_AccountSegment\" SET \"CompanyTenantID\" = 57 WHERE \"AccountSegmentCode\" = '300'"));
  settings->SetIntSetting(kSelectDebtorSegmentID, c.debtorSegment);
  TAccountSelectDlg dlg;
  dlg.SetCompanyTenantID(c.customer);
  EXPECT_EQ(Listed(dlg), c.listed);
  // Where the customer decides the region, the combo is disabled so that no other region can be
  // chosen; without a debtor segment or a customer it stays usable.
  EXPECT_EQ(!dlg.SegmentCombos[1]->isEnabled(), c.locked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountSelectDebtorTest,
    ::testing::Values(DebtorCase{"debtor_segment_2", 2, 57, {"41-300"}, true},
                      DebtorCase{"no_debtor_segment", 0, 57, {"41-200", "41-300", "51-200"}, false},
                      DebtorCase{"no_customer", 2, 0, {"41-200", "41-300", "51-200"}, false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(AccountSelectTest, PositionsOnTheGivenAccountAndAnswersIt) {
  TAccountSelectDlg dlg;
  dlg.SetAccountID(AccountID(QStringLiteral("41-300")));
  EXPECT_EQ(dlg.GetAccountID(), AccountID(QStringLiteral("41-300")));
  dlg.SetAccountID(AccountID(QStringLiteral("51-300"))); // inactive: not listed
  // An account that is not listed leaves the grid where it was instead of clearing the choice.
  EXPECT_EQ(dlg.GetAccountID(), AccountID(QStringLiteral("41-300")));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

// The list holds the first 1000 accounts by code; the account the picker
// is opened on is listed and chosen wherever it sorts, and stays within the
// filters the user types.
TEST_F(AccountSelectTest, PositionsOnAnAccountPastTheFirstThousand) {
  // The bulk codes run from 00-0001 to 00-1200 and sort before the fixture's, so they fill the
  // first 1000 places and 51-200 falls outside. Padding to four digits makes text order equal
  // number order.
  Sql(QStringLiteral("INSERT INTO \"Account\" (\"AccountID\", \"AccountSegmentID1\", \"AccountSegmentID2\", "
                     "\"AccountCode\", \"AccountDescription\") "
                     "SELECT 10000 + g, 11, 21, '00-' || lpad(g::text, 4, '0'), 'Bulk ' || g "
                     "FROM generate_series(1, 1200) g"));
  TAccountSelectDlg dlg;
  ASSERT_EQ(dlg.AccountListSP->RecordCount(), 1000);
  const int late = AccountID(QStringLiteral("51-200"));
  dlg.SetAccountID(late);
  EXPECT_EQ(dlg.GetAccountID(), late);
  // The account is added as one extra row to the 1000 already held.
  EXPECT_EQ(dlg.AccountListSP->RecordCount(), 1001);
  // The extra row must obey the filter too: 51-200 has another description and drops out. OK still
  // succeeds, because a bulk account is there to be chosen.
  QTest::keyClicks(dlg.AccountDescriptionEdit, QStringLiteral("Bulk 11"));
  EXPECT_FALSE(dlg.AccountListSP->Locate(QStringLiteral("AccountID"), late));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

TEST_F(AccountSelectTest, OkWithoutAnAccountAsksForOne) {
  TAccountSelectDlg dlg;
  // No code starts with 99, so the list is empty and the dialog answers 0 for the account.
  QTest::keyClicks(dlg.AccountCodeEdit, QStringLiteral("99"));
  ASSERT_EQ(dlg.GetAccountID(), 0);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Please choose an Account"));
  dlg.TemplateOkBtn->click();
  EXPECT_NE(dlg.result(), int(QDialog::Accepted));
}

TEST_F(AccountSelectTest, NeverWiderThanTheScreen) {
  // Six more segments, with titles of 48 characters and codes of 100, ask for far more width than
  // a screen offers.
  Sql(QStringLiteral("INSERT INTO \"LU_Segment\" SELECT n, repeat('Segment ', 6), 100 FROM generate_series(3, 8) n"));
  TAccountSelectDlg dlg;
  dlg.show();
  EXPECT_LE(dlg.width(), dlg.screen()->availableGeometry().width());
}

} // namespace
