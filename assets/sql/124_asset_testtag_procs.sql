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

-- ===========================================================================
-- Defects and their cost
-- ===========================================================================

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
