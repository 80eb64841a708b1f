-- ---------------------------------------------------------------------------
-- Demonstration reports: a job sheet, the company list grouped by type, the
-- site register with totals and a document sheet, with their procedures,
-- parameters and the forms that list them.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_ReportCategory" ("ReportCategoryID", "ReportCategoryDesc") VALUES
  (1, 'Work Orders'), (2, 'Registers'), (3, 'Documents')
ON CONFLICT ("ReportCategoryID") DO NOTHING;

INSERT INTO "sa_Report" ("ReportID", "ReportName", "ReportDesc", "ReportCategoryID", "FileName", "Report") VALUES
(1, 'Job Sheet', 'The job with its parties, place, description and purchase orders, for the technician.', 1,
 'Job Sheet', convert_to($layout$
{
  "title": "Job Sheet",
  "font": {"size": 10},
  "bands": [
    {"type": "pageHeader", "height": 14, "elements": [
      {"type": "text", "x": 0, "y": 0, "w": 120, "h": 9, "text": "Job Sheet", "font": {"size": 18, "bold": true}},
      {"type": "field", "data": "Job", "field": "JobID", "x": 120, "y": 0, "w": 60, "h": 9, "align": "right",
       "font": {"size": 18, "bold": true}},
      {"type": "line", "x": 0, "y": 11, "w": 180, "h": 0, "penWidth": 0.4}]},
    {"type": "title", "data": "Job", "height": 62, "elements": [
      {"type": "text", "x": 0, "y": 2, "w": 35, "h": 6, "text": "Status", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "JobStatusDescription", "x": 35, "y": 2, "w": 55, "h": 6},
      {"type": "text", "x": 95, "y": 2, "w": 30, "h": 6, "text": "Received", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "ReceivedDate", "format": "datetime", "x": 125, "y": 2, "w": 55, "h": 6},
      {"type": "text", "x": 0, "y": 9, "w": 35, "h": 6, "text": "Client", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "ClientName", "x": 35, "y": 9, "w": 55, "h": 6},
      {"type": "text", "x": 95, "y": 9, "w": 30, "h": 6, "text": "Controller", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "ControllerName", "x": 125, "y": 9, "w": 55, "h": 6},
      {"type": "text", "x": 0, "y": 16, "w": 35, "h": 6, "text": "Site", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "SiteName", "x": 35, "y": 16, "w": 55, "h": 6},
      {"type": "text", "x": 95, "y": 16, "w": 30, "h": 6, "text": "Building", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "BuildingName", "x": 125, "y": 16, "w": 55, "h": 6},
      {"type": "text", "x": 0, "y": 23, "w": 35, "h": 6, "text": "Issued to", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "IssuedToName", "x": 35, "y": 23, "w": 55, "h": 6},
      {"type": "text", "x": 95, "y": 23, "w": 30, "h": 6, "text": "Technician", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "TechnicianName", "x": 125, "y": 23, "w": 55, "h": 6},
      {"type": "text", "x": 0, "y": 30, "w": 35, "h": 6, "text": "Caller", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "CallerName", "x": 35, "y": 30, "w": 55, "h": 6},
      {"type": "text", "x": 95, "y": 30, "w": 30, "h": 6, "text": "Location", "font": {"bold": true}},
      {"type": "field", "data": "Job", "field": "CallerLocation", "x": 125, "y": 30, "w": 55, "h": 6},
      {"type": "text", "x": 0, "y": 38, "w": 180, "h": 6, "text": "Description", "font": {"bold": true}},
      {"type": "box", "x": 0, "y": 44, "w": 180, "h": 16},
      {"type": "field", "data": "Job", "field": "JobDesc", "x": 1, "y": 45, "w": 178, "h": 14, "wrap": true}]},
    {"type": "summary", "height": 10, "elements": [
      {"type": "text", "x": 0, "y": 3, "w": 180, "h": 6, "text": "Purchase Orders", "font": {"bold": true, "size": 12}}]},
    {"type": "summary", "height": 7, "elements": [
      {"type": "box", "x": 0, "y": 0, "w": 180, "h": 6, "fill": "#e6e6e6", "penWidth": 0},
      {"type": "text", "x": 1, "y": 0, "w": 40, "h": 6, "text": "Order", "font": {"bold": true}},
      {"type": "text", "x": 41, "y": 0, "w": 40, "h": 6, "text": "Status", "font": {"bold": true}},
      {"type": "text", "x": 81, "y": 0, "w": 70, "h": 6, "text": "Supplier", "font": {"bold": true}},
      {"type": "text", "x": 151, "y": 0, "w": 29, "h": 6, "text": "Date", "font": {"bold": true}}]},
    {"type": "detail", "data": "Orders", "height": 6, "elements": [
      {"type": "field", "field": "PurchaseOrderNo", "x": 1, "y": 0, "w": 40, "h": 6},
      {"type": "field", "field": "PurchaseOrderStatus", "x": 41, "y": 0, "w": 40, "h": 6},
      {"type": "field", "field": "SupplierName", "x": 81, "y": 0, "w": 70, "h": 6},
      {"type": "field", "field": "DateCreated", "format": "date", "x": 151, "y": 0, "w": 29, "h": 6}]},
    {"type": "summary", "data": "Orders", "height": 30, "elements": [
      {"type": "line", "x": 0, "y": 1, "w": 180, "h": 0},
      {"type": "text", "x": 0, "y": 2, "w": 60, "h": 6, "text": "Orders:"},
      {"type": "count", "x": 20, "y": 2, "w": 20, "h": 6},
      {"type": "text", "x": 0, "y": 14, "w": 85, "h": 6, "text": "Work done by: ______________________"},
      {"type": "text", "x": 95, "y": 14, "w": 85, "h": 6, "text": "Signed off: ______________________"}]},
    {"type": "pageFooter", "height": 8, "elements": [
      {"type": "text", "x": 0, "y": 2, "w": 90, "h": 5, "text": "Printed {date} {time}", "font": {"size": 8}},
      {"type": "text", "x": 90, "y": 2, "w": 90, "h": 5, "text": "Page {page} of {pages}", "align": "right",
       "font": {"size": 8}}]}
  ]
}
$layout$, 'UTF8')),
(2, 'Company List', 'Every active company grouped by type (client, service provider, other) with counts.', 2,
 'Company List', convert_to($layout$
{
  "title": "Company List",
  "bands": [
    {"type": "title", "height": 12, "elements": [
      {"type": "text", "x": 0, "y": 0, "w": 180, "h": 9, "text": "Company List", "font": {"size": 16, "bold": true}}]},
    {"type": "pageHeader", "height": 7, "elements": [
      {"type": "box", "x": 0, "y": 0, "w": 180, "h": 6, "fill": "#e6e6e6", "penWidth": 0},
      {"type": "text", "x": 6, "y": 0, "w": 100, "h": 6, "text": "Company", "font": {"bold": true}},
      {"type": "text", "x": 110, "y": 0, "w": 22, "h": 6, "text": "Contacts", "align": "right", "font": {"bold": true}},
      {"type": "text", "x": 134, "y": 0, "w": 22, "h": 6, "text": "Sites", "align": "right", "font": {"bold": true}},
      {"type": "text", "x": 158, "y": 0, "w": 22, "h": 6, "text": "Jobs", "align": "right", "font": {"bold": true}}]},
    {"type": "groupHeader", "data": "Companies", "group": "CompanyType", "height": 9, "elements": [
      {"type": "field", "field": "CompanyType", "x": 0, "y": 2, "w": 180, "h": 7, "font": {"size": 11, "bold": true}}]},
    {"type": "detail", "data": "Companies", "height": 5.5, "elements": [
      {"type": "field", "field": "CompanyName", "x": 6, "y": 0, "w": 100, "h": 5.5},
      {"type": "field", "field": "Contacts", "x": 110, "y": 0, "w": 22, "h": 5.5, "align": "right"},
      {"type": "field", "field": "Sites", "x": 134, "y": 0, "w": 22, "h": 5.5, "align": "right"},
      {"type": "field", "field": "Jobs", "x": 158, "y": 0, "w": 22, "h": 5.5, "align": "right"}]},
    {"type": "groupFooter", "data": "Companies", "group": "CompanyType", "height": 7, "elements": [
      {"type": "line", "x": 110, "y": 0.5, "w": 70, "h": 0},
      {"type": "count", "x": 6, "y": 1, "w": 10, "h": 5.5, "font": {"italic": true}},
      {"type": "text", "x": 16, "y": 1, "w": 60, "h": 5.5, "text": "companies", "font": {"italic": true}},
      {"type": "sum", "field": "Contacts", "x": 110, "y": 1, "w": 22, "h": 5.5, "align": "right"},
      {"type": "sum", "field": "Sites", "x": 134, "y": 1, "w": 22, "h": 5.5, "align": "right"},
      {"type": "sum", "field": "Jobs", "x": 158, "y": 1, "w": 22, "h": 5.5, "align": "right"}]},
    {"type": "pageFooter", "height": 8, "elements": [
      {"type": "text", "x": 0, "y": 2, "w": 180, "h": 5, "text": "Page {page} of {pages}", "align": "right",
       "font": {"size": 8}}]}
  ]
}
$layout$, 'UTF8')),
(3, 'Site Register', 'Sites by client with their buildings, open jobs and all jobs, with totals per client and overall.', 2,
 'Site Register', convert_to($layout$
{
  "title": "Site Register",
  "bands": [
    {"type": "title", "height": 12, "elements": [
      {"type": "text", "x": 0, "y": 0, "w": 180, "h": 9, "text": "Site Register", "font": {"size": 16, "bold": true}}]},
    {"type": "pageHeader", "height": 7, "elements": [
      {"type": "box", "x": 0, "y": 0, "w": 180, "h": 6, "fill": "#e6e6e6", "penWidth": 0},
      {"type": "text", "x": 6, "y": 0, "w": 100, "h": 6, "text": "Site", "font": {"bold": true}},
      {"type": "text", "x": 110, "y": 0, "w": 22, "h": 6, "text": "Buildings", "align": "right", "font": {"bold": true}},
      {"type": "text", "x": 134, "y": 0, "w": 22, "h": 6, "text": "Open jobs", "align": "right", "font": {"bold": true}},
      {"type": "text", "x": 158, "y": 0, "w": 22, "h": 6, "text": "Jobs", "align": "right", "font": {"bold": true}}]},
    {"type": "groupHeader", "data": "Sites", "group": "ClientName", "height": 8, "elements": [
      {"type": "field", "field": "ClientName", "x": 0, "y": 1, "w": 180, "h": 7, "font": {"bold": true}}]},
    {"type": "detail", "data": "Sites", "height": 5.5, "elements": [
      {"type": "field", "field": "SiteName", "x": 6, "y": 0, "w": 100, "h": 5.5},
      {"type": "field", "field": "Buildings", "x": 110, "y": 0, "w": 22, "h": 5.5, "align": "right"},
      {"type": "field", "field": "OpenJobs", "x": 134, "y": 0, "w": 22, "h": 5.5, "align": "right"},
      {"type": "field", "field": "Jobs", "x": 158, "y": 0, "w": 22, "h": 5.5, "align": "right"}]},
    {"type": "groupFooter", "data": "Sites", "group": "ClientName", "height": 7, "elements": [
      {"type": "line", "x": 110, "y": 0.5, "w": 70, "h": 0},
      {"type": "sum", "field": "Buildings", "x": 110, "y": 1, "w": 22, "h": 5.5, "align": "right"},
      {"type": "sum", "field": "OpenJobs", "x": 134, "y": 1, "w": 22, "h": 5.5, "align": "right"},
      {"type": "sum", "field": "Jobs", "x": 158, "y": 1, "w": 22, "h": 5.5, "align": "right"}]},
    {"type": "summary", "data": "Sites", "height": 10, "elements": [
      {"type": "line", "x": 0, "y": 1, "w": 180, "h": 0, "penWidth": 0.4},
      {"type": "text", "x": 6, "y": 2, "w": 40, "h": 6, "text": "Total", "font": {"bold": true}},
      {"type": "count", "x": 46, "y": 2, "w": 20, "h": 6, "font": {"bold": true}},
      {"type": "text", "x": 66, "y": 2, "w": 30, "h": 6, "text": "sites", "font": {"bold": true}},
      {"type": "sum", "field": "Buildings", "x": 110, "y": 2, "w": 22, "h": 6, "align": "right", "font": {"bold": true}},
      {"type": "sum", "field": "OpenJobs", "x": 134, "y": 2, "w": 22, "h": 6, "align": "right", "font": {"bold": true}},
      {"type": "sum", "field": "Jobs", "x": 158, "y": 2, "w": 22, "h": 6, "align": "right", "font": {"bold": true}}]},
    {"type": "pageFooter", "height": 8, "elements": [
      {"type": "text", "x": 0, "y": 2, "w": 180, "h": 5, "text": "Page {page} of {pages}", "align": "right",
       "font": {"size": 8}}]}
  ]
}
$layout$, 'UTF8')),
(4, 'Document Sheet', 'The document''s register entry and the records it is attached to.', 3,
 'Document Sheet', convert_to($layout$
{
  "title": "Document Sheet",
  "bands": [
    {"type": "title", "data": "Document", "height": 40, "elements": [
      {"type": "text", "x": 0, "y": 0, "w": 180, "h": 9, "text": "Document Sheet", "font": {"size": 16, "bold": true}},
      {"type": "text", "x": 0, "y": 12, "w": 35, "h": 6, "text": "Name", "font": {"bold": true}},
      {"type": "field", "field": "DocumentName", "x": 35, "y": 12, "w": 145, "h": 6},
      {"type": "text", "x": 0, "y": 19, "w": 35, "h": 6, "text": "Category", "font": {"bold": true}},
      {"type": "field", "field": "DocumentCategoryDesc", "x": 35, "y": 19, "w": 145, "h": 6},
      {"type": "text", "x": 0, "y": 26, "w": 35, "h": 6, "text": "Entered", "font": {"bold": true}},
      {"type": "field", "field": "DateEntered", "format": "datetime", "x": 35, "y": 26, "w": 145, "h": 6},
      {"type": "text", "x": 0, "y": 33, "w": 35, "h": 6, "text": "Location", "font": {"bold": true}},
      {"type": "field", "field": "Location", "x": 35, "y": 33, "w": 145, "h": 6}]},
    {"type": "summary", "height": 9, "elements": [
      {"type": "text", "x": 0, "y": 2, "w": 180, "h": 6, "text": "Attached to", "font": {"bold": true, "size": 11}}]},
    {"type": "detail", "data": "Links", "height": 5.5, "elements": [
      {"type": "field", "field": "DocumentTypeDesc", "x": 6, "y": 0, "w": 80, "h": 5.5},
      {"type": "field", "field": "PrimaryID", "x": 90, "y": 0, "w": 30, "h": 5.5}]}
  ]
}
$layout$, 'UTF8'))
ON CONFLICT DO NOTHING;

