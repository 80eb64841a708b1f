// The server side of purchase orders: an item's cost cascade and the totals
// the server keeps, the cancel with its rules and rights, the lines an
// invoice took, the jobs of an order that another user is editing, and the
// status worked out from what an order carries.

#include "AccountsFixture.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Checks the database functions and triggers behind purchase orders by running SQL against a
// PostgreSQL database and comparing text results. Each test starts from the order 40 that SetUp
// inserts, adjusts rows or rights as the owner through Sql and Deny, then logs in a client with
// Clerk and calls the functions through that connection. Refusal turns a database error into its
// message, and OrderState or a direct Scalar query reads back what is stored, so a test pins both
// the answer and its effect. The parameterized suites run one test body over a table of cases,
// each with a fresh SetUp. Rights and starting rows have to be in place before the call that is
// tested.
const QString kOrderPassword = QStringLiteral("Orders#2026");

class PurchaseOrderProcsTest : public AccountsTest {
protected:
  void SetUp() override {
    // The base fixture has to run first because Sql needs its database. The keys below are fixed
    // numbers, so every test needs a database in which they are not yet taken.
    AccountsTest::SetUp();
    // Parents go in before the rows that refer to them: view, job status, jobs, company and order
    // status, then the order and its lines. The order gets two service lines, 401 and 402, and one
    // labour line, 411, but no stock and no items, so the tests on those kinds insert their own.
    // Level 2 may exist already, which is why only that insert tolerates a conflict.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (12, 1, 'Caller'), (14, 1, 'Caller');
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'Harbour Supplies');
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'Raised'), (3, 'Cancelled');
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID", "JobID")
VALUES (40, '40', 1, 7, 12);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "SupplierCompanyID", "PurchaseOrderID")
VALUES (401, 12, 1, 50, 7, 40), (402, 14, 2, 20, 7, 40);
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "Hours", "PurchaseOrderID") VALUES (411, 12, 2, 40);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
)SQL"));
  }

  // A client connection of a user of level 2 logged in.
  std::unique_ptr<TADOConnection> Clerk(const QString &name) {
    // Each call adds a new user, so a test that needs two sessions passes two different names. The
    // name also matters later: the lock query reports it as the one who is editing.
    AddUser({name, kOrderPassword});
    auto c = NotLoggedIn();
    // This expectation does not stop the test. If the login fails, the connection is still
    // returned and the later checks fail as well, so read this failure first.
    EXPECT_EQ(CheckLogin(*c, name, kOrderPassword).value(QStringLiteral("Success")), QStringLiteral("1"));
    return c;
  }
  // Level 2 refused one action of the order form.
  void Deny(const QString &action) {
    // An Allow value of 2 is a refusal, and a level without a row for the action is not refused,
    // as the order_writer check further down shows. The row is selected from the known actions of
    // the form, so a misspelt action name inserts nothing and raises no error: the test would then
    // run with the right still granted.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TPurchaseOrderDetailsFrm' AND a.\"ActionName\" = $1"),
        {Text(action)});
  }
  // Gives the message of the database error, or an empty string when the statement succeeds, so
  // comparing with QString() means "it was accepted". Other exception types pass through and fail
  // the test.
  static QString Refusal(TADOConnection &c, const QString &sql, const SqlParams &params = {}) {
    try {
      c.Exec(sql, params);
      return {};
    } catch (const EDatabaseError &e) {
      return e.Message();
    }
  }
  // The order's status and the keys of its service and labour lines.
  QString OrderState() const {
    // Builds one string such as "1 services 401,402 labour 411", with "-" for a kind that has no
    // lines. The coalesce calls are needed because string_agg over no rows is null, and joining a
    // null with || would turn the whole state into null. Service keys are sorted so that the text
    // does not depend on the order in which rows are read. Stock and items are not part of it.
    return Scalar(QStringLiteral(
        "SELECT o.\"PurchaseOrderStatusID\" || ' services ' || coalesce((SELECT string_agg(c.\"JobAdditionalCostID\"::text, ',' "
        "ORDER BY c.\"JobAdditionalCostID\") FROM \"JobAdditionalCost\" c WHERE c.\"PurchaseOrderID\" = 40), '-') || ' labour ' || "
        "coalesce((SELECT string_agg(l.\"JobLabourID\"::text, ',') FROM \"JobLabour\" l "
        "WHERE l.\"PurchaseOrderID\" = 40), '-') FROM \"PurchaseOrder\" o WHERE o.\"PurchaseOrderID\" = 40"));
  }
};

