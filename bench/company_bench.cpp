// The company register with 100,000 companies and 500,000 contacts: a
// begins-with search by name into the result grid, opening the company form
// on a company with 200 contacts and 50 addresses (on its details page, the
// other tabs counting their rows), then showing its contacts page, opening
// it on a company with a logo of 20 MB, and merging a company that 50,000
// rows refer to. Runs against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (default
// tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/company_bench
// Prints the min, median and max of each over several runs, with its target.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "Exceptions.h"
#include "FrmCompanyDetails.h"
#include "MessageService.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_company_bench_%1").arg(QCoreApplication::applicationPid());

// Company 1,000,000 has 200 contacts and 50 addresses; companies 2,000,001
// and up are merged away, each referred to by 50,000 rows. The table of
// references is declared before the rows go in: a table's rights are
// applied with ALTER TABLE, which waits for no pending foreign-key checks.
const char *const kSchema = R"SQL(
CREATE TABLE "BenchCompanyRef" (
  "BenchCompanyRefID" integer PRIMARY KEY,
  "CompanyID" integer REFERENCES "Company"
);
CREATE INDEX "BenchCompanyRef_CompanyID" ON "BenchCompanyRef" ("CompanyID");
SELECT "sa_Declare_TableRights"('BenchCompanyRef', 'TCompanyDetailsFrm', 'MergeAction');
SELECT "sa_ClientAccess_Apply"();
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (1000000, 'Big Company');
INSERT INTO "Company" ("CompanyID", "CompanyName", "CompanyStatusID")
SELECT 1000000 + i, 'Company ' || md5(i::text), NULL FROM generate_series(1, %1) i;
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT 1000000 + i, 1000000 + i, 1 + i % 6 FROM generate_series(1, %1) i;
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (3000000, 1000000, 1);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID", "MainContact")
SELECT 1000000 + i, 1000001 + (i % %1), 'First' || i, 'Last' || md5(i::text), 1, i < %1
FROM generate_series(0, %1 * 5 - 201) i;
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID")
SELECT 3000000 + i, 1000000, 'First' || i, 'Big' || i, 1 FROM generate_series(1, 200) i;
INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "AddressDesc", "Suburb")
SELECT 1000000 + i, 1000000, 'Address ' || i, 'Suburb ' || i FROM generate_series(1, 50) i;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "MaxSearchResults" = 1000, "ConfirmSave" = false;
)SQL";

const int kCompanies = BenchSize(100000, 1000);
const int kRuns = BenchSize(10, 1);
// The rows that refer to each merged company.
const int kReferences = BenchSize(50000, 500);
// The logo's side in pixels: a little over 20 MB as a JPEG of noise.
const int kLogoSide = BenchSize(3300, 300);

// A JPEG of noise, which barely compresses: a picture of 3300 x 3300 pixels
// stores as a little over 20 MB.
QByteArray LargeLogo() {
  QImage noise(kLogoSide, kLogoSide, QImage::Format_RGB32);
  quint32 seed = 7;
  for (int y = 0; y < noise.height(); ++y) {
    auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x)
      line[x] = (seed = seed * 1664525u + 1013904223u);
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  noise.save(&buffer, "JPEG", 100);
  return jpeg;
}

