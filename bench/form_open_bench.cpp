// Opening the company and site forms, painted, on a database of 100,000
// companies (a sixth of them owners, a sixth tenants, a few thousand of
// each company type the site form's fields list), as a logged-in client.
// The lookup lists are the program session's: the first form of a kind
// reads them, every later one takes them from the session; the company
// fields of the site form search the server instead of reading their
// companies. Also the search of a company field as the user types. Runs
// against TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE
// (default tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/form_open_bench
// Prints the min, median and max of each over several runs, with its target.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "FrmCompanyDetails.h"
#include "FrmSiteDetails.h"
#include "ListCache.h"
#include "LookupComboBox.h"
#include "MessageService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTabWidget>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_form_open_bench_%1").arg(QCoreApplication::applicationPid());

// Companies 1,000,001..1,100,000 of types 1..6 in turn (6 owners, 5
// tenants); every twentieth also a property manager, utility or local
// government authority. Each has a main contact. Site 1 has an owner, a
// manager with a contact, utilities and a council.
const int kCompanies = BenchSize(100000, 1000);
// The first opening of each form, then the same again.
const int kRuns = BenchSize(11, 2);

const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName")
SELECT 1000000 + i, 'Company ' || md5(i::text) FROM generate_series(1, %1) i;
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT 1000000 + i, 1000000 + i, 1 + i % 6 FROM generate_series(1, %1) i;
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT 2000000 + i, 1000000 + i, 21 + (i / 20) % 3 FROM generate_series(20, %1, 20) i;
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID", "MainContact")
SELECT 1000000 + i, 1000000 + i, 'First' || i, 'Last' || md5(i::text), 1, true FROM generate_series(1, %1) i;
INSERT INTO "Site" ("SiteID", "SiteName", "Suburb", "State", "Address", "OwnerCompanyID", "PMCompanyID",
                    "PMContactID", "ElectricityCompanyID", "GasCompanyID", "WaterCompanyID",
                    "LocalGovernmentAuthorityID")
VALUES (1, 'Site One', 'Portside', 'NSW', '1 Long Street', 1000005, 1000060, 1000060, 1000020, 1000020, 1000020,
        1000040);
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "MaxSearchResults" = 1000, "ConfirmSave" = false;
)SQL";

int count(TADOConnection &c, const char *sql) { return QByteArray(c.Exec(QString::fromUtf8(sql)).Value(0, 0)).toInt(); }

// New, on its record, shown and painted.
template <class Form> Form *openPainted(int key) {
  auto *form = new Form;
  form->SetPrimaryID(key);
  form->SetFormState(fsBrowse);
  form->show();
  QApplication::processEvents();
  form->repaint();
  return form;
}

void Measure(TADOConnection &setup, TBenchSession &) {
  BenchExpect(count(setup, "SELECT count(*) FROM \"Company\" WHERE \"CompanyID\" > 1000000") == kCompanies &&
                  count(setup, "SELECT count(*) FROM \"CompanyCompType\" "
                               "WHERE \"CompTypeID\" = 6 AND \"CompanyID\" > 1000000") == (kCompanies + 1) / 6,
              "The data is not what is timed.");

  TListCache &cache = TListCache::Of(*MainDM->ADOConnection);

  std::vector<double> companyFirst, company, siteFirst, site, search;
  for (int run = 0; run < kRuns; ++run) {
    TCompanyDetailsFrm *form = nullptr;
    const int readsBefore = cache.Reads();
    (run == 0 ? companyFirst : company).push_back(BenchTimed([&] { form = openPainted<TCompanyDetailsFrm>(1000006); }));
    BenchExpect(form->isVisible() && form->MainDataSet->Active() &&
                    form->MainDataSet->FieldByName(u"CompanyID").AsInteger() == 1000006,
                "The company form did not open on its company.");
    BenchExpect(run == 0 || cache.Reads() == readsBefore, "A later company form read its lists again.");
    delete form;
  }
  for (int run = 0; run < kRuns; ++run) {
    TSiteDetailsFrm *form = nullptr;
    (run == 0 ? siteFirst : site).push_back(BenchTimed([&] { form = openPainted<TSiteDetailsFrm>(1); }));
    auto *owner = form->findChild<TLookupComboBox *>(QStringLiteral("OwnerCompanyIDcmb"));
    BenchExpect(owner && owner->currentText() == QStringLiteral("Company ") + QString::fromLatin1(
                                                                         QCryptographicHash::hash("5", QCryptographicHash::Md5).toHex()),
                "The site form does not show its owner.");
    BenchExpect(!cache.Holds(QStringLiteral("Company_List_Owners")) && !cache.Holds(QStringLiteral("Company_List_All")),
                "The site form read a whole company list.");
    if (run == kRuns - 1) {
      auto *water = form->findChild<TLookupComboBox *>(QStringLiteral("WaterCompanyIDcmb"));
      water->SetReadOnly(false); // as in an edit
      const char *const typed[] = {"c", "co", "company 1", "company 12", "company ff", "company 0a1"};
      for (int again = 0; again < BenchSize(3, 1); ++again)
        for (const char *text : typed) {
          search.push_back(BenchTimed([&] { water->Search(QString::fromLatin1(text)); }));
          BenchExpect(water->IsDroppedDown() && water->ListSource()->RecordCount() >= 1 &&
                          water->ListSource()->RecordCount() <= 51,
                      "A search did not read a page.");
        }
      water->hidePopup();
      QApplication::processEvents();
    }
    delete form;
  }

  std::printf("%-58s %8s %8s %8s\n", "forms on 100,000 companies", "min ms", "median", "max");
  PrintSpread("company form, the session's first (reads its lists)", companyFirst);
  PrintSpread("company form, opened again, painted", company, 50);
  PrintSpread("site form, the session's first (reads its lists)", siteFirst);
  PrintSpread("site form, opened again, painted", site, 50);
  PrintSpread("a company field searched as the user types", search, 50);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kCompanies).toUtf8();
  return RunBench("form_open_bench", kDatabase,
                  "Filling 100,000 companies with their main contacts...", data.constData(), Measure);
}