// --- an item's cost ---------------------------------------------------------

struct PurchaseOrderItemCase {
  // Becomes part of the test's name, so it has to be unique in its suite and made of letters,
  // digits and underscores only. The same goes for the labels of the other case structs.
  const char *label;
  // The column the user has just typed in, which decides the direction of the calculation: a typed
  // total works back to the cost, a typed cost works forward to the total. One case passes it in
  // lower case, so the name has to match whatever its case.
  const char *changed;
  const char *qty, *perItem, *exTax, *incTax; // as typed; nullptr: empty
  // In these cases code 1 adds a tenth: 5.0000 before tax gives 0.5000 tax and 5.5000 in total.
  // Without a code the tax is 0.0000 and both totals are equal.
  int taxCode;                                // 0: none
  // The RoundingType option: "0" rounds the cost to the nearest cent, "1" up and "2" down. For
  // 3.333 that gives 3.33, 3.34 and 3.33, while the cost per item stays 3.3330.
  const char *rounding;
  // Money comes back with four decimals, but the quantity as it was typed, such as 0.5 or 2.0001,
  // because the function does not pad it.
  const char *expected; // qty per-item ex gst inc
};

class PurchaseOrderItemCascadeTest : public PurchaseOrderProcsTest,
                                     public ::testing::WithParamInterface<PurchaseOrderItemCase> {};

TEST_P(PurchaseOrderItemCascadeTest, KeepsExTaxPlusTaxEqualToTotal) {
  const PurchaseOrderItemCase &c = GetParam();
  // Set before the query, since the calculation depends on this option and takes no rounding
  // argument.
  SetOption(QStringLiteral("RoundingType"), QString::fromLatin1(c.rounding));
  // A field left empty is sent as a real null, which the function can tell from a typed 0. An
  // empty quantity becomes 1, whereas a quantity of 0 is refused in the suite below.
  const auto text = [](const char *v) { return v ? Text(QString::fromLatin1(v)) : SqlParam::Null(); };
  // concat_ws leaves nulls out, so a result column that came back null would show as a shorter
  // string and fail the comparison.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(' ', r.\"NewQty\", r.\"NewCostPerItem\", r.\"NewCostExTax\", "
                                  "r.\"NewCostGST\", r.\"NewCostIncTax\") "
                                  "FROM \"PurchaseOrderItem_Calculate\"($1, $2, $3, $4, $5, $6) r"),
                   {Text(QString::fromLatin1(c.changed)), text(c.qty), text(c.perItem), text(c.exTax), text(c.incTax),
                    c.taxCode ? Int(c.taxCode) : SqlParam::Null()}),
            QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, PurchaseOrderItemCascadeTest,
    ::testing::Values(
        PurchaseOrderItemCase{"empty_quantity_becomes_one", "CostPerItem", nullptr, "5", nullptr, nullptr, 1, "0",
                              "1 5.0000 5.0000 0.5000 5.5000"},
        PurchaseOrderItemCase{"inc_tax_typed_gives_ex_and_tax", "CostIncTax", "1", nullptr, nullptr, "110.00", 1, "0",
                              "1 100.0000 100.0000 10.0000 110.0000"},
        PurchaseOrderItemCase{"cost_rounded_to_nearest", "costperitem", "1", "3.333", nullptr, nullptr, 0, "0",
                              "1 3.3330 3.3300 0.0000 3.3300"},
        PurchaseOrderItemCase{"cost_rounded_up", "CostPerItem", "1", "3.333", nullptr, nullptr, 0, "1",
                              "1 3.3330 3.3400 0.0000 3.3400"},
        PurchaseOrderItemCase{"cost_rounded_down", "CostPerItem", "1", "3.333", nullptr, nullptr, 0, "2",
                              "1 3.3330 3.3300 0.0000 3.3300"},
        // The quantity does not divide the total: the total is what is kept.
        PurchaseOrderItemCase{"inc_tax_not_divided_comes_back_as_kept", "CostIncTax", "3", nullptr, nullptr, "100", 1,
                              "0", "3 30.3030 90.9100 9.0900 100.0000"},
        PurchaseOrderItemCase{"ex_tax_typed_gives_cost_per_item", "CostExTax", "4", "1", "100", nullptr, 1, "0",
                              "4 25.0000 100.0000 10.0000 110.0000"},
        PurchaseOrderItemCase{"tax_code_changed", "CostTaxCodeID", "2", "10", "20", "20", 1, "0",
                              "2 10.0000 20.0000 2.0000 22.0000"},
        // A part of a unit is kept as typed, not rounded to a whole one.
        PurchaseOrderItemCase{"half_a_unit_kept", "Qty", "0.5", "10", nullptr, nullptr, 0, "0",
                              "0.5 10.0000 5.0000 0.0000 5.0000"},
        PurchaseOrderItemCase{"four_decimals_kept", "Qty", "2.0001", "10000", nullptr, nullptr, 0, "0",
                              "2.0001 10000.0000 20001.0000 0.0000 20001.0000"}),
    [](const auto &info) { return std::string(info.param.label); });

