-- ---------------------------------------------------------------------------
-- The task pane's job trees: one function per level. Every function takes
-- the caller's "UserID" as the client sends it; the counts are the same for
-- every user, so none of them reads it.
--
-- "Jobs by view" counts the jobs of the statuses shown in the task pane
-- ("VisibleTree"); the controller, client and service-provider trees count
-- the jobs in progress ("InProgress" statuses). A site or building key of 0
-- stands for jobs without one, so every job of a client is found below it.
-- ---------------------------------------------------------------------------

-- ---------------------------------------------------------------- the jobs read

-- The filter on "Job" j for the keys given, as text naming them $1 to $6 in
-- the order of this function's parameters. Only the keys given are written, so each read is planned as the range of the status-led index
-- those keys lead (a plan made for any keys would scan every job of the
-- statuses). SiteID or SiteBuildingID 0 asks for jobs without one.
CREATE OR REPLACE FUNCTION "StatusBar_Jobs_Filter"(
  "ControllerID" integer DEFAULT NULL,
  "ClientID" integer DEFAULT NULL,
  "SiteID" integer DEFAULT NULL,
  "SiteBuildingID" integer DEFAULT NULL,
  "SupplierID" integer DEFAULT NULL,
  "SupplierContactID" integer DEFAULT NULL)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN concat(
    CASE WHEN "StatusBar_Jobs_Filter"."ControllerID" IS NOT NULL THEN ' AND j."ControlledBy" = $1' END,
    CASE WHEN "StatusBar_Jobs_Filter"."ClientID" IS NOT NULL THEN ' AND j."ClientCompanyID" = $2' END,
    CASE WHEN "StatusBar_Jobs_Filter"."SiteID" = 0 THEN ' AND j."SiteID" IS NULL'
         WHEN "StatusBar_Jobs_Filter"."SiteID" IS NOT NULL THEN ' AND j."SiteID" = $3' END,
    CASE WHEN "StatusBar_Jobs_Filter"."SiteBuildingID" = 0 THEN ' AND j."BuildingSiteID" IS NULL'
         WHEN "StatusBar_Jobs_Filter"."SiteBuildingID" IS NOT NULL THEN ' AND j."BuildingSiteID" = $4' END,
    CASE WHEN "StatusBar_Jobs_Filter"."SupplierID" IS NOT NULL THEN ' AND j."IssuedToCompanyID" = $5' END,
    CASE WHEN "StatusBar_Jobs_Filter"."SupplierContactID" IS NOT NULL THEN ' AND j."IssuedToContactID" = $6' END);
END
$$;

COMMENT ON FUNCTION "StatusBar_Jobs_Filter"(integer, integer, integer, integer, integer, integer) IS
  'The job filter text for the task-pane keys given, with the keys as parameters $1 to $6.';

-- The in-progress jobs of the keys given, counted status by status and,
-- within a status, by site or by building when GroupKey names one
-- ('SiteID', 'BuildingSiteID'; null: by status alone). Each count is one
-- range of the index the keys lead, read from the index alone. Read status
-- by status: the few statuses are seldom analysed, and joined as a set they
-- would make the plan scan every job (and compile it, hence no JIT).
CREATE OR REPLACE FUNCTION "StatusBar_Jobs_Counted"(
  "ControllerID" integer DEFAULT NULL,
  "ClientID" integer DEFAULT NULL,
  "SiteID" integer DEFAULT NULL,
  "SiteBuildingID" integer DEFAULT NULL,
  "SupplierID" integer DEFAULT NULL,
  "SupplierContactID" integer DEFAULT NULL,
  "GroupKey" text DEFAULT NULL)
