// The delivery docket form on a real server: a line's four checks with the
// table's rules, the total typed giving the cost per item, the lines
// received into stock by Save and not by Cancel, the footer's totals, a line
// whose stock was used refused in words with the edit kept, a new docket
// without lines, and two users editing one docket.

#include "DeliveryDocketFixture.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DataSetModel.h"
#include "Field.h"
#include "DlgMemo.h"
#include "FormRegistry.h"
#include "FrmDeliveryDocketDetails.h"
#include "Money.h"
#include "LookupComboBox.h"
#include "ValidityRules.h"
#include "../core/ModalDriver.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Opens real docket forms as a logged-in user and drives them through their actions and data sets.
// Scripted messages stand in for the user's answers.
class DeliveryDocketFrmTest : public DeliveryDocketTest {
protected:
  void SetUp() override {
    DeliveryDocketTest::SetUp();
    // Docket opens the form by its class name, so the class must be registered before a test calls
    // it.
    RegisterDeliveryDocketForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    // Undone for each test, so the registration does not outlast the fixture that made it.
    UnregisterFormClass(QStringLiteral("TDeliveryDocketDetailsFrm"));
    DeliveryDocketTest::TearDown();
  }
  TDeliveryDocketDetailsFrm *Docket(int key) {
    // Gives null when the form does not open, which is why tests check the pointer before using
    // it.
    return Open<TDeliveryDocketDetailsFrm>(QStringLiteral("TDeliveryDocketDetailsFrm"), key);
  }
  // Added to failing checks: when a form does not reach the expected state, the messages it gave
  // usually tell why.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Docket 91 in edit with a new line of item 31 from order 71 into a
  // position.
  TDeliveryDocketDetailsFrm *EditWithLine(int position, const char *quantity, const char *cost) {
    // The new line is left unposted, so a test can change it further, post it, or let the next
    // action or Save do so. No tax code is set, which leaves the default 81 at 10 %.
    TDeliveryDocketDetailsFrm *form = Docket(91);
    if (!form)
      return nullptr;
    Edit(*form);
    // EXPECT, because a function that returns a value cannot use ASSERT.
    EXPECT_EQ(form->FormState, fsEdit) << Said();
    form->AddDeliveryDocketLineAction->trigger();
    TDataSet &line = *form->DeliveryDocketLineSP;
    line.FieldByName(u"PurchaseOrderID").SetValue(71);
    line.FieldByName(u"InventoryID").SetValue(31);
    line.FieldByName(u"StorePositionID").SetValue(position);
    // Quantity and cost arrive as text, so a case can give decimals such as "18.5" without passing
    // through a binary fraction.
    line.FieldByName(u"QtyOnHand").SetValue(QString::fromLatin1(quantity));
    line.FieldByName(u"CostPerItem").SetValue(QString::fromLatin1(cost));
    return form;
  }
  // Keeps the order of the validation list, so comparisons check the order of the messages too.
  static QStringList Listed(const TDeliveryDocketDetailsFrm &form) {
    QStringList texts;
    for (const TNodeData2 &line : form.Validation->ValidationMessages())
      texts << line.Message;
    return texts;
  }
};

