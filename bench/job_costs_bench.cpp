// The job's costs on 1,000,000 jobs: a job with 500 labour lines, 500
// additional costs and 50 stock lines shows its costs tab (the job loaded
// with the tab in front, its summary and lists read); the stock, labour and
// additional-cost line dialogs open on a line inside the job's edit (the
// labour line with its technician's work types and its supplier's rates,
// the cost line with its cost types); the totals recompute after a
// change (the summary read again on the job's connection, and the footer
// totals of the stock lines); and a job with 50 labour lines, 50 costs, 20
// assets and 100 notifications opens. Runs as a logged-in member of the
// client group against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (see BenchServer.h); the lines are made by the
// set-up as the owner. The goals are under 100 ms, 50 ms, 10 ms and 150 ms
// (median).

#include "ADODataSet.h"
#include "BenchJobForm.h"
#include "BenchServer.h"
#include "ColumnTotals.h"
#include "Connection.h"
#include "DlgInventory.h"
#include "FrmJobDetails.h"
#include "JobAdditionalCostDlg.h"
#include "JobCostsTab.h"
#include "JobLabourDlg.h"
#include "TemplateFrmMaintenance.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <cstdio>
#include <vector>

namespace {

// Besides the jobs (%1 of them): the lines, their store, supplier and rates,
// and job 2's assets and notifications.
const char *const kData = R"SQL(
INSERT INTO "LU_CostStatus" ("CostStatusID", "CostStatusDesc") VALUES (1, 'Entered');
INSERT INTO "Store" ("StoreID", "StoreDesc") VALUES (1, 'Main Store');
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES (1, 1, 'A1');
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem", "ChargePerItem")
SELECT i, 'ITEM-' || i, 'Item ' || i, 10 + i % 7, 15 + i % 7 FROM generate_series(1, 200) i;
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand")
SELECT i, i, 1, 100000 FROM generate_series(1, 200) i;
-- The supplier of every line, Company 250: its technician, a work type with
-- two rates from 2023, and its markup tiers on materials.
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") VALUES (1, 'Electrical');
INSERT INTO "LU_RateType" ("RateTypeID", "RateDesc") VALUES (1, 'Normal Hours'), (2, 'Overtime');
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (1, 'Materials');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "DefaultWorkTypeID")
VALUES (1, 250, 'Dana', 'Reid', 1);
INSERT INTO "CompanyWorkType" ("CompanyWorkTypeID", "CompanyID", "WorkTypeID") VALUES (1, 250, 1);
INSERT INTO "CompanyWorkTypeDate" ("CompanyWorkTypeDateID", "CompanyWorkTypeID", "StartDate") VALUES
  (1, 1, timestamp '2023-01-01');
INSERT INTO "CompanyWorkTypeDateRate" ("CompanyWorkTypeDateRateID", "CompanyWorkTypeDateID", "RateTypeID", "CostRate",
                                       "MinimumHour", "MarkupPercent", "ChargeRate") VALUES
  (1, 1, 1, 40, 1, 50, 60), (2, 1, 2, 60, 2, 50, 90);
INSERT INTO "CompanyCostType" ("CompanyCostTypeID", "CompanyID", "CostTypeID") VALUES (1, 250, 1);
INSERT INTO "CompanyCostTypeRate" ("CompanyCostTypeRateID", "CompanyCostTypeID", "StartAmount", "MarkupPercent")
VALUES (1, 1, 0, 50), (2, 1, 1000, 25);
-- Labour and additional costs over every thousandth job, and the two jobs
-- measured: job 1 with 500 of each and 50 stock lines, job 2 with 50 of
-- each, 20 assets and 100 notifications.
INSERT INTO "JobLabour" ("JobID", "LabourDate", "Hours", "Minutes", "CostRate", "ChargeRate", "CostExTax",
                         "CostTax", "CostIncTax", "ChargeExTax", "ChargeTax", "ChargeIncTax", "SupplierCompanyID",
                         "CompanyContactID", "WorkTypeID", "RateTypeID")
SELECT j, timestamp '2024-01-01' + l * interval '1 hour', 1 + l % 3, 15 * (l % 4), 40, 60, 40 + l % 9,
       4, 44 + l % 9, 60 + l % 9, 6, 66 + l % 9, 250, 1, 1, 1
FROM (SELECT 1 AS j, generate_series(1, 500) AS l
      UNION ALL SELECT 2, generate_series(1, 50)
      UNION ALL SELECT j, 1 FROM generate_series(1000, %1, 1000) j) v;
