// The task pane on a large database: 200,000 jobs (TAVIMOR_BENCH_JOBS), 50,000 purchase orders,
// 50,000 sale invoices and 50,000 purchase invoices. Prints the time from
// the pane appearing to its first tree shown, the time to fill every tree,
// the slowest expansion of each level of each tree (the largest nodes and a
// few others; large nodes show their first page), a refresh that keeps
// expanded nodes, and the first and the next page of the jobs tree's largest
// status; then, run by run, the controllers', clients' and service providers'
// trees filled and opened down their largest nodes to a first page of jobs,
// each level's counts checked against the level above. Runs against a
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
#include <unistd.h>

#include "BenchJobs.h"
#include "BenchServer.h"

namespace {

int JobCount() {
  const int jobs = qEnvironmentVariableIntValue("TAVIMOR_BENCH_JOBS");
  return jobs > 0 ? jobs : BenchSize(200000, 2000);
}
// One database for each number of jobs, kept between runs; a smoke run's
// is its own and goes with it.
const QString kDatabase = BenchSmoke() ? QStringLiteral("tavimor_taskpane_smoke_%1").arg(::getpid())
                          : JobCount() == 200000
                              ? QStringLiteral("tavimor_taskpane_bench")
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
    int worstRows = 0, worstOf = 0, leaves = 0;
    bool paged = false;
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
      const int rows = tree->TreeModel()->RecordRows(node);
      paged = tree->PagedLevels.contains(tree->TreeModel()->NodeData(node)->Level);
      if (ms > worst) {
        worst = ms;
        worstRows = rows;
        worstOf = CountOf(node);
      }
      for (int r = 0; r < rows; ++r)
        next << tree->model()->index(r, 0, node);
    }
    if (leaves == chosen.size())
      break;
    // A paged node shows its first page of the children its caption counts.
    if (paged)
      std::printf("  %-18s level %d: slowest expansion %7.2f ms (%d of %d children)\n", name, depth, worst,
                  worstRows, worstOf);
    else
      std::printf("  %-18s level %d: slowest expansion %7.2f ms (%d children)\n", name, depth, worst, worstRows);
    level = next;
  }
}

// The child of parent (invalid: a root) with the largest count.
QModelIndex LargestChild(TTaskTreeView *tree, const QModelIndex &parent) {
  QModelIndex largest;
  for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
    const QModelIndex i = tree->model()->index(r, 0, parent);
    if (!largest.isValid() || CountOf(i) > CountOf(largest))
      largest = i;
  }
  BenchExpect(largest.isValid(), "the node to open has children");
  return largest;
}

// Opens the largest child of parent as a user would (read afresh), timing it
// into times, and checks what it shows: the first page of a paged node, else
// children whose counts add up to the node's.
QModelIndex OpenLargest(TTaskTreeView *tree, const QModelIndex &parent, std::vector<double> &times) {
  const QPersistentModelIndex node = LargestChild(tree, parent);
  tree->collapse(node);
  QElapsedTimer t;
  t.start();
  tree->ExpandNode(node);
  QApplication::processEvents();
  times.push_back(Ms(t));
  const int rows = tree->TreeModel()->RecordRows(node);
  if (tree->PagedLevels.contains(tree->TreeModel()->NodeData(node)->Level)) {
    BenchExpect(rows == std::min(CountOf(node), tree->PageSize), "the first page of the node's jobs is shown");
  } else {
    int sum = 0;
    for (int r = 0; r < rows; ++r)
      sum += CountOf(tree->model()->index(r, 0, node));
    BenchExpect(rows > 0 && sum == CountOf(node), "the children's counts add up to the node's");
  }
  return node;
}