TEST_F(DeliveryDocketFrmTest, ALineMissingEverythingListsTheFourChecksWithTheRulesAndStaysInEdit) {
  // A rule the administrators keep for stock lines: their item.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName")
SELECT coalesce((SELECT max(f."FieldID") FROM "sa_DataTable_MandatoryField" f), 0) + 1, t."DataTableID",
       'InventoryID', 'Inventory'
FROM "sa_DataTable" t WHERE t."TableName" = 'StorePositionInventory'
ON CONFLICT ("DataTableID", "FieldName") DO NOTHING;
INSERT INTO "sa_DataTable_MandatoryField_Rule" ("RuleID", "FieldID", "DataTableID", "RuleTypeID", "Message")
SELECT coalesce((SELECT max(r."RuleID") FROM "sa_DataTable_MandatoryField_Rule" r), 0) + 1, f."FieldID",
       f."DataTableID", 1, 'Inventory is required'
FROM "sa_DataTable_MandatoryField" f JOIN "sa_DataTable" t ON t."DataTableID" = f."DataTableID"
WHERE t."TableName" = 'StorePositionInventory' AND f."FieldName" = 'InventoryID';
)SQL"));
  // Opened after the rule is stored, so the form has it whether it reads the rules on opening or
  // later.
  TDeliveryDocketDetailsFrm *form = Docket(91);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->AddDeliveryDocketLineAction->trigger();
  TDataSet &line = *form->DeliveryDocketLineSP;
  ASSERT_EQ(line.State(), TDataSetState::dsInsert);
  // The first default tax code of the list.
  EXPECT_EQ(line.FieldByName(u"TaxCodeID").AsInteger(), 81);
  // An entered zero must count as missing, just like an empty field. The order and the position
  // are left unset for their own checks.
  line.FieldByName(u"QtyOnHand").SetValue(0);
  line.FieldByName(u"CostPerItem").SetValue(0);
  // The refused Post throws, and the line must stay in insert so that the user can complete it
  // instead of typing it again.
  EXPECT_ANY_THROW(line.Post());
  EXPECT_EQ(line.State(), TDataSetState::dsInsert);
  // The stock line's rule (its item) joins the four.
  EXPECT_EQ(Listed(*form), (QStringList{QStringLiteral("Purchase Order No must be entered"),
                                        QStringLiteral("Quantity must be entered"),
                                        QStringLiteral("Store Position must be selected"),
                                        QStringLiteral("Cost Per Item must be entered"),
                                        QStringLiteral("Inventory is required")}))
      << Listed(*form).join(QLatin1Char('|')).toStdString();
  // The page with the messages has to come to the front, or the user would see only that nothing
  // was saved.
  EXPECT_EQ(form->Validation->SearchPageControl->currentWidget(), form->Validation->ValidationTS);
  Cancel(*form);
}

struct DocketTotalCase {
  const char *label;
  const char *quantity;
  int taxCode;
  const char *total;
  const char *cost;
};

// The cost is the total without tax, divided by the quantity: 110 / 1.1 / 2 = 50, and 10 / 1 / 4 =
// 2.5. A quantity of 0 can't be divided by, so the cost becomes 0.
const DocketTotalCase kDocketTotals[] = {
    {"TwoAtTenPercent", "2", 81, "110", "50"},
    {"NoQuantity", "0", 81, "110", "0"},
    {"WithoutTax", "4", 82, "10", "2.5"},
};

class DocketTotalTest : public DeliveryDocketFrmTest, public ::testing::WithParamInterface<DocketTotalCase> {};

TEST_P(DocketTotalTest, TheTypedTotalGivesTheCostPerItem) {
  const DocketTotalCase &c = GetParam();
  // The cost starts at 1, which no case expects, so an unchanged cost cannot pass.
  TDeliveryDocketDetailsFrm *form = EditWithLine(11, c.quantity, "1");
  ASSERT_NE(form, nullptr);
  TDataSet &line = *form->DeliveryDocketLineSP;
  // Set before the total, because the cost is worked out with the tax rate the line has at that
  // moment.
  line.FieldByName(u"TaxCodeID").SetValue(c.taxCode);
  line.FieldByName(u"C_TotalCost").SetValue(QString::fromLatin1(c.total));
  // Compared as money, exactly. The parsed values are used unchecked, so the table's amounts must
  // be valid numbers.
  EXPECT_EQ(line.FieldByName(u"CostPerItem").AsCurrency(), *TMoney::Parse(QString::fromLatin1(c.cost)));
  // The typed total stays; a changed cost gives the total again.
  EXPECT_EQ(line.FieldByName(u"C_TotalCost").AsCurrency(), *TMoney::Parse(QString::fromLatin1(c.total)));
  // Now the other way round: a cost of 3 gives 2 * 3 * 1.1 = 6.6, 0 and 4 * 3 = 12 for the three
  // cases. The tolerance covers the rounding of doubles.
  line.FieldByName(u"CostPerItem").SetValue(3);
  EXPECT_NEAR(line.FieldByName(u"C_TotalCost").AsFloat(),
              QString::fromLatin1(c.quantity).toDouble() * 3 * (c.taxCode == 81 ? 1.1 : 1.0), 0.0001);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Cases, DocketTotalTest, ::testing::ValuesIn(kDocketTotals));