INSERT INTO "JobAdditionalCost" ("JobID", "CostDate", "Description", "Qty", "CostPerItem", "NetCost", "CostGST",
                                 "GrossCost", "MarkupPercent", "NetCharge", "ChargeGST", "ChargeTotal",
                                 "SupplierCompanyID", "CostTypeID")
SELECT j, timestamp '2024-01-01' + c * interval '1 hour', 'Cost ' || c, 1 + c % 3, 10, 10 * (1 + c % 3), 1 + c % 3,
       11 * (1 + c % 3), 50, 15 * (1 + c % 3), 1.5, 16.5 * (1 + c % 3), 250, 1
FROM (SELECT 1 AS j, generate_series(1, 500) AS c
      UNION ALL SELECT 2, generate_series(1, 50)
      UNION ALL SELECT j, 1 FROM generate_series(1000, %1, 1000) j) v;
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "JobID",
                                      "QtyRequested", "QtyOnHand", "CostPerItem", "CostExTax", "ChargeExTax",
                                      "ChargeIncTax", "DateCreated")
SELECT 1000 + s, 1 + s % 200, 1, 1, 2, -2, 10, 20, 30, 33, timestamp '2024-01-01' + s * interval '1 hour'
FROM generate_series(1, 50) s;
INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc", "GroupDesc") VALUES (1, 'Fire Detection', 'Fire');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc") VALUES (1, 1, 'Policy 1');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "AssetTypeID", "AssetSystemID", "SiteID")
SELECT a, 'A' || a, 'Asset ' || a, 1, 1, 3 FROM generate_series(1, 20) a;
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") SELECT a, 2, a FROM generate_series(1, 20) a;
INSERT INTO "JobNotification" ("JobNotificationID", "JobID", "DateSent", "NotificationSubject", "NotificationMessage")
SELECT n, 2, timestamp '2024-01-01' + n * interval '1 hour', 'Subject ' || n, 'Message ' || n
FROM generate_series(1, 100) n;
)SQL";

// The milliseconds a line dialog takes to open on its line and show; what it
// shows is checked before it closes.
template <typename Dialog, typename Open, typename Shows>
double TimedDialog(QWidget *parent, Open open, Shows shows, const char *what) {
  return BenchTimed([&] {
    Dialog dialog(parent);
    open(dialog);
    dialog.show();
    QCoreApplication::processEvents();
    BenchExpect(shows(dialog), what);
    dialog.reject();
  });
}

