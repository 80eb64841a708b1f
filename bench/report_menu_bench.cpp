// A record form's Reports menu filled from the report definitions: 40
// reports listed for the form among 5,000 reports of 125 forms, some hidden
// by other users, the way a form fills its menu when it opens. Runs against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (default
// tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/report_menu_bench
// Prints the min, median and max over 50 fills, with the target.

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"
#include "DMReport.h"
#include "DMSetting.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <QApplication>
#include <QMenu>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_report_menu_bench_%1").arg(QCoreApplication::applicationPid());

// The benchmarked form is a plain QWidget: the menu is looked up by the
// form's class name.
const char *const kSchema = R"SQL(
INSERT INTO "sa_Report" ("ReportID", "ReportName", "ReportDesc")
SELECT i, 'Report ' || i, 'A report listed by one form' FROM generate_series(1, 5000) i;
INSERT INTO "sa_ReportForm" ("ReportID", "FormName", "SortOrder")
SELECT i, CASE WHEN i % 125 = 0 THEN 'QWidget' ELSE 'TForm' || (i % 125) END, i FROM generate_series(1, 5000) i;
INSERT INTO "sa_ReportHidden" ("ReportID", "UserID") SELECT i, 1 FROM generate_series(1, 5000, 25) i;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &, TBenchSession &) {
  TReportDM reports;
  ReportDM = &reports;

  QWidget form;
  std::vector<double> fill;
  for (int run = 0; run < BenchSize(51, 2); ++run) {
    QMenu menu(&form);
    const double ms = BenchTimed([&] { reports.FillReportMenu(&form, &menu, [](QAction *) {}); });
    if (menu.actions().size() != 40)
      throw Exception(QStringLiteral("The menu holds %1 reports, not 40.").arg(menu.actions().size()));
    qDeleteAll(form.findChildren<QAction *>());
    if (run > 0) // the first fill looks the procedure up in the catalogue
      fill.push_back(ms);
  }
  std::printf("%-58s %8s %8s %8s\n", "reports menu", "min ms", "median", "max");
  PrintSpread("fill a form's Reports menu: 40 of 5,000 reports", fill, 20);
  ReportDM = nullptr;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RunBench("report_menu_bench", kDatabase, nullptr, kSchema, Measure);
}