struct PurchaseOrderItemQtyRefusal {
  const char *label;
  // Kept as text so that the database receives exactly these digits, with no floating-point step
  // in between.
  const char *qty;
  const char *refusal;
  // Also refused by the stored item; a value the item's column rounds
  // never reaches it from the program, whose field takes four decimals.
  bool stored;
};

class PurchaseOrderItemQtyRefusalTest : public PurchaseOrderProcsTest,
                                        public ::testing::WithParamInterface<PurchaseOrderItemQtyRefusal> {
protected:
  // Runs the statement through Scalar because both statements return the quantity. If one were
  // accepted, the result is an empty string, which matches none of the expected refusals.
  QString RefusalOf(const QString &sql) const {
    try {
      Scalar(sql, {Text(QString::fromLatin1(GetParam().qty))});
      return {};
    } catch (const EDatabaseError &e) {
      return e.Message();
    }
  }
};

// Neither the cascade nor the stored item turns a quantity it cannot hold
// into another one.
TEST_P(PurchaseOrderItemQtyRefusalTest, AQuantityTheItemCannotHoldIsRefused) {
  const QString refusal = QString::fromLatin1(GetParam().refusal);
  // The cast to numeric names no scale, so 0.00001 reaches the function with all five decimals and
  // is refused for its decimals, not rounded to 0 and refused as zero.
  EXPECT_EQ(RefusalOf(QStringLiteral("SELECT r.\"NewQty\"::text FROM \"PurchaseOrderItem_Calculate\"('Qty', "
                                     "$1::numeric, 10, NULL, NULL, NULL) r")),
            refusal);
  if (GetParam().stored)
    EXPECT_EQ(RefusalOf(QStringLiteral("INSERT INTO \"PurchaseOrderItem\" (\"PurchaseOrderItemID\", "
                                     "\"PurchaseOrderID\", \"Qty\", \"CostPerItem\") VALUES (2, 40, $1::numeric, 10) "
                                     "RETURNING \"Qty\"::text")),
            refusal);
  // A refused insert must leave no row behind. The case that skips the insert passes this check
  // trivially.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"PurchaseOrderItem\"")), QStringLiteral("0"));
}