SELECT setval(pg_get_serial_sequence('"sa_Report"', 'ReportID'),
              greatest((SELECT max("ReportID") FROM "sa_Report"), 1));

INSERT INTO "sa_ReportProc" ("ReportID", "ProcName", "RPDSName", "SortOrder")
SELECT v.* FROM (VALUES
  (1, 'Report_JobSheet', 'Job', 1), (1, 'Report_JobSheet_Orders', 'Orders', 2),
  (2, 'Report_CompanyList', 'Companies', 1),
  (3, 'Report_SiteRegister', 'Sites', 1),
  (4, 'Report_DocumentSheet', 'Document', 1), (4, 'Report_DocumentSheet_Links', 'Links', 2)) v
WHERE NOT EXISTS (SELECT 1 FROM "sa_ReportProc" p WHERE p."ReportID" = v.column1);

INSERT INTO "sa_ReportParam" ("ReportID", "ParamName", "ParamCaption", "ParamType", "Required", "LookupProcName",
                              "LookupFieldName", "LookupSelected", "SortOrder")
SELECT v.* FROM (VALUES
  (1, '@PrimaryID', 'Job', 'int', true, 'Report_Lookup_Job', 'JobID', 'JobText', 1),
  (2, '@IncludeInactive', 'Include inactive', 'bit', false, NULL, NULL, NULL, 1),
  (3, '@ClientID', 'Client', 'int', false, 'Report_Lookup_Client', 'CompanyID', 'CompanyName', 1),
  (4, '@PrimaryID', 'Document', 'int', true, NULL, NULL, NULL, 1)) v
WHERE NOT EXISTS (SELECT 1 FROM "sa_ReportParam" p WHERE p."ReportID" = v.column1);

INSERT INTO "sa_ReportForm" ("ReportID", "FormName", "SortOrder") VALUES
  (1, 'TJobDetailsFrm', 1), (1, 'TReportFrm', 1), (2, 'TReportFrm', 2), (3, 'TReportFrm', 3),
  (2, 'TCompanyDetailsFrm', 1), (3, 'TSiteDetailsFrm', 1), (4, 'TDocumentDetailsFrm', 1)
ON CONFLICT DO NOTHING;
