// The job form on 1,000,000 jobs: the starts-with search by job number and
// by caller, from Search to the result rows in the grid; opening a job with
// its status history, from setting the key to the history page read; and
// Save of an edited job, every step of the save and the workflow's status
// check included. Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (see
// BenchServer.h). The goals are under 50 ms, 150 ms and 100 ms (median).

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "Exceptions.h"
#include "FrmJobDetails.h"
#include "MessageService.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_job_form_bench_%1").arg(QCoreApplication::applicationPid());

const char *const kData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true), (2, 2, 'Issued', 1, false), (3, 3, 'Closed', 1, false);
INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
                                     "ConditionSource", "ValueExpr", "Value", "PassedStatusID", "FailedStatusID")
VALUES (1, 1, 1, 1, 'JobSource_IssuedToCompanyID', 'IS NOT', 'NULL', 2, 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") SELECT c, 'Company ' || c FROM generate_series(1, 300) c;
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT c, c, CASE WHEN c <= 200 THEN 1 ELSE 2 END FROM generate_series(1, 300) c;
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") SELECT s, 'Site ' || s, 1 + s % 200
FROM generate_series(1, 2000) s;
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID", "CallerName", "JobDesc", "ReceivedDate")
SELECT i, 1 + i % 3, 1 + i % 200, 1 + i % 2000, 'Caller ' || md5(i::text), 'Work ' || i,
       timestamp '2020-01-01' + (i % 2000) * interval '1 day'
FROM generate_series(1, 1000000) i;
-- Job 1: a status history of 40 moves.
INSERT INTO "JobStatusHistory" ("JobID", "JobStatusID", "FromJobStatusID", "ChangeDate")
SELECT 1, 1 + h % 3, 1 + (h + 1) % 3, timestamp '2024-01-01' + h * interval '1 hour' FROM generate_series(1, 40) h;
ANALYZE;
UPDATE "Plendrik" SET "ConfirmSave" = false;
)SQL";

void Measure(TADOConnection &setup, TBenchSession &session) {
  TMainDM &dm = session.dm;
  auto *form = new TJobDetailsFrm;
  form->SetFormState(fsBrowse);

  // Search: begins-with on the job number and on the caller.
  struct Search {
    const char *field;
    const char *text;
    const char *column;
  };
  const Search searches[] = {{"JobNo", "12345", "\"JobID\"::text"},
                             {"JobNo", "999", "\"JobID\"::text"},
                             {"CallerName", "Caller 4d3f", "\"CallerName\""},
                             {"CallerName", "Caller ffe", "\"CallerName\""}};
  std::vector<double> search;
  for (int round = 0; round < 5; ++round)
    for (const Search &s : searches) {
      form->ChooseSearchField(1, QString::fromLatin1(s.field));
      form->SetSearchCondition(1, 0);
      form->Clauses[0].StringSearch->setText(QString::fromLatin1(s.text));
      search.push_back(BenchTimed([&] { form->GoBtnClick(); }));
      const int matching = BenchNumber(setup,
                                  QStringLiteral("SELECT count(*) FROM \"Job\" WHERE lower(%1) LIKE lower($1) || '%'")
                                      .arg(QLatin1String(s.column)),
                                  {SqlParam::Text(QByteArray(s.text))});
      const int limit = dm.GetProgramSetting(QStringLiteral("MaxSearchResults")).toInt();
      const int expected = limit > 0 ? std::min(matching, limit) : matching;
      BenchExpect(matching > 0 && form->sa_SearchResults_DS->RecordCount() == expected,
                  "the search lists the jobs beginning with the text");
    }

  // Open job 1 with its status history page.
  std::vector<double> open;
  for (int run = 0; run < 10; ++run) {
    form->SetPrimaryID(-1);
    form->JobPageControl->setCurrentWidget(form->JobDetailsTS);
    open.push_back(BenchTimed([&] {
      form->SetPrimaryID(1);
      form->SetFormState(fsBrowse);
      form->JobPageControl->setCurrentWidget(form->JobStatusHistoryTS);
    }));
    BenchExpect(form->JobStatusHistorySP->RecordCount() >= 40, "the job's status history read");
  }

  // Save of an edited job: every step and the status check.
  std::vector<double> save;
  for (int run = 0; run < 10; ++run) {
    // Jobs 3, 6, 9, ... are new: the workflow issues them once a company is set.
    form->SetPrimaryID(3 * (run + 1));
    form->EditAction->trigger();
    BenchExpect(form->FormState == fsEdit, "the job is in edit");
    form->JobsSP->FieldByName(u"JobDesc").SetValue(QStringLiteral("Saved %1").arg(run));
    form->JobsSP->FieldByName(u"IssuedToCompanyID").SetValue(201 + run);
    save.push_back(BenchTimed([&] { form->SaveAction->trigger(); }));
    BenchExpect(form->FormState == fsBrowse, "the job is saved");
    BenchExpect(BenchNumber(setup, QStringLiteral("SELECT \"JobStatusID\" FROM \"Job\" WHERE \"JobID\" = $1"),
                       {SqlParam::Text(QByteArray::number(3 * (run + 1)))}) == 2,
                "the workflow moved the job");
  }
  delete form;

  std::printf("%-58s %8s %8s %8s\n", "job form", "min ms", "median", "max");
  PrintSpread("search 1,000,000 jobs, begins-with, to the rows", search, 50);
  PrintSpread("open a job with its status history", open, 150);
  PrintSpread("save an edited job, workflow included", save, 100);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RunBench("job_form_bench", kDatabase, "Filling 1,000,000 jobs...", kData, Measure);
}
