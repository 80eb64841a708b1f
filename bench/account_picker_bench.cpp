// The account picker over 100,000 active accounts of 8 segments: how long
// it takes to open (segments, their values and the first page of the list)
// and to refilter after each keystroke in the code and description filters
// and after a segment value is chosen, each from the user's action to the
// grid repainted. Runs against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goals are under 150 ms to
// open and under 50 ms per keystroke.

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
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_account_picker_bench_%1").arg(QCoreApplication::applicationPid());

void Admin(const QString &sql) {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(sql);
}

// Stops the benchmark when the list does not hold what the database says
// it must: a fast wrong answer is no figure.
void Check(const char *what, int listed, int expected) {
  if (listed != expected)
    throw std::runtime_error(std::string(what) + ": " + std::to_string(listed) + " rows listed, " +
                             std::to_string(expected) + " expected");
}

int Count(TADOConnection &c, const QString &where) {
  const PgResult r = c.Exec(QStringLiteral("SELECT least(count(*), 1000) FROM \"Account\" a WHERE NOT a.\"InActive\" AND ") +
                            where);
  return QByteArray(r.Value(0, 0)).toInt();
}

std::vector<double> Ms(const std::vector<qint64> &ns) {
  std::vector<double> ms;
  for (qint64 n : ns)
    ms.push_back(n / 1e6);
  return ms;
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
  BenchDropSmokeFlag(argc, argv);
  const int accounts = argc > 1 ? std::max(1000, atoi(argv[1])) : BenchSize(100000, 1000);
  PrintBenchServer();
  const QString source = BenchTemplate();
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(source))));

  int result = 0;
  try {
    TMainDM dm;
    MainDM = &dm;
    {
      TADOConnection owner;
      owner.SetConnectionString(BenchServerFor(kDatabase));
      owner.Open();
      BenchAddUser(owner);
    }
    // As a logged-in member of the client group, as users work.
    dm.ADOConnection->SetConnectionString(BenchClientFor(kDatabase));
    dm.ADOConnection->Open();
    BenchLogIn(*dm.ADOConnection);
    dm.UserID = 900;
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
    for (int run = 0; run < BenchSize(7, 1); ++run) {
      QElapsedTimer timer;
      timer.start();
      TAccountSelectDlg dlg;
      dlg.show();
      dlg.AccountGrid->viewport()->repaint();
      opens.push_back(timer.nsecsElapsed());
      openRows = dlg.AccountListSP->RecordCount();
    }
    Check("open", openRows, Count(*dm.ADOConnection, QStringLiteral("true")));
    PrintSpread("open (segments, values, first 1000 rows)", Ms(opens), 150);

    TAccountSelectDlg dlg;
    dlg.show();
    std::vector<std::function<void()>> codeKeys;
    for (QChar key : QStringLiteral("0001234"))
      codeKeys.push_back([&dlg, key] { QTest::keyClick(dlg.AccountCodeEdit, key.toLatin1()); });
    const std::vector<qint64> code = TimeSteps(dlg, codeKeys);
    Check("code", dlg.AccountListSP->RecordCount(), Count(*dm.ADOConnection, QStringLiteral("a.\"AccountCode\" LIKE '0001234%'")));
    PrintSpread("code typed, per keystroke", Ms(code), 50);
    dlg.AccountCodeEdit->clear();

    std::vector<std::function<void()>> descriptionKeys;
    for (QChar key : QStringLiteral("ab12cd"))
      descriptionKeys.push_back([&dlg, key] { QTest::keyClick(dlg.AccountDescriptionEdit, key.toLatin1()); });
    const std::vector<qint64> description = TimeSteps(dlg, descriptionKeys);
    Check("description", dlg.AccountListSP->RecordCount(),
          Count(*dm.ADOConnection, QStringLiteral("a.\"AccountDescription\" ILIKE '%ab12cd%'")));
    PrintSpread("description typed, per keystroke", Ms(description), 50);
    dlg.AccountDescriptionEdit->clear();

    std::vector<std::function<void()>> segmentChoices;
    for (int s = 0; s < 8; ++s)
      segmentChoices.push_back([&dlg, s] { dlg.SegmentCombos[s]->setCurrentIndex(3); });
    const std::vector<qint64> segments = TimeSteps(dlg, segmentChoices);
    Check("segments", dlg.AccountListSP->RecordCount(),
          Count(*dm.ADOConnection, QStringLiteral("a.\"AccountSegmentID1\" = 102 AND a.\"AccountSegmentID2\" = 202 "
                                                  "AND a.\"AccountSegmentID3\" = 302 AND a.\"AccountSegmentID4\" = 402 "
                                                  "AND a.\"AccountSegmentID5\" = 502 AND a.\"AccountSegmentID6\" = 602 "
                                                  "AND a.\"AccountSegmentID7\" = 702 AND a.\"AccountSegmentID8\" = 802")));
    PrintSpread("segment value chosen, per segment", Ms(segments), 50);
    MainDM = nullptr;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "account_picker_bench: %s\n", e.what());
    result = 1;
  }
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  return result;
}
