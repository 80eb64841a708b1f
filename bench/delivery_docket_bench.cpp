// Delivery dockets: a docket of 500 lines received into stock by the
// docket form, on 2,000 stock items in 200 positions with 1,000 orders. The
// lines are posted one by one as they are typed (each moving its
// position's stock inside the docket's edit); Save commits them, which is
// when the store receives them, and shows the docket again. Runs as a
// logged-in member of the client group against TAVIMOR_BENCH_SERVER on a
// copy of TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goal is under 1 s
// for the Save.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "FrmDeliveryDocketDetails.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

// The process id gives each running process its own database name, so two runs on one server do
// not meet. applicationPid is static, so it works here, before main has built the application
// object.
const QString kDatabase = QStringLiteral("tavimor_delivery_docket_bench_%1").arg(QCoreApplication::applicationPid());
const int kLines = BenchSize(500, 20);
const int kRuns = BenchSize(5, 1);

// The ids matter to Measure: it takes dockets 1 to 10, orders 1 to 1000, items 1 to 2000 and
// positions 1 to 200 by number, so a range cut here must be cut there too. Positions fill the
// stores twenty at a time: 20 falls in store 1, 21 in store 2, 200 in store 10. Each item starts
// with 10 in position 1 + i % 200.
const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (51, 'Bench Supplies');
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate", "Default") VALUES (81, 'GST', 10, true)
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'Raised')
  ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID")
SELECT o, 'PO' || lpad(o::text, 6, '0'), 1, 51 FROM generate_series(1, 1000) o;
INSERT INTO "Store" ("StoreID", "StoreDesc") SELECT s, 'Store ' || s FROM generate_series(1, 10) s;
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName")
SELECT p, 1 + (p - 1) / 20, 'Bay ' || p FROM generate_series(1, 200) p;
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem")
SELECT i, 'INV-' || lpad(i::text, 5, '0'), 'Stock item ' || i, 1 + i % 97 FROM generate_series(1, 2000) i;
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand",
                                      "DateCreated", "Notes")
SELECT i, i, 1 + i % 200, 10, localtimestamp, 'Opening stock' FROM generate_series(1, 2000) i;
INSERT INTO "DeliveryDocket" ("DeliveryDocketID", "SupplierCompanyID", "DeliveryDocketNo")
SELECT d, 51, 'DD-' || d FROM generate_series(1, 10) d;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &setup, TBenchSession &) {
  // Whole quantities are received: the total is a whole number.
  const QString totalSql = QStringLiteral("SELECT sum(\"QtyOnHand\")::bigint FROM \"StorePositionInventoryLevel\"");
  // Built once and used for every run, so neither figure includes the cost of building the form.
  auto *form = new TDeliveryDocketDetailsFrm;
  std::vector<double> typed, saved;
  for (int run = 0; run < kRuns; ++run) {
    // Each run needs a docket with no lines yet, or the line counts after Save would not equal
    // kLines. Ten are seeded, so kRuns must not go above ten.
    const int docket = run + 1;
    // Read again in each run because the dockets saved earlier have already raised the total.
    const qint64 before = BenchNumber(setup, totalSql);
    form->SetPrimaryID(docket);
    form->SetFormState(fsBrowse);
    form->EditAction->trigger();
    BenchExpect(form->FormState == fsEdit, "the docket is in edit");
    TDataSet &line = *form->DeliveryDocketLineSP;
    qint64 received = 0;
    QElapsedTimer typing;
    typing.start();
    for (int n = 0; n < kLines; ++n) {
      // Since 7 shares no factor with 2000, the 500 lines of a docket name 500 different items:
      // the first run takes 1, 8, 15 and so on, and the second starts at 501.
      const int item = 1 + (run * kLines + n * 7) % 2000;
      form->AddDeliveryDocketLineAction->trigger();
      line.FieldByName(u"PurchaseOrderID").SetValue(1 + n % 1000);
      line.FieldByName(u"InventoryID").SetValue(item);
      line.FieldByName(u"StorePositionID").SetValue(1 + (item + n) % 200);
      line.FieldByName(u"QtyOnHand").SetValue(1 + n % 5);
      line.FieldByName(u"CostPerItem").SetValue(QStringLiteral("12.50"));
      line.Post();
      // Must stay the same expression as the QtyOnHand set above, as the total after Save is
      // compared with it. The quantities cycle through 1 to 5, so 500 lines make 1,500.
      received += 1 + n % 5;
    }
    // One average per run, so the spread printed is between runs and a single slow line does not
    // show. It is taken before the next query so that the check is not timed.
    typed.push_back(double(typing.nsecsElapsed()) / 1e6 / kLines);
    BenchExpect(BenchNumber(setup, totalSql) == before, "nothing received before Save");
    saved.push_back(BenchTimed([&] { form->SaveAction->trigger(); }));
    BenchExpect(form->FormState == fsBrowse, "the docket is saved");
    BenchExpect(form->DeliveryDocketLineSP->RecordCount() == kLines, "the saved docket shows its lines");
    BenchExpect(BenchNumber(setup, totalSql) == before + received,
                "the store's total moved by exactly the docket's lines");
    // A right total could also come from fewer, larger stock lines, so the lines carrying this
    // docket's id are counted as well.
    BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE "
                                                  "\"DeliveryDocketID\" = $1"),
                            {SqlParam::Text(QByteArray::number(docket))}) == kLines,
                "a stock line per docket line");
  }
  delete form;
  // Covers the opening stock and all the runs together: it counts the levels that differ from the
  // sum of their item's stock lines in that position. Without the coalesce a level with no stock
  // lines would compare with null and go uncounted.
  BenchExpect(BenchNumber(setup, QStringLiteral(
                                     "SELECT count(*) FROM \"StorePositionInventoryLevel\" v WHERE v.\"QtyOnHand\" <> "
                                     "(SELECT coalesce(sum(s.\"QtyOnHand\"), 0) FROM \"StorePositionInventory\" s "
                                     "WHERE s.\"InventoryID\" = v.\"InventoryID\" AND "
                                     "s.\"StorePositionID\" = v.\"StorePositionID\")")) == 0,
              "every level the sum of its stock lines");

  std::printf("%-58s %8s %8s %8s\n", "delivery dockets", "min ms", "median", "max");
  PrintSpread("a line typed and posted in the docket's edit", typed);
  PrintSpread(BenchSmoke() ? "Save of a docket of 20 lines: received" : "Save of a docket of 500 lines: received",
              saved, 1000);
}

} // namespace

int main(int argc, char **argv) {
  // Qt picks its platform plugin while QApplication is being built, so this has to come first. The
  // offscreen plugin lets the form run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RunBench("delivery_docket_bench", kDatabase, nullptr, kData, Measure);
}
