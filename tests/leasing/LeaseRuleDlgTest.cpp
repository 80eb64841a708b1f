// The lease rule dialog on a real server: a rule added and chosen then OK,
// Delete on an empty list, a new row deleted before it reaches the server,
// an inactive rule still named where chosen but not offered, Cancel writing
// nothing, a duplicate date refused whole, a row without a rule refused,
// and lease rules refused to a user without the right and before login.

#include "RecordFormFixture.h"

#include "DlgLeaseRule.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Company 15 is the estate's entity; review rule 2 is no longer used, and
// the one rule of the estate (2024) names it.
const char *const kRuleData = R"SQL(
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('E1', 'Estate');
INSERT INTO "Company" ("CompanyID", "CompanyName", "EntityID") VALUES (15, 'Landlord', 'E1'), (16, 'Tenant', NULL);
INSERT INTO "LU_ReviewRule" ("ReviewRuleID", "RuleName", "RuleDesc", "InActive") VALUES
  (1, 'Yearly', 'Every year', false), (2, 'Old rule', 'Retired', true);
INSERT INTO "LU_NewLeaseRule" ("NewLeaseRuleID", "RuleName") VALUES (1, 'Standard');
INSERT INTO "LU_RenewalRule" ("RenewalRuleID", "RuleName") VALUES (1, 'Option');
INSERT INTO "LeaseRule" ("LeaseRuleID", "ChangeDate", "EntityCompanyID", "ReviewRuleID") VALUES
  (41, '2024-01-01', 15, 2);
)SQL";

// Each test starts with rule 41 stored and a level 1 user logged in. The dialog shows its stored
// rows as soon as it is constructed, so a test that needs other data changes the table before it
// declares the dialog.
class LeaseRuleDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kRuleData));
    LogIn(S("ruler"), S("Secret-1"), 1);
  }
  // Reads the table itself, not the dialog, as date:company:review rule in date order; the seeded
  // rule gives "2024-01-01:15:2". concat writes a NULL as nothing, and coalesce turns an empty
  // table into "" where string_agg alone would give NULL. New lease and renewal rules are not part
  // of the text.
  QString Rules() const {
    return Scalar(S("SELECT coalesce(string_agg(concat(\"ChangeDate\"::date, ':', \"EntityCompanyID\", ':', "
                    "\"ReviewRuleID\"), ',' ORDER BY \"ChangeDate\"), '') FROM \"LeaseRule\""));
  }
  // The blank entry is kept, so a list of one choice joined with "|" reads "|Landlord".
  static QStringList Offered(QComboBox *combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
      items << combo->itemText(i);
    return items;
  }
};

// Row 0 is the stored rule and the added one becomes row 1. Column 0 holds the date as text;
// columns 1 to 4 hold combo boxes for the entity, review rule, new lease rule and renewal rule.
TEST_F(LeaseRuleDlgTest, AnAddedRuleIsWrittenByOk) {
  TLeaseRuleDlg dlg;
  dlg.AddRuleBtn->click();
  ASSERT_EQ(dlg.RuleGrid->rowCount(), 2);
  // Dates are typed day first: 01/07/2025 must reach the table as 2025-07-01.
  dlg.RuleGrid->item(1, 0)->setText(S("01/07/2025"));
  // findText gives -1 for a text that is not offered, which leaves the combo without a choice, so
  // a missing entry shows up later as a wrong stored rule.
  dlg.Combo(1, 1)->setCurrentIndex(dlg.Combo(1, 1)->findText(S("Landlord")));
  dlg.Combo(1, 2)->setCurrentIndex(dlg.Combo(1, 2)->findText(S("Yearly - Every year")));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Rules(), S("2024-01-01:15:2,2025-07-01:15:1"));
}

