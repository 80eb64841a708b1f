// The task pane on a large database: 200,000 jobs, 50,000 purchase orders,
// 50,000 sale invoices and 50,000 purchase invoices. Prints the time from
// the pane appearing to its first tree shown, the time to fill every tree,
// the slowest expansion of each level of each tree (the largest nodes and a
// few others), and a refresh that keeps expanded nodes. Runs against a
// server given by TAVIMOR_BENCH_SERVER (a connection string of a role that
// may create databases); the data is loaded once into tavimor_taskpane_bench
// from a copy of TAVIMOR_BENCH_TEMPLATE (default tavimor_template) and kept
// for later runs (--reload loads it again), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/task_pane_bench [RUNS]

#include "Connection.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "TaskPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "BenchServer.h"

namespace {

const QString kDatabase = QStringLiteral("tavimor_taskpane_bench");

// Seven views of statuses; in-progress statuses hold a tenth of the jobs,
// finished ones shown in the pane a twentieth, and the closed ones (not in
// the pane) the rest.
const char *const kLoad = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName")
SELECT g, CASE WHEN g <= 200 THEN 'Client ' ELSE 'Supplier ' END || g FROM generate_series(1, 300) g;
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName")
SELECT g, CASE WHEN g <= 50 THEN g ELSE 200 + (g % 100) + 1 END, 'First' || g, 'Last' || g
FROM generate_series(1, 350) g;
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID")
SELECT g, 'Site ' || g, (g - 1) / 10 + 1 FROM generate_series(1, 2000) g;
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName")
SELECT g, (g - 1) / 3 + 1, 'Building ' || g FROM generate_series(1, 6000) g;

INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES
  (1, 'Requests', 1), (2, 'Works', 2), (3, 'Finished', 3), (4, 'Archive', 4);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "FontColor",
                            "BackgroundColor", "VisibleTree", "InProgress") VALUES
  (1, 1, 'New', 1, 0, 10788000, true, true), (2, 2, 'Quoted', 1, 0, 65535, true, true),
  (3, 3, 'Issued', 2, 0, 65280, true, true), (4, 4, 'Attending', 2, 0, 16776960, true, true),
  (5, 5, 'On Hold', 2, 255, 16777215, true, true), (6, 6, 'Awaiting Parts', 2, 0, 16711935, true, true),
  (7, 7, 'Completed', 3, 0, 16777215, true, false), (8, 8, 'Invoiced', 3, 0, 16777215, true, false),
  (9, 9, 'Paid', 3, 0, 16777215, true, false), (10, 10, 'Closed', 4, 0, 16777215, false, false),
  (11, 11, 'Cancelled', 4, 0, 16777215, false, false);

INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "ControlledBy", "SiteID", "BuildingSiteID",
                   "IssuedToCompanyID", "IssuedToContactID", "CallerName", "CallerLocation", "ReceivedDate")
SELECT g,
       CASE WHEN g % 20 < 2 THEN 1 + g % 6 WHEN g % 20 = 2 THEN 7 + (g / 20) % 3 ELSE 10 + g % 2 END,
       c.client, (g % 50) + 1, c.site, CASE WHEN g % 4 = 0 THEN NULL ELSE (c.site - 1) * 3 + (g / 7) % 3 + 1 END,
       201 + g % 100, 51 + g % 300, 'Caller ' || g, 'Level ' || g % 12, localtimestamp - (g % 900) * interval '1 day'
FROM generate_series(1, 200000) g,
     LATERAL (SELECT (g / 20) % 200 + 1 AS client, ((g / 20) % 200) * 10 + (g / 4000) % 10 + 1 AS site) c;

INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus", "OrderNo", "VisibleTree") VALUES
  (1, 'Raised', 1, true), (2, 'Approved', 2, true), (3, 'Sent', 3, true), (4, 'Received', 4, true),
  (5, 'Closed', 5, false);
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID",
                             "JobID", "DateCreated")
