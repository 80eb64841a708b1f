// The tax codes of a job's labour and additional-cost lines chosen in their
// drop-downs as a user picks them: the cost's drop-down offers only codes
// for what is bought and the charge's only codes for what is sold, and
// picking one side's code must not lose the other side's tax.

#include "RecordFormFixture.h"

#include "JobAdditionalCostDlg.h"
#include "JobLabourDlg.h"
#include "LookupComboBox.h"
#include "TestDatabase.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class JobCostTaxCodeTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Both codes have a rate of 15, but 71 is for expenses only and 72 for revenue only. Each
    // drop-down therefore has one of them to offer, and the IDs show which side a code went to.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'One Dept Client'), (13, 'Coolair Services');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (11, 11, 1), (13, 13, 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES (31, 13, 'Sam', 'Service');
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate", "Expense", "Revenue") VALUES
  (71, 'Purchases 15%', 15, true, false), (72, 'Sales 15%', 15, false, true);
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (2, 'Hire') ON CONFLICT DO NOTHING;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "IssuedToCompanyID", "IssuedToContactID")
VALUES (501, 1, 'Caller', 11, 13, 31);
)SQL"));
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// Drops the list down, moves to the row showing text and presses Enter, as
// a user does.
void PickInDropDown(TLookupComboBox &combo, const QString &text) {
  combo.showPopup();
  int row = -1;
  for (int i = 0; i < combo.count(); ++i)
    if (combo.itemText(i) == text)
      row = i;
  // Ends this helper only, as the assertion at its end does; the test itself carries on.
  ASSERT_GE(row, 0) << text.toStdString() << " is not offered";
  QAbstractItemView *view = combo.view();
  view->setCurrentIndex(view->model()->index(row, combo.modelColumn()));
  QTest::keyClick(view, Qt::Key_Return);
  QCoreApplication::processEvents(); // the drop-down's filter goes after it closed
  // Checked after the events have run, so a choice that is undone while the list closes is noticed
  // here.
  ASSERT_EQ(combo.currentText(), text);
}

struct TaxPickCase {
  const char *label;
  // Picks the labour dialog or the additional-cost dialog; chargeCodeLast gives the order of the
  // two picks.
  bool labour;
  bool chargeCodeLast;
};

// Both orders are tried in both dialogs, since a pick could lose the tax of whichever side was
// chosen before it.
const TaxPickCase kTaxPicks[] = {
    {"LabourChargeCodeLast", true, true},
    {"LabourCostCodeLast", true, false},
    {"AdditionalCostChargeCodeLast", false, true},
    {"AdditionalCostCostCodeLast", false, false},
};

class JobCostTaxPickTest : public JobCostTaxCodeTest, public ::testing::WithParamInterface<TaxPickCase> {};

