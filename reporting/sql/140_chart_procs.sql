-- ---------------------------------------------------------------------------
-- The chart window's list, its filter lists and the chart procedures. Every
-- chart procedure takes the same eight parameters (keys as text, empty when
-- not chosen) and returns one row per period: DateNo, DateDesc, JobCount.
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "Chart_List"()
RETURNS TABLE ("Name" varchar, "ProcName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."Name", c."ProcName" FROM "sa_Chart" c ORDER BY c."SortOrder", c."Name"
$$;

COMMENT ON FUNCTION "Chart_List"() IS 'The charts the chart window offers.';

-- The periods between two dates: 0 days, 1 weeks, 2 months, 3 years.
CREATE OR REPLACE FUNCTION "Chart_Periods"(
  "StartDate" timestamp,
  "FinishDate" timestamp,
  "Interval" integer)
RETURNS TABLE ("DateNo" integer, "DateDesc" text, "PeriodStart" timestamp, "PeriodEnd" timestamp)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT (row_number() OVER (ORDER BY p))::integer,
         to_char(p, CASE "Chart_Periods"."Interval" WHEN 1 THEN 'IYYY-"W"IW' WHEN 2 THEN 'Mon YYYY'
                                                     WHEN 3 THEN 'YYYY' ELSE 'DD/MM' END),
         p, p + u.step
  FROM (SELECT CASE "Chart_Periods"."Interval" WHEN 1 THEN 'week' WHEN 2 THEN 'month' WHEN 3 THEN 'year'
                                                ELSE 'day' END AS unit) k
  CROSS JOIN LATERAL (SELECT ('1 ' || k.unit)::interval AS step) u
  CROSS JOIN LATERAL generate_series(date_trunc(k.unit, "Chart_Periods"."StartDate"),
                                     coalesce("Chart_Periods"."FinishDate", localtimestamp), u.step) p
  LIMIT 2000
$$;

COMMENT ON FUNCTION "Chart_Periods"(timestamp, timestamp, integer) IS
  'The numbered periods (day, week, month or year) between two dates, for the chart procedures.';

-- Jobs received per period (only those still in progress when OpenOnly),
-- narrowed by site, building, client, service provider and function (keys
-- as text; empty or not a number: any).
DROP FUNCTION IF EXISTS "Chart_JobCounts"(timestamp, timestamp, integer, varchar, varchar, varchar, varchar, boolean);
CREATE OR REPLACE FUNCTION "Chart_JobCounts"(
  "StartDate" timestamp, "FinishDate" timestamp, "Interval" integer, "SiteID" varchar,
  "SiteBuildingID" varchar, "ClientID" varchar, "IssuedToID" varchar, "FunctionID" varchar, "OpenOnly" boolean)
RETURNS TABLE ("DateNo" integer, "DateDesc" text, "JobCount" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT p."DateNo", p."DateDesc",
         (SELECT count(*) FROM "Job" j JOIN "LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
          WHERE (s."InProgress" OR NOT "Chart_JobCounts"."OpenOnly")
            AND j."ReceivedDate" >= p."PeriodStart" AND j."ReceivedDate" < p."PeriodEnd"
            AND j."ReceivedDate" >= date_trunc('day', "Chart_JobCounts"."StartDate")
            AND j."ReceivedDate" < date_trunc('day', "Chart_JobCounts"."FinishDate") + interval '1 day'
            AND (coalesce("Chart_JobCounts"."SiteID", '') !~ '^\d+$' OR j."SiteID" = "Chart_JobCounts"."SiteID"::integer)
            AND (coalesce("Chart_JobCounts"."SiteBuildingID", '') !~ '^\d+$'
                 OR j."BuildingSiteID" = "Chart_JobCounts"."SiteBuildingID"::integer)
            AND (coalesce("Chart_JobCounts"."ClientID", '') !~ '^\d+$'
                 OR j."ClientCompanyID" = "Chart_JobCounts"."ClientID"::integer)
            AND (coalesce("Chart_JobCounts"."IssuedToID", '') !~ '^\d+$'
                 OR j."IssuedToCompanyID" = "Chart_JobCounts"."IssuedToID"::integer)
            AND (coalesce("Chart_JobCounts"."FunctionID", '') !~ '^\d{1,5}$'
                 OR j."FunctionID" = "Chart_JobCounts"."FunctionID"::integer))
  FROM "Chart_Periods"("Chart_JobCounts"."StartDate", "Chart_JobCounts"."FinishDate", "Chart_JobCounts"."Interval") p
  ORDER BY p."DateNo"
$$;

COMMENT ON FUNCTION "Chart_JobCounts"(timestamp, timestamp, integer, varchar, varchar, varchar, varchar, varchar,
                                      boolean) IS
  'Jobs received per period, all or only those in progress, for the chart procedures.';

CREATE OR REPLACE FUNCTION "Chart_JobsReceived"(
  "StartDate" timestamp, "FinishDate" timestamp, "Interval" integer, "SiteID" varchar,
  "SiteBuildingID" varchar, "ClientID" varchar, "IssuedToID" varchar, "FunctionID" varchar)
RETURNS TABLE ("DateNo" integer, "DateDesc" text, "JobCount" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "Chart_JobCounts"("Chart_JobsReceived"."StartDate", "Chart_JobsReceived"."FinishDate",
    "Chart_JobsReceived"."Interval", "Chart_JobsReceived"."SiteID", "Chart_JobsReceived"."SiteBuildingID",
    "Chart_JobsReceived"."ClientID", "Chart_JobsReceived"."IssuedToID", "Chart_JobsReceived"."FunctionID", false)
$$;

COMMENT ON FUNCTION "Chart_JobsReceived"(timestamp, timestamp, integer, varchar, varchar, varchar, varchar, varchar) IS
  'Chart: jobs received per period.';

CREATE OR REPLACE FUNCTION "Chart_JobsOpen"(
  "StartDate" timestamp, "FinishDate" timestamp, "Interval" integer, "SiteID" varchar,
  "SiteBuildingID" varchar, "ClientID" varchar, "IssuedToID" varchar, "FunctionID" varchar)
RETURNS TABLE ("DateNo" integer, "DateDesc" text, "JobCount" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "Chart_JobCounts"("Chart_JobsOpen"."StartDate", "Chart_JobsOpen"."FinishDate",
    "Chart_JobsOpen"."Interval", "Chart_JobsOpen"."SiteID", "Chart_JobsOpen"."SiteBuildingID",
    "Chart_JobsOpen"."ClientID", "Chart_JobsOpen"."IssuedToID", "Chart_JobsOpen"."FunctionID", true)
$$;

COMMENT ON FUNCTION "Chart_JobsOpen"(timestamp, timestamp, integer, varchar, varchar, varchar, varchar, varchar) IS
  'Chart: jobs received per period that are still in progress.';

-- Filter lists of the chart window.
CREATE OR REPLACE FUNCTION "Report_Lookup_Site"()
RETURNS TABLE ("SiteID" integer, "SiteName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."SiteID", s."SiteName", s."InActive" FROM "Site" s ORDER BY s."SiteName"
$$;

COMMENT ON FUNCTION "Report_Lookup_Site"() IS 'Sites, for chart filters and report parameters.';

CREATE OR REPLACE FUNCTION "Report_Lookup_Building"(
  "SiteID" integer)
RETURNS TABLE ("SiteBuildingID" integer, "BuildingName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT b."SiteBuildingID", b."BuildingName", b."InActive" FROM "SiteBuilding" b
  WHERE "Report_Lookup_Building"."SiteID" IS NULL OR b."SiteID" = "Report_Lookup_Building"."SiteID"
  ORDER BY b."BuildingName"
$$;

COMMENT ON FUNCTION "Report_Lookup_Building"(integer) IS 'Buildings of a site (every one for none).';

CREATE OR REPLACE FUNCTION "Report_Lookup_Supplier"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", c."InActive" FROM "Company" c
  WHERE EXISTS (SELECT 1 FROM "Job" j WHERE j."IssuedToCompanyID" = c."CompanyID")
     OR EXISTS (SELECT 1 FROM "PurchaseOrder" o WHERE o."SupplierCompanyID" = c."CompanyID")
  ORDER BY c."CompanyName"
$$;

COMMENT ON FUNCTION "Report_Lookup_Supplier"() IS 'Suppliers and service providers, for chart filters.';
