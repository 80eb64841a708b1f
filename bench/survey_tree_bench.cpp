// A survey template of 5,000 questions opened on the survey form: 500
// top-level questions of nine sub-questions each. Times loading the survey
// as the form does (the survey, its questions and the top level of the
// question tree, sub-questions left unread until a node opens). Runs as a
// logged-in member of the client group against TAVIMOR_BENCH_SERVER on a
// copy of TAVIMOR_BENCH_TEMPLATE, e.g.
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/survey_tree_bench
// The goal is under 100 ms (median).

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "FrmSurveyDetail.h"

#include <QApplication>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_survey_tree_bench_%1").arg(QCoreApplication::applicationPid());

const int kTop = BenchSize(500, 5);
const int kChildren = 9;

const char *const kData = R"SQL(
INSERT INTO "Survey" ("SurveyID", "Name") VALUES (1, 'Building condition');
INSERT INTO "SurveyQuestion" ("SurveyQuestionID", "SurveyID", "Question", "ReferenceNo", "OrderIndex", "AnswerTypeID",
                              "ParentID")
SELECT t, 1, 'Area ' || t, t::text, t, 1, NULL FROM generate_series(1, %1) t;
INSERT INTO "SurveyQuestion" ("SurveyQuestionID", "SurveyID", "Question", "ReferenceNo", "OrderIndex", "AnswerTypeID",
                              "ParentID")
SELECT %1 + (t - 1) * %2 + c, 1, 'Item ' || c || ' of area ' || t, t || '.' || c, c, 1, t
FROM generate_series(1, %1) t, generate_series(1, %2) c;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

void Measure(TADOConnection &, TBenchSession &) {
  RegisterSurveyDetailForms();
  TSurveyDetailFrm form;
  form.resize(1350, 750);
  std::vector<double> open;
  for (int run = 0; run < BenchSize(15, 1); ++run) {
    form.SetPrimaryID(-1);
    open.push_back(BenchTimed([&] { form.SetPrimaryID(1); }));
    BenchExpect(form.QuestionTV->topLevelItemCount() == kTop, "The tree does not show every top-level question.");
    BenchExpect(form.QuestionTV->topLevelItem(kTop - 1)->childCount() == 0,
                "Sub-questions were read before their question opened.");
    BenchExpect(form.SurveyQuestionSP->RecordCount() == kTop * (1 + kChildren),
                "The survey's questions are not all read.");
  }

  std::printf("%-58s %8s %8s %8s\n", "survey template", "min ms", "median", "max");
  PrintSpread("open a survey of 5,000 questions at its top level", open, 100);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = QString::fromUtf8(kData).arg(kTop).arg(kChildren).toUtf8();
  return RunBench("survey_tree_bench", kDatabase, "Filling a survey template of 5,000 questions...", data.constData(),
                  Measure);
}
