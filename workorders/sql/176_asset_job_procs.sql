-- ---------------------------------------------------------------------------
-- The asset form's views of the jobs done on an asset (its job list, its
-- monthly efficiency, the defects jobs found and what they cost) and the
-- test and tag that raises a repair job: made with the jobs' functions,
-- after the jobs' tables they read.
-- ---------------------------------------------------------------------------

-- The last twelve months, this one included, numbered 1 (the oldest) to
-- 12 and captioned "Mon yyyy" like the defect cost: the jobs on the asset
-- received in each, those raised by a maintenance schedule apart.
CREATE OR REPLACE FUNCTION "Asset_Efficiency_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("JobMonth" integer, "MonthDesc" varchar(20), "UnScheduledJobCount" integer,
               "ScheduledJobCount" integer)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
  SELECT m.n, to_char(m.start, 'Mon YYYY')::varchar(20),
         (count(j."JobID") FILTER (WHERE j."ScheduleID" IS NULL))::integer,
         (count(j."JobID") FILTER (WHERE j."ScheduleID" IS NOT NULL))::integer
  FROM (SELECT g.n::integer AS n, (date_trunc('month', current_date) - make_interval(months => 12 - g.n))::date AS start
        FROM generate_series(1, 12) g(n)) m
  LEFT JOIN ("JobAsset" ja JOIN "Job" j ON j."JobID" = ja."JobID")
    ON ja."AssetID" = $1 AND j."ReceivedDate" >= m.start AND j."ReceivedDate" < m.start + interval '1 month'
  GROUP BY m.n, m.start
  ORDER BY m.n;
END
$$;

COMMENT ON FUNCTION "Asset_Efficiency_ByAssetID"(bigint) IS
  'Unscheduled and scheduled jobs of an asset per month, the last twelve months.';

-- A job's cost and charge are its fixed figures where it has them, else
-- its estimates (the job's own money; cost lines come with purchasing).
-- The inspection result is the one the job recorded for the asset.
CREATE OR REPLACE FUNCTION "Asset_JobList_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "CallerName" varchar(50), "ReceivedDate" timestamp,
               "CompletedDate" timestamp, "JobTypeDesc" varchar(50), "JobStatusDescription" varchar(50),
               "BackgroundColor" integer, "FontColor" integer, "InspectionResult" varchar(9),
               "Cost" numeric(19,4), "Charge" numeric(19,4))
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
  SELECT j."JobID", j."JobDesc", j."CallerName"::varchar(50), j."ReceivedDate", j."CompletedDate",
         t."JobTypeDesc"::varchar(50), s."JobStatusDescription"::varchar(50), s."BackgroundColor", s."FontColor",
         ja."InspectionResult", coalesce(j."FixedPrice", j."EstimatedPrice")::numeric(19,4),
         coalesce(j."FixedCharge", j."EstimatedCharge")::numeric(19,4)
  FROM "JobAsset" ja
  JOIN "Job" j ON j."JobID" = ja."JobID"
  LEFT JOIN "LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
  LEFT JOIN "LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
  WHERE ja."AssetID" = $1
  ORDER BY j."ReceivedDate" DESC NULLS LAST, j."JobID" DESC;
END
$$;

COMMENT ON FUNCTION "Asset_JobList_ByAssetID"(bigint) IS
  'The jobs that worked on an asset, newest first, with their type, status colours, cost and charge.';