TEST_F(DeliveryDocketFrmTest, SaveReceivesTheLinesIntoTheStoreAndTotalsThem) {
  TDeliveryDocketDetailsFrm *form = EditWithLine(12, "3", "18.5");
  ASSERT_NE(form, nullptr);
  // The first line has not been posted yet, so adding another must keep it. The totals below show
  // both.
  form->AddDeliveryDocketLineAction->trigger();
  TDataSet &line = *form->DeliveryDocketLineSP;
  line.FieldByName(u"PurchaseOrderID").SetValue(71);
  line.FieldByName(u"InventoryID").SetValue(31);
  line.FieldByName(u"StorePositionID").SetValue(11);
  line.FieldByName(u"QtyOnHand").SetValue(2);
  // Typed after the quantity, since the cost follows from both: 44 / 1.1 / 2 = 20.
  line.FieldByName(u"C_TotalCost").SetValue(QStringLiteral("44"));
  line.Post();
  EXPECT_DOUBLE_EQ(form->LineTotals->Total(QStringLiteral("QtyOnHand")).toDouble(), 5);
  // The first line costs 3 * 18.5 * 1.1 = 61.05 and the second 44, together 105.05.
  EXPECT_NEAR(form->LineTotals->Total(QStringLiteral("C_TotalCost")).toDouble(), 105.05, 0.00001);
  // Nobody else sees the stock before Save.
  EXPECT_EQ(Level(31, 12), QStringLiteral("<none>"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Level(31, 12), QStringLiteral("3.0000"));
  // Position 11 held 5 already and receives 2, so a level is added to and not replaced.
  EXPECT_EQ(Level(31, 11), QStringLiteral("7.0000"));
  EXPECT_TRUE(LevelsAreTheirLines());
  // Read in key order, so the first line entered comes first. The 20.0000 is the cost worked out
  // from the typed total, now stored.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"QtyOnHand\" || ':' || \"CostPerItem\", ',' ORDER BY "
                                  "\"StorePositionInventoryID\") FROM \"StorePositionInventory\" WHERE "
                                  "\"DeliveryDocketID\" = 91")),
              QStringLiteral("3.0000:18.5000,2.0000:20.0000"));
  // The form still lists both lines after saving, none lost and none doubled.
  EXPECT_EQ(form->DeliveryDocketLineSP->RecordCount(), 2);
}

// A line's notes in their own memo: written into the line in the docket's
// edit and kept by its Save; shown only, with Close alone, in browse.
TEST_F(DeliveryDocketFrmTest, ALinesNotesAreWrittenInTheirMemo) {
  TDeliveryDocketDetailsFrm *form = EditWithLine(12, "3", "18.5");
  ASSERT_NE(form, nullptr);
  {
    // The block ends this driver before the second memo gets its own. It is set before the click,
    // because the click returns only once the memo is closed.
    const auto driver = OnNextModal<TMemoDlg>([](TMemoDlg &d) {
      d.Memo->setPlainText(QStringLiteral("Two cartons crushed"));
      d.TemplateOkBtn->click();
    });
    form->LineNotesBtn->click();
  }
  // The text is in the line as soon as the memo closes with OK, before anything is saved.
  EXPECT_EQ(form->DeliveryDocketLineSP->FieldByName(u"Notes").AsString(), QStringLiteral("Two cartons crushed"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Notes\" FROM \"StorePositionInventory\" WHERE \"DeliveryDocketID\" = 91")),
            QStringLiteral("Two cartons crushed"));

  // Each starts with the opposite of what is expected, so the checks fail if the memo never opens.
  bool readOnly = false;
  bool okShown = true;
  QString shown;
  {
    const auto driver = OnNextModal<TMemoDlg>([&](TMemoDlg &d) {
      // Read while the memo is open: once it closes, its button would count as not visible and the
      // check would prove nothing.
      readOnly = d.Memo->isReadOnly();
      okShown = d.TemplateOkBtn->isVisible();
      shown = d.Memo->toPlainText();
      d.TemplateCancelBtn->click();
    });
    form->LineNotesBtn->click();
  }
  EXPECT_EQ(shown, QStringLiteral("Two cartons crushed"));
  EXPECT_TRUE(readOnly);
  EXPECT_FALSE(okShown);
}

