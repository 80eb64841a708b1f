#include "BenchJobForm.h"

#include "BenchServer.h"
#include "FrmJobDetails.h"
#include "TemplateFrmMaintenance.h"

#include <QApplication>
#include <QTabWidget>

namespace {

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
ANALYZE;
UPDATE "Plendrik" SET "ConfirmSave" = false, "ConfirmCancel" = false;
)SQL";

} // namespace

int BenchJobFormRuns() { return BenchSize(10, 1); }

int RunJobFormBench(int argc, char **argv, const char *name, const char *filling, const char *more,
                    const std::function<void(TADOConnection &owner, TBenchSession &session, TJobDetailsFrm &form)>
                        &measure) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString database =
      QStringLiteral("tavimor_%1_%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
  const QByteArray data = (QString::fromUtf8(kJobs) + QString::fromUtf8(more) + QString::fromUtf8(kFinish))
                              .arg(BenchSize(1000000, 3000))
                              .toUtf8();
  return RunBench(name, database, filling, data.constData(), [&](TADOConnection &owner, TBenchSession &session) {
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