// The upper limit is tested one step beyond it: 999,999,999 is the largest quantity named by the
// message and 1,000,000,000 is sent.
INSTANTIATE_TEST_SUITE_P(
    Quantities, PurchaseOrderItemQtyRefusalTest,
    ::testing::Values(PurchaseOrderItemQtyRefusal{"zero", "0", "The quantity can not be 0.", true},
                      PurchaseOrderItemQtyRefusal{"five_decimals", "0.00001",
                                                  "The quantity can have at most 4 decimals.", false},
                      PurchaseOrderItemQtyRefusal{"too_many", "1000000000",
                                                  "The quantity can not be more than 999,999,999.", true}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(PurchaseOrderProcsTest, AStoredItemKeepsItsTaxAndTotalWhateverIsSent) {
  // The row is inconsistent on purpose: no quantity, a tax of 3 and a total of 999. Storing it has
  // to give quantity 1, then 1 x 100 = 100 before tax, 10 tax and 110 in total, so the amounts a
  // client sends for tax and total do not survive. The quantity reads 1.0000 here because the
  // column has four decimals.
  Sql(QStringLiteral("INSERT INTO \"PurchaseOrderItem\" (\"PurchaseOrderItemID\", \"PurchaseOrderID\", \"Qty\", "
                     "\"CostPerItem\", \"CostExTax\", \"CostGST\", \"CostIncTax\", \"CostTaxCodeID\") "
                     "VALUES (1, 40, NULL, 100, 100, 3, 999, 1)"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(' ', \"Qty\", \"CostExTax\", \"CostGST\", \"CostIncTax\") "
                                  "FROM \"PurchaseOrderItem\" WHERE \"PurchaseOrderItemID\" = 1")),
            QStringLiteral("1.0000 100.0000 10.0000 110.0000"));
}

// --- cancel -----------------------------------------------------------------

struct PurchaseOrderCancelCase {
  const char *label;
  const char *setUp; // SQL run as the owner first; nullptr: none
  const char *denied; // an action of the order form refused; nullptr: none
  const char *refusal; // the start of the message; nullptr: it is cancelled
  // In OrderState's format. A refused cancel has to show the status and the lines exactly as they
  // were before the call.
  const char *state;   // the order afterwards
};

class PurchaseOrderCancelTest : public PurchaseOrderProcsTest,
                                public ::testing::WithParamInterface<PurchaseOrderCancelCase> {};

// Runs one cancel as an ordinary clerk and checks message and state together. A refusal that had
// already removed lines, or a success that left them, fails on the state even when the message is
// right.
TEST_P(PurchaseOrderCancelTest, CancelsWholeOrNotAtAll) {
  const PurchaseOrderCancelCase &c = GetParam();
  if (c.setUp)
    Sql(QString::fromLatin1(c.setUp));
  if (c.denied)
    Deny(QString::fromLatin1(c.denied));
  auto clerk = Clerk(QStringLiteral("order_clerk"));
  const QString refusal = Refusal(*clerk, QStringLiteral("SELECT \"PurchaseOrder_Cancel\"(40)"));
  // Only the start is compared, so a case may give just the first part of a message. The full
  // wording for an invoiced line is pinned in AnInvoicedServiceLineKeepsTheOrder.
  if (c.refusal)
    EXPECT_TRUE(refusal.startsWith(QString::fromLatin1(c.refusal))) << refusal.toStdString();
  else
    EXPECT_EQ(refusal, QString());
  EXPECT_EQ(OrderState(), QString::fromLatin1(c.state));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PurchaseOrderCancelTest,
    ::testing::Values(
        PurchaseOrderCancelCase{"standing_order_loses_its_service_lines", nullptr, nullptr, nullptr,
                                "3 services - labour 411"},
        PurchaseOrderCancelCase{"invoiced_labour_line",
                                "UPDATE \"JobLabour\" SET \"PurchaseInvoiceID\" = 5 WHERE \"JobLabourID\" = 411",
                                nullptr, "A line of this purchase order has been invoiced",
                                "1 services 401,402 labour 411"},
        PurchaseOrderCancelCase{"invoiced_stock_line",
                                "INSERT INTO \"Inventory\" (\"InventoryID\", \"InventoryNo\") VALUES (9, 'N9'); "
                                "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", "
                                "\"InventoryID\", \"PurchaseOrderID\", \"InvoiceNo\") VALUES (91, 9, 40, 'S91')",
                                nullptr, "A line of this purchase order has been invoiced",
                                "1 services 401,402 labour 411"},
        PurchaseOrderCancelCase{"cancelled_already",
                                "UPDATE \"PurchaseOrder\" SET \"PurchaseOrderStatusID\" = 3", nullptr,
                                "Purchase order 40 is cancelled already.", "3 services 401,402 labour 411"},
        PurchaseOrderCancelCase{"without_the_right", nullptr, "CancelPOAction",
                                "You do not have the right to cancel purchase orders.",
                                "1 services 401,402 labour 411"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(PurchaseOrderProcsTest, AnInvoicedServiceLineKeepsTheOrder) {
  Sql(QStringLiteral("INSERT INTO \"LU_PurchaseInvoiceStatus\" (\"PurchaseInvoiceStatusID\", "
                     "\"PurchaseInvoiceStatusDesc\") VALUES (1, 'Received'); "
                     "INSERT INTO \"PurchaseInvoice\" (\"PurchaseInvoiceID\", \"InvoiceNo\", "
                     "\"PurchaseInvoiceStatusID\") VALUES (5, 'S5', 1); "
                     "UPDATE \"JobAdditionalCost\" SET \"PurchaseInvoiceID\" = 5 WHERE \"JobAdditionalCostID\" = 402"));
  auto clerk = Clerk(QStringLiteral("order_clerk"));
  // The same rule can be asked for without attempting the cancel. A boolean column read directly
  // comes back as "t", unlike the "true" that joining it to text gives in the status tests.
  EXPECT_EQ(Row(*clerk, QStringLiteral("SELECT * FROM \"PurchaseOrder_LineInvoiced\"(40)"))
                .value(QStringLiteral("Invoiced")),
            QStringLiteral("t"));
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"PurchaseOrder_Cancel\"(40)")),
            QStringLiteral("A line of this purchase order has been invoiced: the order can not be cancelled."));
  EXPECT_EQ(OrderState(), QStringLiteral("1 services 401,402 labour 411"));
}

TEST_F(PurchaseOrderProcsTest, AStandingOrderKeepsItsLinesWhenAskedToRemoveThem) {
  auto clerk = Clerk(QStringLiteral("order_clerk"));
  // Removing the lines is a separate function with its own guard: it looks at the status, so it
  // cannot empty an order that still stands at 1.
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"PurchaseOrder_RemoveServiceLine\"(40)")),
            QStringLiteral("Purchase order 40 has not been cancelled: its lines stay."));
  // Once the package took the cancel (which sets status 3), they go.
  Sql(QStringLiteral("UPDATE \"PurchaseOrder\" SET \"PurchaseOrderStatusID\" = 3"));
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"PurchaseOrder_RemoveServiceLine\"(40)")), QString());
  EXPECT_EQ(OrderState(), QStringLiteral("3 services - labour 411"));
}

