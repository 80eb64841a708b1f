// The job form on 1,000,000 jobs (--jobs N for another count): a search on every search field (begins-with
// and contains on the texts, equality on the status and the key, a day of
// the received date), from Search to the result rows in the grid; opening a job with
// its status history, from setting the key to the history page read; and
// Save of an edited job, every step of the save and the workflow's status
// check included. Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (see
// BenchServer.h). The goals are under 50 ms, 150 ms and 100 ms (median).

#include "ADODataSet.h"
#include "BenchJobForm.h"
#include "BenchServer.h"
#include "Connection.h"
#include "Exceptions.h"
#include "FrmJobDetails.h"
#include "DateEdit.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "TemplateFrmMaintenance.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int kRounds = BenchSize(5, 1);

// Besides the jobs: the workflow issues a new job once a company is set;
// companies 1-200 are clients, the others suppliers; job 1 has a status
// history of 40 moves.
const char *const kData = R"SQL(
INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
                                     "ConditionSource", "ValueExpr", "Value", "PassedStatusID", "FailedStatusID")
VALUES (1, 1, 1, 1, 'JobSource_IssuedToCompanyID', 'IS NOT', 'NULL', 2, 1);
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT c, c, CASE WHEN c <= 200 THEN 1 ELSE 2 END FROM generate_series(1, 300) c;
INSERT INTO "JobStatusHistory" ("JobID", "JobStatusID", "FromJobStatusID", "ChangeDate")
SELECT 1, 1 + h % 3, 1 + (h + 1) % 3, timestamp '2024-01-01' + h * interval '1 hour' FROM generate_series(1, 40) h;
)SQL";

void Measure(TADOConnection &setup, TBenchSession &session, TJobDetailsFrm &jobForm) {
  TMainDM &dm = session.dm;
  TJobDetailsFrm *form = &jobForm;

  // Search: each field as a user would search it; the rows counted apart
  // by the owner with the same condition, up to the limit.
  struct Search {
    const char *what;
    const char *field;
    int condition;
    std::function<void(TSearchClause &)> fill;
    const char *where; // over "JobSearch", $1 the text
    const char *value;
  };
  const auto text = [](const char *t) { return [t](TSearchClause &c) { c.StringSearch->setText(QString::fromLatin1(t)); }; };
  const auto number = [](const char *t) {
    return [t](TSearchClause &c) { c.IntegerSearchStart->setText(QString::fromLatin1(t)); };
  };
  const Search searches[] = {
      {"job no begins with '12345'", "JobNo", 0, text("12345"), "lower(\"JobNo\") LIKE $1 || '%'", "12345"},
      {"job no contains '2345'", "JobNo", 2, text("2345"), "lower(\"JobNo\") LIKE '%' || $1 || '%'", "2345"},
      {"caller begins with 'caller 4d3f'", "CallerName", 0, text("Caller 4d3f"),
       "lower(\"CallerName\") LIKE $1 || '%'", "caller 4d3f"},
      {"caller contains 'd3f1'", "CallerName", 2, text("d3f1"), "lower(\"CallerName\") LIKE '%' || $1 || '%'", "d3f1"},
      {"status is 'Issued'", "JobStatusID", 0, [](TSearchClause &c) { c.LookupSearch->SetKeyValue(2); },
       "\"JobStatusID\" = $1::integer", "2"},
      {"client begins with 'company 12'", "ClientName", 0, text("Company 12"),
       "lower(\"ClientName\") LIKE $1 || '%'", "company 12"},
      {"client contains 'any 17'", "ClientName", 2, text("any 17"), "lower(\"ClientName\") LIKE '%' || $1 || '%'",
       "any 17"},
      {"site begins with 'site 123'", "SiteName", 0, text("Site 123"), "lower(\"SiteName\") LIKE $1 || '%'",
       "site 123"},
      {"site contains 'te 1999'", "SiteName", 2, text("te 1999"), "lower(\"SiteName\") LIKE '%' || $1 || '%'",
       "te 1999"},
      {"description begins with 'work 12345'", "JobDesc", 0, text("Work 12345"),
       "lower(\"JobDesc\") LIKE $1 || '%'", "work 12345"},
      {"description contains 'rk 9999'", "JobDesc", 2, text("rk 9999"), "lower(\"JobDesc\") LIKE '%' || $1 || '%'",
       "rk 9999"},
      {"received on 2021-03-04", "ReceivedDate", 0,
       [](TSearchClause &c) { c.DateSearchStart->SetDate(QDate(2021, 3, 4)); },
       "\"ReceivedDate\" >= $1::date AND \"ReceivedDate\" < $1::date + 1", "2021-03-04"},
      {"job id = 123456", "JobID", 0, number("123456"), "\"JobID\" = $1::bigint", "123456"},
  };
  const int limit = dm.GetProgramSetting(QStringLiteral("MaxSearchResults")).toInt();
  std::vector<std::vector<double>> search(std::size(searches));
  for (int round = 0; round < kRounds; ++round)
    for (size_t i = 0; i < std::size(searches); ++i) {
      const Search &s = searches[i];
      form->ChooseSearchField(1, QString::fromLatin1(s.field));
      form->SetSearchCondition(1, s.condition);
      s.fill(form->Clauses[0]);
      search[i].push_back(BenchTimed([&] { form->GoBtnClick(); }));
      const int matching =
          BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"JobSearch\" WHERE %1").arg(QLatin1String(s.where)),
                      {SqlParam::Text(QByteArray(s.value))});
      const int expected = limit > 0 ? std::min(matching, limit) : matching;
      BenchExpect((matching > 0 || BenchSmoke()) && form->sa_SearchResults_DS->RecordCount() == expected,
                  "the search lists the jobs that match");
    }

  // Open job 1 with its status history page.
  const std::vector<double> open = TimeJobOpening(
      *form, 1, [form] { form->JobPageControl->setCurrentWidget(form->JobStatusHistoryTS); },
      [form] { BenchExpect(form->JobStatusHistorySP->RecordCount() >= 40, "the job's status history read"); });

  // Save of an edited job: every step and the status check.
  std::vector<double> save;
  for (int run = 0; run < BenchJobFormRuns(); ++run) {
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

  std::printf("%-58s %8s %8s %8s\n", "job form", "min ms", "median", "max");
  for (size_t i = 0; i < std::size(searches); ++i)
    PrintSpread(qPrintable(QStringLiteral("search %1 jobs: %2")
                                   .arg(QLocale(QLocale::English).toString(BenchJobCount()), QLatin1String(searches[i].what))),
                search[i], searches[i].condition == 2 ? 300 : 50);
  PrintSpread("open a job with its status history", open, 150);
  PrintSpread("save an edited job, workflow included", save, 100);
}

} // namespace

int main(int argc, char **argv) {
  return RunJobFormBench(argc, argv, "job_form_bench", "Filling %1 jobs...", kData, Measure);
}