SELECT g, 'PO' || g, CASE WHEN g % 10 < 4 THEN 1 + g % 4 ELSE 5 END, 201 + g % 100, g * 4,
       current_date - g % 700
FROM generate_series(1, 50000) g;

INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc", "OrderNo", "VisibleTree") VALUES
  (1, 'Draft', 1, true), (2, 'Approved', 2, true), (3, 'Sent', 3, true), (4, 'Paid', 4, false);
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID", "InvoiceDate")
SELECT g, 'INV' || g, CASE WHEN g % 10 < 3 THEN 1 + g % 3 ELSE 4 END, 1 + g % 200, current_date - g % 700
FROM generate_series(1, 50000) g;

INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc", "OrderNo",
                                        "VisibleTree") VALUES
  (1, 'Received', 1, true), (2, 'Approved', 2, true), (3, 'Paid', 3, false);
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate")
SELECT g, 'SI' || g, CASE WHEN g % 10 < 2 THEN 1 + g % 2 ELSE 3 END, 201 + g % 100, current_date - g % 700
FROM generate_series(1, 50000) g;
)SQL";

TADOConnection &Admin() {
  static TADOConnection admin;
  if (!admin.Handle()) {
    admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
    admin.Open();
  }
  return admin;
}

bool Loaded() {
  const PgResult exists = Admin().Exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"),
                                       {SqlParam::Text(kDatabase.toUtf8())});
  if (exists.Rows() == 0)
    return false;
  TADOConnection c;
  c.SetConnectionString(BenchServerFor(kDatabase));
  c.Open();
  const PgResult r = c.Exec(QStringLiteral("SELECT count(*) FROM \"Job\""), {});
  return r.Rows() == 1 && QByteArray(r.Value(0, 0)) == "200000";
}

void Load() {
  const QByteArray templ = qgetenv("TAVIMOR_BENCH_TEMPLATE");
  const QString source = templ.isEmpty() ? QStringLiteral("tavimor_template") : QString::fromUtf8(templ);
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  Admin().Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  Admin().Execute(
      QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(source))));
  TADOConnection c;
  c.SetConnectionString(BenchServerFor(kDatabase));
  c.Open();
  QElapsedTimer t;
  t.start();
  c.Execute(QString::fromUtf8(kLoad));
  c.Execute(QStringLiteral("VACUUM ANALYZE"));
  std::printf("loaded in %lld ms\n", t.elapsed());
}

double Ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

