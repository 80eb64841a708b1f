/*
 * Fills an empty database with rows computed from a row number g or listed outright, so that equal
 * sizes give the same ids and links; only the dates follow the day of the run. LoadJobs puts the
 * two sizes in session settings, runs one script that reads them back with current_setting, and
 * then vacuums, all on the connection it is given. The script writes parents before children:
 * companies, sites and buildings, then statuses, then jobs, then orders and invoices.
 */
#include "BenchJobs.h"

#include "Connection.h"

namespace {

// Seven views of statuses; in-progress statuses hold a tenth of the jobs,
// finished ones shown in the pane a twentieth, and the closed ones (not in
// the pane) the rest.
const char *const kLoad = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName")
SELECT g, CASE WHEN g <= 200 THEN 'Client ' ELSE 'Supplier ' END || g FROM generate_series(1, 300) g;
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName")
SELECT g, CASE WHEN g <= 50 THEN g ELSE 200 + (g % 100) + 1 END, 'First' || g, 'Last' || g
FROM generate_series(1, 350) g;
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID")
SELECT g, 'Site ' || g, (g - 1) / 10 + 1 FROM generate_series(1, 2000) g;
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName")
SELECT g, (g - 1) / 3 + 1, 'Building ' || g FROM generate_series(1, 6000) g;

INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES
  (1, 'Requests', 1), (2, 'Works', 2), (3, 'Finished', 3), (4, 'Archive', 4);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "FontColor",
                            "BackgroundColor", "VisibleTree", "InProgress") VALUES
  (1, 1, 'New', 1, 0, 10788000, true, true), (2, 2, 'Quoted', 1, 0, 65535, true, true),
  (3, 3, 'Issued', 2, 0, 65280, true, true), (4, 4, 'Attending', 2, 0, 16776960, true, true),
  (5, 5, 'On Hold', 2, 255, 16777215, true, true), (6, 6, 'Awaiting Parts', 2, 0, 16711935, true, true),
  (7, 7, 'Completed', 3, 0, 16777215, true, false), (8, 8, 'Invoiced', 3, 0, 16777215, true, false),
  (9, 9, 'Paid', 3, 0, 16777215, true, false), (10, 10, 'Closed', 4, 0, 16777215, false, false),
  (11, 11, 'Cancelled', 4, 0, 16777215, false, false);

INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "ControlledBy", "SiteID", "BuildingSiteID",
                   "IssuedToCompanyID", "IssuedToContactID", "CallerName", "CallerLocation", "ReceivedDate")
SELECT g,
       CASE WHEN g % 20 < 2 THEN 1 + g % 6 WHEN g % 20 = 2 THEN 7 + (g / 20) % 3 ELSE 10 + g % 2 END,
       c.client, (g % 50) + 1, c.site, CASE WHEN g % 4 = 0 THEN NULL ELSE (c.site - 1) * 3 + (g / 7) % 3 + 1 END,
       201 + g % 100, 51 + g % 300, 'Caller ' || g, 'Level ' || g % 12, localtimestamp - (g % 900) * interval '1 day'
FROM generate_series(1, current_setting('tavimor.bench_jobs')::integer) g,
     LATERAL (SELECT (g / 20) % 200 + 1 AS client, ((g / 20) % 200) * 10 + (g / 4000) % 10 + 1 AS site) c;

INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus", "OrderNo", "VisibleTree") VALUES
  (1, 'Raised', 1, true), (2, 'Approved', 2, true), (3, 'Sent', 3, true), (4, 'Received', 4, true),
  (5, 'Closed', 5, false);
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID",
                             "JobID", "DateCreated")
SELECT g, 'PO' || g, CASE WHEN g % 10 < 4 THEN 1 + g % 4 ELSE 5 END, 201 + g % 100, g * 4,
       current_date - g % 700
FROM generate_series(1, current_setting('tavimor.bench_orders')::integer) g;

INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc", "OrderNo", "VisibleTree") VALUES
  (1, 'Draft', 1, true), (2, 'Approved', 2, true), (3, 'Sent', 3, true), (4, 'Paid', 4, false);
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID", "InvoiceDate")
SELECT g, 'INV' || g, CASE WHEN g % 10 < 3 THEN 1 + g % 3 ELSE 4 END, 1 + g % 200, current_date - g % 700
FROM generate_series(1, current_setting('tavimor.bench_orders')::integer) g;

INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc", "OrderNo",
                                        "VisibleTree") VALUES
  (1, 'Received', 1, true), (2, 'Approved', 2, true), (3, 'Paid', 3, false);
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate")
SELECT g, 'SI' || g, CASE WHEN g % 10 < 2 THEN 1 + g % 2 ELSE 3 END, 201 + g % 100, current_date - g % 700
FROM generate_series(1, current_setting('tavimor.bench_orders')::integer) g;
)SQL";

} // namespace

// Job 41 shows the arithmetic of the script: 41 % 20 is 1, below 2, so its status is 1 + 41 % 6 =
// 6, while job 42 gets 7 + 2 % 3 = 9. 41 / 20 is 2, so its client is 3 and its site 2 * 10 + 0 + 1
// = 21, which the Site rows also give to company 20 / 10 + 1 = 3. Its building is 20 * 3 + 5 % 3 +
// 1 = 63, one of the three on site 21. Change these formulas together.
void LoadJobs(TADOConnection &c, int jobs) {
  // The last argument, false, keeps the setting for the session and not just one transaction, so
  // the later call on the same connection still sees it.
  c.Exec(QStringLiteral("SELECT set_config('tavimor.bench_jobs', $1, false)"), {SqlParam::Text(QByteArray::number(jobs))});
  // A purchase order for every fourth job; as many of each kind of invoice.
  c.Exec(QStringLiteral("SELECT set_config('tavimor.bench_orders', $1, false)"),
         {SqlParam::Text(QByteArray::number(jobs / 4))});
  // PostgreSQL takes no parameters with several statements in one call, so the sizes reach the
  // script as settings.
  c.Execute(QString::fromUtf8(kLoad));
  // VACUUM is refused inside a transaction block, and statements sent together form one, so it
  // needs a call of its own; c must have no transaction open either.
  c.Execute(QStringLiteral("VACUUM ANALYZE"));
}
