// Delivery dockets on the server as clients reach them: the line checks
// (kept lines only), the cost per item from a total, receiving lines into
// stock in the docket's transaction, a line whose stock was used since kept
// with a refusal in words, the orders a line is chosen from, and what a user
// without rights and a session before login are refused.

#include "DeliveryDocketFixture.h"

#include "Connection.h"
#include "Exceptions.h"
#include "PgResult.h"

namespace {

// A null pointer becomes SQL NULL while "0" stays a zero, so a case can tell a value left out from
// one entered as nothing. The number goes as text and the statement's cast to numeric reads it, so
// 18.5 or 1e30 never passes through a binary floating-point value on its way.
SqlParam DocketNumber(const char *text) { return text ? SqlParam::Text(QByteArray(text)) : SqlParam::Null(); }

// Docket 91, item 31 and tax code 81 are fixed here, and the callers pass key, order, quantity,
// position and cost in that sequence. The order and the position carry no cast, so they need
// parameters that already suit an integer column, or NULL.
const QString kInsertDocketLine = QStringLiteral(
    "INSERT INTO \"DeliveryDocketLine\" (\"StorePositionInventoryID\", \"DeliveryDocketID\", \"InventoryID\", "
    "\"PurchaseOrderID\", \"QtyOnHand\", \"StorePositionID\", \"CostPerItem\", \"TaxCodeID\") "
    "VALUES ($1, 91, 31, $2, $3::numeric, $4, $5::numeric, 81)");

// The rows of a statement, their columns joined by ':' and the rows by ','.
QString DocketRows(TADOConnection &c, const QString &sql, const SqlParams &params = {}) {
  // A database error is not caught here and fails the calling test. No rows at all give an empty
  // text, which the test of order 0 relies on. Two rows of two columns read like
  // "72:PO00072,71:PO00071", so an expected text checks the row order as well as the values.
  const PgResult r = c.Exec(sql, params);
  QStringList rows;
  for (int row = 0; row < r.Rows(); ++row) {
    QStringList columns;
    for (int column = 0; column < r.Columns(); ++column)
      columns << QString::fromUtf8(r.Value(row, column));
    rows << columns.join(QLatin1Char(':'));
  }
  return rows.join(QLatin1Char(','));
}

// --- the line checks ---------------------------------------------------------------------

struct DocketLineCheckCase {
  const char *label;
  qint64 order; // 0: none
  // nullptr is sent as NULL and "0" as zero; both must bring the same message.
  const char *quantity;
  int position; // 0: none
  const char *cost;
  // Compared as one text, so the sequence of the messages counts: order, quantity, position, cost.
  const char *problems; // the messages, joined by '|'; empty: the line is kept
};

// The first case sends order and position as NULL but quantity and cost as 0, and must bring the
// four messages together. The other refused cases spoil one value and keep the rest good, so the
// message they expect can come from that value alone. The two "AtAll" cases repeat quantity and
// cost with NULL in place of 0.
const DocketLineCheckCase kDocketLineChecks[] = {
    {"AllFourMissing", 0, "0", 0, "0", "Purchase Order No must be entered|Quantity must be entered|"
                                       "Store Position must be selected|Cost Per Item must be entered"},
    {"NoQuantityAtAll", 71, nullptr, 11, "5", "Quantity must be entered"},
    {"NoCostAtAll", 71, "2", 11, nullptr, "Cost Per Item must be entered"},
    {"NoOrder", 0, "2", 11, "5", "Purchase Order No must be entered"},
    {"NoPosition", 71, "2", 0, "5", "Store Position must be selected"},
    // A credit on the cost passes (a quantity received is above nothing:
    // the table refuses any other).
    {"NegativeCost", 71, "1", 11, "-5", ""},
    {"Complete", 71, "2", 11, "50", ""},
};

// The two kept cases both insert key 501, so the fixture has to give a case its data afresh; a
// line left from an earlier case would turn the second insert into a duplicate.
class DocketLineCheckTest : public DeliveryDocketTest, public ::testing::WithParamInterface<DocketLineCheckCase> {};

TEST_P(DocketLineCheckTest, TheLineIsKeptOnlyWithoutProblems) {
  const DocketLineCheckCase &c = GetParam();
  // With false the clerk holds the docket's rights, so a refusal below comes from the line checks.
  // The rights test passes true.
  auto clerk = DocketClerk(false);
  // Zero stands for "none" in the table of cases and must reach the server as NULL, the way a line
  // without an order or position does.
  const SqlParam order = c.order ? Int(c.order) : SqlParam::Null();
  const SqlParam position = c.position ? Int(c.position) : SqlParam::Null();
  // The function is asked first, with the same four values as the insert that follows. For a line
  // without problems string_agg runs over no rows and yields a single NULL, which has to compare
  // equal to the empty text of the case.
  const QString problems = DocketRows(*clerk,
                                      QStringLiteral("SELECT string_agg(p.\"Message\", '|') FROM "
                                                     "\"DeliveryDocket_LineProblems\"($1::bigint, $2::numeric, "
                                                     "$3::integer, $4::numeric) p"),
                                      {order, DocketNumber(c.quantity), position, DocketNumber(c.cost)});
  EXPECT_EQ(problems, QString::fromLatin1(c.problems));
  // The server refuses what the form would, whoever writes the line.
  const QString expectedState = *c.problems ? QStringLiteral("23514") : QString();
  // SQLSTATE 23514 is PostgreSQL's check violation. A case with an empty problems text expects an
  // empty state, which means that the insert succeeded.
  EXPECT_EQ(FailureState(*clerk, kInsertDocketLine, {Int(501), order, DocketNumber(c.quantity), position,
                                                     DocketNumber(c.cost)}),
            expectedState);
  // The insert goes to the docket's lines but the count is taken from the stock table, so a kept
  // line must have arrived there and a refused one must have left nothing behind.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"DeliveryDocketID\" = 91")),
            QString::fromLatin1(*c.problems ? "0" : "1"));
  EXPECT_TRUE(LevelsAreTheirLines());
}

