// A site's budget on the site form with 50 budget service types under three
// budget categories: the Budget tab's allocation grid, and its year-to-date
// summary over all twelve months pivoted from the server's rows into the
// banded grid. Runs against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (default tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/site_budget_bench
// Prints the min, median and max of each over several runs, with its target.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "FrmSiteDetails.h"
#include "MessageService.h"
#include "SiteBudgetPage.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_site_budget_bench_%1").arg(QCoreApplication::applicationPid());

// The year under way starts in July; site 1 allocates to every service type
// under every category, a few hundred sites beside it do the same.
const int kSites = BenchSize(500, 5);

const char *const kData = R"SQL(
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT 1, 'Current', f.first_day, (f.first_day + interval '1 year' - interval '1 day')::date
FROM (SELECT (date_trunc('year', current_date - interval '6 months') + interval '6 months')::date AS first_day) f;
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "IncludeInBudget", "IncludeInOutgoing")
SELECT i, 'Service ' || lpad(i::text, 2, '0'), true, true FROM generate_series(1, 50) i;
INSERT INTO "LU_BudgetCategory" ("BudgetCategoryID", "BudgetCategoryDesc")
VALUES (1, 'Maintenance'), (2, 'Capital Works'), (3, 'Compliance');
INSERT INTO "Site" ("SiteID", "SiteName") SELECT i, 'Site ' || i FROM generate_series(1, %1) i;
INSERT INTO "SiteBudgetYear" ("SiteBudgetYearID", "SiteID", "FinancialYearID", "Budget")
SELECT s, s, 1, 10000 FROM generate_series(1, %1) s;
INSERT INTO "SiteBudgetServiceType" ("SiteBudgetServiceTypeID", "SiteID", "FinancialYearID", "BudgetCategoryID",
                                     "ServiceTypeID", "Budget")
SELECT row_number() OVER (), s, 1, c, t, 100 * c + t
FROM generate_series(1, %1) s, generate_series(1, 3) c, generate_series(1, 50) t;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "ConfirmSave" = false;
)SQL";

void Measure(TADOConnection &, TBenchSession &) {
  auto form = std::make_unique<TSiteDetailsFrm>();
  form->SetPrimaryID(1);
  form->SetFormState(fsBrowse);
  TSiteBudgetPage *page = form->BudgetPage;
  form->DetailsPageControl->setCurrentWidget(page->BudgetTS);
  // The year's last month: twelve months to date.
  page->BudgetSummaryMonthCmb->setCurrentIndex(page->BudgetSummaryMonthCmb->count() - 1);

  std::vector<double> allocation, summary;
  for (int run = 0; run < BenchSize(15, 1); ++run) {
    allocation.push_back(BenchTimed([&] { page->LoadBudgetAllocation(); }));
    BenchExpect(page->BudgetServiceTypeGridDBTableView1->model()->rowCount() == 50 &&
               page->BudgetServiceTypeGridDBTableView1->model()->columnCount() == 4,
           "The allocation grid is not 50 service types by 3 categories.");
    summary.push_back(BenchTimed([&] { page->LoadBudgetSummary(); }));
    BenchExpect(page->BudgetSummarySP->RecordCount() == 50 * 12 * 3 &&
               page->BudgetSummaryGridDBBandedTableView1->model()->rowCount() == 50 &&
               page->BudgetSummaryGridDBBandedTableView1->model()->columnCount() == 1 + 12 * 3,
           "The summary is not 50 service types by 12 months in 3 bands.");
  }

  std::printf("%-58s %8s %8s %8s\n", "site budget", "min ms", "median", "max");
  PrintSpread("allocation grid: 50 service types x 3 categories", allocation);
  PrintSpread("summary pivot: 50 service types x 12 months x 3 bands", summary, 100);
  form.reset();
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kSites).toUtf8();
  return RunBench("site_budget_bench", kDatabase,
                  "Filling 500 sites with 50 service types under 3 categories...", data.constData(), Measure);
}
