// Stock on 100,000 stock items in 50 stores: 16 users making 10,000 moves at
// once through "Inventory_MoveBetweenStore" (each a prepared call on its own
// connection), checked to lose no quantity, as moves a second; and the store
// form opened on a store of 5,000 positions, each holding one item, from
// the key set to its positions and stock read. Runs as a logged-in member
// of the client group against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goals are over 1,000
// moves a second and under 150 ms for the store.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "Exceptions.h"
#include "FrmStoreDetails.h"
#include "MessageService.h"
#include "PgResult.h"

#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The process id in the name keeps two runs at the same time on separate databases.
// applicationPid() is static, so it can be read here before main makes the QApplication.
const QString kDatabase = QStringLiteral("tavimor_stock_bench_%1").arg(QCoreApplication::applicationPid());
const int kUsers = BenchSize(16, 4);
// Must divide evenly by kUsers, since each thread makes kMoves / kUsers calls and the sum is
// checked against kMoves: 10,000 / 16 = 625, and 100 / 4 = 25 in a smoke run.
const int kMoves = BenchSize(10000, 100);
// Must stay at 7,000 or more: items 1..5000 fill store 1 and the moved ones are 5001..7000.
const int kItems = BenchSize(100000, 8000);
// The items the users move, each with stock at four positions of the
// stores after the first.
constexpr int kHotItems = 2000;
// Gives one of an item's four positions, for which 0..3, by the same formula as the second stock
// insert in kData, so the two must change together. Item 5001 has 5001..5004; item 5246 wraps
// round (245 * 4 % 980 = 0) to the same four. The result stays within 5001..5980, so no move
// touches store 1.
int HotPosition(int item, int which) { return 5001 + ((item - 5001) * 4 + which) % 980; }

// %1 is the number of items. The second stock insert numbers its lines from %1 + 1, straight after
// those of the first, so the keys don't clash.
const char *const kData = R"SQL(
INSERT INTO "Store" ("StoreID", "StoreDesc") SELECT s, 'Store ' || s FROM generate_series(1, 50) s;
-- Store 1 has 5,000 positions; the 49 others 20 each.
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName")
SELECT p, 1, 'Bay ' || lpad(p::text, 4, '0') FROM generate_series(1, 5000) p;
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName")
SELECT 5000 + p, 2 + (p - 1) / 20, 'Shelf ' || ((p - 1) % 20 + 1) FROM generate_series(1, 980) p;
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem", "ChargePerItem")
SELECT i, 'INV-' || lpad(i::text, 6, '0'), 'Stock item ' || i, 1 + i % 97, 2 + i % 97
FROM generate_series(1, %1) i;
-- One item at each position of store 1; the rest spread over the other
-- stores; the moved items also at four positions each of those stores.
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand",
                                      "DateCreated", "Notes")
SELECT i, i, CASE WHEN i <= 5000 THEN i ELSE 5001 + (i * 7919) % 980 END, 100, localtimestamp, 'Opening stock'
FROM generate_series(1, %1) i;
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand",
                                      "DateCreated", "Notes")
SELECT %1 + (h - 1) * 4 + p, 5000 + h, 5001 + ((h - 1) * 4 + p - 1) % 980, 1000, localtimestamp, 'Opening stock'
FROM generate_series(1, 2000) h, generate_series(1, 4) p;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

// The value stays text, so totals are compared without passing through a double.
QString ScalarText(TADOConnection &c, const QString &sql) {
  const PgResult r = c.Exec(sql);
  return QString::fromUtf8(r.Value(0, 0));
}

