// Purchase orders on 1,000,000 orders: the order form opened on an order
// of 500 service and material lines (from the key set to its lines read),
// that order put into edit (Edit pressed to the edit state, its jobs' edit
// locks looked up on the way) and saved after a change of its notes (Save
// pressed to the order read again in browse), and a begins-with search of the order numbers as
// the form's search runs it (a prepared call of "PurchaseOrder_Search").
// Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (see
// BenchServer.h). The goals are under 150 ms to open, under 50 ms to edit,
// under 200 ms to save and under 50 ms to search.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "FrmPurchaseOrderDetails.h"
#include "PgResult.h"

#include <QApplication>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_purchase_order_bench_%1").arg(QCoreApplication::applicationPid());
const int kOrders = BenchSize(1000000, 2000);
constexpr int kLines = 500;
// The search's prefix matches the ten orders numbered from ten times it.
const int kPrefixOf = BenchSize(12345, 123);

const char *const kData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'Harbour Supplies');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 7, 3);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "IssuedToCompanyID") VALUES (12, 1, 'Caller', 7);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'Raised'),
  (3, 'Cancelled');
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID",
                             "JobID", "DateCreated")
SELECT g, 'PO' || lpad(g::text, 7, '0'), 1, 7, CASE WHEN g <= 2 THEN 12 END, DATE '2026-01-01' + g % 300
FROM generate_series(1, %1) g;
-- Order 1 carries the job's 500 service and material lines.
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "RefID", "Description", "CostDate", "Qty",
                                 "CostPerItem", "NetCost", "CostGST", "GrossCost", "SupplierCompanyID",
                                 "PurchaseOrderID")
SELECT l, 12, l, 'Materials ' || l, TIMESTAMP '2026-01-01' + l * INTERVAL '1 hour', 1 + l % 5, 10 + l % 7,
       (1 + l % 5) * (10 + l % 7), (1 + l % 5) * (10 + l % 7) / 10.0, (1 + l % 5) * (10 + l % 7) * 1.1, 7, 1
FROM generate_series(1, 500) l;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &, TBenchSession &) {
  // --- the order of 500 lines opened, and saved
  std::vector<double> open, edit, save;
  auto *form = new TPurchaseOrderDetailsFrm;
  for (int run = 0; run < BenchSize(7, 1); ++run) {
    form->SetPrimaryID(2);
    open.push_back(BenchTimed([&] { form->SetPrimaryID(1); }));
    BenchExpect(form->PurchaseOrderServiceSP->RecordCount() == kLines, "the order's 500 lines read");
    BenchExpect(form->PurchaseOrderDetailsSP->FieldByName(u"PurchaseOrderNo").AsString() == QLatin1String("PO0000001"),
                "the order read");

    edit.push_back(BenchTimed([&] { form->EditActionExecute(); }));
    BenchExpect(form->FormState == fsEdit, "the order in edit");
    const QString notes = QStringLiteral("Run %1").arg(run);
    form->PurchaseOrderDetailsSP->Edit();
    form->PurchaseOrderDetailsSP->FieldByName(u"Notes").SetValue(notes);
    save.push_back(BenchTimed([&] { form->SaveActionExecute(); }));
    BenchExpect(form->FormState == fsBrowse, "the order saved");
    BenchExpect(form->PurchaseOrderDetailsSP->FieldByName(u"Notes").AsString() == notes, "the notes kept");
    BenchExpect(form->PurchaseOrderServiceSP->RecordCount() == kLines, "the 500 lines read again");
  }
  delete form;

  // --- begins-with search of the order numbers
  TADOConnection client;
  client.SetConnectionString(BenchClientFor(kDatabase));
  client.Open();
  BenchLogIn(client);
  const QString search = QStringLiteral(
      "SELECT * FROM \"PurchaseOrder_Search\"(1, 1, 0, 1000, 900, false, 'PurchaseOrderNo', $1, NULL, '0', "
      "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  const QByteArray prefix = "PO" + QByteArray::number(kPrefixOf).rightJustified(6, '0');
  std::vector<double> searched;
  for (int run = 0; run < BenchSize(9, 1); ++run) {
    int rows = 0;
    searched.push_back(BenchTimed([&] { rows = client.Exec(search, {SqlParam::Text(prefix)}, true).Rows(); }));
    BenchExpect(rows == 10, "the ten orders of the prefix found");
  }

  std::printf("%-58s %8s %8s %8s\n", "purchase orders", "min ms", "median", "max");
  PrintSpread("order of 500 lines opened", open, 150);
  PrintSpread("order of 500 lines put into edit", edit, 50);
  PrintSpread("order of 500 lines saved", save, 200);
  PrintSpread("begins-with search of 1,000,000 order numbers", searched, 50);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kOrders).toUtf8();
  return RunBench("purchase_order_bench", kDatabase, "Filling 1,000,000 purchase orders...", data.constData(),
                  Measure);
}
