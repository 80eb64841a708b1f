// The account picker over 100,000 active accounts of 8 segments: how long
// it takes to open (segments, their values and the first page of the list)
// and to refilter after each keystroke in the code and description filters
// and after a segment value is chosen. Runs against TAVIMOR_BENCH_SERVER on
// a copy of TAVIMOR_BENCH_TEMPLATE (default tavimor_template, which ctest
// leaves on its test server), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/account_picker_bench
// The goals are under 150 ms to open and under 50 ms per keystroke.

#include "ADODataSet.h"
#include "BenchServer.h"
#include "Connection.h"
#include "DMMain.h"
#include "DataSet.h"
#include "DlgAccountSelect.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_account_picker_bench_%1").arg(QCoreApplication::applicationPid());

void Admin(const QString &sql) {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(sql);
}

void Report(const char *what, std::vector<qint64> runs, int rows) {
  std::sort(runs.begin(), runs.end());
  std::printf("%-40s min %6.1f ms  median %6.1f ms  max %6.1f ms  (%d rows listed)\n", what, runs.front() / 1e6,
              runs[runs.size() / 2] / 1e6, runs.back() / 1e6, rows);
}

// Times each step, measured from the keystroke to the grid repainted; the
// rows listed after the last step are reported with them.
std::vector<qint64> TimeSteps(TAccountSelectDlg &dlg, const std::vector<std::function<void()>> &steps) {
  std::vector<qint64> runs;
  for (const auto &step : steps) {
    QElapsedTimer timer;
    timer.start();
    step();
    dlg.AccountGrid->viewport()->repaint();
    runs.push_back(timer.nsecsElapsed());
  }
  return runs;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int accounts = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
  const QByteArray templ = qgetenv("TAVIMOR_BENCH_TEMPLATE");
  const QString source = templ.isEmpty() ? QStringLiteral("tavimor_template") : QString::fromUtf8(templ);
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(source))));

  int result = 0;
  try {
    TMainDM dm;
    MainDM = &dm;
    dm.ADOConnection->SetConnectionString(BenchServerFor(kDatabase));
    dm.ADOConnection->Open();
    dm.UserID = 1;
    // Eight segments of 20 values each; account i takes value (i / 20^k) % 20
    // of segment k+1, so every segment value is shared by 1/20 of them.
    dm.ADOConnection->Execute(QStringLiteral(R"SQL(
INSERT INTO "LU_Segment" SELECT s, 'Segment ' || s, 4 FROM generate_series(1, 8) s;
INSERT INTO "LU_AccountSegment" ("AccountSegmentID", "SegmentID", "AccountSegmentCode", "AccountSegmentDesc")
SELECT s * 100 + v, s, lpad(v::text, 4, '0'), 'Value ' || v || ' of ' || s
FROM generate_series(1, 8) s, generate_series(0, 19) v;
)SQL"));
    dm.ADOConnection->Exec(QStringLiteral(R"SQL(
INSERT INTO "Account" ("AccountID", "AccountSegmentID1", "AccountSegmentID2", "AccountSegmentID3",
  "AccountSegmentID4", "AccountSegmentID5", "AccountSegmentID6", "AccountSegmentID7", "AccountSegmentID8",
  "AccountCode", "AccountDescription")
SELECT i, 100 + i % 20, 200 + (i / 20) % 20, 300 + (i / 400) % 20, 400 + (i / 8000) % 20, 500 + i % 19,
       600 + i % 17, 700 + i % 13, 800 + i % 11,
       lpad(i::text, 7, '0'), 'Account ' || md5(i::text)
FROM generate_series(1, $1::integer) i
)SQL"),
                           {SqlParam::Text(QByteArray::number(accounts))});
    dm.ADOConnection->Execute(QStringLiteral("ANALYZE \"Account\"; ANALYZE \"LU_AccountSegment\""));

    std::vector<qint64> opens;
    int openRows = 0;
    for (int run = 0; run < 7; ++run) {
      QElapsedTimer timer;
      timer.start();
      TAccountSelectDlg dlg;
      dlg.show();
      dlg.AccountGrid->viewport()->repaint();
      opens.push_back(timer.nsecsElapsed());
      openRows = dlg.AccountListSP->RecordCount();
    }
    Report("open", opens, openRows);

    TAccountSelectDlg dlg;
    dlg.show();
    std::vector<std::function<void()>> codeKeys;
    for (QChar key : QStringLiteral("0001234"))
      codeKeys.push_back([&dlg, key] { QTest::keyClick(dlg.AccountCodeEdit, key.toLatin1()); });
    const std::vector<qint64> code = TimeSteps(dlg, codeKeys);
    Report("code typed, per keystroke", code, dlg.AccountListSP->RecordCount());
    dlg.AccountCodeEdit->clear();

    std::vector<std::function<void()>> descriptionKeys;
    for (QChar key : QStringLiteral("ab12cd"))
      descriptionKeys.push_back([&dlg, key] { QTest::keyClick(dlg.AccountDescriptionEdit, key.toLatin1()); });
    const std::vector<qint64> description = TimeSteps(dlg, descriptionKeys);
    Report("description typed, per keystroke", description, dlg.AccountListSP->RecordCount());
    dlg.AccountDescriptionEdit->clear();

    std::vector<std::function<void()>> segmentChoices;
    for (int s = 0; s < 8; ++s)
      segmentChoices.push_back([&dlg, s] { dlg.SegmentCombos[s]->setCurrentIndex(3); });
    const std::vector<qint64> segments = TimeSteps(dlg, segmentChoices);
    Report("segment value chosen, per segment", segments, dlg.AccountListSP->RecordCount());
    MainDM = nullptr;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "account_picker_bench: %s\n", e.what());
    result = 1;
  }
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  return result;
}
