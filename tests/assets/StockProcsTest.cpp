// Stock on the server as clients reach it: moves and adjustments refused
// or made whole, the levels kept by the lines, rights of the tables and
// functions, the gate before login, and users moving the same stock at once.

#include "StockFixture.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <latch>
#include <random>
#include <thread>

namespace {

// The arguments are the item, the position to take from, the position to put to and the quantity.
// The casts fix their types on the server, so a null position or quantity still reaches the
// function and is refused there.
const QString kMove = QStringLiteral(
    "SELECT \"Inventory_MoveBetweenStore\"($1::integer, $2::integer, $3::integer, $4::numeric)");
// The quantity is signed here: above zero adds stock at the position, below zero takes it away.
// The last argument is the note kept on the stock line.
const QString kAdjust =
    QStringLiteral("SELECT \"Inventory_StockAdjustment\"($1::integer, $2::integer, $3::numeric, $4::text)");

// Quantities travel as text and become numeric on the server, so 25.0001 arrives exactly and NaN
// or Infinity can be sent as well. A null pointer becomes an SQL null.
SqlParam Number(const char *text) { return text ? SqlParam::Text(QByteArray(text)) : SqlParam::Null(); }

// --- moves refused ----------------------------------------------------------------------

struct MoveCase {
  const char *label;
  // The test turns 0 into an SQL null, so this stands for a missing position and not for a
  // position numbered 0.
  int from; // 0: none
  int to;
  // A null pointer sends no quantity at all, which is a different case from "0".
  const char *total;
  // The SQLSTATE expected: 22023 for an invalid value, 22004 for a null that is not allowed, 23514
  // for a failed check, P0002 for a row not found.
  const char *state;
};

// Item 31 starts with 25.0000 at position 11, so 25.0001 is too much by the smallest step.
// Position 13 has a level of zero and position 12 has no level, and both must answer 23514. The
// quantity 0.00004 rounds to 0.0000 at four decimals and is refused with the same state as a plain
// zero.
const MoveCase kRefusedMoves[] = {
    {"Nothing", 11, 12, "0", "22023"},
    {"Negative", 11, 12, "-1", "22023"},
    {"NoQuantity", 11, 12, nullptr, "22023"},
    {"MoreThanOnHand", 11, 12, "25.0001", "23514"},
    {"FromAnEmptyPosition", 13, 11, "1", "23514"},
    {"FromAPositionNeverUsed", 12, 11, "1", "23514"},
    {"ToTheSamePosition", 11, 11, "1", "22023"},
    {"ToAPositionThatIsGone", 11, 99, "1", "P0002"},
    // Stock lines keep four decimals: less than that is nothing.
    {"BelowTheSmallestUnit", 11, 12, "0.00004", "22023"},
    {"NotANumber", 11, 12, "NaN", "23514"},
    {"WithoutAPosition", 0, 12, "1", "22004"},
};

class RefusedMoveTest : public StockTest, public ::testing::WithParamInterface<MoveCase> {};

// The state alone would not show a move that failed halfway, so the levels of three positions and
// the number of stock lines are compared with the starting stock as well.
TEST_P(RefusedMoveTest, LeavesTheStockAsItWas) {
  const MoveCase &c = GetParam();
  // False gives a clerk who holds the rights, so a refusal here comes from the values sent and not
  // from 42501.
  auto clerk = StockClerk(false);
  // FailureState gives the SQLSTATE of the failed statement, or an empty string when the statement
  // went through.
  EXPECT_EQ(FailureState(*clerk, kMove,
                         {Int(31), c.from ? Int(c.from) : SqlParam::Null(), Int(c.to), Number(c.total)}),
            QString::fromLatin1(c.state));
  EXPECT_EQ(Level(31, 11), QStringLiteral("25.0000"));
  EXPECT_EQ(Level(31, 13), QStringLiteral("0.0000"));
  EXPECT_EQ(Level(31, 12), QStringLiteral("<none>"));
  // The stock starts with four lines, so a fifth would be one half of a move.
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("true")), QStringLiteral("4"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedMoveTest, ::testing::ValuesIn(kRefusedMoves));

// --- moves made ------------------------------------------------------------------------

TEST_F(StockTest, AMoveWritesBothSidesAsTheUserAndKeepsFractions) {
  auto clerk = StockClerk(false);
  // The user's key is looked up because the lines' CreatedBy is compared with it in the query
  // below.
  const QString clerkId = Scalar(QStringLiteral("SELECT \"UserID\" FROM \"sa_User\" WHERE \"UserName\" = 'stock_clerk'"));
  // Taking 2.5 from 25 leaves 22.5. The move adds a line of -2.5 at 11 and one of 2.5 at 21, and
  // both get keys above 4 because the starting lines use 1 to 4. Sorting by quantity puts the
  // outgoing line first.
  EXPECT_EQ(FailureState(*clerk, kMove, {Int(31), Int(11), Int(21), Number("2.5")}), QString());
  EXPECT_EQ(Level(31, 11), QStringLiteral("22.5000"));
  EXPECT_EQ(Level(31, 21), QStringLiteral("2.5000"));
  // Two lines, each pointing at the other, written as the logged-in user.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT string_agg(o.\"StorePositionID\" || ':' || o.\"QtyOnHand\" || ':' || o.\"Notes\" || ':' || "
                "(o.\"CreatedBy\" = %1) || ':' || (i.\"StorePositionInventoryID\" = o.\"RefID\" AND "
                "i.\"RefID\" = o.\"StorePositionInventoryID\"), ',' ORDER BY o.\"QtyOnHand\") "
                "FROM \"StorePositionInventory\" o JOIN \"StorePositionInventory\" i ON i.\"StorePositionInventoryID\" = "
                "o.\"RefID\" WHERE o.\"StorePositionInventoryID\" > 4")
                       .arg(clerkId)),
            QStringLiteral("11:-2.5000:Moved to Drawer:true:true,21:2.5000:Moved from A1:true:true"));
  // All that is left may go; then nothing more.
  EXPECT_EQ(FailureState(*clerk, kMove, {Int(31), Int(11), Int(12), Number("22.5")}), QString());
  EXPECT_EQ(Level(31, 11), QStringLiteral("0.0000"));
  // With the position at exactly zero, even the smallest quantity a line can keep is too much.
  EXPECT_EQ(FailureState(*clerk, kMove, {Int(31), Int(11), Int(12), Number("0.0001")}), QStringLiteral("23514"));
  // The 25 are now spread as 2.5 at position 21 and 22.5 at position 12, with nothing at 11 and
  // 13. Moves shift stock and must not change the sum.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT sum(\"QtyOnHand\") FROM \"StorePositionInventoryLevel\" WHERE "
                                  "\"InventoryID\" = 31")),
            QStringLiteral("25.0000"));
}