void Measure(TADOConnection &setup, TBenchSession &) {
  const QString totalSql = QStringLiteral("SELECT sum(\"QtyOnHand\") FROM \"StorePositionInventoryLevel\"");
  const QString totalBefore = ScalarText(setup, totalSql);
  const QString linesBefore = ScalarText(setup, QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\""));

  // --- 16 users, 10,000 moves
  std::vector<std::vector<double>> took(kUsers);
  // Each thread writes only the elements at its own index and the vectors are never resized while
  // threads run, so no lock is needed; the main thread reads them after the joins.
  std::vector<int> made(kUsers, 0), refused(kUsers, 0);
  std::vector<std::string> errors(kUsers);
  // Opened and logged in before any thread starts, which keeps the cost of connecting out of the
  // timings.
  std::vector<std::unique_ptr<TADOConnection>> users;
  for (int u = 0; u < kUsers; ++u) {
    users.push_back(std::make_unique<TADOConnection>());
    users.back()->SetConnectionString(BenchClientFor(kDatabase));
    users.back()->Open();
    BenchLogIn(*users.back());
  }
  // One count for each user and one for the main thread, so nobody starts before all are ready.
  std::latch start(kUsers + 1);
  std::vector<std::thread> threads;
  const QString move = QStringLiteral(
      "SELECT \"Inventory_MoveBetweenStore\"($1::integer, $2::integer, $3::integer, $4::numeric)");
  for (int u = 0; u < kUsers; ++u)
    threads.emplace_back([&, u] {
      try {
        TADOConnection &c = *users[size_t(u)];
        // A fixed seed per user repeats the same choices on every run, though how the users' calls
        // interleave still varies.
        std::mt19937 random(unsigned(u) * 104729u + 7u);
        start.arrive_and_wait();
        for (int i = 0; i < kMoves / kUsers; ++i) {
          const int item = 5001 + int(random() % kHotItems);
          const int which = int(random() % 4);
          const int from = HotPosition(item, which);
          // The step added is 1 to 3, so the target always differs from the source: which 2 with a
          // step of 3 gives 5 % 4 = 1.
          const int to = HotPosition(item, (which + 1 + int(random() % 3)) % 4);
          // Built as text, 1.25 to 5.25, so the fraction reaches the server's numeric exactly.
          const QByteArray amount = QByteArray::number(1 + random() % 5) + ".25";
          QElapsedTimer t;
          t.start();
          try {
            c.Exec(move,
                   {SqlParam::Text(QByteArray::number(item)), SqlParam::Text(QByteArray::number(from)),
                    SqlParam::Text(QByteArray::number(to)), SqlParam::Text(amount)},
                   true);
            ++made[size_t(u)];
          } catch (const EDatabaseError &e) {
            // 23514 is PostgreSQL's check violation, counted here as a refusal, after which the
            // user goes on. Any other error ends this user's loop.
            if (e.SqlState() != QLatin1String("23514"))
              throw;
            ++refused[size_t(u)];
          }
          // Refused calls are timed too.
          took[size_t(u)].push_back(double(t.nsecsElapsed()) / 1e6);
        }
      } catch (const std::exception &e) {
        // An exception leaving a thread's function would terminate the program, so its text is
        // kept for the main thread to report.
        errors[size_t(u)] = e.what();
      }
    });
  QElapsedTimer wall;
  start.arrive_and_wait();
  wall.start();
  for (std::thread &t : threads)
    t.join();
  // Runs until the slowest user has finished.
  const double seconds = double(wall.nsecsElapsed()) / 1e9;
  int moves = 0, refusals = 0;
  std::vector<double> perMove;
  for (int u = 0; u < kUsers; ++u) {
    if (!errors[size_t(u)].empty())
      std::fprintf(stderr, "stock_bench: user %d: %s\n", u, errors[size_t(u)].c_str());
    BenchExpect(errors[size_t(u)].empty(), "every move made or refused for want of stock");
    moves += made[size_t(u)];
    refusals += refused[size_t(u)];
    perMove.insert(perMove.end(), took[size_t(u)].begin(), took[size_t(u)].end());
  }
  BenchExpect(moves + refusals == kMoves, "10,000 moves asked");
  BenchExpect(ScalarText(setup, totalSql) == totalBefore, "the total on hand unchanged");
  BenchExpect(ScalarText(setup, QStringLiteral("SELECT count(*) FROM \"StorePositionInventoryLevel\" "
                                               "WHERE \"QtyOnHand\" < 0")) == QLatin1String("0"),
              "no position below nothing");
  // A made move adds two lines and a refused one must leave none: 10,000 made moves add 20,000
  // lines.
  BenchExpect(ScalarText(setup, QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\"")).toLongLong() ==
                  linesBefore.toLongLong() + 2LL * moves,
              "two stock lines per move");
  users.clear();

  // --- the store of 5,000 positions opened
  std::vector<double> open;
  auto *form = new TStoreDetailsFrm;
  for (int run = 0; run < BenchSize(7, 1); ++run) {
    // Goes to store 2, with its 20 positions, outside the timing, so that every timed call changes
    // the key to store 1.
    form->SetPrimaryID(2);
    open.push_back(BenchTimed([&] { form->SetPrimaryID(1); }));
    BenchExpect(form->StorePositionSP->RecordCount() == 5000, "the store's 5,000 positions read");
    BenchExpect(form->InventoryLevelSP->RecordCount() == 5000, "the stock of its 5,000 positions read");
  }
  delete form;

  std::printf("%-58s %8s %8s %8s\n", "stock", "min ms", "median", "max");
  PrintSpread("one move, 16 users at once", perMove);
  PrintSpread("store of 5,000 positions opened", open, 150);
  std::printf("%d moves made, %d refused for want of stock, in %.2f s: %.0f moves a second (goal: over 1,000)\n",
              moves, refusals, seconds, double(kMoves) / seconds);
  std::printf("total on hand before and after: %s\n", qPrintable(totalBefore));
}

} // namespace

int main(int argc, char **argv) {
  // Has to be set before the QApplication is constructed, which loads the platform plugin; no
  // display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Kept in a named variable because constData() points into it and must stay valid throughout
  // RunBench.
  const QByteArray data = QString::fromUtf8(kData).arg(kItems).toUtf8();
  return RunBench("stock_bench", kDatabase, "Filling 100,000 stock items in 50 stores...", data.constData(), Measure);
}