TEST_F(PurchaseOrderProcsTest, ASessionNotLoggedInCancelsNothing) {
  auto anonymous = NotLoggedIn();
  // Only the presence of an error is checked, not its wording. The unchanged state below shows
  // that the refused call had no effect.
  EXPECT_FALSE(Refusal(*anonymous, QStringLiteral("SELECT \"PurchaseOrder_Cancel\"(40)")).isEmpty());
  EXPECT_FALSE(Refusal(*anonymous, QStringLiteral("SELECT * FROM \"PurchaseOrder_LineInvoiced\"(40)")).isEmpty());
  EXPECT_EQ(OrderState(), QStringLiteral("1 services 401,402 labour 411"));
}

// --- the status worked out on load -------------------------------------------------

struct PurchaseOrderStatusCase {
  const char *label;
  const char *lines; // SQL run as the owner on order 40 once its own lines are gone
  // Status 3 is reached in two ways and "Paid" tells them apart in these cases: an empty order
  // ends as "3 true", one already at 3 that still has lines as "3 false".
  const char *expected; // status and "Paid" after the clerk's recalculation
};

class PurchaseOrderStatusTest : public PurchaseOrderProcsTest,
                                public ::testing::WithParamInterface<PurchaseOrderStatusCase> {};

TEST_P(PurchaseOrderStatusTest, AnOrderIsFinalisedOnlyWhenItCarriesNothing) {
  const PurchaseOrderStatusCase &c = GetParam();
  // Clears the lines from SetUp so that each case decides alone what the order carries. Inventory
  // 9 is added for every case, though only the stock case refers to it.
  Sql(QStringLiteral("DELETE FROM \"JobAdditionalCost\"; DELETE FROM \"JobLabour\"; "
                     "INSERT INTO \"Inventory\" (\"InventoryID\", \"InventoryNo\") VALUES (9, 'N9')"));
  if (c.lines)
    Sql(QString::fromLatin1(c.lines));
  // Any user who reads the order has its status worked out, rights to
  // change orders or not.
  Deny(QStringLiteral("EditPurchaseOrderAction"));
  auto clerk = Clerk(QStringLiteral("order_viewer"));
  const QString expected = QString::fromLatin1(c.expected);
  // This call both returns the status and stores it, so it has to come before the query below,
  // which reads the stored row. The part of the expected text before the space is the status
  // alone.
  EXPECT_EQ(Row(*clerk, QStringLiteral("SELECT * FROM \"PurchaseOrder_CalculateStatus\"(40)"))
                .value(QStringLiteral("PurchaseOrderStatusID")),
            expected.section(QLatin1Char(' '), 0, 0));
  // Joining the boolean with || casts it to text, which is why the expected values say "true" and
  // "false".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PurchaseOrderStatusID\" || ' ' || \"Paid\" FROM \"PurchaseOrder\" "
                                  "WHERE \"PurchaseOrderID\" = 40")),
            expected);
}