INSTANTIATE_TEST_SUITE_P(Cases, DocketLineCheckTest, ::testing::ValuesIn(kDocketLineChecks));

// --- the cost per item from a total ------------------------------------------------------

struct DocketCostCase {
  const char *label;
  const char *total;
  const char *quantity;
  int taxCode; // 0: none
  // Compared as text, so the four decimals belong to the expectation: "50.0000" matches where "50"
  // would not.
  const char *cost;
};

// Tax code 81 takes a tenth on top out of the total: 110 / 1.1 / 2 = 50, against 110 / 2 = 55
// without a code. For 100 over 3 items, 100 / 1.1 / 3 = 30.3030..., kept to the cent as 30.30. A
// quantity of 0 must give 0 and not a division by zero, and a negative total keeps its sign.
const DocketCostCase kDocketCosts[] = {
    {"TwoAtTenPercent", "110.00", "2", 81, "50.0000"},
    {"NoQuantity", "110.00", "0", 81, "0.0000"},
    {"ToTheCentOnce", "100", "3", 81, "30.3000"},
    {"WithoutTax", "45", "3", 82, "15.0000"},
    {"WithoutATaxCode", "110", "2", 0, "55.0000"},
    {"AReturn", "-110", "2", 81, "-50.0000"},
};

class DocketCostTest : public DeliveryDocketTest, public ::testing::WithParamInterface<DocketCostCase> {};

TEST_P(DocketCostTest, TheTotalGivesTheCostPerItem) {
  const DocketCostCase &c = GetParam();
  auto clerk = DocketClerk(false);
  // A missing tax code goes as NULL, since 0 would name a code. The call reads and writes no
  // docket line, so the cases need no stock checks.
  EXPECT_EQ(DocketRows(*clerk, QStringLiteral("SELECT \"DeliveryDocket_CostPerItem\"($1::numeric, $2::numeric, $3::integer)"),
                       {DocketNumber(c.total), DocketNumber(c.quantity), c.taxCode ? Int(c.taxCode) : SqlParam::Null()}),
            QString::fromLatin1(c.cost));
}