-- Records one test and tag. A failed test may raise a repair job for the
-- asset's place (action 1), which takes the user's right to create jobs,
-- or mark the entry as disposing of the asset (action 2): the asset form
-- sets the asset's disposal date with the asset. A passed test takes no
-- action. Runs inside the caller's transaction: its rollback takes the
-- entry and the job back.
CREATE OR REPLACE FUNCTION "Asset_InsertTestTag_ByAssetID"(
  "AssetID" bigint,
  "TestDate" date,
  "Pass" boolean,
  -- The dialog's action index (a word there).
  "Action" integer,
  "AssetTestTagID" INOUT bigint DEFAULT NULL,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  asset record;
  status_id integer;
  job_type integer;
  job_priority integer;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "Asset_InsertTestTag_ByAssetID"."TestDate" IS NULL OR "Asset_InsertTestTag_ByAssetID"."Pass" IS NULL THEN
    RAISE EXCEPTION 'A test and tag needs its date and its result.' USING ERRCODE = '22004';
  END IF;
  IF coalesce("Asset_InsertTestTag_ByAssetID"."Action", -1) NOT BETWEEN 0 AND 2 THEN
    RAISE EXCEPTION 'Unknown test and tag action %.', "Asset_InsertTestTag_ByAssetID"."Action"
      USING ERRCODE = '22023';
  END IF;
  IF "Asset_InsertTestTag_ByAssetID"."Pass" AND "Asset_InsertTestTag_ByAssetID"."Action" <> 0 THEN
    RAISE EXCEPTION 'A passed test and tag takes no action.' USING ERRCODE = '22023';
  END IF;
  SELECT a."AssetID", a."AssetNo", a."AssetName", a."SiteID", a."SiteBuildingID", a."SiteBuildingLevelID",
         a."SiteBuildingLevelRoomID"
  INTO asset
  FROM "Asset" a WHERE a."AssetID" = "Asset_InsertTestTag_ByAssetID"."AssetID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Asset % does not exist.', "Asset_InsertTestTag_ByAssetID"."AssetID" USING ERRCODE = 'P0002';
  END IF;

  "Asset_InsertTestTag_ByAssetID"."JobID" := NULL;
  IF "Asset_InsertTestTag_ByAssetID"."Action" = 1 THEN
    -- The program's repair defaults where they are set.
    SELECT p."RepairJobTypeID", p."RepairJobPriorityID" INTO job_type, job_priority FROM "Plendrik" p;
    SELECT s."JobStatusID" INTO status_id
    FROM "LU_JobStatus" s
    WHERE NOT s."InActive"
    ORDER BY s."JobStatusID" IS DISTINCT FROM (SELECT p."DefaultJobStatusID" FROM "Plendrik" p), NOT s."Default",
             s."OrderNo" NULLS LAST, s."JobStatusID"
    LIMIT 1;
    IF status_id IS NULL THEN
      RAISE EXCEPTION 'No job status is set up, so no repair job can be raised.' USING ERRCODE = 'P0002';
    END IF;
    "Asset_InsertTestTag_ByAssetID"."JobID" := (SELECT n."IDValue" FROM "sa_GetNextID"('Job') n);
    INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID", "BuildingSiteID", "SiteBuildingLevelID",
                       "SiteBuildingLevelRoomID", "JobDesc", "ReceivedDate", "EnteredBy", "CallerName", "JobTypeID",
                       "JobPriorityID")
    VALUES ("Asset_InsertTestTag_ByAssetID"."JobID", status_id,
            (SELECT s."CompanyID" FROM "Site" s WHERE s."SiteID" = asset."SiteID"),
            asset."SiteID", asset."SiteBuildingID", asset."SiteBuildingLevelID", asset."SiteBuildingLevelRoomID",
            format('Repair of %s after a failed test and tag on %s',
                   concat_ws(' ', asset."AssetNo", asset."AssetName"),
                   to_char("Asset_InsertTestTag_ByAssetID"."TestDate", 'DD/MM/YYYY')),
            localtimestamp, "sa_SessionUserID"(), left("sa_SessionUserName"(), 50), job_type, job_priority);
    INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID")
    VALUES ((SELECT n."IDValue" FROM "sa_GetNextID"('JobAsset') n), "Asset_InsertTestTag_ByAssetID"."JobID",
            asset."AssetID");
  END IF;

  INSERT INTO "AssetTestTag" AS t ("AssetID", "TestDate", "Pass", "Action", "JobID", "Disposed", "TestedBy")
  VALUES (asset."AssetID", "Asset_InsertTestTag_ByAssetID"."TestDate", "Asset_InsertTestTag_ByAssetID"."Pass",
          "Asset_InsertTestTag_ByAssetID"."Action", "Asset_InsertTestTag_ByAssetID"."JobID",
          "Asset_InsertTestTag_ByAssetID"."Action" = 2, left("sa_SessionUserName"(), 50))
  RETURNING t."AssetTestTagID" INTO "Asset_InsertTestTag_ByAssetID"."AssetTestTagID";
END
$$;

COMMENT ON FUNCTION "Asset_InsertTestTag_ByAssetID"(bigint, date, boolean, integer, bigint, bigint) IS
  'Records a test and tag of an asset; a failure may raise a repair job (1) or dispose of the asset (2).';

CREATE OR REPLACE FUNCTION "Asset_Defect_ByAssetID"(
  "AssetID" bigint)