// A docket of a supplier made inactive since still names it.
TEST_F(DeliveryDocketFrmTest, ADocketOfAnInactiveSupplierStillNamesIt) {
  Sql(QStringLiteral("INSERT INTO \"CompanyCompType\" (\"CompanyCompTypeID\", \"CompanyID\", \"CompTypeID\") "
                     "VALUES (1, 51, 3); UPDATE \"Company\" SET \"InActive\" = true WHERE \"CompanyID\" = 51"));
  // Opened after the supplier became inactive, so the name cannot come from an earlier load.
  TDeliveryDocketDetailsFrm *form = Docket(91);
  ASSERT_NE(form, nullptr);
  // Found by its object name, so renaming the control in the form breaks this test.
  auto *supplier = form->findChild<TLookupComboBox *>(QStringLiteral("SupplierLuCmb"));
  ASSERT_NE(supplier, nullptr);
  EXPECT_EQ(supplier->FaceText(), QStringLiteral("Coolair Supplies"));
}

TEST_F(DeliveryDocketFrmTest, CancelReceivesNothing) {
  TDeliveryDocketDetailsFrm *form = EditWithLine(12, "3", "18.5");
  ASSERT_NE(form, nullptr);
  // Posted first, so Cancel has to take back a line the data set had accepted and not just drop an
  // open insert.
  form->DeliveryDocketLineSP->Post();
  Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Position 12 had no level to begin with, so even a row with quantity 0 would be a trace of the
  // cancelled line.
  EXPECT_EQ(Level(31, 12), QStringLiteral("<none>"));
  // The whole table can be counted, because the seed has no docket lines.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"DeliveryDocketLine\"")), QStringLiteral("0"));
  EXPECT_EQ(form->DeliveryDocketLineSP->RecordCount(), 0);
}

TEST_F(DeliveryDocketFrmTest, ANewDocketWithoutLinesIsStored) {
  // An existing docket is opened only to have a form on which to start a new one.
  TDeliveryDocketDetailsFrm *form = Docket(91);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // The key is known while the record is still being inserted. It is kept here to find the stored
  // row afterwards.
  const qint64 key = form->PrimaryID;
  // The fields are set directly on the data set, so it is put into edit first.
  form->DeliveryDocketDetailsSP->Edit();
  form->DeliveryDocketDetailsSP->FieldByName(u"SupplierCompanyID").SetValue(52);
  form->DeliveryDocketDetailsSP->FieldByName(u"DeliveryDocketNo").SetValue(QStringLiteral("BL-77"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DeliveryDocketNo\" || ':' || \"SupplierCompanyID\" || ':' || "
                                  "coalesce(\"RecordLockedBy\", '<none>') FROM \"DeliveryDocket\" WHERE "
                                  "\"DeliveryDocketID\" = $1"),
                   {Int(key)}),
            QStringLiteral("BL-77:52:<none>"));
}

TEST_F(DeliveryDocketFrmTest, RemovingALineWhoseStockWasUsedSaysSoAndKeepsTheEdit) {
  TDeliveryDocketDetailsFrm *form = EditWithLine(12, "3", "18.5");
  ASSERT_NE(form, nullptr);
  // Saving first makes the 3 pieces real stock; only then can some of them be used.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  ASSERT_EQ(Level(31, 12), QStringLiteral("3.0000"));
  // Two of the three used since.
  Sql(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                     "\"StorePositionID\", \"QtyOnHand\", \"DateCreated\") VALUES (601, 31, 12, -2, now())"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The messages are scripted in the order they appear: first the question, answered with yes,
  // then the refusal. Taking back 3 when 3 - 2 = 1 is left would drive the position to -2.
  messages.Expect(QStringLiteral("Are you sure you would like to remove the current item?"), mrYes);
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("This line can not be removed: 2 of the 3 received have been used since, and only 1 of "
                                 "\"Pleated filter\" is left at store position A2 (Main Store)."));
  form->RemoveDeliveryDocketLineAction->trigger();
  // The refusal must cost the user neither the edit nor the line.
  EXPECT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->DeliveryDocketLineSP->RecordCount(), 1);
  // The edit has to remain usable after the refusal. Saving it leaves the line and the level of 1
  // as they were.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"DeliveryDocketLine\" WHERE \"DeliveryDocketID\" = 91")),
            QStringLiteral("1"));
  EXPECT_EQ(Level(31, 12), QStringLiteral("1.0000"));
  EXPECT_TRUE(LevelsAreTheirLines());
}