void Measure(TADOConnection &setup, TBenchSession &session) {
  TMainDM &dm = session.dm;

  std::vector<double> search, open, contacts, merge;

  auto *form = new TCompanyDetailsFrm;
  const char *prefixes[] = {"company a", "company 1f", "company c3", "company 0", "company e7b"};
  for (const char *prefix : prefixes) {
    form->ChooseSearchField(1, QStringLiteral("CompanyName"));
    form->SetSearchCondition(1, 0);
    form->Clauses[0].StringSearch->setText(QString::fromUtf8(prefix));
    search.push_back(BenchTimed([&] { form->GoBtn->click(); }));
    if (form->sa_SearchResults_DS->IsEmpty())
      throw Exception(QStringLiteral("The search found nothing."));
  }
  delete form;

  // The form opens on its details; the lists of the other pages are read
  // when their page shows, their tabs count their rows meanwhile.
  const auto tab = [&](QWidget *page) { return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page)); };
  for (int run = 0; run < kRuns; ++run) {
    open.push_back(BenchTimed([&] {
      form = new TCompanyDetailsFrm;
      form->SetPrimaryID(1000000);
      form->SetFormState(fsBrowse);
    }));
    if (tab(form->ContactsTS) != QStringLiteral("Contacts (200)") || tab(form->AddressesTS) != QStringLiteral("Addresses  (50)"))
      throw Exception(QStringLiteral("The company did not open whole."));
    contacts.push_back(BenchTimed([&] { form->DetailsPageControl->setCurrentWidget(form->ContactsTS); }));
    if (form->CompanyContactSP->RecordCount() != 200 || form->CompanyAddressSP->RecordCount() != 50)
      throw Exception(QStringLiteral("The contacts page did not show whole."));
    delete form;
  }

  // Save of an edited company with its 200 contacts and 50 addresses: the
  // program's own save, from Save to the form back in browse.
  std::vector<double> save;
  form = new TCompanyDetailsFrm;
  form->SetPrimaryID(1000000);
  form->SetFormState(fsBrowse);
  for (int run = 0; run < kRuns; ++run) {
    form->EditAction->trigger();
    BenchExpect(form->FormState == fsEdit, "the company is in edit");
    const QString web = QStringLiteral("www.saved-%1.example").arg(run);
    form->CompanyDetailsSP->Edit();
    form->CompanyDetailsSP->FieldByName(u"WebAddress").SetValue(web);
    save.push_back(BenchTimed([&] { form->SaveAction->trigger(); }));
    BenchExpect(form->FormState == fsBrowse, "the company is saved");
    BenchExpect(QString::fromUtf8(setup.Exec(QStringLiteral("SELECT \"WebAddress\" FROM \"Company\" "
                                                            "WHERE \"CompanyID\" = 1000000"))
                                      .Value(0, 0)) == web,
                "the company row holds what was typed");
    BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"CompanyContact\" WHERE \"CompanyID\" = 1000000")) ==
                    200,
                "its contacts are all kept");
  }
  delete form;

  const QByteArray logo = LargeLogo();
  BenchExpect(logo.size() > BenchSize(20 * 1000 * 1000, 100 * 1000), "a logo of over 20 MB");
  setup.Exec(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\", \"CompanyLogo\") "
                            "VALUES (999999, 'Logo Company', $1)"),
             {SqlParam::Binary(logo, 17)});
  setup.Execute(QStringLiteral("INSERT INTO \"CompanyCompType\" (\"CompanyCompTypeID\", \"CompanyID\", "
                               "\"CompTypeID\") VALUES (999999, 999999, 1)"));
  // The company row alone, the same call both ways: as SQL text its rows
  // come as text (bytea in hex), as a procedure in binary.
  std::vector<double> rowText, rowBinary;
  for (int run = 0; run < kRuns; ++run) {
    TADOQuery text;
    text.SetConnection(dm.ADOConnection);
    text.SetSQL(QStringLiteral("SELECT * FROM \"Company_Detail_ByCompanyID\"(:CompanyID)"));
    text.Parameters().ParamByName(u"CompanyID").SetValue(999999);
    rowText.push_back(BenchTimed([&] { text.Open(); }));
    BenchExpect(text.FieldByName(u"CompanyLogo").AsBytes().size() == logo.size(), "the logo read whole as text");
    TADOStoredProc binary;
    binary.SetConnection(dm.ADOConnection);
    binary.SetProcedureName(QStringLiteral("Company_Detail_ByCompanyID"));
    binary.Parameters().ParamByName(u"@CompanyID").SetValue(999999);
    rowBinary.push_back(BenchTimed([&] { binary.Open(); }));
    BenchExpect(binary.FieldByName(u"CompanyLogo").AsBytes().size() == logo.size(), "the logo read whole in binary");
  }

  std::vector<double> logoOpen;
  for (int run = 0; run < kRuns; ++run) {
    logoOpen.push_back(BenchTimed([&] {
      form = new TCompanyDetailsFrm;
      form->SetPrimaryID(999999);
      form->SetFormState(fsBrowse);
    }));
    BenchExpect(form->CompanyLogo->pixmap().size() == QSize(kLogoSide, kLogoSide), "the logo shown whole");
    delete form;
  }

  for (int run = 0; run < BenchSize(3, 1); ++run) {
    const int from = 2000001 + run;
    setup.Exec(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES ($1, 'Duplicate')"),
               {SqlParam::Text(QByteArray::number(from))});
    setup.Exec(QStringLiteral("INSERT INTO \"BenchCompanyRef\" SELECT $2::integer * $3::integer + i, $1::integer "
                              "FROM generate_series(1, $3::integer) i"),
               {SqlParam::Text(QByteArray::number(from)), SqlParam::Text(QByteArray::number(run)),
                SqlParam::Text(QByteArray::number(kReferences))});
    setup.Execute(QStringLiteral("ANALYZE \"BenchCompanyRef\""));
    merge.push_back(BenchTimed([&] {
      dm.ADOConnection->Exec(QStringLiteral("SELECT \"Action_MergeRecord\"(0, $1, 1000000)"),
                             {SqlParam::Text(QByteArray::number(from))});
    }));
    const PgResult moved = setup.Exec(
        QStringLiteral("SELECT count(*) FROM \"BenchCompanyRef\" WHERE \"CompanyID\" = 1000000"));
    if (QByteArray(moved.Value(0, 0)).toInt() != kReferences * (run + 1))
      throw Exception(QStringLiteral("The merge moved the wrong number of rows."));
  }

  std::printf("%-58s %8s %8s %8s\n", "company register", "min ms", "median", "max");
  PrintSpread("begins-with search by name, first rows in the grid", search, 100);
  PrintSpread("open a company with 200 contacts, 50 addresses", open, 150);
  PrintSpread("then show its contacts (their lists and lookups)", contacts);
  PrintSpread("save an edited company with 200 contacts", save, 100);
  PrintSpread("the company row with a 20 MB logo, read as text", rowText);
  PrintSpread("the company row with a 20 MB logo, read in binary", rowBinary);
  PrintSpread("open a company with a logo of 20 MB, the logo shown", logoOpen);
  PrintSpread("merge a company referred to by 50,000 rows", merge, 2000);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray schema = QString::fromUtf8(kSchema).arg(kCompanies).toUtf8();
  return RunBench("company_bench", kDatabase, "Filling 100,000 companies and 500,000 contacts...", schema.constData(),
                  Measure);
}