INSTANTIATE_TEST_SUITE_P(Cases, DocketCostTest, ::testing::ValuesIn(kDocketCosts));

TEST_F(DeliveryDocketTest, ATotalThatIsNoNumberIsRefused) {
  auto clerk = DocketClerk(false);
  const QString call = QStringLiteral("SELECT \"DeliveryDocket_CostPerItem\"($1::numeric, 2, 81)");
  // NaN is a valid numeric in PostgreSQL, so the cast lets it through and the refusal has to come
  // after it. 22003 is the state for a numeric value out of range; 1e30 casts just as well and is
  // refused for its size. Quantity and tax code are good values in the call, which leaves the
  // total as the cause.
  EXPECT_EQ(FailureState(*clerk, call, {DocketNumber("NaN")}), QStringLiteral("22003"));
  EXPECT_EQ(FailureState(*clerk, call, {DocketNumber("1e30")}), QStringLiteral("22003"));
}

// A line is signed by the session's user who wrote it, whatever user the
// client names; a change keeps its author.
TEST_F(DeliveryDocketTest, ALineIsSignedByTheSessionsUser) {
  auto clerk = DocketClerk(false);
  // True only when the docket line and its stock line both carry the clerk's user id, so a
  // signature missing on either side shows.
  const QString signedBy = QStringLiteral(
      "SELECT l.\"CreatedBy\" = u.\"UserID\" AND s.\"CreatedBy\" = u.\"UserID\" FROM \"DeliveryDocketLine\" l "
      "JOIN \"StorePositionInventory\" s ON s.\"StorePositionInventoryID\" = l.\"StorePositionInventoryID\" "
      "JOIN \"sa_User\" u ON u.\"UserName\" = 'docket_clerk' WHERE l.\"StorePositionInventoryID\" = 501");
  // The insert names user 1 as its author and must still succeed: the server puts the session's
  // user in place of the named one and does not refuse the line.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("INSERT INTO \"DeliveryDocketLine\" (\"StorePositionInventoryID\", "
                                                "\"DeliveryDocketID\", \"InventoryID\", \"PurchaseOrderID\", "
                                                "\"QtyOnHand\", \"StorePositionID\", \"CostPerItem\", \"CreatedBy\") "
                                                "VALUES (501, 91, 31, 71, 1, 11, 5, 1)")),
            QString());
  EXPECT_EQ(Scalar(signedBy), QStringLiteral("t"));
  // The author is sent along with a real change of the quantity to 2. The update has to go through
  // with the author left as it was, so a client that sends back the whole row is not stopped.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('DeliveryDocketLine', '{StorePositionInventoryID}', '{501}', '{CreatedBy,QtyOnHand}', "
                                    "ARRAY['1', '2']::text[], '{}', '{}', '{}')")),
            QString());
  EXPECT_EQ(Scalar(signedBy), QStringLiteral("t"));
}

// --- receiving -------------------------------------------------------------------------

