// How long the Documents tab of a record with 1,000 linked documents takes to
// show: the tab built, its link list and links opened and the grid painted.
// Runs against TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE
// (default tavimor_template, which ctest leaves on its test server), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/document_tab_bench
// The goal is under 200 ms.

#include "BenchServer.h"
#include "Connection.h"
#include "DMMain.h"
#include "DocumentTypes.h"
#include "FrmDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_document_tab_bench_%1").arg(QCoreApplication::applicationPid());

// Connects to the postgres database because PostgreSQL will not drop the database a session is
// connected to. Pass one statement per call: CREATE and DROP DATABASE cannot run inside a
// transaction block, which several statements sent together would form.
void Admin(const QString &sql) {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(sql);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BenchDropSmokeFlag(argc, argv);
  // atoi gives 0 for text that is not a number, and max turns that into one document, so the tab
  // always has a row to show.
  const int documents = argc > 1 ? std::max(1, atoi(argv[1])) : BenchSize(1000, 20);
  const QByteArray templ = qgetenv("TAVIMOR_BENCH_TEMPLATE");
  const QString source = templ.isEmpty() ? QStringLiteral("tavimor_template") : QString::fromUtf8(templ);
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  // Clears what an earlier process with the same id may have left behind. FORCE ends sessions
  // still connected, which would otherwise make the drop fail.
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  // The two-argument form of arg fills both places in one pass, so a percent sign in the database
  // name is not taken for a place to fill.
  Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(source))));

  int result = 0;
  try {
    TMainDM dm;
    MainDM = &dm;
    {
      // The user has to exist before BenchLogIn below, and adding it is all this connection is
      // for, so it closes with the block.
      TADOConnection owner;
      owner.SetConnectionString(BenchServerFor(kDatabase));
      owner.Open();
      BenchAddUser(owner);
    }
    // As a logged-in member of the client group, as users work.
    dm.ADOConnection->SetConnectionString(BenchClientFor(kDatabase));
    dm.ADOConnection->Open();
    BenchLogIn(*dm.ADOConnection);
    dm.UserID = 900;
    // Documents of 4 KiB each in one category, all linked to company 1.
    const SqlParam count = SqlParam::Text(QByteArray::number(documents));
    dm.ADOConnection->Execute(QStringLiteral("INSERT INTO \"LU_DocumentCategory\" VALUES (1, 'Contracts', NULL, false)"));
    dm.ADOConnection->Exec(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentCategoryID\", "
                                          "  \"DocumentName\", \"Document\", \"DateEntered\", \"EnteredBy\") "
                                          "SELECT i, 1, 'Document ' || i || '.pdf', "
                                          "  convert_to(repeat('x', 4096), 'UTF8'), localtimestamp, 1 "
                                          "FROM generate_series(1, $1::integer) i"),
                           {count});
    // The type and the key 1 must match the dtCompany and SetPrimaryID(1) given to the tab below,
    // or the row count check fails.
    dm.ADOConnection->Exec(QStringLiteral("INSERT INTO \"DocumentLink\" (\"DocumentID\", \"DocumentTypeID\", "
                                          "  \"PrimaryID\") SELECT i, $2::integer, 1 FROM generate_series(1, $1::integer) i"),
                           {count, SqlParam::Text(QByteArray::number(int(dtCompany)))});

    std::vector<qint64> runs;
    // An odd number of runs leaves a true middle one for the median: of 7 sorted times it is index
    // 3.
    for (int run = 0; run < BenchSize(7, 1); ++run) {
      QWidget host;
      host.resize(900, 600);
      auto *pages = new QTabWidget(&host);
      pages->resize(host.size());
      auto *sheet = new QWidget;
      pages->addTab(sheet, QStringLiteral("Documents"));
      host.show();
      // Lets the empty window finish showing before the timer starts, so that only the tab's own
      // work is measured.
      QApplication::processEvents();

      QElapsedTimer timer;
      timer.start();
      TDocument tab(&host, sheet, dtCompany, dm.ADOConnection, true, QStringLiteral("Document"));
      tab.SetPrimaryID(1);
      // repaint draws at once, where update would only queue the drawing. The processEvents after
      // it brings events still waiting into the measured time.
      tab.Grid->viewport()->repaint();
      QApplication::processEvents();
      // Kept in whole microseconds, which is why the printed figures are divided by 1000 again to
      // give milliseconds.
      runs.push_back(timer.nsecsElapsed() / 1000);
      if (tab.Grid->model()->rowCount() != documents)
        throw std::runtime_error("the tab does not show every document");
    }
    std::sort(runs.begin(), runs.end());
    std::printf("Documents tab of a record with %d documents: median %.1f ms (best %.1f, worst %.1f of %zu)\n",
                documents, double(runs[runs.size() / 2]) / 1000, double(runs.front()) / 1000,
                double(runs.back()) / 1000, runs.size());
    MainDM = nullptr;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    result = 1;
  }
  // Reached after a failure too, since the catch only sets the result. By then the connections
  // opened in the try block have gone out of scope.
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  return result;
}