int CountOf(const QModelIndex &i) {
  static const QRegularExpression count(QStringLiteral("\\((\\d+)\\)$"));
  const auto m = count.match(i.data().toString());
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Expands, level by level, the largest nodes and the first few of each
// level, timing each expansion (the nodes' children are read afresh).
void ExpandLevels(const char *name, TTaskTreeView *tree) {
  QList<QPersistentModelIndex> level;
  for (int r = 0; r < tree->model()->rowCount(); ++r)
    level << tree->model()->index(r, 0);
  for (int depth = 0; !level.isEmpty(); ++depth) {
    QList<QPersistentModelIndex> chosen;
    QList<QPersistentModelIndex> byCount = level;
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const QPersistentModelIndex &a, const QPersistentModelIndex &b) { return CountOf(a) > CountOf(b); });
    for (int i = 0; i < byCount.size() && chosen.size() < 2; ++i)
      chosen << byCount[i];
    for (int i = 0; i < level.size() && chosen.size() < 5; ++i)
      if (!chosen.contains(level[i]))
        chosen << level[i];
    double worst = 0;
    int worstRows = 0, leaves = 0;
    QList<QPersistentModelIndex> next;
    for (const QPersistentModelIndex &node : chosen) {
      if (!tree->model()->hasChildren(node)) {
        ++leaves;
        continue;
      }
      QElapsedTimer t;
      t.start();
      tree->ExpandNode(node);
      QApplication::processEvents();
      const double ms = Ms(t);
      const int rows = tree->model()->rowCount(node);
      if (ms > worst) {
        worst = ms;
        worstRows = rows;
      }
      for (int r = 0; r < rows; ++r)
        next << tree->model()->index(r, 0, node);
    }
    if (leaves == chosen.size())
      break;
    std::printf("  %-18s level %d: slowest expansion %7.2f ms (%d children)\n", name, depth, worst, worstRows);
    level = next;
  }
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int runs = 5;
  bool reload = false;
  for (int i = 1; i < argc; ++i) {
    if (QByteArray(argv[i]) == "--reload")
      reload = true;
    else
      runs = std::max(1, QByteArray(argv[i]).toInt());
  }
  try {
    if (reload || !Loaded())
      Load();
    TMainDM dm;
    MainDM = &dm;
    dm.ADOConnection->SetConnectionString(BenchServerFor(kDatabase));
    dm.ADOConnection->Open();
    dm.SetUserID(1);

    std::vector<double> firstTree, allTrees, refresh;
    for (int run = 0; run < runs; ++run) {
      TTaskPane pane;
      pane.resize(260, 800);
      QElapsedTimer t;
      t.start();
      pane.show();
      QApplication::processEvents();
      pane.RefreshTaskPane(pane.JobsPage);
      QApplication::processEvents();
      firstTree.push_back(Ms(t));
      t.restart();
      pane.RefreshTaskPane();
      QApplication::processEvents();
      allTrees.push_back(Ms(t));

      if (run == 0) {
        std::printf("expansions (largest nodes first, each level re-read):\n");
        ExpandLevels("JobsByStatusTV", pane.JobsByStatusTV);
        ExpandLevels("ControllersTV", pane.ControllersTV);
        ExpandLevels("ClientsTV", pane.ClientsTV);
        ExpandLevels("SuppliersTV", pane.SuppliersTV);
        ExpandLevels("SaleInvoiceTV", pane.SaleInvoiceTV);
        ExpandLevels("PurchaseOrderTV", pane.PurchaseOrderTV);
        ExpandLevels("PurchaseInvoiceTV", pane.PurchaseInvoiceTV);
      } else {
        // A user's usual state: a status and one of its jobs open.
        TTaskTreeView *jobs = pane.JobsByStatusTV;
        const QModelIndex view = jobs->model()->index(1, 0);
        const QModelIndex status = jobs->model()->index(0, 0, view);
        jobs->ExpandNode(status);
        jobs->ExpandNode(jobs->model()->index(0, 0, status));
      }
      QStringList before;
      std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &p) {
        for (int r = 0; r < pane.JobsByStatusTV->model()->rowCount(p); ++r) {
          const QModelIndex i = pane.JobsByStatusTV->model()->index(r, 0, p);
          if (pane.JobsByStatusTV->isExpanded(i)) {
            before << pane.JobsByStatusTV->NodePathKey(i);
            collect(i);
          }
        }
      };
      collect({});
      t.restart();
      pane.RefreshTaskPanePage(pane.JobsPage);
      QApplication::processEvents();
      refresh.push_back(Ms(t));
      const QStringList expandedBefore = before;
      before.clear();
      collect({});
      if (before != expandedBefore)
        std::printf("refresh lost expanded nodes: %d before, %d after\n", int(expandedBefore.size()),
                    int(before.size()));
      if (run == runs - 1)
        std::printf("refresh kept %d expanded nodes of the jobs tree\n", int(before.size()));
    }
    auto report = [](const char *what, std::vector<double> v) {
      std::sort(v.begin(), v.end());
      std::printf("%-40s median %7.2f ms, max %7.2f ms\n", what, v[v.size() / 2], v.back());
    };
    std::printf("over %d runs:\n", runs);
    report("pane shown to first tree shown", firstTree);
    report("all seven trees and documents filled", allTrees);
    report("jobs page refresh keeping state", refresh);
    MainDM = nullptr;
  } catch (const Exception &e) {
    std::fprintf(stderr, "task_pane_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
