// The assisted-living tenant register with 100,000 tenants: the tenant
// form's search by last name (begins with and contains), by first name and by key,
// until the rows are painted, and opening the form on a tenant with its
// lists. Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE, e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/tenant_bench
// Prints the min, median and max of each over several runs, with its target.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "FrmALTenant.h"
#include "DataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_tenant_bench_%1").arg(QCoreApplication::applicationPid());

const int kTenants = BenchSize(100000, 500);
const int kRuns = BenchSize(5, 1);
const int kMaxResults = 1000;

// Every tenant has a last name of its own and one of 97 first names; every
// tenth has a next of kin and an address.
const char *const kData = R"SQL(
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName", "PhoneNo", "InActive", "PrimaryTenant")
SELECT i, 'Given ' || (i % 97), 'Surname ' || i, '03 9555 ' || lpad((i % 10000)::text, 4, '0'), false, false
FROM generate_series(1, %1) i;
INSERT INTO "TenantContact" ("TenantContactID", "TenantID", "FirstName", "LastName", "PreferenceIndex")
SELECT i, i, 'Kin', 'Surname ' || i, 1 FROM generate_series(10, %1, 10) i;
INSERT INTO "TenantAddress" ("TenantAddressID", "TenantID", "Address", "Postal", "InActive")
SELECT i, i, i || ' Long Street', false, false FROM generate_series(10, %1, 10) i;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "MaxSearchResults" = %2, "ConfirmSave" = false;
)SQL";

struct Search {
  const char *field;
  int condition; // 0 begins with (equals for a number), 2 contains
  const char *text;
  const char *predicate; // what the search matches, for the count it must list
};

void Measure(TADOConnection &setup, TBenchSession &) {
  BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"Tenant\"")) == kTenants,
              "The data is not what is timed.");
  RegisterTenantForms();
  const Search searches[] = {
      {"Last Name", 0, "surname 4567", "lower(\"LastName\") LIKE 'surname 4567%'"},
      {"Last Name", 2, "name 1234", "lower(\"LastName\") LIKE '%name 1234%'"},
      {"First Name", 0, "given 42", "lower(\"FirstName\") LIKE 'given 42%'"},
      {"Tenant ID", 0, "45670", "\"TenantID\" = 45670"},
  };
  const char *const smokeTexts[] = {"surname 45", "name 12", "given 42", "10"};

  auto *form = new TALTenantFrm;
  form->resize(1350, 750);
  form->show();
  QApplication::processEvents();
  std::vector<std::vector<double>> searched(std::size(searches));
  for (int run = 0; run < kRuns; ++run)
    for (size_t s = 0; s < std::size(searches); ++s) {
      const Search &search = searches[s];
      const QString text = QString::fromUtf8(BenchSmoke() ? smokeTexts[s] : search.text);
      QString predicate = QString::fromUtf8(search.predicate);
      predicate.replace(QString::fromUtf8(search.text), text);
      const qint64 matching = BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"Tenant\" WHERE ") + predicate);
      form->ChooseSearchField(1, QString::fromUtf8(search.field));
      form->SetSearchCondition(1, search.condition);
      TSearchClause &clause = form->Clauses[0];
      (QByteArray(search.field) == "Tenant ID" ? clause.IntegerSearchStart : clause.StringSearch)->setText(text);
      searched[s].push_back(BenchTimed([&] {
        form->GoBtn->click();
        form->SearchResultsDBGrid->viewport()->repaint();
      }));
      BenchExpect(form->sa_SearchResults_DS->RecordCount() == std::min<qint64>(matching, kMaxResults),
                  "A search did not list the tenants it matches.");
    }
  delete form;

  std::vector<double> open;
  for (int run = 0; run < BenchSize(10, 1); ++run) {
    const qint64 key = 10 * (1 + run * (kTenants / 10 - 1) / 10);
    TALTenantFrm *tenant = nullptr;
    open.push_back(BenchTimed([&] {
      tenant = new TALTenantFrm;
      tenant->SetPrimaryID(key);
      tenant->SetFormState(fsBrowse);
      tenant->show();
      tenant->repaint();
    }));
    auto *last = tenant->findChild<QLineEdit *>(QStringLiteral("LastNameEdit"));
    BenchExpect(last && last->text() == QStringLiteral("Surname %1").arg(key), "The form did not show the tenant.");
    delete tenant;
  }

  std::printf("%-58s %8s %8s %8s\n", "tenant register (100,000 tenants)", "min ms", "median", "max");
  PrintSpread("search: last name begins with", searched[0], 50);
  PrintSpread("search: last name contains", searched[1], 50);
  PrintSpread("search: first name begins with (1,000 listed)", searched[2], 50);
  PrintSpread("search: tenant id equals", searched[3], 50);
  PrintSpread("open a tenant with its lists", open, 150);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kTenants).arg(kMaxResults).toUtf8();
  return RunBench("tenant_bench", kDatabase, "Filling 100,000 assisted-living tenants...", data.constData(), Measure);
}
