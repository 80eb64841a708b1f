/*
 * Runs a benchmark of the job form against a database filled with generated rows. RunJobFormBench
 * reads the job count, starts Qt and hands RunBench the data script with a callback that creates
 * the form, passes it to the caller's measure function and deletes it. TimeJobOpening is for use
 * inside such a measurement and returns one time in milliseconds per run. The job count must be
 * taken from the command line before the script is built, since both share it through one static
 * variable.
 */
#include "BenchJobForm.h"

#include "BenchServer.h"
#include "FrmJobDetails.h"
#include "TemplateFrmMaintenance.h"

#include <QApplication>
#include <QLocale>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Values follow from the row number, so runs with the same count get the same jobs: job 3 has
// status 1, client company 4 and site 4.
const char *const kJobs = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true), (2, 2, 'Issued', 1, false), (3, 3, 'Closed', 1, false);
INSERT INTO "Company" ("CompanyID", "CompanyName") SELECT c, 'Company ' || c FROM generate_series(1, 300) c;
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") SELECT s, 'Site ' || s, 1 + s % 200
FROM generate_series(1, 2000) s;
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID", "CallerName", "JobDesc", "ReceivedDate")
SELECT i, 1 + i % 3, 1 + i % 200, 1 + i % 2000, 'Caller ' || md5(i::text), 'Work ' || i,
       timestamp '2020-01-01' + (i % 2000) * interval '1 day'
FROM generate_series(1, %1) i;
)SQL";

const char *const kFinish = R"SQL(
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
UPDATE "Plendrik" SET "ConfirmSave" = false, "ConfirmCancel" = false;
)SQL";

int jobCount = 0;

// Takes --jobs N off the command line.
void takeJobCount(int &argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    // A --jobs with nothing after it is left in place.
    if (std::strcmp(argv[i], "--jobs") != 0 || i + 1 >= argc)
      continue;
    jobCount = std::atoi(argv[i + 1]);
    if (jobCount <= 0) {
      std::fprintf(stderr, "--jobs needs a number of jobs above 0\n");
      std::exit(2);
    }
    // The copy includes the null that ends argv: with argc 4 and --jobs at 1, argv[3] moves to 1
    // and the null to 2.
    for (int j = i; j + 2 <= argc; ++j)
      argv[j] = argv[j + 2];
    argc -= 2;
    return;
  }
}

} // namespace

int BenchJobFormRuns() { return BenchSize(10, 1); }

int BenchJobCount() { return jobCount > 0 ? jobCount : BenchSize(1000000, 3000); }

int RunJobFormBench(int argc, char **argv, const char *name, const char *filling, const char *more,
                    const std::function<void(TADOConnection &owner, TBenchSession &session, TJobDetailsFrm &form)>
                        &measure) {
  // Qt picks its platform when QApplication is constructed, so this must come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  takeJobCount(argc, argv);
  QApplication app(argc, argv);
  const QString database =
      QStringLiteral("tavimor_%1_%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
  // The parts are joined before arg, so a %1 in more also becomes the job count.
  const QByteArray data = (QString::fromUtf8(kJobs) + QString::fromUtf8(more) + QString::fromUtf8(kFinish))
                              .arg(BenchJobCount())
                              .toUtf8();
  const QByteArray fillingText = QString::fromUtf8(filling).arg(QLocale(QLocale::English).toString(BenchJobCount())).toUtf8();
  return RunBench(name, database, fillingText.constData(), data.constData(), [&](TADOConnection &owner, TBenchSession &session) {
    auto *form = new TJobDetailsFrm;
    form->SetFormState(fsBrowse);
    measure(owner, session, *form);
    delete form;
  });
}

std::vector<double> TimeJobOpening(TJobDetailsFrm &form, qint64 job, const std::function<void()> &show,
                                   const std::function<void()> &check) {
  std::vector<double> ms;
  for (int run = 0; run < BenchJobFormRuns(); ++run) {
    // Leaving the job and resetting the page stay outside the timing.
    form.SetPrimaryID(-1);
    form.JobPageControl->setCurrentWidget(form.JobDetailsTS);
    ms.push_back(BenchTimed([&] {
      form.SetPrimaryID(job);
      form.SetFormState(fsBrowse);
      if (show)
        show();
    }));
    check();
  }
  return ms;
}
