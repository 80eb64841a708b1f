// The purchase invoice's cost-item picker over a supplier with 100,000 open
// lines on the jobs of 10 owner companies: how long it takes to read the
// list, and to filter it to one owner when a line is ticked and back to all
// when it is unticked, each from the click to the grid repainted. Runs as a
// logged-in member of the client group against TAVIMOR_BENCH_SERVER on a
// copy of TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goal is under
// 100 ms per filter.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "Connection.h"
#include "CostItemSelectDlg.h"
#include "DMMain.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "EditSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_cost_item_bench_%1").arg(QCoreApplication::applicationPid());

void Admin(const QString &sql) {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(sql);
}

// A fast wrong answer is no figure.
void Check(const char *what, int listed, int expected) {
  if (listed != expected)
    throw std::runtime_error(std::string(what) + ": " + std::to_string(listed) + " rows shown, " +
                             std::to_string(expected) + " expected");
}

int Count(TADOConnection &c, const QString &sql) { return QByteArray(c.Exec(sql).Value(0, 0)).toInt(); }

std::vector<double> Ms(const std::vector<qint64> &ns) {
  std::vector<double> ms;
  for (qint64 n : ns)
    ms.push_back(n / 1e6);
  return ms;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BenchDropSmokeFlag(argc, argv);
  const int lines = argc > 1 ? std::max(1000, atoi(argv[1])) : BenchSize(100000, 2000);
  PrintBenchServer();
  const QString source = BenchTemplate();
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(source))));

  int result = 0;
  try {
    TMainDM dm;
    MainDM = &dm;
    // The figures are checked against the data as its owner sees it.
    TADOConnection owner;
    owner.SetConnectionString(BenchServerFor(kDatabase));
    owner.Open();
    {
      BenchAddUser(owner);
      // Ten owners with a site each, 1,000 jobs over them, and the
      // supplier's open lines on those jobs; a second supplier's lines
      // that the picker must leave out.
      owner.Execute(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "Company" ("CompanyID", "CompanyName") SELECT c, 'Company ' || c FROM generate_series(1, 20) c;
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID", "OwnerCompanyID") SELECT s, 'Site ' || s, s, s
FROM generate_series(11, 20) s;
INSERT INTO "Job" ("JobID", "JobStatusID", "SiteID", "CallerName", "CallerLocation")
SELECT i, 1, 11 + i % 10, 'Caller ' || i, 'Level ' || i % 7 FROM generate_series(1, 1000) i;
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Unpaid');
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID")
VALUES (1, 'INV-1', 1, 1);
)SQL"));
      owner.Exec(QStringLiteral(R"SQL(
INSERT INTO "JobAdditionalCost" ("JobID", "Qty", "NetCost", "GrossCost", "SupplierCompanyID", "Description", "CostDate")
SELECT 1 + i % 1000, 1, i % 500, (i % 500) * 1.1, CASE WHEN i % 7 = 0 THEN 2 ELSE 1 END, 'Cost line ' || i,
       timestamp '2026-01-01' + (i % 300) * interval '1 day'
FROM generate_series(1, $1::integer * 7 / 6) i
)SQL"),
                 {SqlParam::Text(QByteArray::number(lines))});
      owner.Execute(QStringLiteral("ANALYZE \"JobAdditionalCost\"; ANALYZE \"Job\"; ANALYZE \"Site\""));
    }
    // As a logged-in member of the client group, as users work.
    dm.ADOConnection->SetConnectionString(BenchClientFor(kDatabase));
    dm.ADOConnection->Open();
    BenchLogIn(*dm.ADOConnection);
    dm.UserID = 900;
    TADOConnection &c = *dm.ADOConnection;
    const int open = Count(owner, QStringLiteral("SELECT count(*) FROM \"JobAdditionalCost\" "
                                             "WHERE \"SupplierCompanyID\" = 1 AND \"PurchaseInvoiceID\" IS NULL"));

    TEditSession invoice;
    invoice.SetConnection(&c);
    invoice.Begin();

    std::vector<qint64> reads;
    int listed = 0;
    for (int run = 0; run < BenchSize(5, 1); ++run) {
      QElapsedTimer timer;
      timer.start();
      TCostItemSelectDlg dlg;
      dlg.LoadCostItems(invoice, 1, 1);
      dlg.show();
      dlg.CostItemGrid->viewport()->repaint();
      reads.push_back(timer.nsecsElapsed());
      listed = dlg.CostItemModel->rowCount();
      dlg.reject();
    }
    Check("read", listed, open);
    PrintSpread("list read and shown", Ms(reads), 0);

    TCostItemSelectDlg dlg;
    dlg.LoadCostItems(invoice, 1, 1);
    dlg.show();
    std::vector<qint64> ticks, unticks;
    for (int company = 11; company <= 20; ++company) {
      if (!dlg.CostItemTbl->Locate(QStringLiteral("OwnerCompanyID"), company))
        throw std::runtime_error("no line of owner " + std::to_string(company));
      QElapsedTimer timer;
      timer.start();
      dlg.SetSelected(true);
      dlg.CostItemGrid->viewport()->repaint();
      ticks.push_back(timer.nsecsElapsed());
      Check("one owner", dlg.CostItemModel->rowCount(),
            Count(owner, QStringLiteral("SELECT count(*) FROM \"JobAdditionalCost\" a JOIN \"Job\" j USING (\"JobID\") "
                                        "WHERE a.\"SupplierCompanyID\" = 1 AND j.\"SiteID\" = %1")
                             .arg(company)));
      timer.restart();
      dlg.SetSelected(false);
      dlg.CostItemGrid->viewport()->repaint();
      unticks.push_back(timer.nsecsElapsed());
      Check("every owner", dlg.CostItemModel->rowCount(), open);
    }
    PrintSpread("line ticked: one owner's lines", Ms(ticks), 100);
    PrintSpread("last line unticked: every line", Ms(unticks), 100);
    dlg.reject();
    invoice.Rollback();
    MainDM = nullptr;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "cost_item_bench: %s\n", e.what());
    result = 1;
  }
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  return result;
}