// A cost of 40.00 and a charge of 50.00, both under a 15 % code: 6.00 and
// 7.50 of tax whichever code is picked last.
TEST_P(JobCostTaxPickTest, BothSidesKeepTheirTax) {
  const TaxPickCase &c = GetParam();
  TADOConnection &caller = *MainDM->ADOConnection;
  caller.BeginTrans();
  {
    // The inner block ends the dialog's life before the rollback below. The pointer is of the base
    // type that both dialogs share, which is enough to show and cancel either.
    std::unique_ptr<TTemplateMenuBaseDlg> dialog;
    // These point into the dialog and do not own anything. They stay good when the dialog is moved
    // into the outer pointer, because the move hands over ownership and leaves the object where it
    // is.
    TDataSet *line = nullptr;
    TLookupComboBox *costCodes = nullptr;
    TLookupComboBox *chargeCodes = nullptr;
    QString costTax, chargeTax, costTotal, chargeTotal;
    if (c.labour) {
      auto labour = std::make_unique<TJobLabourDlg>();
      labour->NewLabour(&caller, 501, 13, 0, false);
      line = labour->JobLabourSP;
      // Two hours at 20 and at 25 make the cost of 40 and the charge of 50.
      line->FieldByName(u"Hours").SetValue(2);
      line->FieldByName(u"Minutes").SetValue(0);
      line->FieldByName(u"CostRate").SetValue(QVariant::fromValue(TMoney::FromInt(20)));
      line->FieldByName(u"ChargeRate").SetValue(QVariant::fromValue(TMoney::FromInt(25)));
      // The cast gives null if the control is of another class; the assertions below catch that
      // before it is used.
      costCodes = qobject_cast<TLookupComboBox *>(labour->LabourCostTaxCodeLuCmb);
      chargeCodes = qobject_cast<TLookupComboBox *>(labour->LabourTaxCodeLuCmb);
      costTax = QStringLiteral("CostTax"), chargeTax = QStringLiteral("ChargeTax");
      costTotal = QStringLiteral("CostIncTax"), chargeTotal = QStringLiteral("ChargeIncTax");
      dialog = std::move(labour);
    } else {
      auto cost = std::make_unique<TJobAdditionalCostDlg>();
      cost->NewCost(&caller, 501, 13, 0, false);
      line = cost->JobAdditionalCostSP;
      line->FieldByName(u"CostTypeID").SetValue(2);
      // One piece at 40 with a markup of 25 % gives the same 40 and 50 as the labour line, so both
      // dialogs share the expected amounts. Markup and quantity are set before the price is
      // entered.
      line->FieldByName(u"MarkupPercent").SetValue(25);
      line->FieldByName(u"Qty").SetValue(1);
      cost->CostPerItemEdit->setText(QStringLiteral("40"));
      // Sent by hand, as setText does not emit it and the price would not be taken as entered.
      Q_EMIT cost->CostPerItemEdit->editingFinished();
      costCodes = cost->CostTaxCodeLuCmb;
      chargeCodes = cost->TaxCodeLuCmb;
      // The two lines name their tax and total fields differently, so the names are kept here for
      // the common checks.
      costTax = QStringLiteral("CostGST"), chargeTax = QStringLiteral("ChargeGST");
      costTotal = QStringLiteral("GrossCost"), chargeTotal = QStringLiteral("ChargeTotal");
      dialog = std::move(cost);
    }
    ASSERT_NE(costCodes, nullptr);
    ASSERT_NE(chargeCodes, nullptr);
    dialog->show();
    if (c.chargeCodeLast) {
      PickInDropDown(*costCodes, QStringLiteral("Purchases 15%"));
      PickInDropDown(*chargeCodes, QStringLiteral("Sales 15%"));
    } else {
      PickInDropDown(*chargeCodes, QStringLiteral("Sales 15%"));
      PickInDropDown(*costCodes, QStringLiteral("Purchases 15%"));
    }
    EXPECT_EQ(line->FieldByName(u"CostTaxCodeID").AsInteger(), 71);
    // The charge's code also has a different field name on each line.
    EXPECT_EQ(line->FieldByName(c.labour ? u"TaxCodeID" : u"ChargeTaxCodeID").AsInteger(), 72);
    // 15 % of 40 is 6, making 46; 15 % of 50 is 7.50, making 57.50. A side that lost its tax would
    // show 0 and its bare amount.
    EXPECT_EQ(line->FieldByName(costTax).AsCurrency(), TMoney::FromInt(6)) << Said();
    EXPECT_EQ(line->FieldByName(costTotal).AsCurrency(), TMoney::FromInt(46));
    EXPECT_EQ(line->FieldByName(chargeTax).AsCurrency(), *TMoney::Parse(u"7.5"));
    EXPECT_EQ(line->FieldByName(chargeTotal).AsCurrency(), *TMoney::Parse(u"57.5"));
    dialog->TemplateCancelBtn->click();
  }
  caller.RollbackTrans();
  // Covers the whole run, the Cancel included: nothing may have been said to the user.
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Picks, JobCostTaxPickTest, ::testing::ValuesIn(kTaxPicks),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
