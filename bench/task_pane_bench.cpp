// The task pane on a large database: 200,000 jobs (TAVIMOR_BENCH_JOBS), 50,000 purchase orders,
// 50,000 sale invoices and 50,000 purchase invoices. Prints the time from
// the pane appearing to its first tree shown, the time to fill every tree,
// the slowest expansion of each level of each tree (the largest nodes and a
// few others), and a refresh that keeps expanded nodes. Runs against a
// server given by TAVIMOR_BENCH_SERVER (a connection string of a role that
// may create databases); the data is loaded once into tavimor_taskpane_bench
// from a copy of TAVIMOR_BENCH_TEMPLATE (default tavimor_template) and kept
// for later runs (--reload loads it again), e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/task_pane_bench [RUNS]
// The jobs tree's counts are checked against a count of the table; every
// figure is printed as min, median and max over the runs.

#include "Connection.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "TaskPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "BenchJobs.h"
#include "BenchServer.h"

namespace {

int JobCount() {
  const int jobs = qEnvironmentVariableIntValue("TAVIMOR_BENCH_JOBS");
  return jobs > 0 ? jobs : 200000;
}
// One database for each number of jobs, kept between runs.
const QString kDatabase = JobCount() == 200000 ? QStringLiteral("tavimor_taskpane_bench")
                                               : QStringLiteral("tavimor_taskpane_bench_%1").arg(JobCount());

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
  return r.Rows() == 1 && QByteArray(r.Value(0, 0)).toInt() == JobCount();
}

void Load() {
  const QString source = BenchTemplate();
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  Admin().Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  Admin().Execute(
      QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(source))));
  TADOConnection c;
  c.SetConnectionString(BenchServerFor(kDatabase));
  c.Open();
  QElapsedTimer t;
  t.start();
  LoadJobs(c, JobCount());
  std::printf("loaded %d jobs in %lld ms\n", JobCount(), t.elapsed());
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
    PrintBenchServer();
    if (reload || !Loaded())
      Load();
    TMainDM dm;
    MainDM = &dm;
    dm.ADOConnection->SetConnectionString(BenchServerFor(kDatabase));
    dm.ADOConnection->Open();
    dm.SetUserID(1);
    const int expectedJobs =
        QByteArray(dm.ADOConnection
                       ->Exec(QStringLiteral("SELECT count(*) FROM \"Job\" j JOIN \"LU_JobStatus\" s "
                                             "ON s.\"JobStatusID\" = j.\"JobStatusID\" WHERE s.\"VisibleTree\""))
                       .Value(0, 0))
            .toInt();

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
      int counted = 0;
      for (int r = 0; r < pane.JobsByStatusTV->model()->rowCount(); ++r)
        counted += CountOf(pane.JobsByStatusTV->model()->index(r, 0));
      if (counted != expectedJobs)
        throw Exception(QStringLiteral("The jobs tree counted %1 jobs, not %2.").arg(counted).arg(expectedJobs));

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
    std::printf("over %d runs %*s %8s %8s %8s  target\n", runs, 45, "", "min ms", "median", "max");
    PrintSpread("pane shown to first tree shown", firstTree);
    PrintSpread("all seven trees and documents filled", allTrees, 50);
    PrintSpread("jobs page refresh keeping state", refresh);
    MainDM = nullptr;
  } catch (const Exception &e) {
    std::fprintf(stderr, "task_pane_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