TEST_F(DeliveryDocketTest, ReceivingMovesTheStoreByExactlyTheDocketsLinesWhenCommitted) {
  auto clerk = DocketClerk(false);
  // Both lines wait in one transaction. The levels below are read outside the clerk's session and
  // therefore show the store as committed: 5 at position 11 and no level at position 12.
  clerk->BeginTrans();
  EXPECT_EQ(FailureState(*clerk, kInsertDocketLine, {Int(501), Int(71), DocketNumber("4"), Int(11), DocketNumber("18.5")}),
            QString());
  EXPECT_EQ(FailureState(*clerk, kInsertDocketLine, {Int(502), Int(71), DocketNumber("2.5"), Int(12), DocketNumber("18.5")}),
            QString());
  // Nobody else sees stock that is not received yet.
  EXPECT_EQ(Level(31, 11), QStringLiteral("5.0000"));
  EXPECT_EQ(Level(31, 12), QStringLiteral("<none>"));
  clerk->CommitTrans();
  // 5 in the store and 4 received make 9. Position 12 had no level, so its 2.5 must create one.
  EXPECT_EQ(Level(31, 11), QStringLiteral("9.0000"));
  EXPECT_EQ(Level(31, 12), QStringLiteral("2.5000"));
  // The filter on the docket's key leaves out the store's own stock line, so the text holds just
  // the two received lines with their order, quantity and cost.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"StorePositionInventoryID\" || ':' || \"DeliveryDocketID\" || ':' "
                                  "|| \"PurchaseOrderID\" || ':' || \"QtyOnHand\" || ':' || \"CostPerItem\", ',' "
                                  "ORDER BY 1) FROM \"StorePositionInventory\" WHERE \"DeliveryDocketID\" IS NOT NULL")),
            QStringLiteral("501:91:71:4.0000:18.5000,502:91:71:2.5000:18.5000"));
  EXPECT_TRUE(LevelsAreTheirLines());

  // A line changed moves the difference, one moved to another position
  // moves its stock, one removed takes its stock away again.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('DeliveryDocketLine', '{StorePositionInventoryID}', '{501}', '{QtyOnHand}', "
                                    "ARRAY['6']::text[], '{}', '{}', '{}')")),
            QString());
  // The line went from 4 to 6, so the level moves by the difference: 9 + 2 = 11. Adding the new
  // quantity whole would give 15.
  EXPECT_EQ(Level(31, 11), QStringLiteral("11.0000"));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('DeliveryDocketLine', '{StorePositionInventoryID}', '{502}', '{StorePositionID}', "
                                    "ARRAY['11']::text[], '{}', '{}', '{}')")),
            QString());
  EXPECT_EQ(Level(31, 11), QStringLiteral("13.5000"));
  EXPECT_EQ(Level(31, 12), QStringLiteral("0.0000"));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"sa_Row_Delete\"('DeliveryDocketLine', '{StorePositionInventoryID}', '{501}')")),
            QString());
  EXPECT_EQ(Level(31, 11), QStringLiteral("7.5000"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"StorePositionInventoryID\" = 501")),
            QStringLiteral("0"));
  EXPECT_TRUE(LevelsAreTheirLines());
}

TEST_F(DeliveryDocketTest, ADocketRolledBackMovesNothing) {
  auto clerk = DocketClerk(false);
  clerk->BeginTrans();
  EXPECT_EQ(FailureState(*clerk, kInsertDocketLine, {Int(501), Int(71), DocketNumber("4"), Int(11), DocketNumber("18.5")}),
            QString());
  clerk->RollbackTrans();
  EXPECT_EQ(Level(31, 11), QStringLiteral("5.0000"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"DeliveryDocketID\" = 91")),
            QStringLiteral("0"));
}

TEST_F(DeliveryDocketTest, ALineTakesNoOtherRecordsStockLine) {
  auto clerk = DocketClerk(false);
  // Key 3 is the store's own stock line.
  EXPECT_EQ(FailureState(*clerk, kInsertDocketLine, {Int(3), Int(71), DocketNumber("4"), Int(12), DocketNumber("18.5")}),
            QStringLiteral("23505"));
  EXPECT_EQ(Level(31, 11), QStringLiteral("5.0000"));
  EXPECT_EQ(Level(31, 12), QStringLiteral("<none>"));
}

// --- removing a line whose stock was used ---------------------------------------------------

// The text a statement fails with; empty when it succeeds.
QString FailureText(TADOConnection &c, const QString &sql) {
  // Nothing is rolled back here. A caller inside a transaction goes on using it, so the connection
  // has to undo the failed statement alone; PostgreSQL by itself refuses further statements in a
  // transaction after an error.
  try {
    c.Exec(sql);
  } catch (const EDatabaseError &e) {
    return e.Message();
  }
  return {};
}

