// The company form's commercial pages on a company with 5,000 rate rows
// (4,900 of them in the rate set shown first) and 2,000 comments: opening
// the company with every list, and bringing each page to the front, each
// over several runs. Runs against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (default tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/company_pages_bench
// Prints the min, median and max of each, with its target.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "CompanyRatesPage.h"
#include "CompanyServicesPage.h"
#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "Exceptions.h"
#include "FrmCompanyDetails.h"
#include "MessageService.h"

#include <QApplication>
#include <QTabWidget>
#include <cstdio>
#include <map>

namespace {

const QString kDatabase = QStringLiteral("tavimor_company_pages_bench_%1").arg(QCoreApplication::applicationPid());
constexpr int kCompany = 900000;

const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (900000, 'Rates Company');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (900000, 900000, 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID")
SELECT 900000 + i, 900000, 'First' || i, 'Last' || i, 1 FROM generate_series(1, 20) i;
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") SELECT 900 + i, 'Work ' || i FROM generate_series(1, 2) i;
INSERT INTO "LU_RateType" ("RateTypeID", "RateDesc") SELECT i, 'Rate ' || i FROM generate_series(1, 20) i;
INSERT INTO "CompanyWorkType" ("CompanyWorkTypeID", "CompanyID", "WorkTypeID") VALUES (900001, 900000, 901), (900002, 900000, 902);
INSERT INTO "CompanyWorkTypeDate" ("CompanyWorkTypeDateID", "CompanyWorkTypeID", "StartDate", "MarkupPercent")
VALUES (900001, 900001, '2024-01-01', 10), (900002, 900001, '2025-01-01', 10), (900003, 900002, '2025-01-01', 10);
INSERT INTO "CompanyWorkTypeDateRate" ("CompanyWorkTypeDateRateID", "CompanyWorkTypeDateID", "RateTypeID", "CostRate",
                                       "MinimumHour", "MarkupPercent", "ChargeRate")
SELECT 900000 + i, CASE WHEN i <= 4900 THEN 900001 WHEN i <= 4950 THEN 900002 ELSE 900003 END, 1 + i % 20,
       50 + i % 70, 1, 25, (50 + i % 70) * 1.25
FROM generate_series(1, 5000) i;
INSERT INTO "CompanyComment" ("CompanyCommentID", "CompanyID", "Comment", "CommentDate", "CompanyContactID")
SELECT 900000 + i, 900000, 'Comment number ' || i || ' on the rates and the work done.',
       timestamp '2020-01-01' + i * interval '1 hour', 900001 + i % 20
FROM generate_series(1, 2000) i;
INSERT INTO "LU_InsuranceType" ("InsuranceTypeID", "InsuranceType") VALUES (1, 'Public Liability');
INSERT INTO "CompanyInsurance" ("CompanyInsuranceID", "CompanyID", "InsuranceTypeID", "StartDate", "EndDate", "Amount")
SELECT 900000 + i, 900000, 1, current_date - i * 30, current_date - i * 30 + 364, 1000000 FROM generate_series(1, 40) i;
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant")
SELECT 900000 + i, 900000, 'Debtor ' || i FROM generate_series(1, 30) i;
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
VALUES (900, 'This year', current_date - 100, current_date + 265);
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "ConfirmSave" = false;
)SQL";

void Measure(TADOConnection &, TBenchSession &) {

  auto *form = new TCompanyDetailsFrm;
  std::vector<double> open;
  std::map<QString, std::vector<double>> pages;
  QTabWidget *tabs = form->DetailsPageControl;
  for (int run = 0; run < BenchSize(7, 1); ++run) {
    // From another record, as a user opens it: setting the same key again
    // is a refresh, which reads again every list already read.
    form->SetPrimaryID(-1);
    tabs->setCurrentIndex(0);
    open.push_back(BenchTimed([&] {
      form->SetPrimaryID(kCompany);
      form->SetFormState(fsBrowse);
      QApplication::processEvents();
    }));
    for (int page = 1; page < tabs->count(); ++page)
      pages[tabs->tabText(page).section(QLatin1Char('('), 0, 0).trimmed()].push_back(BenchTimed([&] {
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
      }));
    // The pages read their lists as they showed.
    if (form->RatesPage->CompanyWorkTypeDateRateSP->RecordCount() != 4900 ||
        form->CommentsPage->CompanyCommentSP->RecordCount() != 2000)
      throw Exception(QStringLiteral("The company's pages did not show all its rates and comments."));
  }
  delete form;

  std::printf("%-58s %8s %8s %8s\n", "company commercial pages", "min ms", "median", "max");
  PrintSpread("open a company: 5,000 rates, 2,000 comments", open, 100);
  for (const auto &[page, ms] : pages)
    PrintSpread(qPrintable(QStringLiteral("show the page ") + page), ms, 100);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RunBench("company_pages_bench", kDatabase, nullptr, kData, Measure);
}