// Review rule 2 is inactive but chosen in row 0, so it must still be named there, while the combo
// of a fresh row leaves it out. Company 16 has no EntityID, which is why "Tenant" is not among the
// entities.
TEST_F(LeaseRuleDlgTest, AnInactiveRuleShowsWhereChosenButIsNotOffered) {
  TLeaseRuleDlg dlg;
  EXPECT_EQ(dlg.Combo(0, 2)->currentText(), S("Old rule - Retired"));
  dlg.AddRuleBtn->click();
  EXPECT_EQ(Offered(dlg.Combo(1, 2)).join(S("|")), S("|Yearly - Every year"));
  // Entities only.
  EXPECT_EQ(Offered(dlg.Combo(1, 1)).join(S("|")), S("|Landlord"));
}

TEST_F(LeaseRuleDlgTest, DeleteOnAnEmptyListAsksNothing) {
  // The rule is removed before the dialog is constructed, so the dialog opens on an empty list.
  Sql(S("DELETE FROM \"LeaseRule\""));
  TLeaseRuleDlg dlg;
  dlg.DeleteRuleBtn->click();
  EXPECT_TRUE(messages.Shown().isEmpty());
}

// The label becomes part of the test's name, so it may hold only letters, digits and underscores.
// The rules field is what Rules() must return once the dialog is closed.
struct RuleDeleteCase {
  const char *label;
  bool newRow;
  bool ok; // false: Cancel
  const char *rules;
};

class LeaseRuleDeleteTest : public LeaseRuleDlgTest, public ::testing::WithParamInterface<RuleDeleteCase> {};

TEST_P(LeaseRuleDeleteTest, ADeletedRuleGoesOnlyByOk) {
  const RuleDeleteCase &c = GetParam();
  TLeaseRuleDlg dlg;
  if (c.newRow)
    dlg.AddRuleBtn->click();
  // The last row is the new one when a row was added (row 1 of 2) and the stored one otherwise
  // (row 0 of 1), so one line picks the right row for both kinds of case.
  dlg.RuleGrid->setCurrentCell(dlg.RuleGrid->rowCount() - 1, 0);
  messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you want to delete the selected Rule?"), mrYes);
  dlg.DeleteRuleBtn->click();
  // Checked before the dialog is closed: the row leaves the list at once, 2 - 1 = 1 with a new row
  // and 1 - 1 = 0 without. What happens to the table depends on the button pressed next.
  EXPECT_EQ(dlg.RuleCount(), c.newRow ? 1 : 0);
  (c.ok ? dlg.TemplateOkBtn : dlg.TemplateCancelBtn)->click();
  EXPECT_EQ(Rules(), QString::fromLatin1(c.rules));
}