TEST_F(DeliveryDocketFrmTest, EditRefusesADocketAnotherUserHolds) {
  // Bob gets a main data module of his own, and As runs a step under it, so one test can act as
  // two users.
  TMainDM *bob = LoginAs(QStringLiteral("bob"), 1);
  TDeliveryDocketDetailsFrm *theirs = nullptr;
  As(bob, [&] { theirs = Docket(91); });
  ASSERT_NE(theirs, nullptr);
  // Bob starts his edit before alice tries, so that he holds the docket.
  As(bob, [&] { Edit(*theirs); });
  ASSERT_EQ(theirs->FormState, fsEdit);
  // Opening the same docket is allowed while bob holds it; only Edit is refused, and the form
  // stays in browse.
  TDeliveryDocketDetailsFrm *mine = Docket(91);
  ASSERT_NE(mine, nullptr);
  messages.Expect(QStringLiteral("Can not edit record, record is edited by bob"));
  Edit(*mine);
  EXPECT_EQ(mine->FormState, fsBrowse);
  // Bob's edit is ended under his own module, which releases the docket before the tear-down.
  As(bob, [&] { Cancel(*theirs); });
}

// A saved line reads back as what it is: its order by the order's number,
// its quantity and amounts as numbers of their kind, not the server's text
// of four decimals.
TEST_F(DeliveryDocketFrmTest, ASavedLineShowsItsOrderNumberAndItsNumbersAsNumbers) {
  TDeliveryDocketDetailsFrm *form = EditWithLine(12, "3", "18.5");
  ASSERT_NE(form, nullptr);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Taken from the grid itself, so the checks cover what the user sees there.
  auto *model = qobject_cast<TDataSetModel *>(form->DeliveryDocketLineGrid->model());
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->rowCount(), 1);
  // A missing column is reported with its field name; EXPECT is used because the lambda returns a
  // value.
  const auto shown = [&](const char *field) {
    const int column = model->ColumnOf(QString::fromLatin1(field));
    EXPECT_GE(column, 0) << field;
    return model->index(0, column).data(Qt::DisplayRole).toString();
  };
  // Formats the expected amount with the program's own display function, so the test does not
  // depend on how money is written.
  const auto money = [](const char *amount) {
    return DisplayTextOf(QVariant::fromValue(*TMoney::Parse(QString::fromLatin1(amount))), TFieldType::ftCurrency);
  };
  // The field holds the key 71; the grid must show the order's number instead.
  EXPECT_EQ(shown("PurchaseOrderID"), QStringLiteral("PO00071"));
  EXPECT_EQ(shown("QtyOnHand"), money("3"));
  EXPECT_EQ(shown("CostPerItem"), money("18.5"));
  // 3 * 18.5 * 1.1 = 61.05. With a single line, the footer below must show the same amount.
  EXPECT_EQ(shown("C_TotalCost"), money("61.05"));
  EXPECT_EQ(form->LineTotals->Text(model->ColumnOf(QStringLiteral("C_TotalCost"))), money("61.05"));
  // The orders offered for a line are named by their numbers too.
  ASSERT_TRUE(form->ListPurchaseOrderBySupplierSP->Active());
  const TGridColumn *lookup = model->LookupOf(model->ColumnOf(QStringLiteral("PurchaseOrderID")));
  ASSERT_NE(lookup, nullptr);
  // Order 72 is on no line, so its number can only come from the list of the supplier's orders.
  EXPECT_EQ(LookupCaption(*lookup, *form->ListPurchaseOrderBySupplierSP, 72), QStringLiteral("PO00072"));
}

} // namespace