struct UsedDocketLineCase {
  const char *label;
  const char *used;    // taken from position A1 after the docket's 4 were received
  const char *refusal; // empty: the line is removed
  const char *level;   // A1's quantity afterwards
};

// The position holds 5 + 4 = 9 after receiving. With 5 taken, the 4 left still cover the line and
// it goes, leaving 0. With 6 taken, 3 are left, so 4 - 3 = 1 of the line counts as used and the
// refusal keeps the level at 3. With 9 taken nothing is left and the full 4 count as used.
const UsedDocketLineCase kUsedDocketLines[] = {
    {"NothingUsed", "0", "", "5.0000"},
    {"UsedButTheLineStillThere", "5", "", "0.0000"},
    {"PartOfTheLineUsed", "6",
     "This line can not be removed: 1 of the 4 received have been used since, and only 3 of \"Pleated filter\" is "
     "left at store position A1 (Main Store).",
     "3.0000"},
    {"AllOfThePositionUsed", "9",
     "This line can not be removed: 4 of the 4 received have been used since, and only 0 of \"Pleated filter\" is "
     "left at store position A1 (Main Store).",
     "0.0000"},
};

class UsedDocketLineTest : public DeliveryDocketTest, public ::testing::WithParamInterface<UsedDocketLineCase> {};

TEST_P(UsedDocketLineTest, TheLineIsRemovedOnlyWhileItsStockIsThere) {
  const UsedDocketLineCase &c = GetParam();
  auto clerk = DocketClerk(false);
  // ASSERT, because without the received line and its level of 9 the amounts below would prove
  // nothing.
  ASSERT_EQ(FailureState(*clerk, kInsertDocketLine, {Int(501), Int(71), DocketNumber("4"), Int(11), DocketNumber("18.5")}),
            QString());
  ASSERT_EQ(Level(31, 11), QStringLiteral("9.0000"));
  // Stock taken from the position since, as a move out of it is.
  Sql(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                     "\"StorePositionID\", \"QtyOnHand\", \"DateCreated\") VALUES (601, 31, 11, -$1::numeric, now())"),
      {DocketNumber(c.used)});

  // In the docket's edit, as the form removes a line.
  clerk->BeginTrans();
  EXPECT_EQ(FailureText(*clerk, QStringLiteral("SELECT \"sa_Row_Delete\"('DeliveryDocketLine', '{StorePositionInventoryID}', '{501}')")),
            QString::fromUtf8(c.refusal));
  // The edit goes on after a refusal, and saves what it holds.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('DeliveryDocket', '{DeliveryDocketID}', '{91}', '{DeliveryDocketNo}', "
                                    "ARRAY['DD-4411']::text[], '{}', '{}', '{}')")),
            QString());
  clerk->CommitTrans();
  const bool refused = *c.refusal != '\0';
  // Docket line and stock line must share one fate. A refused removal that dropped just one of
  // them would show in one of the two counts.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"DeliveryDocketLine\" WHERE \"StorePositionInventoryID\" = 501")),
            refused ? QStringLiteral("1") : QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"StorePositionInventoryID\" = 501")),
            refused ? QStringLiteral("1") : QStringLiteral("0"));
  EXPECT_EQ(Level(31, 11), QString::fromUtf8(c.level));
  EXPECT_TRUE(LevelsAreTheirLines());
}

// The labels become test names, so they must be unique within the suite and hold letters and
// digits alone.
INSTANTIATE_TEST_SUITE_P(Cases, UsedDocketLineTest, ::testing::ValuesIn(kUsedDocketLines),
                         [](const auto &info) { return std::string(info.param.label); });

// --- what a line is chosen from ------------------------------------------------------------

