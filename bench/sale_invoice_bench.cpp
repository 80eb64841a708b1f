// The sale invoice form and its customer's transactions: an invoice of 500
// lines loaded by the form (its row, lines with their totals, the credit
// notes' lines, the customer's contacts) among 20 such invoices, and the
// "Transaction Details" dialog opened on a customer of 100,000 receivables
// documents: its first page, and the charges, payments and balance of all
// the documents, then the next page read as the grid scrolls. The form loads
// two invoices in turn, so that each load reads its invoice afresh. Runs as
// a logged-in member of the client group against TAVIMOR_BENCH_SERVER on a
// copy of TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goals are under
// 150 ms for the invoice and under 200 ms for the transactions.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "ColumnTotals.h"
#include "Connection.h"
#include "DlgSaleTransaction.h"
#include "FrmSaleInvoice.h"
#include "PgResult.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_sale_invoice_bench_%1").arg(QCoreApplication::applicationPid());
const int kLines = BenchSize(500, 20);
// More than a page even in a smoke run, so that the next page is read too.
const int kTransactions = BenchSize(100000, 450);
const int kRuns = BenchSize(7, 1);

QString Data() {
  return QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New'), (2, 'Approved')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (81, 'GST', 10) ON CONFLICT DO NOTHING;
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (81, 'Maintenance') ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName", "TaxCodeID") VALUES (81, 'Bench Holdings', 81);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName")
SELECT 8100 + c, 81, 'Contact', c::text FROM generate_series(1, 20) c;
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "TaxCodeID", "CompanyTenantContactID")
VALUES (81, 81, 'Bench Holdings - Head Office', 81, 8101);
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceTypeID", "SaleInvoiceStatusID", "CompanyID",
                           "CompanyTenantID", "CompanyTenantContactID", "InvoiceDate")
SELECT i, 'INV' || lpad(i::text, 6, '0'), 1, 1 + i % 2, 81, 81, 8101, '2026-03-31' FROM generate_series(1, 20) i;
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "CompanyTenantID", "Description", "StartDate", "EndDate",
                               "ServiceTypeID", "TaxCodeID", "TotalExcGST", "GSTAmount", "TotalIncGST")
SELECT 1 + n % 20, 81, 'Service line ' || n, '2026-03-01', '2026-03-31', 81, 81, 100, 10, 110
FROM generate_series(1, 20 * %1) n;
UPDATE "SaleInvoice" i SET "TotalExcGST" = 100 * %1, "GSTAmount" = 10 * %1, "TotalIncGST" = 110 * %1;
UPDATE "Plendrik" SET "ConfirmSave" = false;
INSERT INTO "LU_TransactionType" ("LinkID", "TransactionTypeDesc", "Payment") VALUES (1, 'Invoice', false),
  (9, 'Payment', true);
INSERT INTO "SaleTransaction" ("CompanyTenantID", "DOCNUMBR", "DOCTYPE", "DOCDATE", "ORTRXAMT")
SELECT 81, 'DOC' || n, CASE WHEN n % 2 = 0 THEN 9 ELSE 1 END, '2020-01-01'::timestamp + n * interval '1 hour',
       CASE WHEN n % 2 = 0 THEN 50 ELSE 110 END
FROM generate_series(1, %2) n;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL")
      .arg(kLines)
      .arg(kTransactions);
}

