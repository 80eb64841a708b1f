// The job's assets tab on 1,000,000 jobs: a job working on 1,000 assets,
// which carry 2,000 defects (half of them repaired), shows its assets tab
// (the job loaded with the tab in front and its list read), and marks every
// asset inspected with "Maintained - Check All" inside the job's edit (each
// asset's outstanding defects counted, the list read again). Runs as a
// logged-in member of the client group against TAVIMOR_BENCH_SERVER on a
// copy of TAVIMOR_BENCH_TEMPLATE (see BenchServer.h); the assets are made
// by the set-up as the owner. The goals are under 100 ms and 200 ms
// (median).

#include "ADODataSet.h"
#include "BenchJobForm.h"
#include "BenchServer.h"
#include "Connection.h"
#include "FrmJobDetails.h"
#include "JobAssetsPage.h"
#include "TemplateFrmMaintenance.h"

#include <QAction>
#include <QTabWidget>
#include <cstdio>
#include <vector>

namespace {

// Besides the jobs: job 3's 1,000 assets at its site, two defects on each,
// the second repaired, and one asset on every thousandth job.
const char *const kData = R"SQL(
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID")
SELECT a, 'A' || a, 'Asset ' || a, (SELECT j."SiteID" FROM "Job" j WHERE j."JobID" = 3)
FROM generate_series(1, 1000) a;
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID", "JobAssetDesc")
SELECT a, 3, a, 'Quarterly' FROM generate_series(1, 1000) a;
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID")
SELECT 1000 + j / 1000, j, 1 FROM generate_series(1000, %1, 1000) j WHERE j <> 3;
INSERT INTO "JobAssetDefect" ("JobAssetDefectID", "JobAssetID", "AssetID", "DefectDesc", "CompletedDate")
SELECT d, 1 + (d - 1) % 1000, 1 + (d - 1) % 1000, 'Defect ' || d,
       CASE WHEN d > 1000 THEN timestamp '2024-01-01' END
FROM generate_series(1, 2000) d;
)SQL";

void Measure(TADOConnection &setup, TBenchSession &, TJobDetailsFrm &jobForm) {
  TJobDetailsFrm *form = &jobForm;
  TJobAssetsPage &page = *form->AssetsPage;
  const int runs = BenchJobFormRuns();

  const std::vector<double> tab = TimeJobOpening(
      *form, 3, [&] { form->JobPageControl->setCurrentWidget(form->AssetsTS); },
      [&] {
        BenchExpect(page.JobAssetSP->RecordCount() == 1000 &&
                        form->JobPageControl->tabText(form->JobPageControl->indexOf(form->AssetsTS)) ==
                            QStringLiteral("Assets (1000)"),
                    "the job's 1,000 assets read and counted on the tab");
      });

  form->EditAction->trigger();
  BenchExpect(form->FormState == fsEdit, "the job is in edit");
  std::vector<double> checkAll;
  for (int run = 0; run < runs; ++run) {
    // Back to unmarked inside the edit, through the server's writer.
    form->JobConnection->Exec(QStringLiteral(
        "SELECT count(*) FROM \"JobAsset\" a, \"sa_Row_Update\"('JobAsset', '{JobAssetID}', "
        "ARRAY[a.\"JobAssetID\"::text], '{Maintained,Defect}', '{false,NULL}', '{}', '{}', '{}') w "
        "WHERE a.\"JobID\" = 3"));
    page.JobAssetSP->Requery();
    checkAll.push_back(BenchTimed([&] { page.MaintainedCheckAllAction->trigger(); }));
    const PgResult marked = form->JobConnection->Exec(
        QStringLiteral("SELECT count(*) FILTER (WHERE \"Maintained\" AND \"Defect\") FROM \"JobAsset\" "
                       "WHERE \"JobID\" = 3"));
    BenchExpect(QByteArray(marked.Value(0, 0)) == "1000" && page.JobAssetSP->RecordCount() == 1000 &&
                    page.JobAssetSP->FieldByName(u"InspectionResult").AsString() == QStringLiteral("Fail"),
                "every asset inspected, each with its outstanding defect");
  }
  form->CancelAction->trigger();
  BenchExpect(form->FormState == fsBrowse, "the edit is cancelled");
  BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"JobAsset\" WHERE \"Maintained\"")) == 0,
              "the job's Cancel takes the marks back");

  std::printf("%-58s %8s %8s %8s\n", "job assets", "min ms", "median", "max");
  PrintSpread("assets tab of a job with 1,000 assets", tab, 100);
  PrintSpread("Maintained - Check All on 1,000 assets, 2,000 defects", checkAll, 200);
}

} // namespace

int main(int argc, char **argv) {
  return RunJobFormBench(argc, argv, "job_assets_bench", "Filling %1 jobs with assets...", kData, Measure);
}