// The tree of a page filled afresh, timed.
void FillPage(TTaskPane &pane, QWidget *page, std::vector<double> &times) {
  QElapsedTimer t;
  t.start();
  pane.RefreshTaskPanePage(page);
  QApplication::processEvents();
  times.push_back(Ms(t));
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int runs = BenchSize(5, 1);
  int status = 0;
  bool reload = false;
  BenchDropSmokeFlag(argc, argv);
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
    {
      TADOConnection owner;
      owner.SetConnectionString(BenchServerFor(kDatabase));
      owner.Open();
      BenchAddUser(owner);
    }
    // As a logged-in member of the client group, as users work.
    dm.ADOConnection->SetConnectionString(BenchClientFor(kDatabase));
    dm.ADOConnection->Open();
    BenchLogIn(*dm.ADOConnection);
    dm.SetUserID(900);
    const int expectedJobs =
        QByteArray(dm.ADOConnection
                       ->Exec(QStringLiteral("SELECT count(*) FROM \"Job\" j JOIN \"LU_JobStatus\" s "
                                             "ON s.\"JobStatusID\" = j.\"JobStatusID\" WHERE s.\"VisibleTree\""))
                       .Value(0, 0))
            .toInt();

    std::vector<double> firstTree, allTrees, refresh, firstPage, nextPage;
    // The in-progress trees opened down their largest nodes, level by level.
    std::vector<double> controllersFilled, controllerOpened, controllerJobs, clientsFilled, clientSites,
        clientBuildings, clientStatuses, clientJobs, suppliersFilled, supplierStatuses, supplierJobs;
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

      FillPage(pane, pane.ControllersPage, controllersFilled);
      {
        TTaskTreeView *tree = pane.ControllersTV;
        // A controller opens its views and their statuses at once.
        const QModelIndex controller = OpenLargest(tree, {}, controllerOpened);
        const QModelIndex view = LargestChild(tree, controller);
        OpenLargest(tree, view, controllerJobs);
      }
      FillPage(pane, pane.ClientsPage, clientsFilled);
      {
        TTaskTreeView *tree = pane.ClientsTV;
        const QModelIndex client = OpenLargest(tree, {}, clientSites);
        const QModelIndex site = OpenLargest(tree, client, clientBuildings);
        const QModelIndex building = OpenLargest(tree, site, clientStatuses);
        OpenLargest(tree, building, clientJobs);
      }
      FillPage(pane, pane.SuppliersPage, suppliersFilled);
      {
        TTaskTreeView *tree = pane.SuppliersTV;
        const QModelIndex supplier = OpenLargest(tree, {}, supplierStatuses);
        OpenLargest(tree, supplier, supplierJobs);
      }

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

      // The largest status: its first page, then the page after it.
      TTaskTreeView *jobs = pane.JobsByStatusTV;
      QModelIndex largest;
      for (int v = 0; v < jobs->model()->rowCount(); ++v)
        for (int r = 0; r < jobs->model()->rowCount(jobs->model()->index(v, 0)); ++r) {
          const QModelIndex status = jobs->model()->index(r, 0, jobs->model()->index(v, 0));
          if (!largest.isValid() || CountOf(status) > CountOf(largest))
            largest = status;
        }
      const int total = CountOf(largest);
      const int page = jobs->PageSize;
      jobs->collapse(largest);
      t.restart();
      jobs->ExpandNode(largest);
      QApplication::processEvents();
      firstPage.push_back(Ms(t));
      BenchExpect(jobs->TreeModel()->RecordRows(largest) == std::min(total, page), "the first page is full");
      if (run == runs - 1)
        std::printf("largest status: %d jobs, pages of %d\n", total, page);
      if (total > page) {
        const QModelIndex more = jobs->model()->index(page, 0, largest);
        BenchExpect(jobs->TreeModel()->IsMoreRow(more), "a \"More...\" row follows the first page");
        t.restart();
        jobs->LoadNextPage(more);
        QApplication::processEvents();
        nextPage.push_back(Ms(t));
        BenchExpect(jobs->TreeModel()->RecordRows(largest) == std::min(total, 2 * page), "the next page is read");
      }
    }
    std::printf("over %d runs %*s %8s %8s %8s  target\n", runs, 45, "", "min ms", "median", "max");
    PrintSpread("pane shown to first tree shown", firstTree);
    // Targets for the two sizes measured.
    const double allTreesTarget = JobCount() == 200000 ? 50 : JobCount() == 1000000 ? 150 : 0;
    PrintSpread("all seven trees and documents filled", allTrees, allTreesTarget);
    PrintSpread("jobs page refresh keeping state", refresh);
    PrintSpread("largest status expanded: first page", firstPage);
    if (!nextPage.empty())
      PrintSpread("largest status: next page", nextPage);
    PrintSpread("controllers tree filled", controllersFilled);
    PrintSpread("largest controller opened (views, statuses)", controllerOpened);
    PrintSpread("its largest status: first page", controllerJobs);
    PrintSpread("clients tree filled", clientsFilled);
    PrintSpread("largest client opened: sites", clientSites);
    PrintSpread("its largest site opened: buildings", clientBuildings);
    PrintSpread("its largest building opened: statuses", clientStatuses);
    PrintSpread("its largest status: first page", clientJobs);
    PrintSpread("service-providers tree filled", suppliersFilled);
    PrintSpread("largest provider opened: statuses", supplierStatuses);
    PrintSpread("its largest status: first page", supplierJobs);
    MainDM = nullptr;
  } catch (const Exception &e) {
    std::fprintf(stderr, "task_pane_bench: %s\n", e.what());
    status = 1;
  }
  if (BenchSmoke())
    Admin().Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  return status;
}