// The two stored-row cases differ only in the button: OK empties the table, which Rules() gives as
// "", and Cancel leaves rule 41 in place.
INSTANTIATE_TEST_SUITE_P(Rows, LeaseRuleDeleteTest,
                         ::testing::Values(RuleDeleteCase{"new_row_ok", true, true, "2024-01-01:15:2"},
                                           RuleDeleteCase{"stored_row_ok", false, true, ""},
                                           RuleDeleteCase{"stored_row_cancel", false, false, "2024-01-01:15:2"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Both new rows get the same date and entity. Each also gets a new lease rule, so that the refusal
// cannot come from the check for rows without a rule. The stored row is of 2024 and does not clash
// with them.
TEST_F(LeaseRuleDlgTest, ADuplicateDateIsRefusedAndNothingIsWritten) {
  TLeaseRuleDlg dlg;
  dlg.AddRuleBtn->click();
  dlg.AddRuleBtn->click();
  for (const int row : {1, 2}) {
    dlg.RuleGrid->item(row, 0)->setText(S("01/07/2025"));
    dlg.Combo(row, 1)->setCurrentIndex(dlg.Combo(row, 1)->findText(S("Landlord")));
    dlg.Combo(row, 3)->setCurrentIndex(dlg.Combo(row, 3)->findText(S("Standard")));
  }
  messages.Expect(TMsgDlgType::mtError);
  dlg.TemplateOkBtn->click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  // Neither new row may be there; keeping the first and refusing just the second would fail here.
  EXPECT_EQ(Rules(), S("2024-01-01:15:2"));
}

// A row the user added or changed with no rule at all is refused by OK,
// and nothing is written; a stored row left alone is not held against OK.
struct EmptyRuleCase {
  const char *label;
  bool changeStored; // clear the stored row's rule instead of adding one
  // The full text of the warning, which names the row by its date, day first.
  const char *refusal;
};

class LeaseRuleEmptyTest : public LeaseRuleDlgTest, public ::testing::WithParamInterface<EmptyRuleCase> {};

// Takes one dialog through a refused OK, a correction and an accepted OK, so it also shows that a
// refusal leaves the dialog usable.
TEST_P(LeaseRuleEmptyTest, ARowWithoutARuleIsRefused) {
  const EmptyRuleCase &c = GetParam();
  TLeaseRuleDlg dlg;
  int row = 0;
  if (c.changeStored) {
    // Index 0 is the blank entry. The review rule is the only rule the stored row has, so clearing
    // it leaves the row with none.
    dlg.Combo(0, 2)->setCurrentIndex(0);
  } else {
    dlg.AddRuleBtn->click();
    row = 1;
    dlg.RuleGrid->item(row, 0)->setText(S("01/07/2025"));
    dlg.Combo(row, 1)->setCurrentIndex(dlg.Combo(row, 1)->findText(S("Landlord")));
  }
  messages.Expect(TMsgDlgType::mtWarning, QString::fromUtf8(c.refusal), mrOk);
  dlg.TemplateOkBtn->click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  // The refused row is made current, so the user lands on the row the warning is about.
  EXPECT_EQ(dlg.RuleGrid->currentRow(), row);
  EXPECT_EQ(Rules(), S("2024-01-01:15:2"));
  // Choosing one rule is enough.
  dlg.Combo(row, 4)->setCurrentIndex(dlg.Combo(row, 4)->findText(S("Option")));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LeaseRuleEmptyTest,
    ::testing::Values(EmptyRuleCase{"added_row", false,
                                    "Please select a Review Rule, New Lease Rule or Lease Renewal Rule for the rule "
                                    "of 01/07/2025, or delete the row."},
                      EmptyRuleCase{"stored_row_emptied", true,
                                    "Please select a Review Rule, New Lease Rule or Lease Renewal Rule for the rule "
                                    "of 01/01/2024, or delete the row."}),
    [](const auto &info) { return std::string(info.param.label); });

// The row is as empty as in the "stored_row_emptied" case, but it was so before the dialog opened.
// Since the user changed nothing in it, OK goes through without a warning.
TEST_F(LeaseRuleDlgTest, AStoredRowWithoutARuleLeftAloneDoesNotHoldUpOk) {
  Sql(S("UPDATE \"LeaseRule\" SET \"ReviewRuleID\" = NULL"));
  TLeaseRuleDlg dlg;
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

struct RuleAttackCase {
  const char *label;
  bool loggedIn;
};

class LeaseRuleAttackTest : public LeaseRuleDlgTest, public ::testing::WithParamInterface<RuleAttackCase> {};

TEST_P(LeaseRuleAttackTest, EveryRuleWriteIsRefused) {
  const RuleAttackCase &c = GetParam();
  // The last argument lists the forms whose rights are withheld from the user, here the main
  // form's.
  auto client = c.loggedIn ? OrdinaryClient(S("rule_stranger"), S("Secret-1"), {S("TMainFrm")}) : ClientNotLoggedIn();
  // One write goes straight to the table and the other through the row delete function.
  // FailureState gives the SQL error state, or an empty text when the statement succeeds.
  for (const char *call : {"INSERT INTO \"LeaseRule\" (\"LeaseRuleID\", \"ChangeDate\") VALUES (99, '2025-01-01')",
                           "SELECT \"sa_Row_Delete\"('LeaseRule', '{LeaseRuleID}', '{41}')"})
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(call)).isEmpty()) << call;
  EXPECT_EQ(Rules(), S("2024-01-01:15:2"));
}

INSTANTIATE_TEST_SUITE_P(Sessions, LeaseRuleAttackTest,
                         ::testing::Values(RuleAttackCase{"without_the_rule_right", true},
                                           RuleAttackCase{"not_logged_in", false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
