// The project form at a large site's sizes: 100,000 projects, the first of
// 1,000 items of one service type whose 5,000 jobs have labour costed, with
// three levels of ten sub-projects each (1,110 sub-projects, an item each).
// Times the project's opening on its items page (the record, the budget row
// and its 1,000 items with their jobs' hours, cost and charge, laid out in
// the grid with its footer), its cost and its charge totals as their pages
// show them (rolled up over the sub-project tree), and the search on each
// of the form's search fields. Runs as a logged-in member of the client
// group against TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE,
// e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/project_bench
// The goals are under 150 ms for the opening, 200 ms for each page of
// totals and 50 ms for each search (medians).

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DataSet.h"
#include "FrmProjectDetail.h"
#include "Money.h"
#include "Projects.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_project_bench_%1").arg(QCoreApplication::applicationPid());

const int kProjects = BenchSize(100000, 2000);
const int kItems = BenchSize(1000, 20);
// Ten sub-projects under each project of the three levels: 10 + 100 + 1,000.
const int kFanOut = BenchSize(10, 2);
const int kSubProjects = kFanOut + kFanOut * kFanOut + kFanOut * kFanOut * kFanOut;

// Project 1 is the large one; projects 2 to 1 + kSubProjects its tree, each
// level's project p heading projects p * fan-out + 2 .. + fan-out - 1 + 2.
// Each of its items is raised as one job, of 10.00 cost and 15.00 charge in
// labour; its other 4,000 jobs are of no item.
const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (1, 'Bench Client');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 1, 1);
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (1, 'Bench Site', 1);
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (1, 'Electrical') ON CONFLICT DO NOTHING;
INSERT INTO "LU_ProjectStatus" ("ProjectStatusID", "ProjectStatusDesc") VALUES (1, 'Proposed')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "BackgroundColor", "FontColor")
VALUES (1, 1, 'New', 255, 16777215) ON CONFLICT DO NOTHING;
INSERT INTO "Project" ("ProjectID", "ProjectName", "ProjectStatusID", "SiteID", "ClientCompanyID")
SELECT p, CASE WHEN p = 1 THEN 'Big refurbishment' ELSE 'Project ' || left(md5(p::text), 20) END, 1, 1, 1
FROM generate_series(1, %1) p;
UPDATE "Project" SET "ParentID" = ("ProjectID" - 2) / %4 + 1
WHERE "ProjectID" BETWEEN 2 AND %3 + 1;
INSERT INTO "ProjectBudget" ("ProjectBudgetID", "ProjectID", "ServiceTypeID", "Budget", "ChargeBudget")
VALUES (1, 1, 1, 100000, 150000);
INSERT INTO "ProjectItem" ("ProjectItemID", "ProjectID", "ServiceTypeID", "ItemDescription", "EstimatePrice",
                           "FixedPrice", "EstimatedCharge", "RequiredHours")
SELECT i, 1, 1, 'Item ' || i, 100, 60, 150, 2 FROM generate_series(1, %2) i;
INSERT INTO "ProjectItem" ("ProjectItemID", "ProjectID", "ServiceTypeID", "ItemDescription", "EstimatePrice")
SELECT 1000000 + p, p, 1, 'Sub-project item ' || p, 10 FROM generate_series(2, %3 + 1) p;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ProjectID", "ProjectItemID")
SELECT (i - 1) * 5 + j, 1, 'Big refurbishment', 1, CASE WHEN j = 1 THEN i END
FROM generate_series(1, %2) i, generate_series(1, 5) j;
INSERT INTO "JobLabour" ("JobID", "CostExTax", "ChargeExTax")
SELECT (i - 1) * 5 + j, 10, 15 FROM generate_series(1, %2) i, generate_series(1, 5) j;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "MaxSearchResults" = 1000, "ConfirmSave" = false;
)SQL";

QString Money(qint64 amount) { return MainDM->FormatCurrency(*TMoney::Parse(QString::number(amount))); }