// --- adjustments -----------------------------------------------------------------------

struct AdjustCase {
  const char *label;
  int position;
  // Signed, and sent as text like the quantity of a move.
  const char *total;
  const char *note;
  // Otherwise the SQLSTATE expected, compared directly with what FailureState gives.
  const char *state;   // empty: made
  const char *level;   // the level afterwards
};

// Rounding to four decimals comes before the test for zero: 0.00004 and -0.00004 both become
// nothing and are refused, while 1.00004 becomes 1.0000 and lifts 25 to 26.0000. Taking exactly 25
// is allowed and leaves 0.0000, but 25.5 is refused. A note of blanks counts as no note.
const AdjustCase kAdjustments[] = {
    {"Nothing", 11, "0", "Count", "22023", "25.0000"},
    {"NoNote", 11, "-1", "", "22023", "25.0000"},
    {"BlankNote", 11, "-1", "   ", "22023", "25.0000"},
    {"BelowNothing", 11, "-25.5", "Broken", "23514", "25.0000"},
    {"BelowTheSmallestUnit", 11, "0.00004", "Count", "22023", "25.0000"},
    {"BelowTheSmallestUnitTakenAway", 11, "-0.00004", "Count", "22023", "25.0000"},
    // NaN compares above every number: it would pass as enough on hand.
    {"NotANumber", 11, "NaN", "Count", "23514", "25.0000"},
    {"Infinite", 11, "Infinity", "Count", "22003", "25.0000"},
    {"RoundedToTheSmallestUnit", 11, "1.00004", "Count", "", "26.0000"},
    {"TakenAway", 11, "-5", "Damaged in transit", "", "20.0000"},
    {"AllTakenAway", 11, "-25", "Written off", "", "0.0000"},
    {"AddedAtANewPosition", 21, "3.25", "Found in van", "", "3.2500"},
};

