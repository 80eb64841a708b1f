// The alerts dialog on 200,000 outstanding schedule months (20,000
// schedules, ten months each): opened, from the lists read to its first
// page of schedule months shown, and then the count of them all arriving in
// the tab's caption. Runs as a logged-in member of the client group against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE (see
// BenchServer.h). The goal is under 300 ms to the first page.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "BenchSession.h"
#include "DlgAutoSchedulePrompt.h"

#include <QApplication>
#include <QTabWidget>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_alerts_dialog_bench_%1").arg(QCoreApplication::applicationPid());
const int kSchedules = BenchSize(20000, 100);
constexpr int kMonths = 10;

const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'City Council'), (8, 'Coolair');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 7);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceProviderCompanyID", "ClientID",
                        "ScheduleStartDate")
SELECT s, 'Schedule ' || s, 41, 8, 7, '2025-01-01' FROM generate_series(1, %1) s;
INSERT INTO "Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
SELECT 1, s, (date '2025-01-01' + m * interval '1 month')::date
FROM generate_series(1, %1) s, generate_series(0, %2 - 1) m;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &owner, TBenchSession &) {
  BenchExpect(BenchNumber(owner, QStringLiteral("SELECT count(*) FROM \"Alert\" WHERE \"AlertTypeID\" = 1 "
                                                "AND \"JobID\" IS NULL")) == qint64(kSchedules) * kMonths,
              "the outstanding schedule months");
  const QString total = QStringLiteral("Schedules (%1)").arg(qint64(kSchedules) * kMonths);
  std::vector<double> first, counted;
  for (int run = 0; run < BenchSize(7, 1); ++run) {
    std::unique_ptr<TAutoSchedulePromptDlg> dialog;
    first.push_back(BenchTimed([&] { dialog = std::make_unique<TAutoSchedulePromptDlg>(); }));
    TMemTable &table = *dialog->MemTbls[TAutoSchedulePromptDlg::alSchedule];
    BenchExpect(table.RecordCount() == TAutoSchedulePromptDlg::SchedulePageSize, "the first page of schedule months");
    BenchExpect(table.ValueAt(0, table.FieldByName(u"ScheduleID").Index()).toInt() == 1,
                "the first schedule month by month and schedule");
    QTabWidget &tabs = *dialog->AlertPageControl;
    counted.push_back(BenchTimed([&] {
      for (int pass = 0; pass < 1000 && tabs.tabText(TAutoSchedulePromptDlg::alSchedule) != total; ++pass)
        QApplication::processEvents();
    }));
    BenchExpect(tabs.tabText(TAutoSchedulePromptDlg::alSchedule) == total, "the count of every schedule month");
  }
  std::printf("%-58s %8s %8s %8s\n", "alerts dialog (client login)", "min ms", "median", "max");
  PrintSpread("200,000 schedule months: first page shown", first, 300);
  PrintSpread("200,000 schedule months: then their count in the caption", counted, 300);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kSchedules).arg(kMonths).toUtf8();
  return RunBench("alerts_dialog_bench", kDatabase, "Filling 200,000 schedule months...", data.constData(), Measure);
}