void Measure(TADOConnection &setup, TBenchSession &) {
  auto *form = new TSaleInvoiceFrm;
  std::vector<double> loads;
  for (int run = 0; run < kRuns; ++run) {
    const qint64 invoice = 1 + run % 2;
    loads.push_back(BenchTimed([&] { form->SetPrimaryID(invoice); }));
    BenchExpect(form->PrimaryID == invoice, "the invoice is loaded");
    BenchExpect(form->InvoiceItemSP->RecordCount() == kLines, "the invoice shows all its lines");
    BenchExpect(form->InvoiceItemTotals->Total(QStringLiteral("TotalIncGST")).value<TMoney>() ==
                    TMoney::FromInt(110 * kLines),
                "the lines' footer adds them all up");
    BenchExpect(form->CompanyTenantContactSP->RecordCount() == 20, "the customer's contacts are listed");
  }

  // Save of the new invoice 2 edited: the program's own save, its totals,
  // arrears and job charges worked out by the server included.
  std::vector<double> save;
  form->SetPrimaryID(2);
  form->SetFormState(fsBrowse);
  for (int run = 0; run < kRuns; ++run) {
    form->EditAction->trigger();
    BenchExpect(form->FormState == fsEdit, "the invoice is in edit");
    const QString reference = QStringLiteral("Saved %1").arg(run);
    form->InvoiceDetailSP->Edit();
    form->InvoiceDetailSP->FieldByName(u"Reference").SetValue(reference);
    save.push_back(BenchTimed([&] { form->SaveAction->trigger(); }));
    BenchExpect(form->FormState == fsBrowse, "the invoice is saved");
    const PgResult saved = setup.Exec(QStringLiteral(
        "SELECT i.\"Reference\", i.\"TotalIncGST\" = (SELECT sum(l.\"TotalIncGST\") FROM \"SaleInvoiceItem\" l "
        "                                            WHERE l.\"SaleInvoiceID\" = 2 AND NOT l.\"InActive\"), "
        "       (SELECT count(*) FROM \"SaleInvoiceItem\" l WHERE l.\"SaleInvoiceID\" = 2) "
        "FROM \"SaleInvoice\" i WHERE i.\"SaleInvoiceID\" = 2"));
    BenchExpect(QString::fromUtf8(saved.Value(0, 0)) == reference, "the invoice row holds what was typed");
    BenchExpect(QByteArray(saved.Value(0, 1)) == "t", "its totals are its lines'");
    BenchExpect(QByteArray(saved.Value(0, 2)).toInt() == kLines, "its lines are all kept");
  }
  delete form;

  // Half the documents are charges of 110.00, half payments of 50.00; the
  // newest is the last one made.
  const TMoney balance = TMoney::FromInt(60 * (kTransactions / 2));
  const int page = TSaleTransactionDlg::TransactionPageSize;
  const QString newest = QStringLiteral("DOC%1").arg(kTransactions);
  std::vector<double> opens, pages;
  for (int run = 0; run < kRuns; ++run) {
    TSaleTransactionDlg *dialog = nullptr;
    opens.push_back(BenchTimed([&] {
      dialog = new TSaleTransactionDlg;
      dialog->LoadTenant(81);
    }));
    TADOStoredProc &documents = *dialog->SalesTransactionSP;
    BenchExpect(documents.RecordCount() == page, "the first page of the customer's documents is listed");
    BenchExpect(documents.FieldByName(u"DOCNUMBR").AsString().trimmed() == newest, "the newest document comes first");
    BenchExpect(dialog->TransactionTotals->Total(QStringLiteral("cCharge")).value<TMoney>() ==
                    TMoney::FromInt(110 * (kTransactions / 2)),
                "the charges are those of every document");
    BenchExpect(dialog->TransactionTotals->Total(QStringLiteral("cCharge")).value<TMoney>() -
                        dialog->TransactionTotals->Total(QStringLiteral("cPayment")).value<TMoney>() ==
                    balance,
                "the balance is the charges less the payments of every document");
    pages.push_back(BenchTimed([&] { dialog->TransactionGrid->model()->fetchMore({}); }));
    BenchExpect(documents.RecordCount() == 2 * page, "scrolling reads the next page");
    BenchExpect(documents.ValueAt(page, documents.FieldByName(u"DOCNUMBR").Index()).toString().trimmed() ==
                    QStringLiteral("DOC%1").arg(kTransactions - page),
                "the next page follows the first");
    delete dialog;
  }

  std::printf("%-58s %8s %8s %8s\n", "sale invoices", "min ms", "median", "max");
  PrintSpread(BenchSmoke() ? "an invoice of 20 lines loaded by the form" : "an invoice of 500 lines loaded by the form",
              loads, 150);
  PrintSpread(BenchSmoke() ? "an invoice of 20 lines edited and saved" : "an invoice of 500 lines edited and saved",
              save, 100);
  PrintSpread(BenchSmoke() ? "transactions of 450 documents opened"
                           : "transactions of 100,000 documents opened",
              opens, 200);
  PrintSpread("their next page read as the grid scrolls", pages);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = Data().toUtf8();
  return RunBench("sale_invoice_bench", kDatabase, "filling 10,000 invoice lines and 100,000 documents",
                  data.constData(), Measure);
}