class AdjustmentTest : public StockTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustmentTest, IsMadeWholeOrNotAtAll) {
  const AdjustCase &c = GetParam();
  auto clerk = StockClerk(false);
  EXPECT_EQ(FailureState(*clerk, kAdjust,
                         {Int(31), Int(c.position), Number(c.total), Text(QString::fromUtf8(c.note))}),
            QString::fromLatin1(c.state));
  // The level is read at the case's own position, so the last case looks at 21 and the others at
  // 11.
  EXPECT_EQ(Level(31, c.position), QString::fromLatin1(c.level));
  const bool made = QString::fromLatin1(c.state).isEmpty();
  // An adjustment writes one line, where a move writes two: four lines become five when it is made
  // and stay four when it is refused.
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("true")), made ? QStringLiteral("5") : QStringLiteral("4"));
  // The note can be read back just when the adjustment was made, since a refused one leaves no
  // line with a key above 4.
  if (made) {
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Notes\" FROM \"StorePositionInventory\" WHERE "
                                    "\"StorePositionInventoryID\" > 4")),
              QString::fromUtf8(c.note));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjustmentTest, ::testing::ValuesIn(kAdjustments));

// --- rights ----------------------------------------------------------------------------

struct WriteCase {
  const char *label;
  const char *sql;
  bool allowed; // for a user holding the forms' rights
};

// The list mixes the stock functions, plain inserts and the server's row writer, so rights are
// tested on each of these ways in. ChangeItem names the table, the key column and its value, then
// the changed column and its new value.
const WriteCase kWrites[] = {
    {"Move", R"(SELECT "Inventory_MoveBetweenStore"(31, 11, 12, 1))", true},
    {"Adjust", R"(SELECT "Inventory_StockAdjustment"(31, 11, 1, 'Count'))", true},
    {"NewItem", R"(INSERT INTO "Inventory" ("InventoryID", "InventoryNo") VALUES (600, 'X'))", true},
    {"ChangeItem",
     R"(SELECT * FROM "sa_Row_Update"('Inventory', '{InventoryID}', '{31}', '{CostPerItem}', '{1}', '{}', '{}', '{}'))",
     true},
    {"NewStore", R"(INSERT INTO "Store" ("StoreID", "StoreDesc") VALUES (600, 'X'))", true},
    {"NewPosition", R"(INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES (600, 1, 'X'))", true},
    // Levels follow the lines; nobody writes them.
    {"Level", R"(UPDATE "StorePositionInventoryLevel" SET "QtyOnHand" = 1000 WHERE "InventoryID" = 31)", false},
    {"NewLevel", R"(INSERT INTO "StorePositionInventoryLevel" VALUES (32, 21, 5))", false},
};

class StockRightsTest : public StockTest, public ::testing::WithParamInterface<WriteCase> {};

// The same statement runs for both clerks. That works for the fixed keys such as 600 because the
// refused first run must leave no row for the second to collide with.
TEST_P(StockRightsTest, OnlyAUserWithTheFormsRightsChangesStock) {
  {
    auto denied = StockClerk(true);
    EXPECT_EQ(FailureState(*denied, QString::fromUtf8(GetParam().sql)), QStringLiteral("42501"));
  }
  auto allowed = StockClerk(false);
  // The two level statements expect 42501 from this clerk too, so holding the forms' rights is not
  // enough to write a level.
  EXPECT_EQ(FailureState(*allowed, QString::fromUtf8(GetParam().sql)),
            GetParam().allowed ? QString() : QStringLiteral("42501"));
}

INSTANTIATE_TEST_SUITE_P(Writes, StockRightsTest, ::testing::ValuesIn(kWrites));

TEST_F(StockTest, NothingOfTheStockBeforeLogin) {
  auto c = NotLoggedIn();
  // Any error will do here, as the test asks that the call fails and not for which reason.
  for (const char *sql : {R"(SELECT "Inventory_MoveBetweenStore"(31, 11, 12, 1))",
                          R"(SELECT "Inventory_StockAdjustment"(31, 11, 1, 'x'))",
                          R"(SELECT "Inventory_LockLevels"(31, ARRAY[11]))",
                          R"(SELECT * FROM "Inventory_GetStoreLevel_ByInventory"(31))",
                          R"(SELECT * FROM "StorePosition_GetInventoryLevel_ByStore"(1))",
                          R"(SELECT * FROM "StorePositionInventory_List_ByInventoryID"(31))",
                          R"(SELECT * FROM "Inventory_List_All"())",
                          R"(SELECT * FROM "LU_StorePositions_All"())"})
    EXPECT_NE(FailureState(*c, QString::fromUtf8(sql)), QString()) << sql;
  // Tables behave differently from functions: the count has to run and come back as 0, so the rows
  // are hidden from the session instead of the query being refused.
  for (const char *table : {"Inventory", "Store", "StorePosition", "StorePositionInventory",
                            "StorePositionInventoryLevel"})
    EXPECT_EQ(Row(*c, QStringLiteral("SELECT count(*) AS n FROM \"%1\"").arg(QLatin1String(table)))
                  .value(QStringLiteral("n")),
              QStringLiteral("0"))
        << table;
  // Shows that the zeros above came from hidden rows and not from an empty table, and that the
  // refused calls moved nothing.
  EXPECT_EQ(Level(31, 11), QStringLiteral("25.0000"));
}

