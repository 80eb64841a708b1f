// Purchase invoices on 1,000,000 invoices: the invoice form opened on an
// invoice paying for 500 job lines (from the key set to its items read and
// their total worked out), and begins-with and contains searches of the
// invoice numbers as the form's search runs them (a prepared call of
// "PurchaseInvoice_Search").
// Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (see
// BenchServer.h). The goals are under 150 ms to open, under 50 ms for a
// begins-with search and under 100 ms for a contains search.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "FrmPurchaseInvoice.h"
#include "PgResult.h"

#include <QApplication>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_purchase_invoice_bench_%1").arg(QCoreApplication::applicationPid());
const int kInvoices = BenchSize(1000000, 2000);
constexpr int kItems = 500;
// The search's prefix matches the ten invoices numbered from ten times it.
const int kPrefixOf = BenchSize(12345, 123);

const char *const kData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'Harbour Supplies');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 7, 3);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "IssuedToCompanyID") VALUES (12, 1, 'Caller', 7);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Unpaid'),
  (2, 'Part Paid'), (3, 'Paid'), (4, 'Rejected'), (5, 'Deleted') ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate", "Amount")
SELECT g, 'PI' || lpad(g::text, 7, '0'), 1, 7, DATE '2026-01-01' + g % 300, 0
FROM generate_series(1, %1) g;
-- Invoice 1 pays for 500 of the job's lines.
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "RefID", "Description", "CostDate", "Qty",
                                 "CostPerItem", "NetCost", "CostGST", "GrossCost", "SupplierCompanyID",
                                 "PurchaseInvoiceID")
SELECT l, 12, l, 'Materials ' || l, TIMESTAMP '2026-01-01' + l * INTERVAL '1 hour', 1 + l % 5, 10 + l % 7,
       (1 + l % 5) * (10 + l % 7), (1 + l % 5) * (10 + l % 7) / 10.0, (1 + l % 5) * (10 + l % 7) * 1.1, 7, 1
FROM generate_series(1, 500) l;
UPDATE "PurchaseInvoice" i SET "Amount" = (SELECT sum(c."GrossCost") FROM "JobAdditionalCost" c
                                           WHERE c."PurchaseInvoiceID" = 1)
WHERE i."PurchaseInvoiceID" = 1;
UPDATE "Plendrik" SET "ConfirmSave" = false;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &setup, TBenchSession &) {
  // --- the invoice of 500 items opened
  std::vector<double> open;
  auto *form = new TPurchaseInvoiceFrm;
  for (int run = 0; run < BenchSize(7, 1); ++run) {
    form->SetPrimaryID(2);
    open.push_back(BenchTimed([&] { form->SetPrimaryID(1); }));
    BenchExpect(form->PurchaseInvoiceItemSP->RecordCount() == kItems, "the invoice's 500 items read");
    BenchExpect(form->PurchaseInvoiceSP->FieldByName(u"InvoiceNo").AsString() == QLatin1String("PI0000001"),
                "the invoice read");
    BenchExpect(form->ItemTotal() == form->PurchaseInvoiceSP->FieldByName(u"Amount").AsCurrency(),
                "the items come to the amount");
  }

  // --- the invoice of 500 items edited and saved by the program's own save
  std::vector<double> save;
  form->SetFormState(fsBrowse);
  for (int run = 0; run < BenchSize(10, 1); ++run) {
    form->EditAction->trigger();
    BenchExpect(form->FormState == fsEdit, "the invoice is in edit");
    const QString reference = QStringLiteral("Saved %1").arg(run);
    form->PurchaseInvoiceSP->Edit();
    form->PurchaseInvoiceSP->FieldByName(u"Reference").SetValue(reference);
    save.push_back(BenchTimed([&] { form->SaveAction->trigger(); }));
    BenchExpect(form->FormState == fsBrowse, "the invoice is saved");
    const PgResult saved = setup.Exec(QStringLiteral(
        "SELECT i.\"Reference\", (SELECT count(*) FROM \"JobAdditionalCost\" c WHERE c.\"PurchaseInvoiceID\" = 1) "
        "FROM \"PurchaseInvoice\" i WHERE i.\"PurchaseInvoiceID\" = 1"));
    BenchExpect(QString::fromUtf8(saved.Value(0, 0)) == reference, "the invoice row holds what was typed");
    BenchExpect(QByteArray(saved.Value(0, 1)).toInt() == kItems, "its 500 items are all kept");
  }
  delete form;

  // --- begins-with search of the invoice numbers
  TADOConnection client;
  client.SetConnectionString(BenchClientFor(kDatabase));
  client.Open();
  BenchLogIn(client);
  const QString search = QStringLiteral(
      "SELECT * FROM \"PurchaseInvoice_Search\"(1, 1, 0, 1000, 900, false, 'InvoiceNo', $1, NULL, '0', "
      "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  const QByteArray prefix = "PI" + QByteArray::number(kPrefixOf).rightJustified(6, '0');
  std::vector<double> searched;
  for (int run = 0; run < BenchSize(9, 1); ++run) {
    int rows = 0;
    searched.push_back(BenchTimed([&] { rows = client.Exec(search, {SqlParam::Text(prefix)}, true).Rows(); }));
    BenchExpect(rows == 10, "the ten invoices of the prefix found");
  }

  // --- contains searches of the invoice numbers: two characters match a
  // great share of the invoices and no trigram holds them; four match a few.
  struct Contains {
    const char *what;
    const char *text;
    std::vector<double> times;
  };
  Contains contains[] = {{"contains search of 1,000,000 invoice numbers, 2 characters", "99", {}},
                         {"contains search of 1,000,000 invoice numbers, 4 characters", "1234", {}}};
  const QString containsSearch = QStringLiteral(
      "SELECT * FROM \"PurchaseInvoice_Search\"(1, 1, 0, 1000, 900, false, 'InvoiceNo', $1, NULL, '2', "
      "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  for (Contains &c : contains) {
    const int matching = QByteArray(client
                                        .Exec(QStringLiteral("SELECT least(count(*), 1000) FROM \"PurchaseInvoice\" "
                                                             "WHERE lower(\"InvoiceNo\") LIKE '%' || $1 || '%'"),
                                              {SqlParam::Text(QByteArray(c.text))})
                                        .Value(0, 0))
                             .toInt();
    for (int run = 0; run < BenchSize(9, 1); ++run) {
      int rows = 0;
      c.times.push_back(
          BenchTimed([&] { rows = client.Exec(containsSearch, {SqlParam::Text(QByteArray(c.text))}, true).Rows(); }));
      BenchExpect(rows == matching && rows > 0, "the invoices whose numbers contain the text found");
    }
  }

  std::printf("%-58s %8s %8s %8s\n", "purchase invoices", "min ms", "median", "max");
  PrintSpread("invoice of 500 items opened", open, 150);
  PrintSpread("invoice of 500 items edited and saved", save, 100);
  PrintSpread("begins-with search of 1,000,000 invoice numbers", searched, 50);
  for (const Contains &c : contains)
    PrintSpread(c.what, c.times, 100);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kInvoices).toUtf8();
  return RunBench("purchase_invoice_bench", kDatabase, "Filling 1,000,000 purchase invoices...", data.constData(),
                  Measure);
}
