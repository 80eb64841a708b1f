#include "ContractSideFixture.h"

#include "Connection.h"

namespace {

// Contract 901 sells schedule 301 (years 1 and 2) to client 11's debtor 21
// and names no site; contract 902 buys schedule 301 from supplier 12 for
// site 41, with sub-contractor 13. Job 601 is under 901, job 602 under 902,
// job 603 under none. Sale invoices 801 (year 1) and 802 (year 2) bill 901's
// schedule, 803 does not; purchase invoices 701 (year 1) and 702 (year 2)
// pay for job 602's lines, 703 for nothing of a contract.
const char *const kContractSideSeed = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'City Council'), (12, 'Coolair'), (13, 'Liftco');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (21, 11, 'Council debtor');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 11), (42, 'Depot', 11);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (31, 'Chiller');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "AssetTypeID", "ServiceProviderCompanyID")
  VALUES (81, 'A-81', 'Chiller', 41, 31, 13);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceProviderCompanyID", "ClientID") VALUES
  (301, 'Civic plant', 41, 12, 11), (302, 'Depot plant', 42, 12, 11), (303, 'Unused', 41, 12, 11);
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex") VALUES (401, 301, 81, 1);
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (1, '2024 - 2025', '2024-07-01', '2025-06-30'), (2, '2025 - 2026', '2025-07-01', '2026-06-30');
INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "ClientCompanyID", "CompanyTenantID",
                        "StartDate", "FinishDate") VALUES
  (901, 'Civic sales', true, 11, 21, '2024-07-01', '2026-06-30'),
  (902, 'Coolair supply', false, 12, NULL, '2023-07-01', '2026-06-30');
UPDATE "Contract" SET "SiteID" = 41 WHERE "ContractID" = 902;
INSERT INTO "ContractSchedule" ("ContractScheduleID", "ContractID", "ScheduleID", "FinancialYearID") VALUES
  (911, 901, 301, 1), (912, 901, 301, 2), (913, 902, 301, 1);
INSERT INTO "ContractSubContractor" ("ContractSubContractorID", "ContractID", "SubContractorID") VALUES (921, 902, 13);
INSERT INTO "ContractSite" ("ContractSiteID", "ContractID", "SiteID") VALUES (931, 902, 41);
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "BackgroundColor",
                            "FontColor") VALUES (1, 1, 'New', 1, 255, 65280);
INSERT INTO "Job" ("JobID", "JobStatusID", "JobDesc", "ContractID", "PurchaseContractID") VALUES
  (601, 1, 'Sold service', 901, NULL), (602, 1, 'Bought service', NULL, 902), (603, 1, 'Other', NULL, NULL);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES
  (1, 'Unpaid'), (2, 'Part Paid'), (3, 'Paid'), (4, 'Rejected'), (5, 'Deleted')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New')
  ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "InvoiceDate", "Amount",
                               "AmountPaid") VALUES
  (701, 'PI-1', 1, '2024-09-01', 110, 110), (702, 'PI-2', 1, '2025-08-01', 55, 0), (703, 'PI-3', 1, '2024-10-01', 9, 0);
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "CostExTax", "ChargeExTax", "Paid", "PurchaseInvoiceID") VALUES
  (751, 602, 100, 150, true, 701);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Description", "CostDate", "NetCost", "CostGST",
                                 "GrossCost", "NetCharge", "PurchaseInvoiceID") VALUES
  (761, 602, 'Filters', '2025-08-01', 50, 5, 55, 70, 702), (762, 603, 'Other', '2024-10-01', 9, 0, 9, 9, 703);
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "InvoiceDate", "Note") VALUES
  (801, 'SI-1', 1, '2024-08-01', 'First'), (802, 'SI-2', 1, '2025-08-01', NULL), (803, 'SI-3', 1, '2024-09-01', NULL);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceItemID", "SaleInvoiceID", "Description", "StartDate", "TotalExcGST",
                               "GSTAmount", "TotalIncGST", "ContractScheduleID", "JobID", "Paid") VALUES
  (851, 801, 'July', '2024-07-01', 100, 10, 110, 911, NULL, false),
  (852, 801, 'August', '2024-08-01', 50, 5, 55, 911, 601, true),
  (853, 802, 'July', '2025-07-01', 100, 10, 110, 912, NULL, false),
  (854, 803, 'Other', '2024-09-01', 20, 2, 22, NULL, NULL, false);
)SQL";

} // namespace

void ContractSideFixture::SetUp() {
  RecordFormTest::SetUp();
  Sql(QString::fromUtf8(kContractSideSeed));
}

std::unique_ptr<TADOConnection> ContractSideFixture::Client(const QStringList &deniedForms) {
  return OrdinaryClient(QStringLiteral("contract_clerk"), QStringLiteral("Contracts#2026"), deniedForms);
}