// Each kind of line is tried alone, because any one of them has to keep the order at status 1:
// service, stock, labour or item. A calculation that forgot one kind would finalise an order that
// still carries it. The last case runs the other way: having lines must not reopen an order at
// status 3.
INSTANTIATE_TEST_SUITE_P(
    Orders, PurchaseOrderStatusTest,
    ::testing::Values(
        PurchaseOrderStatusCase{"nothing_at_all", nullptr, "3 true"},
        PurchaseOrderStatusCase{"a_service_line",
                                "INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"Qty\", "
                                "\"PurchaseOrderID\") VALUES (405, 12, 1, 40)",
                                "1 false"},
        PurchaseOrderStatusCase{"only_stock",
                                "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", "
                                "\"InventoryID\", \"PurchaseOrderID\") VALUES (91, 9, 40)",
                                "1 false"},
        PurchaseOrderStatusCase{"only_labour",
                                "INSERT INTO \"JobLabour\" (\"JobLabourID\", \"JobID\", \"Hours\", "
                                "\"PurchaseOrderID\") VALUES (412, 12, 1, 40)",
                                "1 false"},
        PurchaseOrderStatusCase{"only_items",
                                "INSERT INTO \"PurchaseOrderItem\" (\"PurchaseOrderID\", \"Qty\") VALUES (40, 1)",
                                "1 false"},
        PurchaseOrderStatusCase{"cancelled_with_lines_stays_cancelled",
                                "INSERT INTO \"JobLabour\" (\"JobLabourID\", \"JobID\", \"Hours\", "
                                "\"PurchaseOrderID\") VALUES (412, 12, 1, 40); UPDATE \"PurchaseOrder\" SET "
                                "\"PurchaseOrderStatusID\" = 3",
                                "3 false"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- who may write orders -----------------------------------------------------

TEST_F(PurchaseOrderProcsTest, OnlyUsersOfTheOrderFormWriteOrdersAndItems) {
  // All six actions are refused together, so that none of them is left to allow a write.
  for (const char *action : {"NewPurchaseOrderAction", "EditPurchaseOrderAction", "SavePurchaseOrderAction",
                             "CancelPOAction", "AddPurchaseOrderItemAction", "DeletePurchaseOrderItemAction"})
    Deny(QString::fromLatin1(action));
  auto clerk = Clerk(QStringLiteral("order_clerk"));
  // The clerk writes to the table directly, without a function, so the right has to be enforced by
  // the database itself. 42501 is PostgreSQL's code for insufficient privilege; an empty string
  // from StateOf means that the statement went through.
  EXPECT_EQ(StateOf(*clerk, QStringLiteral("UPDATE \"PurchaseOrder\" SET \"Notes\" = 'x'")), QStringLiteral("42501"));
  EXPECT_EQ(StateOf(*clerk, QStringLiteral("INSERT INTO \"PurchaseOrderItem\" (\"PurchaseOrderID\", \"Qty\") "
                                           "VALUES (40, 1)")),
            QStringLiteral("42501"));
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"Qty\", "
                     "\"SupplierCompanyID\") VALUES (409, 12, 1, 7)"));
  EXPECT_EQ(StateOf(*clerk, QStringLiteral("SELECT * FROM \"JobAdditionalCost_CreatePurchaseOrder\"(409)")),
            QStringLiteral("42501"));
  auto allowed = Clerk(QStringLiteral("order_writer"));
  // The rights change after order_writer has logged in, and the insert then succeeds: rights are
  // looked up when the write happens, not fixed at login.
  Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 2"));
  EXPECT_EQ(StateOf(*allowed, QStringLiteral("INSERT INTO \"PurchaseOrderItem\" (\"PurchaseOrderID\", \"Qty\") "
                                             "VALUES (40, 1)")),
            QString());
}

// --- jobs being edited ----------------------------------------------------------

TEST_F(PurchaseOrderProcsTest, NamesTheJobsOfTheOrderAnotherUserIsEditing) {
  auto clerk = Clerk(QStringLiteral("order_clerk"));
  // string_agg returns one row even when no job is locked, and its null is shown as "<null>", so
  // an empty answer can be compared like any other.
  const QString locked = QStringLiteral("SELECT string_agg(\"JobID\" || ' ' || \"RecordLockedBy\", ';') "
                                        "FROM \"PurchaseOrder_JobLocked_ByPurchaseOrderID\"(40)");
  // A name left on a job by a client that is gone locks nothing.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"RecordLockedBy\" = 'gone' WHERE \"JobID\" = 12"));
  EXPECT_EQ(Row(*clerk, locked).value(QStringLiteral("string_agg")), QStringLiteral("<null>"));

  auto other = Clerk(QStringLiteral("job_editor"));
  other->BeginTrans();
  other->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Job', 14)"));
  EXPECT_EQ(Row(*clerk, locked).value(QStringLiteral("string_agg")), QStringLiteral("14 job_editor"));
  // The editing session itself is not kept out by its own edit.
  EXPECT_EQ(Row(*other, locked).value(QStringLiteral("string_agg")), QStringLiteral("<null>"));
  other->RollbackTrans();
  EXPECT_EQ(Row(*clerk, locked).value(QStringLiteral("string_agg")), QStringLiteral("<null>"));
}

TEST_F(PurchaseOrderProcsTest, ANewServiceLineGoesToTheJobOfTheOrdersLines) {
  auto clerk = Clerk(QStringLiteral("order_clerk"));
  EXPECT_EQ(Row(*clerk, QStringLiteral("SELECT * FROM \"PurchaseOrder_CheckItemJobID_ByPurchaseOrderID\"(40)"))
                .value(QStringLiteral("JobID")),
            QStringLiteral("12"));
  // No order 41 exists here. The function answers with no job instead of raising an error, so a
  // caller has to handle the null.
  EXPECT_EQ(Row(*clerk, QStringLiteral("SELECT * FROM \"PurchaseOrder_CheckItemJobID_ByPurchaseOrderID\"(41)"))
                .value(QStringLiteral("JobID")),
            QStringLiteral("<null>"));
}

// --- the order mailed to its supplier ---------------------------------------------

struct SupplierMailCase {
  const char *label;
  const char *setUp;   // run by the owner first; nullptr: the supplier has no address
  const char *denied;  // an action of the order form level 2 is refused
  const char *refusal; // nullptr: queued
  const char *queued;  // what waits in the send log for order 40
};

class PurchaseOrderMailTest : public PurchaseOrderProcsTest,
                              public ::testing::WithParamInterface<SupplierMailCase> {
protected:
  // Each queued mail of order 40: subject, recipient and attached file.
  QString Queued() const {
    // A null DateSent marks a mail still waiting. The joins are inner ones, so a mail without a
    // recipient or an attachment would not be listed, and a second mail would add an entry after
    // "; ". That is how the exact comparison also proves that the order was queued once.
    return Scalar(QStringLiteral(
        "SELECT coalesce(string_agg(n.\"NotificationSubject\" || ' to ' || coalesce(r.\"ContactName\", '') || ' <' "
        "|| r.\"EmailAddress\" || '> with ' || d.\"DocumentName\", '; ' ORDER BY n.\"JobNotificationID\"), '-') "
        "FROM \"JobNotification\" n "
        "JOIN \"JobNotificationRecipient\" r ON r.\"JobNotificationID\" = n.\"JobNotificationID\" "
        "JOIN \"JobNotificationAttachment\" a ON a.\"JobNotificationID\" = n.\"JobNotificationID\" "
        "JOIN \"Document\" d ON d.\"DocumentID\" = a.\"DocumentID\" "
        "WHERE n.\"PurchaseOrderID\" = 40 AND n.\"DateSent\" IS NULL"));
  }
};

TEST_P(PurchaseOrderMailTest, QueuesTheOrderForItsSupplierOnce) {
  const SupplierMailCase &c = GetParam();
  if (c.setUp)
    Sql(QString::fromLatin1(c.setUp));
  if (c.denied)
    Deny(QString::fromLatin1(c.denied));
  auto clerk = Clerk(QStringLiteral("order_clerk"));
  const QString refusal = Refusal(*clerk, QStringLiteral("SELECT \"PurchaseOrder_SendNotificationToSupplier\"(40)"));
  EXPECT_EQ(refusal, c.refusal ? QString::fromLatin1(c.refusal) : QString());
  // Checked after refusals as well: a refused send has to leave "-", with no half-built mail in
  // the log.
  EXPECT_EQ(Queued(), QString::fromLatin1(c.queued));
  if (!c.refusal) {
    // The attachment is the order itself, with its lines.
    const QString order = Scalar(QStringLiteral(
        "SELECT convert_from(d.\"Document\", 'UTF8') FROM \"JobNotificationAttachment\" a "
        "JOIN \"JobNotification\" n ON n.\"JobNotificationID\" = a.\"JobNotificationID\" "
        "JOIN \"Document\" d ON d.\"DocumentID\" = a.\"DocumentID\" WHERE n.\"PurchaseOrderID\" = 40"));
    EXPECT_TRUE(order.startsWith(QStringLiteral("Purchase Order No: 40\r\n"))) << order.toStdString();
    EXPECT_TRUE(order.contains(QStringLiteral("2\tFilters\t20.00"))) << order.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PurchaseOrderMailTest,
    ::testing::Values(
        SupplierMailCase{"to_the_main_contact",
                         "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", "
                         "\"LastName\", \"EmailAddress\") VALUES (71, 7, 'Ada', 'Stone', ' ada@harbour.test '); "
                         "INSERT INTO \"CompanyAddress\" (\"CompanyAddressID\", \"CompanyID\", \"EmailAddress\", "
                         "\"MainContactID\", \"MainAddress\") VALUES (70, 7, 'office@harbour.test', 71, true); "
                         "UPDATE \"JobAdditionalCost\" SET \"Description\" = 'Filters' WHERE \"JobAdditionalCostID\" = 402",
                         nullptr, nullptr, "Purchase Order 40 to Ada Stone <ada@harbour.test> with Purchase Order 40.txt"},
        SupplierMailCase{"to_the_main_address_when_the_contact_has_none",
                         "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", "
                         "\"LastName\", \"EmailAddress\") VALUES (71, 7, 'Ada', 'Stone', ' '); "
                         "INSERT INTO \"CompanyAddress\" (\"CompanyAddressID\", \"CompanyID\", \"EmailAddress\", "
                         "\"MainContactID\", \"MainAddress\") VALUES (70, 7, 'office@harbour.test', 71, true); "
                         "UPDATE \"JobAdditionalCost\" SET \"Description\" = 'Filters' WHERE \"JobAdditionalCostID\" = 402",
                         nullptr, nullptr,
                         "Purchase Order 40 to Harbour Supplies <office@harbour.test> with Purchase Order 40.txt"},
        SupplierMailCase{"supplier_without_an_address",
                         "INSERT INTO \"CompanyAddress\" (\"CompanyAddressID\", \"CompanyID\", \"EmailAddress\", "
                         "\"MainAddress\") VALUES (70, 7, '', true)",
                         nullptr, "Harbour Supplies email address is not specified.", "-"},
        SupplierMailCase{"without_the_right",
                         "INSERT INTO \"CompanyAddress\" (\"CompanyAddressID\", \"CompanyID\", \"EmailAddress\", "
                         "\"MainAddress\") VALUES (70, 7, 'office@harbour.test', true)",
                         "SendToSupplierAction",
                         "You do not have the right to e-mail purchase orders to suppliers.", "-"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(PurchaseOrderProcsTest, OnlyACommittedOrderIsMailedAndNeverBeforeLogin) {
  Sql(QStringLiteral("INSERT INTO \"CompanyAddress\" (\"CompanyAddressID\", \"CompanyID\", \"EmailAddress\", "
                     "\"MainAddress\") VALUES (70, 7, 'office@harbour.test', true)"));
  const QString sent = QStringLiteral("SELECT count(*) FROM \"JobNotification\" WHERE \"PurchaseOrderID\" = 41");
  auto anonymous = NotLoggedIn();
  EXPECT_FALSE(Refusal(*anonymous, QStringLiteral("SELECT \"PurchaseOrder_SendNotificationToSupplier\"(40)")).isEmpty());
  // Counts all mails, not just those of one order, so nothing at all may have been queued by the
  // session that is not logged in.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobNotification\"")), QStringLiteral("0"));

  // An order still being typed in another session is not there to mail.
  auto writer = Clerk(QStringLiteral("order_writer"));
  // The order is inserted but not committed, so PostgreSQL hides it from the clerk's connection.
  // Sending has to fail as if order 41 did not exist and queue nothing. After the commit the same
  // call from the same session succeeds and queues exactly one mail.
  writer->Exec(QStringLiteral("BEGIN"));
  writer->Exec(QStringLiteral("INSERT INTO \"PurchaseOrder\" (\"PurchaseOrderID\", \"PurchaseOrderNo\", "
                              "\"PurchaseOrderStatusID\", \"SupplierCompanyID\") VALUES (41, '41', 1, 7)"));
  auto clerk = Clerk(QStringLiteral("order_clerk"));
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"PurchaseOrder_SendNotificationToSupplier\"(41)")),
            QStringLiteral("Purchase order 41 does not exist."));
  EXPECT_EQ(Scalar(sent), QStringLiteral("0"));
  writer->Exec(QStringLiteral("COMMIT"));
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"PurchaseOrder_SendNotificationToSupplier\"(41)")), QString());
  EXPECT_EQ(Scalar(sent), QStringLiteral("1"));
}

} // namespace