RETURNS TABLE ("StatusID" integer, "KeyID" integer, "JobCount" bigint)
LANGUAGE plpgsql STABLE
SET jit = off
AS $$
DECLARE
  grouped text := CASE "StatusBar_Jobs_Counted"."GroupKey"
                    WHEN 'SiteID' THEN 'j."SiteID"'
                    WHEN 'BuildingSiteID' THEN 'j."BuildingSiteID"' END;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "StatusBar_Jobs_Counted"."GroupKey" IS NOT NULL AND grouped IS NULL THEN
    RAISE EXCEPTION 'Jobs are not counted by %.', "StatusBar_Jobs_Counted"."GroupKey" USING ERRCODE = '22023';
  END IF;
  -- Only fixed text is put together; the keys stay parameters.
  RETURN QUERY EXECUTE
    'SELECT s."JobStatusID", c.k, c.n FROM "LU_JobStatus" s
     CROSS JOIN LATERAL (SELECT ' || coalesce(grouped, 'NULL::integer') || ' AS k, count(*) AS n
                         FROM "Job" j WHERE j."JobStatusID" = s."JobStatusID"'
    || "StatusBar_Jobs_Filter"("StatusBar_Jobs_Counted"."ControllerID", "StatusBar_Jobs_Counted"."ClientID",
                               "StatusBar_Jobs_Counted"."SiteID", "StatusBar_Jobs_Counted"."SiteBuildingID",
                               "StatusBar_Jobs_Counted"."SupplierID", "StatusBar_Jobs_Counted"."SupplierContactID")
    || ' GROUP BY 1) c
     WHERE s."InProgress"'
    USING "StatusBar_Jobs_Counted"."ControllerID", "StatusBar_Jobs_Counted"."ClientID",
          "StatusBar_Jobs_Counted"."SiteID", "StatusBar_Jobs_Counted"."SiteBuildingID",
          "StatusBar_Jobs_Counted"."SupplierID", "StatusBar_Jobs_Counted"."SupplierContactID";
END
$$;

COMMENT ON FUNCTION "StatusBar_Jobs_Counted"(integer, integer, integer, integer, integer, integer, text) IS
  'The in-progress jobs of the keys given (null: any) counted by status, and by site or building when asked.';

-- ---------------------------------------------------------------- jobs by view

CREATE OR REPLACE FUNCTION "StatusBar_Jobs_ByView"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("JobViewID" integer, "JobViewDescription" varchar(50), "JobViewCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT v."JobViewID", v."JobViewDescription", coalesce(n."JobCount", 0)::integer
  FROM "LU_JobView" v
  -- One count per status, each a range of a status-led index read alone.
  LEFT JOIN (SELECT s."JobViewID" AS "KeyID", sum(c.n) AS "JobCount"
             FROM "LU_JobStatus" s
             CROSS JOIN LATERAL (SELECT count(*) AS n FROM "Job" j WHERE j."JobStatusID" = s."JobStatusID") c
             WHERE s."VisibleTree"
             GROUP BY s."JobViewID") n ON n."KeyID" = v."JobViewID"
  WHERE NOT v."InActive"
    AND EXISTS (SELECT 1 FROM "LU_JobStatus" s WHERE s."JobViewID" = v."JobViewID" AND s."VisibleTree")
  ORDER BY v."OrderNo" NULLS LAST, v."JobViewDescription", v."JobViewID"
$$;

COMMENT ON FUNCTION "StatusBar_Jobs_ByView"(bigint) IS
  'Roots of the jobs tree: the views with statuses shown in the task pane and their job counts.';

CREATE OR REPLACE FUNCTION "StatusBar_Status_ForJobViewID"(
  "UserID" bigint DEFAULT NULL,
  "JobViewID" integer DEFAULT NULL)
RETURNS TABLE ("JobStatusID" integer, "JobStatusDescription" varchar(50), "JobStatusCount" integer,
               "FontColor" integer, "BackgroundColor" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."JobStatusID", s."JobStatusDescription",
         (SELECT count(*) FROM "Job" j WHERE j."JobStatusID" = s."JobStatusID")::integer,
         s."FontColor", s."BackgroundColor"
  FROM "LU_JobStatus" s
  WHERE s."JobViewID" = "StatusBar_Status_ForJobViewID"."JobViewID" AND s."VisibleTree"
  ORDER BY s."OrderNo" NULLS LAST, s."JobStatusDescription", s."JobStatusID"
$$;

COMMENT ON FUNCTION "StatusBar_Status_ForJobViewID"(bigint, integer) IS
  'The task-pane statuses of one view with their job counts and colours.';

-- A status may hold hundreds of thousands of jobs: the tree reads them a
-- page at a time, each page one range of the index on status and job.
CREATE OR REPLACE FUNCTION "StatusBar_Jobs_ForJobStatusID"(
  "UserID" bigint DEFAULT NULL,
  "JobStatusID" integer DEFAULT NULL,
  "AfterID" bigint DEFAULT NULL,
  "MaxRows" integer DEFAULT NULL)
RETURNS TABLE ("JobID" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT j."JobID"::bigint FROM "Job" j
    WHERE j."JobStatusID" = "StatusBar_Jobs_ForJobStatusID"."JobStatusID"
      AND j."JobID" > coalesce("StatusBar_Jobs_ForJobStatusID"."AfterID", -2147483648)
    ORDER BY j."JobID"
    LIMIT "StatusBar_Jobs_ForJobStatusID"."MaxRows"
$$;

COMMENT ON FUNCTION "StatusBar_Jobs_ForJobStatusID"(bigint, integer, bigint, integer) IS
  'The jobs of one status by number: those after AfterID (null: from the first), at most MaxRows (null: all).';

CREATE OR REPLACE FUNCTION "StatusBar_JobDetails_ForJobID"(
  "UserID" bigint DEFAULT NULL,
  "JobID" bigint DEFAULT NULL)
RETURNS TABLE ("JobID" bigint, "CallerName" varchar(50), "CompanyName" varchar(200), "SiteName" varchar(200),
               "CallerLocation" varchar(200), "SupplierCompanyName" varchar(200), "Technician" varchar(101))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."CallerName", client."CompanyName", site."SiteName", j."CallerLocation",
         supplier."CompanyName",
         nullif(concat_ws(' ', nullif(tech."FirstName", ''), nullif(tech."LastName", '')), '')::varchar(101)
  FROM "Job" j
  LEFT JOIN "Company" client ON client."CompanyID" = j."ClientCompanyID"
  LEFT JOIN "Site" site ON site."SiteID" = j."SiteID"
  LEFT JOIN "Company" supplier ON supplier."CompanyID" = j."IssuedToCompanyID"
  LEFT JOIN "CompanyContact" tech ON tech."CompanyContactID" = j."IssuedToContactID"
  WHERE j."JobID" = "StatusBar_JobDetails_ForJobID"."JobID"
$$;

COMMENT ON FUNCTION "StatusBar_JobDetails_ForJobID"(bigint, bigint) IS
  'The detail lines of one job: caller, client, site, location, service provider, technician.';

-- ---------------------------------------------------------------- in progress

-- A page of jobs: each status gives at most a page of its jobs after AfterID,
-- read in order from the index led by the status and the keys given, and
-- the first page of those is kept.
CREATE OR REPLACE FUNCTION "StatusBar_Job_InProgress"(
  "UserID" bigint DEFAULT NULL,
  "ControllerID" integer DEFAULT NULL,
  "ClientID" integer DEFAULT NULL,
  "SiteID" integer DEFAULT NULL,
  "SiteBuildingID" integer DEFAULT NULL,
  "SupplierID" integer DEFAULT NULL,
  "SupplierContactID" integer DEFAULT NULL,
  "JobStatusID" integer DEFAULT NULL,
  "AfterID" bigint DEFAULT NULL,
  "MaxRows" integer DEFAULT NULL)
RETURNS TABLE ("JobID" bigint)
LANGUAGE plpgsql STABLE
SET jit = off
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY EXECUTE
    'SELECT p."JobID"::bigint FROM "LU_JobStatus" s
     CROSS JOIN LATERAL (SELECT j."JobID" FROM "Job" j
                         WHERE j."JobStatusID" = s."JobStatusID" AND j."JobID" > $8'
    || "StatusBar_Jobs_Filter"("StatusBar_Job_InProgress"."ControllerID", "StatusBar_Job_InProgress"."ClientID",
                               "StatusBar_Job_InProgress"."SiteID", "StatusBar_Job_InProgress"."SiteBuildingID",
                               "StatusBar_Job_InProgress"."SupplierID", "StatusBar_Job_InProgress"."SupplierContactID")
    || ' ORDER BY j."JobID" LIMIT $9) p
     WHERE ' || CASE WHEN "StatusBar_Job_InProgress"."JobStatusID" IS NOT NULL THEN 's."JobStatusID" = $7'
                     ELSE 's."InProgress"' END
    || ' ORDER BY p."JobID" LIMIT $9'
    USING "StatusBar_Job_InProgress"."ControllerID", "StatusBar_Job_InProgress"."ClientID",
          "StatusBar_Job_InProgress"."SiteID", "StatusBar_Job_InProgress"."SiteBuildingID",
          "StatusBar_Job_InProgress"."SupplierID", "StatusBar_Job_InProgress"."SupplierContactID",
          "StatusBar_Job_InProgress"."JobStatusID", coalesce("StatusBar_Job_InProgress"."AfterID", -2147483648), "StatusBar_Job_InProgress"."MaxRows";
END
$$;

COMMENT ON FUNCTION "StatusBar_Job_InProgress"(bigint, integer, integer, integer, integer, integer, integer, integer, bigint, integer) IS
  'The in-progress jobs (or those of one status) of a controller, client site or building, service provider or '
  'technician, by number: those after AfterID (null: from the first), at most MaxRows (null: all).';

CREATE OR REPLACE FUNCTION "StatusBar_JobStatus_InProgress"(
  "UserID" bigint DEFAULT NULL,
  "ControllerID" integer DEFAULT NULL,
  "ClientID" integer DEFAULT NULL,
  "SiteID" integer DEFAULT NULL,
  "SiteBuildingID" integer DEFAULT NULL,
  "SupplierID" integer DEFAULT NULL,
  "SupplierContactID" integer DEFAULT NULL,
  "JobViewID" integer DEFAULT NULL)
RETURNS TABLE ("JobStatusID" integer, "JobStatusDescription" varchar(50), "JobCount" integer,
               "FontColor" integer, "BackgroundColor" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."JobStatusID", s."JobStatusDescription", c."JobCount"::integer, s."FontColor", s."BackgroundColor"
  FROM "StatusBar_Jobs_Counted"(
      "StatusBar_JobStatus_InProgress"."ControllerID",
      "StatusBar_JobStatus_InProgress"."ClientID",
      "StatusBar_JobStatus_InProgress"."SiteID",
      "StatusBar_JobStatus_InProgress"."SiteBuildingID",
      "StatusBar_JobStatus_InProgress"."SupplierID",
      "StatusBar_JobStatus_InProgress"."SupplierContactID") c
  JOIN "LU_JobStatus" s ON s."JobStatusID" = c."StatusID"
  WHERE "StatusBar_JobStatus_InProgress"."JobViewID" IS NULL
     OR s."JobViewID" = "StatusBar_JobStatus_InProgress"."JobViewID"
  ORDER BY s."OrderNo" NULLS LAST, s."JobStatusDescription", s."JobStatusID"
$$;

COMMENT ON FUNCTION "StatusBar_JobStatus_InProgress"(bigint, integer, integer, integer, integer, integer, integer, integer) IS
  'The in-progress statuses holding jobs of the keys given (null: any), with their counts and colours.';

-- ---------------------------------------------------------------- controllers

CREATE OR REPLACE FUNCTION "StatusBar_Controller_List"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("ControllerID" integer, "ControllerName" varchar(101), "JobCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyContactID",
         coalesce(nullif(concat_ws(' ', nullif(c."FirstName", ''), nullif(c."LastName", '')), ''),
                  '#' || c."CompanyContactID")::varchar(101),
         n.n::integer
  -- Counted status by status, each a range of the index led by status and key.
  FROM (SELECT c.id, sum(c.n) AS n
        FROM "LU_JobStatus" s
        CROSS JOIN LATERAL (SELECT j."ControlledBy" AS id, count(*) AS n FROM "Job" j
                            WHERE j."JobStatusID" = s."JobStatusID" AND j."ControlledBy" IS NOT NULL
                            GROUP BY j."ControlledBy") c
        WHERE s."InProgress"
        GROUP BY c.id) n
  JOIN "CompanyContact" c ON c."CompanyContactID" = n.id
  ORDER BY 2, 1
$$;

COMMENT ON FUNCTION "StatusBar_Controller_List"(bigint) IS
  'Roots of the controllers tree: contacts controlling jobs in progress, with their counts.';

CREATE OR REPLACE FUNCTION "StatusBar_Jobs_ByViewByController"(
  "UserID" bigint DEFAULT NULL,
  "ControllerID" integer DEFAULT NULL)
RETURNS TABLE ("JobViewID" integer, "JobViewDescription" varchar(50), "JobViewCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT v."JobViewID", v."JobViewDescription", n.n::integer
  FROM (SELECT s."JobViewID", sum(c."JobCount") AS n
        FROM "StatusBar_Jobs_Counted"("ControllerID" => "StatusBar_Jobs_ByViewByController"."ControllerID") c
        JOIN "LU_JobStatus" s ON s."JobStatusID" = c."StatusID"
        GROUP BY s."JobViewID") n
  JOIN "LU_JobView" v ON v."JobViewID" = n."JobViewID"
  ORDER BY v."OrderNo" NULLS LAST, v."JobViewDescription", v."JobViewID"
$$;

COMMENT ON FUNCTION "StatusBar_Jobs_ByViewByController"(bigint, integer) IS
  'The views holding a controller''s jobs in progress, with their counts.';

CREATE OR REPLACE FUNCTION "StatusBar_Status_ForJobViewIDForControllerID"(
  "UserID" bigint DEFAULT NULL,
  "JobViewID" integer DEFAULT NULL,
  "ControllerID" integer DEFAULT NULL)
RETURNS TABLE ("JobStatusID" integer, "JobStatusDescription" varchar(50), "JobStatusCount" integer,
               "FontColor" integer, "BackgroundColor" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."JobStatusID", t."JobStatusDescription", t."JobCount", t."FontColor", t."BackgroundColor"
  FROM "StatusBar_JobStatus_InProgress"(
      "UserID" => "StatusBar_Status_ForJobViewIDForControllerID"."UserID",
      "ControllerID" => "StatusBar_Status_ForJobViewIDForControllerID"."ControllerID",
      "JobViewID" => "StatusBar_Status_ForJobViewIDForControllerID"."JobViewID") t
$$;

COMMENT ON FUNCTION "StatusBar_Status_ForJobViewIDForControllerID"(bigint, integer, integer) IS
  'The in-progress statuses of one view holding a controller''s jobs, with counts and colours.';

-- ---------------------------------------------------------------- clients

CREATE OR REPLACE FUNCTION "StatusBar_Client_List"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("ClientID" integer, "ClientName" varchar(200), "JobCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", n.n::integer
  -- Counted status by status, each a range of the index led by status and key.
  FROM (SELECT c.id, sum(c.n) AS n
        FROM "LU_JobStatus" s
        CROSS JOIN LATERAL (SELECT j."ClientCompanyID" AS id, count(*) AS n FROM "Job" j
                            WHERE j."JobStatusID" = s."JobStatusID" AND j."ClientCompanyID" IS NOT NULL
                            GROUP BY j."ClientCompanyID") c
        WHERE s."InProgress"
        GROUP BY c.id) n
  JOIN "Company" c ON c."CompanyID" = n.id
  ORDER BY c."CompanyName", c."CompanyID"
$$;

COMMENT ON FUNCTION "StatusBar_Client_List"(bigint) IS
  'Roots of the clients tree: clients with jobs in progress, with their counts.';

CREATE OR REPLACE FUNCTION "StatusBar_Site_ByClientID"(
  "UserID" bigint DEFAULT NULL,
  "ClientID" integer DEFAULT NULL)
RETURNS TABLE ("SiteID" integer, "SiteName" varchar(200), "JobCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce(n.id, 0), coalesce(site."SiteName", '(No Site)')::varchar(200), n.n::integer
  FROM (SELECT c."KeyID" AS id, sum(c."JobCount") AS n
        FROM "StatusBar_Jobs_Counted"("ClientID" => "StatusBar_Site_ByClientID"."ClientID", "GroupKey" => 'SiteID') c
        GROUP BY c."KeyID") n
  LEFT JOIN "Site" site ON site."SiteID" = n.id
  ORDER BY n.id IS NULL, site."SiteName", n.id
$$;

COMMENT ON FUNCTION "StatusBar_Site_ByClientID"(bigint, integer) IS
  'The sites of a client''s jobs in progress, with counts; SiteID 0 gathers jobs without a site.';

CREATE OR REPLACE FUNCTION "StatusBar_SiteBuilding_ByClientIDSiteID"(
  "UserID" bigint DEFAULT NULL,
  "ClientID" integer DEFAULT NULL,
  "SiteID" integer DEFAULT NULL)
RETURNS TABLE ("SiteBuildingID" integer, "BuildingName" varchar(200), "JobCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce(n.id, 0), coalesce(b."BuildingName", '(No Building)')::varchar(200), n.n::integer
  FROM (SELECT c."KeyID" AS id, sum(c."JobCount") AS n
        FROM "StatusBar_Jobs_Counted"(
            "ClientID" => "StatusBar_SiteBuilding_ByClientIDSiteID"."ClientID",
            "SiteID" => coalesce("StatusBar_SiteBuilding_ByClientIDSiteID"."SiteID", 0),
            "GroupKey" => 'BuildingSiteID') c
        GROUP BY c."KeyID") n
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = n.id
  ORDER BY n.id IS NULL, b."BuildingName", n.id
$$;

COMMENT ON FUNCTION "StatusBar_SiteBuilding_ByClientIDSiteID"(bigint, integer, integer) IS
  'The buildings of a client''s jobs in progress on one site, with counts; 0 gathers jobs without a building.';

-- ---------------------------------------------------------------- service providers

CREATE OR REPLACE FUNCTION "StatusBar_Supplier_List"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("SupplierID" integer, "SupplierName" varchar(200), "JobCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", n.n::integer
  -- Counted status by status, each a range of the index led by status and key.
  FROM (SELECT c.id, sum(c.n) AS n
        FROM "LU_JobStatus" s
        CROSS JOIN LATERAL (SELECT j."IssuedToCompanyID" AS id, count(*) AS n FROM "Job" j
                            WHERE j."JobStatusID" = s."JobStatusID" AND j."IssuedToCompanyID" IS NOT NULL
                            GROUP BY j."IssuedToCompanyID") c
        WHERE s."InProgress"
        GROUP BY c.id) n
  JOIN "Company" c ON c."CompanyID" = n.id
  ORDER BY c."CompanyName", c."CompanyID"
$$;

COMMENT ON FUNCTION "StatusBar_Supplier_List"(bigint) IS
  'Roots of the service-providers tree: companies issued jobs in progress, with their counts.';

-- ---------------------------------------------------------------- commands

-- Runs the status update for the jobs of one status now rather than at the
-- next scheduled run: each job its status's conditions lead elsewhere is
-- moved by the workflow engine; a job another session holds is left for its
-- own save.
CREATE OR REPLACE FUNCTION "StatusBar_UpdateJobStatus"(
  "JobStatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  job bigint;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT EXISTS (SELECT 1 FROM "LU_JobStatus" s
    WHERE s."JobStatusID" = "StatusBar_UpdateJobStatus"."JobStatusID") THEN
    RAISE EXCEPTION 'Job status % does not exist.', "StatusBar_UpdateJobStatus"."JobStatusID"
      USING ERRCODE = 'P0002';
  END IF;
  FOR job IN SELECT DISTINCT m FROM "JobStatus_JobsToMove"("StatusBar_UpdateJobStatus"."JobStatusID") m ORDER BY m
  LOOP
    PERFORM "Job_CheckStatusChange"(job, false, true);
  END LOOP;
END
$$;

COMMENT ON FUNCTION "StatusBar_UpdateJobStatus"(integer) IS
  'Updates the jobs of one status now (the jobs-tree menu''s "Update Job Status").';