void Measure(TADOConnection &setup, TBenchSession &, TJobDetailsFrm &jobForm) {
  TJobDetailsFrm *form = &jobForm;
  TJobCostsTab &costs = *form->CostsTab;
  const int runs = BenchJobFormRuns();

  // The costs tab of job 1: loaded with the tab in front, its summary and
  // lists read.
  const std::vector<double> tab = TimeJobOpening(
      *form, 1,
      [&] {
        form->JobPageControl->setCurrentWidget(form->CostTS);
        costs.CostPageCtrl->setCurrentWidget(costs.CostDetailTS);
      },
      [&] {
        BenchExpect(costs.JobCostsSP->RecordCount() == 1 && costs.JobMaterialSP->RecordCount() == 50,
                    "the summary and the stock lines read");
      });
  const qint64 cost = BenchNumber(setup, QStringLiteral("SELECT (sum(\"CostExTax\") * 100)::bigint FROM ("
                                                        "SELECT \"CostExTax\" FROM \"JobLabour\" WHERE \"JobID\" = 1 "
                                                        "UNION ALL SELECT \"NetCost\" FROM \"JobAdditionalCost\" "
                                                        "WHERE \"JobID\" = 1 UNION ALL SELECT \"CostExTax\" FROM "
                                                        "\"StorePositionInventory\" WHERE \"JobID\" = 1) c"));
  BenchExpect(costs.JobCostsSP->FieldByName(u"TotalCost").AsCurrency().Units() == cost * 100,
              "the summary adds up every line of the job");

  // Inside the job's edit: the stock line dialog on a line, then a change
  // (one more line) and the totals again.
  form->EditAction->trigger();
  BenchExpect(form->FormState == fsEdit, "the job is in edit");
  costs.CostPageCtrl->setCurrentWidget(costs.MaterialsTS);
  std::vector<double> dialog;
  for (int run = 0; run < runs; ++run) {
    const int line = costs.JobMaterialSP->FieldByName(u"StorePositionInventoryID").AsInteger();
    dialog.push_back(TimedDialog<TInventoryDlg>(
        form, [&](TInventoryDlg &open) { open.OpenLine(form->JobConnection, line, false, true); },
        [](TInventoryDlg &open) { return open.InventorySP->RecordCount() == 1; }, "the dialog shows its line"));
  }
  // The labour and cost dialogs on the job's lines, as their pages open
  // them: the first line, then one further down each run.
  std::vector<double> labour, additional;
  for (int run = 0; run < runs; ++run) {
    const auto nth = [&](const char *key, const char *table) {
      return BenchNumber(setup,
                         QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"JobID\" = 1 ORDER BY 1 OFFSET $1 LIMIT 1")
                             .arg(QLatin1String(key), QLatin1String(table)),
                         {SqlParam::Text(QByteArray::number(run * 50))});
    };
    const qint64 labourLine = nth("JobLabourID", "JobLabour");
    labour.push_back(TimedDialog<TJobLabourDlg>(
        form, [&](TJobLabourDlg &open) { open.OpenLabour(form->JobConnection, 1, 250, labourLine, false); },
        [&](TJobLabourDlg &open) {
          return open.JobLabourSP->RecordCount() == 1 &&
                 open.JobLabourSP->FieldByName(u"JobLabourID").AsLargeInt() == labourLine &&
                 open.CompanyWorkTypes_ByCompanyContactIDSP->RecordCount() == 1 &&
                 open.RateTypeCostListSP->RecordCount() == 2;
        },
        "the labour dialog shows its line, the technician's work type and the supplier's two rates"));
    const qint64 costLine = nth("JobAdditionalCostID", "JobAdditionalCost");
    additional.push_back(TimedDialog<TJobAdditionalCostDlg>(
        form, [&](TJobAdditionalCostDlg &open) { open.OpenCost(form->JobConnection, 1, 250, costLine, false); },
        [&](TJobAdditionalCostDlg &open) {
          return open.JobAdditionalCostSP->RecordCount() == 1 &&
                 open.JobAdditionalCostSP->FieldByName(u"JobAdditionalCostID").AsLargeInt() == costLine &&
                 open.ListCostTypeSP->RecordCount() == 1;
        },
        "the cost dialog shows its line and the cost types"));
  }
  std::vector<double> summary, footer;
  for (int run = 0; run < runs; ++run) {
    form->JobConnection->Exec(QStringLiteral(
        "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
        "\"StorePositionID\", \"JobID\", \"QtyRequested\", \"QtyOnHand\", \"CostPerItem\", \"CostExTax\", "
        "\"ChargeExTax\") VALUES (%1, 1, 1, 1, 1, -1, 10, 10, 15)")
                                  .arg(5000 + run));
    costs.JobMaterialSP->Requery();
    footer.push_back(BenchTimed([&] { costs.MaterialTotals->Recalculate(); }));
    summary.push_back(BenchTimed([&] { costs.RefreshSummary(); }));
    BenchExpect(costs.JobMaterialSP->RecordCount() == 51 + run &&
                    costs.JobCostsSP->FieldByName(u"TotalCost").AsCurrency().Units() == (cost + 1000 * (run + 1)) * 100,
                "the totals count the new line");
  }
  form->CancelAction->trigger();
  BenchExpect(form->FormState == fsBrowse, "the edit is cancelled");

  // Job 2 opened on its details page: 50 labour lines, 50 costs, 20 assets
  // and 100 notifications.
  const std::vector<double> open = TimeJobOpening(*form, 2, nullptr, [&] {
    BenchExpect(form->JobAssetSP->RecordCount() == 20 && costs.JobCostsSP->RecordCount() == 1,
                "the job's assets and summary read");
  });

  std::printf("%-58s %8s %8s %8s\n", "job costs", "min ms", "median", "max");
  PrintSpread("costs tab of a job with 500 labour lines and 500 costs", tab, 100);
  PrintSpread("stock line dialog opens inside the job's edit", dialog, 50);
  PrintSpread("labour line dialog opens inside the job's edit", labour, 50);
  PrintSpread("additional-cost dialog opens inside the job's edit", additional, 50);
  PrintSpread("summary read again after a change", summary, 10);
  PrintSpread("footer totals of the stock lines after a change", footer, 10);
  PrintSpread("open a job: 50 labour, 50 costs, 20 assets, 100 notes", open, 150);
}

} // namespace

int main(int argc, char **argv) {
  return RunJobFormBench(argc, argv, "job_costs_bench", "Filling %1 jobs with costs...", kData, Measure);
}
