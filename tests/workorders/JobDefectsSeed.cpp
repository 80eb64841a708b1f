/*
 * Supplies one SQL script that fills the tables from companies and sites down to jobs, job assets
 * and defects, with rows tied together by fixed ids that tests can name.
 */
#include "JobDefectsSeed.h"

// Rows come parents first, since later inserts name the ids of earlier ones. Only the two lookup
// inserts skip rows that conflict with existing ones; the rest are plain inserts.
QString JobDefectsSeedSql() {
  // A defect reaches its finding job through JobAssetID, while its own JobID names the repairing
  // job or is NULL: 704 goes through job asset 601 to job 501, yet carries 502. Its AssetID
  // repeats that of its job asset, so change both together.
  return QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true)
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (10, 'Harbour Holdings');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (21, 'Wharf Tower', 10), (22, 'Depot', 10);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (1, 21, 'North'), (2, 21, 'South');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (5, 'Pump');
INSERT INTO "AssetTypeJSA" ("AssetTypeJSAID", "AssetTypeID", "Name", "Condition") VALUES
  (1, 5, 'Bearing', 'Bearing noisy'), (2, 5, 'Electrical', 'Live terminals'), (3, 5, 'Guard', 'Guard missing');
INSERT INTO "Asset" ("AssetID", "AssetName", "SiteID", "SiteBuildingID", "AssetTypeID") VALUES
  (41, 'Pump A', 21, 1, 5), (42, 'Pump B', 21, 1, NULL), (43, 'Fan C', 21, 2, NULL), (44, 'Gate D', 22, NULL, NULL);
INSERT INTO "Job" ("JobID", "JobStatusID", "SiteID", "ClientCompanyID", "CallerName") VALUES
  (500, 1, 21, 10, 'Caller'), (501, 1, 21, 10, 'Caller'), (502, 1, 21, 10, 'Caller'), (503, 1, 22, 10, 'Caller');
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES
  (600, 500, 41), (601, 501, 41), (602, 501, 42), (603, 501, 43), (604, 503, 44);
INSERT INTO "JobAssetDefect" ("JobAssetDefectID", "JobAssetID", "AssetID", "DefectDate", "DefectDesc", "JobID") VALUES
  (701, 601, 41, '2026-03-01', 'Seal leaks', NULL), (702, 602, 42, '2026-03-01', 'Noisy bearing', NULL),
  (703, 603, 43, '2026-03-01', 'Blade cracked', NULL), (704, 601, 41, '2026-03-02', 'Guard loose', 502),
  (705, 604, 44, '2026-03-02', 'Hinge bent', NULL), (706, 600, 41, '2026-01-10', 'Paint flaking', NULL);
)SQL");
}