// --- users at once ---------------------------------------------------------------------

// Eight users moving the same item between four positions at the same
// moment, many moves asking for more than is left: every move is whole or
// refused, stock never goes below nothing, and nothing is lost.
TEST_F(StockTest, ParallelMovesLoseNothing) {
  constexpr int kUsers = 8;
  constexpr int kMovesEach = 60;
  // Called for the user it sets up. The connection it returns is dropped, since each thread below
  // logs in on its own.
  StockClerk(false);
  const QString connStr = TestServer::ClientConnectionString(DatabaseName());
  // Each thread writes just its own slot of these three vectors, so they need no lock. The main
  // thread reads them after the joins.
  std::vector<int> made(kUsers, 0);
  std::vector<int> refused(kUsers, 0);
  std::vector<std::string> errors(kUsers);
  std::latch start(kUsers);
  std::vector<std::thread> users;
  for (int u = 0; u < kUsers; ++u)
    users.emplace_back([&, u] {
      // An exception leaving a thread's function would end the whole program, so its text is kept
      // and checked on the main thread.
      try {
        TADOConnection c;
        c.SetConnectionString(connStr);
        c.Open();
        if (CheckLogin(c, QStringLiteral("stock_clerk"), QString::fromLatin1(ClerkPassword))
                .value(QStringLiteral("Success")) != QLatin1String("1"))
          throw std::runtime_error("login failed");
        // The seed depends on the user's number alone (1 for user 0, 7920 for user 1), so each
        // user asks for the same moves in every run. How the users interleave still varies.
        std::mt19937 random(unsigned(u) * 7919u + 1u);
        const int positions[] = {11, 12, 13, 21};
        // Holds each thread until all eight have logged in, so that the moves overlap and are not
        // spread out by the logins.
        start.arrive_and_wait();
        for (int i = 0; i < kMovesEach; ++i) {
          const int from = positions[random() % 4];
          int to = positions[random() % 4];
          // A move onto its own position is refused with 22023, which would count as an error
          // below. The next position in the list is taken instead, wrapping at the end: 21 has
          // index 3, and (3 + 1) % 4 gives 11.
          if (to == from)
            to = positions[(std::find(std::begin(positions), std::end(positions), from) - positions + 1) % 4];
          // Gives 1.5 to 9.5 in steps of one. Several such moves empty a position that holds part
          // of the 25, which brings about the refusals.
          const QByteArray total = QByteArray::number(1 + random() % 9) + ".5";
          // Not enough stock, 23514, is the one refusal expected. Another state, such as 40P01 for
          // a deadlock, ends the thread and fails the test.
          const QString state = FailureState(c, kMove, {Int(31), Int(from), Int(to), SqlParam::Text(total)});
          if (state.isEmpty())
            ++made[size_t(u)];
          else if (state == QLatin1String("23514"))
            ++refused[size_t(u)];
          else
            throw std::runtime_error(("move failed with " + state).toStdString());
        }
      } catch (const std::exception &e) {
        errors[size_t(u)] = e.what();
      }
    });
  for (std::thread &t : users)
    t.join();
  int moves = 0;
  for (int u = 0; u < kUsers; ++u) {
    EXPECT_EQ(errors[size_t(u)], "");
    moves += made[size_t(u)];
  }
  // More than 120 of the 480 moves must succeed; otherwise a server that refused nearly everything
  // would satisfy the checks that follow.
  EXPECT_GT(moves, kUsers * kMovesEach / 4);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT sum(\"QtyOnHand\") FROM \"StorePositionInventoryLevel\" WHERE "
                                  "\"InventoryID\" = 31")),
            QStringLiteral("25.0000"));
  EXPECT_EQ(Count("StorePositionInventoryLevel", QStringLiteral("\"QtyOnHand\" < 0")), QStringLiteral("0"));
  // The levels are the sums of the lines.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"StorePositionInventoryLevel\" v WHERE "
                                  "v.\"QtyOnHand\" <> (SELECT coalesce(sum(l.\"QtyOnHand\"), 0) FROM "
                                  "\"StorePositionInventory\" l WHERE l.\"InventoryID\" = v.\"InventoryID\" AND "
                                  "l.\"StorePositionID\" = v.\"StorePositionID\")")),
            QStringLiteral("0"));
  // Two lines for each move made and none for a refused one, so the lines agree with what the
  // users were told.
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("\"StorePositionInventoryID\" > 4")),
            QString::number(2 * moves));
}

} // namespace