TEST_F(DeliveryDocketTest, TheSuppliersOrdersAndTheOrderedItemsWithWhatWasReceived) {
  auto clerk = DocketClerk(false);
  // The expected text fixes the order of the list too: order 72 comes before 71.
  EXPECT_EQ(DocketRows(*clerk, QStringLiteral("SELECT \"PurchaseOrderID\", \"PurchaseOrderNo\" FROM "
                                              "\"PurchaseOrder_List_BySupplierID\"(51)")),
            QStringLiteral("72:PO00072,71:PO00071"));
  EXPECT_EQ(FailureState(*clerk, kInsertDocketLine, {Int(501), Int(71), DocketNumber("4"), Int(11), DocketNumber("18.5")}),
            QString());
  const QString items = QStringLiteral("SELECT \"InventoryID\", \"InventoryDesc\", \"QtyOrdered\", \"QtyReceived\" "
                                       "FROM \"PurchaseOrder_List_Inventory\"($1)");
  // Of item 31, 4 of the 10 ordered have come in through the line above. Item 32 has no receipts
  // and must read 0.0000, not NULL. It is listed before 31, so the list does not follow the key.
  EXPECT_EQ(DocketRows(*clerk, items, {Int(71)}),
            QStringLiteral("32:LED tube:4.0000:0.0000,31:Pleated filter:10.0000:4.0000"));
  // A line without an order asks for order 0: nothing.
  EXPECT_EQ(DocketRows(*clerk, items, {Int(0)}), QString());
}

// --- rights ------------------------------------------------------------------------------

TEST_F(DeliveryDocketTest, AUserWithoutTheDocketsRightsReceivesNothing) {
  auto clerk = DocketClerk(true);
  // Any failure will do, as the test does not fix which state a missing right gives. The same line
  // is accepted from a clerk with the rights in the tests above, so its values can not be the
  // cause.
  EXPECT_NE(FailureState(*clerk, kInsertDocketLine, {Int(501), Int(71), DocketNumber("4"), Int(11), DocketNumber("18.5")}),
            QString());
  EXPECT_NE(FailureState(*clerk, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('DeliveryDocket', '{DeliveryDocketID}', '{91}', '{Notes}', "
                                    "ARRAY['x']::text[], '{}', '{}', '{}')")),
            QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"DeliveryDocket\" WHERE \"Notes\" = 'x'")), QStringLiteral("0"));
  EXPECT_EQ(Level(31, 11), QStringLiteral("5.0000"));
}

TEST_F(DeliveryDocketTest, ASessionBeforeLoginGetsNothing) {
  // The insert in the list uses key 92, since docket 91 exists and a duplicate key would also
  // count as a failure.
  auto anonymous = ClientNotLoggedIn();
  for (const QString &call :
       {QStringLiteral("SELECT * FROM \"DeliveryDocket_Details_ByDeliveryDocketID\"(91)"),
        QStringLiteral("SELECT * FROM \"DeliveryDocket_StorePositionInventory_ByDeliveryDocketID\"(91)"),
        QStringLiteral("SELECT * FROM \"PurchaseOrder_List_BySupplierID\"(51)"),
        QStringLiteral("SELECT * FROM \"PurchaseOrder_List_Inventory\"(71)"),
        QStringLiteral("SELECT * FROM \"DeliveryDocket_LineProblems\"(71, 1, 11, 1)"),
        QStringLiteral("SELECT \"DeliveryDocket_CostPerItem\"(110, 2, 81)"),
        QStringLiteral("INSERT INTO \"DeliveryDocket\" (\"DeliveryDocketID\") VALUES (92)")})
    EXPECT_NE(FailureState(*anonymous, call), QString()) << call.toStdString();
  // The docket table reads as empty.
  EXPECT_EQ(DocketRows(*anonymous, QStringLiteral("SELECT count(*) FROM \"DeliveryDocket\"")), QStringLiteral("0"));
  // The same count outside the anonymous session is 1, so the 0 above comes from what that session
  // may see and not from an empty table.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"DeliveryDocket\"")), QStringLiteral("1"));
}

} // namespace
