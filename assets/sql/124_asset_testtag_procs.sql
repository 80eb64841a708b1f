-- ---------------------------------------------------------------------------
-- Test and tag, the defects jobs found on an asset and their cost by month,
-- and assets made from purchase lines
--
-- The defect and job tables belong to the work orders, set up after this
-- subsystem: the functions that read them are PL/pgSQL, resolved when run.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The status of a new asset
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Asset_DefaultStatusID"()
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."AssetStatusID" FROM "LU_AssetStatus" s WHERE s."Default" AND NOT s."InActive" LIMIT 1
$$;

COMMENT ON FUNCTION "Asset_DefaultStatusID"() IS 'The status new assets start with; null when none is marked.';

-- ===========================================================================
-- Test and tag
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Asset_TestTag_ByAssetID"(
  "AssetID" bigint)
RETURNS SETOF "AssetTestTag"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t.* FROM "AssetTestTag" t
  WHERE t."AssetID" = "Asset_TestTag_ByAssetID"."AssetID"
  ORDER BY t."TestDate" DESC, t."AssetTestTagID" DESC
$$;

COMMENT ON FUNCTION "Asset_TestTag_ByAssetID"(bigint) IS 'The test-and-tag results of an asset, the latest first.';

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

-- ===========================================================================
-- Defects and their cost
-- ===========================================================================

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

-- ===========================================================================
-- Assets from purchase lines
-- ===========================================================================

-- The assets of a site still in service: what a new asset may replace.
CREATE OR REPLACE FUNCTION "Asset_List_Active"(
  "SiteID" integer)
RETURNS TABLE ("AssetID" bigint, "AssetName" varchar, "AssetNo" varchar, "Location" varchar, "Barcode" varchar,
               "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."AssetID", a."AssetName", a."AssetNo", a."Location", a."Barcode", a."InActive"
  FROM "Asset" a
  WHERE a."SiteID" = "Asset_List_Active"."SiteID" AND NOT a."InActive"
    AND (a."DisposalDate" IS NULL OR a."DisposalDate" > current_date)
  ORDER BY a."AssetName", a."AssetNo", a."AssetID"
$$;

COMMENT ON FUNCTION "Asset_List_Active"(integer) IS 'The assets of a site that are neither inactive nor disposed of.';

-- The asset side of turning a bought item into an asset: the new asset on
-- the line's site with the default status and its type's attributes, and
-- the asset it replaces (when one is named) disposed of at the given date,
-- or at the new one's installation, for the sale price. Purchasing calls it
-- with the site of the line's job and links the line to the key returned.
CREATE OR REPLACE FUNCTION "Asset_CreateFromPurchase"(
  "AssetName" varchar(200),
  "AssetSystemID" integer,
  "AssetTypeID" integer,
  "InstallationDate" date,
  "PurchasePrice" numeric(19,4),
  "Quantity" integer,
  "ExpectedLifeYears" integer,
  "DisposeAsset" boolean,
  "DisposedAssetID" bigint,
  "DisposalDate" date,
  "DisposalPrice" numeric(19,4),
  "ModelNumber" varchar(50),
  "SerialNumber" varchar(50),
  "Location" varchar(100),
  "Barcode" varchar(50),
  "SiteID" integer,
  "AssetID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  p_name varchar(200) := "Asset_CreateFromPurchase"."AssetName";
  p_type integer := "Asset_CreateFromPurchase"."AssetTypeID";
  p_site integer := "Asset_CreateFromPurchase"."SiteID";
  replaced bigint := "Asset_CreateFromPurchase"."DisposedAssetID";
  new_key bigint;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF coalesce(p_name, '') = '' THEN
    RAISE EXCEPTION 'Asset name can not be blank' USING ERRCODE = '22004';
  ELSIF "Asset_CreateFromPurchase"."AssetSystemID" IS NULL THEN
    RAISE EXCEPTION 'Asset system must be selected' USING ERRCODE = '22004';
  ELSIF p_type IS NULL THEN
    RAISE EXCEPTION 'Asset type must be selected' USING ERRCODE = '22004';
  ELSIF "Asset_CreateFromPurchase"."InstallationDate" IS NULL THEN
    RAISE EXCEPTION 'Installation date must be specified' USING ERRCODE = '22004';
  ELSIF coalesce("Asset_CreateFromPurchase"."Quantity", 1) < 1 THEN
    RAISE EXCEPTION 'The quantity of a new asset must be at least 1.' USING ERRCODE = '22023';
  END IF;

  -- Without an asset named there is nothing to dispose of.
  IF coalesce("Asset_CreateFromPurchase"."DisposeAsset", false) AND replaced IS NOT NULL THEN
    PERFORM 1 FROM "Asset" a
    WHERE a."AssetID" = replaced AND a."SiteID" IS NOT DISTINCT FROM p_site AND NOT a."InActive"
      AND (a."DisposalDate" IS NULL OR a."DisposalDate" > current_date)
    FOR UPDATE;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'The asset to be replaced is not an asset of this site still in service.'
        USING ERRCODE = '22023';
    END IF;
    UPDATE "Asset" a
    SET "DisposalDate" = coalesce("Asset_CreateFromPurchase"."DisposalDate", "Asset_CreateFromPurchase"."InstallationDate"),
        "SalePrice" = coalesce("Asset_CreateFromPurchase"."DisposalPrice", 0)
    WHERE a."AssetID" = replaced;
  END IF;

  new_key := (SELECT n."IDValue" FROM "sa_GetNextID"('Asset') n);
  INSERT INTO "Asset" ("AssetID", "AssetName", "AssetSystemID", "AssetTypeID", "InstallationDate", "PurchasePrice",
                       "Quantity", "ExpectedLifeYears", "ModelNumber", "SerialNumber", "Location", "Barcode",
                       "SiteID", "AssetStatusID")
  SELECT new_key, p_name, "Asset_CreateFromPurchase"."AssetSystemID", p_type,
         "Asset_CreateFromPurchase"."InstallationDate", "Asset_CreateFromPurchase"."PurchasePrice",
         coalesce("Asset_CreateFromPurchase"."Quantity", 1),
         coalesce("Asset_CreateFromPurchase"."ExpectedLifeYears", t."ExpectedLifeYears"),
         "Asset_CreateFromPurchase"."ModelNumber", "Asset_CreateFromPurchase"."SerialNumber",
         "Asset_CreateFromPurchase"."Location", "Asset_CreateFromPurchase"."Barcode", p_site,
         "Asset_DefaultStatusID"()
  FROM (SELECT 1) one
  LEFT JOIN "LU_AssetType" t ON t."AssetTypeID" = p_type;
  INSERT INTO "AssetFieldDetail" ("AssetID", "AssetTypeFieldID")
  SELECT new_key, f."AssetTypeFieldID" FROM "LU_AssetTypeField" f WHERE f."AssetTypeID" = p_type;
  PERFORM "Asset_UpdateRoomHistory_ByAssetID"(new_key);
  "Asset_CreateFromPurchase"."AssetID" := new_key;
END
$$;

COMMENT ON FUNCTION "Asset_CreateFromPurchase"(varchar, integer, integer, date, numeric, integer, integer, boolean,
                                               bigint, date, numeric, varchar, varchar, varchar, varchar, integer,
                                               bigint) IS
  'Makes the asset bought on a purchase line, disposing of the asset it replaces; returns its key.';