RETURNS SETOF "AssetDefectRow"
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
  SELECT d."JobAssetDefectID", d."JobAssetID", d."AssetID", d."DefectDate", d."DefectDesc", d."Location",
         d."DefectRiskID", d."Comment", d."CompletedDate", d."EstimatedHours", d."ChargeRequired", d."JobID",
         d."EstimatedCost", d."JobAdditionalCostID", d."RepairRequiredYear", d."DefectCause", d."ProbabilityID",
         d."ConsequenceID", d."ResidualProbabilityID", d."ResidualConsequenceID", d."Size", d."SizeUnitOfMeasureID",
         d."DefectCategoryID", d."Priced", d."PermitRequired"
  FROM "JobAssetDefect" d
  WHERE d."AssetID" = $1
  ORDER BY d."DefectDate" DESC NULLS LAST, d."JobAssetDefectID" DESC;
END
$$;

COMMENT ON FUNCTION "Asset_Defect_ByAssetID"(bigint) IS 'The defects jobs have found on an asset, the latest first.';

-- The estimated cost of the asset's defects in each of the last twelve
-- months, the current one last; months without defects cost 0.
CREATE OR REPLACE FUNCTION "Asset_DefectCost_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("JobMonth" integer, "MonthDesc" varchar(20), "MonthCost" numeric(19,4))
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
  SELECT m.n, to_char(m.start, 'Mon YYYY')::varchar(20), coalesce(sum(d."EstimatedCost"), 0)::numeric(19,4)
  FROM (SELECT g.n::integer AS n, (date_trunc('month', current_date) - make_interval(months => 12 - g.n))::date AS start
        FROM generate_series(1, 12) g(n)) m
  LEFT JOIN "JobAssetDefect" d
    ON d."AssetID" = $1 AND d."DefectDate" >= m.start AND d."DefectDate" < m.start + interval '1 month'
  GROUP BY m.n, m.start
  ORDER BY m.n;
END
$$;

COMMENT ON FUNCTION "Asset_DefectCost_ByAssetID"(bigint) IS
  'The estimated cost of an asset''s defects by month, the last twelve months.';

-- The additional-cost lines of a job of the asset's history, those bought
-- for an asset marked ("IsAssetCost"); their order numbers where purchasing
-- keeps orders. The asset form shows them to its users, who need not hold a
-- right to read the job's costs themselves.
CREATE OR REPLACE FUNCTION "Asset_JobCostList_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobAdditionalCostID" bigint, "CostDate" timestamp, "Description" varchar(8000),
               "ServiceTypeDesc" varchar(200), "PurchaseOrderNo" varchar(17), "Qty" numeric(18,0),
               "GrossCost" numeric(19,4), "IsAssetCost" integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionHasMainFrmRight"('OpenAssetDetailsAction')
          OR public."sa_TableRights_MayRead"('JobAdditionalCost')) THEN
    RETURN;
  END IF;
  IF NOT public."sa_HasTables"('PurchaseOrder') THEN
    RETURN QUERY
    SELECT c."JobAdditionalCostID", c."CostDate", c."Description", st."ServiceTypeDesc"::varchar(200),
           NULL::varchar(17), trim_scale(c."Qty"), c."GrossCost", (c."AssetID" IS NOT NULL)::integer
    FROM public."JobAdditionalCost" c
    LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = c."ServiceTypeID"
    WHERE c."JobID" = "Asset_JobCostList_ByJobID"."JobID"
    ORDER BY c."CostDate", c."JobAdditionalCostID";
    RETURN;
  END IF;
  RETURN QUERY
  SELECT c."JobAdditionalCostID", c."CostDate", c."Description", st."ServiceTypeDesc"::varchar(200),
         o."PurchaseOrderNo"::varchar(17), trim_scale(c."Qty"), c."GrossCost", (c."AssetID" IS NOT NULL)::integer
  FROM public."JobAdditionalCost" c
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = c."ServiceTypeID"
  LEFT JOIN public."PurchaseOrder" o ON o."PurchaseOrderID" = c."PurchaseOrderID"
  WHERE c."JobID" = "Asset_JobCostList_ByJobID"."JobID"
  ORDER BY c."CostDate", c."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "Asset_JobCostList_ByJobID"(bigint) IS
  'The additional-cost lines of a job of an asset''s history.';