void Measure(TADOConnection &setup, TBenchSession &session) {
  TMainDM &dm = session.dm;
  RegisterProjectForms();
  BenchExpect(BenchNumber(setup, QStringLiteral("WITH RECURSIVE t AS (SELECT \"ProjectID\" FROM \"Project\" "
                                                "WHERE \"ParentID\" = 1 UNION ALL SELECT p.\"ProjectID\" "
                                                "FROM \"Project\" p JOIN t ON p.\"ParentID\" = t.\"ProjectID\") "
                                                "SELECT count(*) FROM t")) == kSubProjects,
              "the project heads three levels of sub-projects");

  auto *form = new TProjectDetailFrm;
  form->resize(1350, 800);
  form->SetFormState(fsBrowse);

  // The form's search fields: the name from its start and anywhere in it,
  // and the key.
  struct Search {
    const char *what;
    const char *field;
    int condition;
    const char *text;
    const char *where;
  };
  const Search searches[] = {
      {"name begins with 'project 4d3'", "ProjectName", 0, "Project 4d3", "lower(\"ProjectName\") LIKE $1 || '%'"},
      {"name contains 'a1b'", "ProjectName", 2, "a1b", "lower(\"ProjectName\") LIKE '%' || $1 || '%'"},
      {"project id = 1234", "ProjectID", 0, "1234", "\"ProjectID\" = $1::bigint"},
  };
  const int limit = dm.GetProgramSetting(QStringLiteral("MaxSearchResults")).toInt();
  std::vector<std::vector<double>> search(std::size(searches));
  for (int round = 0; round < BenchSize(10, 1); ++round)
    for (size_t i = 0; i < std::size(searches); ++i) {
      const Search &s = searches[i];
      form->ChooseSearchField(1, QString::fromLatin1(s.field));
      form->SetSearchCondition(1, s.condition);
      TSearchClause &clause = form->Clauses[0];
      (QByteArray(s.field) == "ProjectID" ? clause.IntegerSearchStart : clause.StringSearch)
          ->setText(QString::fromLatin1(s.text));
      search[i].push_back(BenchTimed([&] { form->GoBtnClick(); }));
      const int matching = int(BenchNumber(
          setup, QStringLiteral("SELECT count(*) FROM \"Project\" WHERE %1").arg(QLatin1String(s.where)),
          {SqlParam::Text(QByteArray(s.text).toLower())}));
      const int expected = limit > 0 ? std::min(matching, limit) : matching;
      BenchExpect((matching > 0 || BenchSmoke()) && form->sa_SearchResults_DS->RecordCount() == expected,
                  "the search lists the projects that match");
    }

  // Open the project on its items.
  QTabWidget *pages = form->DetailsPageControl;
  std::vector<double> open, cost, charge;
  for (int run = 0; run < BenchSize(15, 1); ++run) {
    form->SetPrimaryID(-1);
    pages->setCurrentWidget(form->ProjectDetaillTS);
    open.push_back(BenchTimed([&] {
      form->SetPrimaryID(1);
      form->SetFormState(fsBrowse);
      pages->setCurrentWidget(form->ProjectItemsTS);
    }));
    BenchExpect(form->ProjectItemSP->RecordCount() == kItems && form->ProjectItems.ItemGrid->model()->rowCount() == kItems,
                "the project's items are listed");
    cost.push_back(BenchTimed([&] { pages->setCurrentWidget(form->CostDetailsTS); }));
    // The items' jobs' labour is their cost to date; the sub-projects' items
    // roll up.
    BenchExpect(form->TotalText(false, QStringLiteral("ItemActual")) == Money(qint64(kItems) * 10) &&
                    form->TotalText(false, QStringLiteral("ProjectEst")) == Money(qint64(kSubProjects) * 10),
                "the cost totals roll up the jobs and the sub-projects");
    charge.push_back(BenchTimed([&] { pages->setCurrentWidget(form->ChargeDetailsTS); }));
    BenchExpect(form->TotalText(true, QStringLiteral("ItemTotal")) == Money(qint64(kItems) * 150),
                "the charge totals roll up the items");
  }
  delete form;

  std::printf("%-58s %8s %8s %8s\n", "project form", "min ms", "median", "max");
  PrintSpread("open a project of 1,000 items and 5,000 jobs", open, 150);
  PrintSpread("cost totals over 3 levels of sub-projects", cost, 200);
  PrintSpread("charge totals over 3 levels of sub-projects", charge, 200);
  for (size_t i = 0; i < std::size(searches); ++i)
    PrintSpread((std::string("search 100,000 projects, ") + searches[i].what).c_str(), search[i], 50);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data =
      QString::fromUtf8(kData).arg(kProjects).arg(kItems).arg(kSubProjects).arg(kFanOut).toUtf8();
  return RunBench("project_bench", kDatabase, "Filling 100,000 projects, one of 1,000 items and 5,000 jobs...",
                  data.constData(), Measure);
}
