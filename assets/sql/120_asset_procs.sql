-- ---------------------------------------------------------------------------
-- The asset register: lookups, the record and its lists, the location and
-- party lists, the child-asset tree and its loop guard, the depreciation
-- years, the room history and the search
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookups
-- ===========================================================================

SELECT "sa_Define_List"('LU_AssetCondition_All', '"LU_AssetCondition"', '{AssetConditionDesc,AssetConditionID}');
SELECT "sa_Define_List"('LU_AssetStatus_All', '"LU_AssetStatus"', '{AssetStatusDesc,AssetStatusID}');
SELECT "sa_Define_List"('LU_Risk_All', '"LU_Risk"', '{RiskDesc,RiskID}');
SELECT "sa_Define_List"('LU_VBISTag_All', '"LU_VBISTag"', '{VBISTagCode,VBISTagID}');
SELECT "sa_Define_List"('LU_ComponentType_List_All', '"LU_ComponentType"', '{ComponentTypeDesc,ComponentTypeID}');
SELECT "sa_Define_List"('LU_Certificate_List_All', '"LU_Certificate"', '{CertificateDesc,CertificateID}');

-- The months an asset may be tested and tagged in.
CREATE OR REPLACE FUNCTION "LU_Month_All"()
RETURNS TABLE ("MonthID" integer, "MonthName" varchar(20))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT m, to_char(make_date(2000, m, 1), 'FMMonth')::varchar(20) FROM generate_series(1, 12) m ORDER BY m
$$;

COMMENT ON FUNCTION "LU_Month_All"() IS 'The twelve months, 1 January to 12 December.';

-- Every company by name, for the names shown beside an asset's keys.
CREATE OR REPLACE FUNCTION "Asset_ListCompany_All"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", c."InActive" FROM "Company" c ORDER BY c."CompanyName", c."CompanyID"
$$;

COMMENT ON FUNCTION "Asset_ListCompany_All"() IS 'Every company, inactive ones too, by name.';

-- ===========================================================================
-- Location and parties
-- ===========================================================================

CREATE OR REPLACE FUNCTION "SiteBuilding_List_BySiteID"(
  "SiteID" integer)
RETURNS TABLE ("SiteBuildingID" integer, "BuildingName" varchar, "ConstructionDate" timestamp, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT b."SiteBuildingID", b."BuildingName", b."ConstructionDate", b."InActive"
  FROM "SiteBuilding" b
  WHERE b."SiteID" = "SiteBuilding_List_BySiteID"."SiteID"
  ORDER BY b."BuildingName", b."SiteBuildingID"
$$;

COMMENT ON FUNCTION "SiteBuilding_List_BySiteID"(integer) IS
  'The buildings of a site with their construction dates, inactive ones too.';

CREATE OR REPLACE FUNCTION "SiteBuildingLevel_List_BySiteBuildingID"(
  "SiteBuildingID" integer)
RETURNS TABLE ("SiteBuildingLevelID" integer, "CombinedDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."SiteBuildingLevelID",
         concat_ws(' - ', nullif(l."LevelNo", ''), nullif(l."LevelDesc", ''))::varchar, l."InActive"
  FROM "SiteBuildingLevel" l
  WHERE l."SiteBuildingID" = "SiteBuildingLevel_List_BySiteBuildingID"."SiteBuildingID"
  ORDER BY l."LevelNo", l."SiteBuildingLevelID"
$$;

COMMENT ON FUNCTION "SiteBuildingLevel_List_BySiteBuildingID"(integer) IS
  'The levels of a building as "number - description", inactive ones too.';

CREATE OR REPLACE FUNCTION "SiteBuildingLevelRoom_List_BySiteBuildingLevelID"(
  "SiteBuildingLevelID" integer)
RETURNS TABLE ("SiteBuildingLevelRoomID" integer, "RoomDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT r."SiteBuildingLevelRoomID",
         concat_ws(' - ', nullif(r."RoomNo", ''), nullif(r."RoomDesc", ''))::varchar, r."InActive"
  FROM "SiteBuildingLevelRoom" r
  WHERE r."SiteBuildingLevelID" = "SiteBuildingLevelRoom_List_BySiteBuildingLevelID"."SiteBuildingLevelID"
  ORDER BY r."RoomNo", r."SiteBuildingLevelRoomID"
$$;

COMMENT ON FUNCTION "SiteBuildingLevelRoom_List_BySiteBuildingLevelID"(integer) IS
  'The rooms of a level as "number - description", inactive ones too.';

-- The contacts of an owner; without an owner, the contacts of every owner
-- company, with their company, so that choosing one names the owner.
CREATE OR REPLACE FUNCTION "CompanyContact_List_ByOwnerCompanyID"(
  "CompanyID" integer DEFAULT NULL)
RETURNS SETOF "OwnerContactChoice"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyContactID", c."CompanyID", c."C_ContactName"::varchar, o."CompanyName", c."InActive"
  FROM "CompanyContact" c
  JOIN "Company" o ON o."CompanyID" = c."CompanyID"
  WHERE CASE WHEN "CompanyContact_List_ByOwnerCompanyID"."CompanyID" IS NULL
             THEN EXISTS (SELECT 1 FROM "CompanyCompType" t WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = 6)
             ELSE c."CompanyID" = "CompanyContact_List_ByOwnerCompanyID"."CompanyID" END
  ORDER BY c."C_ContactName", c."CompanyContactID"
$$;

COMMENT ON FUNCTION "CompanyContact_List_ByOwnerCompanyID"(integer) IS
  'Contacts of an owner company, or of every owner company when none is given.';

-- Asset types that apply to an asset of a system and a site, as the asset
-- form's policy list shows them.
CREATE OR REPLACE FUNCTION "LU_AssetType_ByAssetSystemID"(
  "AssetSystemID" integer DEFAULT NULL,
  "SiteID" integer DEFAULT NULL)
RETURNS SETOF "AssetTypeChoice"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."AssetTypeID", t."AssetTypeDesc", t."AssetSystemID", t."ExpectedLifeYears", t."InActive"
  FROM "LU_AssetType" t
  WHERE ("LU_AssetType_ByAssetSystemID"."AssetSystemID" IS NULL OR t."AssetSystemID" IS NULL
         OR t."AssetSystemID" = "LU_AssetType_ByAssetSystemID"."AssetSystemID")
    AND ("LU_AssetType_ByAssetSystemID"."SiteID" IS NULL OR t."StateID" IS NULL
         OR t."StateID" IS NOT DISTINCT FROM
            coalesce((SELECT x."StateID" FROM "Site" x WHERE x."SiteID" = "LU_AssetType_ByAssetSystemID"."SiteID"),
                     t."StateID"))
  ORDER BY t."AssetTypeDesc", t."AssetTypeID"
$$;

COMMENT ON FUNCTION "LU_AssetType_ByAssetSystemID"(integer, integer) IS
  'Asset types of a system (or none) and of a site''s state (or none); every type when both are null.';

-- The standards an asset of a type is kept to: those its check items name;
-- every standard when no type is given.
CREATE OR REPLACE FUNCTION "AssetType_ListStandard_ByAssetTypeID"(
  "AssetTypeID" integer DEFAULT NULL)
RETURNS TABLE ("StandardID" integer, "StandardDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."StandardID", s."StandardDesc", s."InActive"
  FROM "LU_Standard" s
  WHERE "AssetType_ListStandard_ByAssetTypeID"."AssetTypeID" IS NULL
     OR EXISTS (SELECT 1 FROM "AssetTypeFrequencyCheck" c
                JOIN "AssetTypeFrequency" f ON f."AssetTypeFrequencyID" = c."AssetTypeFrequencyID"
                WHERE c."StandardID" = s."StandardID"
                  AND f."AssetTypeID" = "AssetType_ListStandard_ByAssetTypeID"."AssetTypeID")
  ORDER BY s."StandardDesc", s."StandardID"
$$;

COMMENT ON FUNCTION "AssetType_ListStandard_ByAssetTypeID"(integer) IS
  'Standards named by an asset type''s check items; every standard when no type is given.';

-- The assets of a site a parent is chosen from.
CREATE OR REPLACE FUNCTION "Asset_List_BySiteID"(
  "SiteID" integer)
RETURNS TABLE ("AssetID" bigint, "AssetName" varchar, "AssetNo" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."AssetID", a."AssetName", a."AssetNo", a."InActive"
  FROM "Asset" a
  WHERE a."SiteID" = "Asset_List_BySiteID"."SiteID"
  ORDER BY a."AssetNo", a."AssetID"
$$;

COMMENT ON FUNCTION "Asset_List_BySiteID"(integer) IS 'The assets of a site by number, inactive ones too.';

-- ===========================================================================
-- The record and its lists
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Asset_Details_ByAssetID', '"Asset"', 'AssetID');
SELECT "sa_Define_RowsByKey"('AssetAssetTypeField_Details_ByAssetID', '"AssetFieldDetail"', 'AssetID',
                             '{AssetTypeFieldID}');
SELECT "sa_Define_RowsByKey"('AssetComponent_Details_ByAssetID', '"AssetComponent"', 'AssetID',
                             '{AssetComponentID}');
SELECT "sa_Define_RowsByKey"('Asset_Certificate_ByAssetID', '"AssetCertificate"', 'AssetID',
                             '{AssetCertificateID}');
SELECT "sa_Define_RowsByKey"('AssetDeprRate_Details_ByAssetID', '"AssetDeprRate"', 'AssetID',
                             '{YearNo,AssetDeprRateID}');

-- Only a value is checked (an empty one fits every attribute): the empty
-- rows a new attribute gives each asset of the type cost no check.
DROP TRIGGER IF EXISTS "AssetFieldDetail_CheckValue" ON "AssetFieldDetail";
CREATE TRIGGER "AssetFieldDetail_CheckValue"
  BEFORE INSERT OR UPDATE OF "Value", "AssetTypeFieldID" ON "AssetFieldDetail"
  FOR EACH ROW WHEN (coalesce(NEW."Value", '') <> '')
  EXECUTE FUNCTION "sa_Attribute_CheckValue"('LU_AssetTypeField', 'AssetTypeFieldID', 'LU_AssetTypeFieldValue');

-- A type's save gives every asset of the type a row of its new attribute.
-- Locking each of those assets (perhaps 100,000), as a foreign key does,
-- costs more than the rows themselves, so the save takes one lock for the
-- type instead: a guard that every delete of an asset, and every change of
-- an asset's type, takes in shared mode for the types concerned. While the
-- save holds it, no asset of the type can go or change type. Clients take
-- no advisory locks of their own: only these functions hold the guards.
-- The guard is the one-key advisory lock with the attribute table's oid in
-- its upper half and the type in its lower (pg_locks: classid, objid),
-- apart from record locks, which use the two-key form.

-- Takes a type's guard for the rest of the transaction: its assets stay and
-- keep their type until it ends. For those who may change attribute rows.
CREATE OR REPLACE FUNCTION "AssetFieldDetail_GuardAssetType"(
  "AssetTypeID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  -- The owner's sessions (the database tool) change the rows freely, as
  -- the table's own check lets them; a client needs the table's right.
  IF NOT pg_catalog.pg_has_role(session_user,
       (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = 'public."AssetFieldDetail"'::regclass), 'USAGE') THEN
    PERFORM public."sa_TableRights_Require"('AssetFieldDetail');
  END IF;
  PERFORM pg_advisory_xact_lock(('public."AssetFieldDetail"'::regclass::oid::bigint << 32)
                                | "AssetFieldDetail_GuardAssetType"."AssetTypeID"::bigint);
  -- Tells the row check to look for guards among this session's locks; it
  -- goes with the transaction, or the savepoint, that took the lock.
  PERFORM set_config('tavimor.asset_type_guard', 'held', true);
END
$$;

COMMENT ON FUNCTION "AssetFieldDetail_GuardAssetType"(integer) IS
  'Keeps the assets of a type from being deleted or changing type until the transaction ends.';

-- An attribute row names an asset and an attribute that exist, checked once
-- per statement rather than once per row as a foreign key would. Assets of
-- a type whose guard this transaction holds need nothing more; the other
-- assets named, and the attributes, are locked as a foreign key locks them
-- (key share: neither goes nor changes its key before this transaction
-- ends) and looked for after any delete that came first has committed.
CREATE OR REPLACE FUNCTION "AssetFieldDetail_CheckKeys"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  guarded integer[];
  unguarded bigint[];
  missing bigint;
BEGIN
  -- The setting only spares the look at the lock table when no guard was
  -- taken: a guard counts only as a lock this session holds.
  IF coalesce(current_setting('tavimor.asset_type_guard', true), '') = '' THEN
    guarded := '{}';
  ELSE
    guarded := ARRAY(
    SELECT l.objid::bigint::integer FROM pg_catalog.pg_locks l
    WHERE l.locktype = 'advisory' AND l.pid = pg_catalog.pg_backend_pid() AND l.granted
      AND l.mode = 'ExclusiveLock' AND l.objsubid = 1
      AND l.classid = 'public."AssetFieldDetail"'::regclass::oid);
  END IF;
  IF cardinality(guarded) = 0 THEN
    unguarded := ARRAY(SELECT DISTINCT n."AssetID" FROM added n);
  ELSE
    unguarded := ARRAY(
      SELECT DISTINCT n."AssetID" FROM added n
      WHERE NOT EXISTS (SELECT 1 FROM public."Asset" g
                        WHERE g."AssetTypeID" = ANY (guarded) AND g."AssetID" = n."AssetID"));
  END IF;
  IF cardinality(unguarded) > 0 THEN
    PERFORM 1 FROM public."Asset" a WHERE a."AssetID" = ANY (unguarded) FOR KEY SHARE OF a;
    SELECT u.id INTO missing FROM unnest(unguarded) AS u(id)
    WHERE NOT EXISTS (SELECT 1 FROM public."Asset" a WHERE a."AssetID" = u.id)
    LIMIT 1;
    IF FOUND THEN
      RAISE EXCEPTION 'insert or update on table "AssetFieldDetail" violates foreign key constraint "%"',
        'AssetFieldDetail_AssetID_fkey'
        USING ERRCODE = 'foreign_key_violation', TABLE = 'AssetFieldDetail',
              CONSTRAINT = 'AssetFieldDetail_AssetID_fkey',
              DETAIL = format('Key ("AssetID")=(%s) is not present in table "Asset".', missing);
    END IF;
  END IF;

  PERFORM 1 FROM public."LU_AssetTypeField" f
  WHERE f."AssetTypeFieldID" IN (SELECT n."AssetTypeFieldID" FROM added n)
  FOR KEY SHARE OF f;
  SELECT n."AssetTypeFieldID" INTO missing FROM added n
  WHERE NOT EXISTS (SELECT 1 FROM public."LU_AssetTypeField" f WHERE f."AssetTypeFieldID" = n."AssetTypeFieldID")
  LIMIT 1;
  IF FOUND THEN
    RAISE EXCEPTION 'insert or update on table "AssetFieldDetail" violates foreign key constraint "%"',
      'AssetFieldDetail_AssetTypeFieldID_fkey'
      USING ERRCODE = 'foreign_key_violation', TABLE = 'AssetFieldDetail',
            CONSTRAINT = 'AssetFieldDetail_AssetTypeFieldID_fkey',
            DETAIL = format('Key ("AssetTypeFieldID")=(%s) is not present in table "LU_AssetTypeField".', missing);
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "AssetFieldDetail_CheckKeys"() IS
  'Refuses attribute rows whose asset or attribute does not exist; locks them once per statement.';

DROP TRIGGER IF EXISTS "AssetFieldDetail_CheckKeysOnInsert" ON "AssetFieldDetail";
CREATE TRIGGER "AssetFieldDetail_CheckKeysOnInsert" AFTER INSERT ON "AssetFieldDetail"
  REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION "AssetFieldDetail_CheckKeys"();
DROP TRIGGER IF EXISTS "AssetFieldDetail_CheckKeysOnUpdate" ON "AssetFieldDetail";
CREATE TRIGGER "AssetFieldDetail_CheckKeysOnUpdate" AFTER UPDATE ON "AssetFieldDetail"
  REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION "AssetFieldDetail_CheckKeys"();

-- The attribute rows of deleted assets, or of deleted attributes, go with
-- them. An asset's delete first waits for any session filling its type's
-- attribute rows; it also waited for every writer holding a key share lock
-- on it. In a read committed transaction the delete below, a statement of
-- its own, then sees the rows those sessions committed. A transaction on an
-- older snapshot would not see them and leave them behind: it is refused.
CREATE OR REPLACE FUNCTION "AssetFieldDetail_DeleteWithOwner"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF current_setting('transaction_isolation') <> 'read committed' THEN
    RAISE EXCEPTION '% rows are deleted only in a read committed transaction.', TG_TABLE_NAME
      USING ERRCODE = 'feature_not_supported',
            HINT = 'Attribute rows other sessions have just added are found only by a later snapshot.';
  END IF;
  IF TG_TABLE_NAME = 'Asset' THEN
    -- In key order, so two deletes never wait for each other.
    PERFORM pg_advisory_xact_lock_shared(('public."AssetFieldDetail"'::regclass::oid::bigint << 32) | t.id::bigint)
    FROM (SELECT DISTINCT g."AssetTypeID" AS id FROM gone g WHERE g."AssetTypeID" IS NOT NULL ORDER BY 1) t;
    DELETE FROM public."AssetFieldDetail" d WHERE d."AssetID" IN (SELECT g."AssetID" FROM gone g);
  ELSE
    DELETE FROM public."AssetFieldDetail" d WHERE d."AssetTypeFieldID" IN (SELECT g."AssetTypeFieldID" FROM gone g);
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "AssetFieldDetail_DeleteWithOwner"() IS
  'Deletes the attribute rows of deleted assets or attributes.';

DROP TRIGGER IF EXISTS "Asset_DeleteFieldDetail" ON "Asset";
CREATE TRIGGER "Asset_DeleteFieldDetail" AFTER DELETE ON "Asset"
  REFERENCING OLD TABLE AS gone FOR EACH STATEMENT EXECUTE FUNCTION "AssetFieldDetail_DeleteWithOwner"();
DROP TRIGGER IF EXISTS "LU_AssetTypeField_DeleteFieldDetail" ON "LU_AssetTypeField";
CREATE TRIGGER "LU_AssetTypeField_DeleteFieldDetail" AFTER DELETE ON "LU_AssetTypeField"
  REFERENCING OLD TABLE AS gone FOR EACH STATEMENT EXECUTE FUNCTION "AssetFieldDetail_DeleteWithOwner"();

-- An asset that changes type waits for any session filling attribute rows
-- of its old or new type: that session counted on its type's assets
-- staying what they were.
CREATE OR REPLACE FUNCTION "Asset_GuardTypeChange"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM pg_advisory_xact_lock_shared(('public."AssetFieldDetail"'::regclass::oid::bigint << 32) | t.id::bigint)
  FROM (SELECT DISTINCT u.id FROM unnest(ARRAY[OLD."AssetTypeID", NEW."AssetTypeID"]) AS u(id)
        WHERE u.id IS NOT NULL ORDER BY 1) t;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Asset_GuardTypeChange"() IS
  'Waits for sessions filling attribute rows of an asset''s old or new type.';

DROP TRIGGER IF EXISTS "Asset_GuardTypeChange" ON "Asset";
CREATE TRIGGER "Asset_GuardTypeChange" AFTER UPDATE OF "AssetTypeID" ON "Asset"
  FOR EACH ROW WHEN (OLD."AssetTypeID" IS DISTINCT FROM NEW."AssetTypeID")
  EXECUTE FUNCTION "Asset_GuardTypeChange"();

-- An asset or attribute that attribute rows name keeps its key.
CREATE OR REPLACE FUNCTION "AssetFieldDetail_KeepOwnerKey"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  named boolean;
BEGIN
  IF TG_TABLE_NAME = 'Asset' THEN
    named := EXISTS (SELECT 1 FROM public."AssetFieldDetail" d WHERE d."AssetID" = OLD."AssetID");
  ELSE
    named := EXISTS (SELECT 1 FROM public."AssetFieldDetail" d WHERE d."AssetTypeFieldID" = OLD."AssetTypeFieldID");
  END IF;
  IF named THEN
    RAISE EXCEPTION 'update or delete on table "%" violates foreign key constraint "%" on table "AssetFieldDetail"',
      TG_TABLE_NAME, TG_ARGV[0]
      USING ERRCODE = 'foreign_key_violation', TABLE = TG_TABLE_NAME, CONSTRAINT = TG_ARGV[0];
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "AssetFieldDetail_KeepOwnerKey"() IS
  'Refuses a new key for an asset or attribute that attribute rows still name.';

DROP TRIGGER IF EXISTS "Asset_KeepFieldDetailKey" ON "Asset";
CREATE TRIGGER "Asset_KeepFieldDetailKey" AFTER UPDATE OF "AssetID" ON "Asset"
  FOR EACH ROW WHEN (OLD."AssetID" IS DISTINCT FROM NEW."AssetID")
  EXECUTE FUNCTION "AssetFieldDetail_KeepOwnerKey"('AssetFieldDetail_AssetID_fkey');
DROP TRIGGER IF EXISTS "LU_AssetTypeField_KeepFieldDetailKey" ON "LU_AssetTypeField";
CREATE TRIGGER "LU_AssetTypeField_KeepFieldDetailKey" AFTER UPDATE OF "AssetTypeFieldID" ON "LU_AssetTypeField"
  FOR EACH ROW WHEN (OLD."AssetTypeFieldID" IS DISTINCT FROM NEW."AssetTypeFieldID")
  EXECUTE FUNCTION "AssetFieldDetail_KeepOwnerKey"('AssetFieldDetail_AssetTypeFieldID_fkey');

-- The contracts and schedules that service an asset: each schedule holding
-- it, with the latest contract (if any) holding that schedule. Contracts are
-- planned maintenance's, applied after this file: the body is resolved when
-- it runs.
DROP FUNCTION IF EXISTS "Asset_ListContractSchedule_ByAssetID"(bigint);
CREATE OR REPLACE FUNCTION "Asset_ListContractSchedule_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("ContractID" integer, "Contract" varchar, "ScheduleID" bigint, "Schedule" varchar,
               "AssetSystemID" integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('Schedule', 'ScheduleAsset', 'Contract', 'ContractSchedule') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT c."ContractID", c."ContractDescription"::varchar, s."ScheduleID", s."ScheduleDesc"::varchar,
         s."AssetSystemID"::integer
  FROM public."ScheduleAsset" sa
  JOIN public."Schedule" s ON s."ScheduleID" = sa."ScheduleID"
  LEFT JOIN LATERAL (SELECT x."ContractID", x."ContractDescription"
                     FROM public."Contract" x
                     WHERE EXISTS (SELECT 1 FROM public."ContractSchedule" cs
                                   WHERE cs."ContractID" = x."ContractID" AND cs."ScheduleID" = s."ScheduleID")
                     ORDER BY x."InActive", x."StartDate" DESC NULLS LAST, x."ContractID" DESC
                     LIMIT 1) c ON true
  WHERE sa."AssetID" = "Asset_ListContractSchedule_ByAssetID"."AssetID"
  ORDER BY s."InActive", c."ContractID" IS NULL, s."ScheduleID";
END
$$;

COMMENT ON FUNCTION "Asset_ListContractSchedule_ByAssetID"(bigint) IS
  'The schedules holding an asset, each with the latest contract that holds the schedule.';

-- Brings an asset's schedules in line with its type. No schedule lists
-- assets yet, so nothing needs changing.
CREATE OR REPLACE FUNCTION "Asset_UpdateSchedule_ByAssetID"(
  "AssetID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
END
$$;

COMMENT ON FUNCTION "Asset_UpdateSchedule_ByAssetID"(bigint) IS
  'Brings the schedules of an asset in line with its asset type.';

-- The purchase order an asset was bought on. Orders do not name assets
-- yet: none.
CREATE OR REPLACE FUNCTION "Asset_GetPurchaseOrder"(
  "AssetID" bigint,
  "PurchaseOrderNo" INOUT varchar(17) DEFAULT NULL,
  "PurchaseOrderID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  "Asset_GetPurchaseOrder"."PurchaseOrderNo" := NULL;
  "Asset_GetPurchaseOrder"."PurchaseOrderID" := NULL;
END
$$;

COMMENT ON FUNCTION "Asset_GetPurchaseOrder"(bigint, varchar, bigint) IS
  'The number and key of the purchase order that bought an asset; null when none is known.';

-- Records where the asset stands when that differs from where it stood at
-- its last move.
CREATE OR REPLACE FUNCTION "Asset_UpdateRoomHistory_ByAssetID"(
  "AssetID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  INSERT INTO "AssetRoomHistory" ("AssetID", "SiteID", "SiteBuildingID", "SiteBuildingLevelID",
                                  "SiteBuildingLevelRoomID", "MovedBy")
  SELECT a."AssetID", a."SiteID", a."SiteBuildingID", a."SiteBuildingLevelID", a."SiteBuildingLevelRoomID",
         "sa_SessionUserName"()
  FROM "Asset" a
  WHERE a."AssetID" = "Asset_UpdateRoomHistory_ByAssetID"."AssetID"
    AND a."SiteID" IS NOT NULL
    AND NOT EXISTS (
      SELECT 1 FROM (SELECT h.* FROM "AssetRoomHistory" h WHERE h."AssetID" = a."AssetID"
                     ORDER BY h."DateMoved" DESC, h."AssetRoomHistoryID" DESC LIMIT 1) last
      WHERE last."SiteID" IS NOT DISTINCT FROM a."SiteID"
        AND last."SiteBuildingID" IS NOT DISTINCT FROM a."SiteBuildingID"
        AND last."SiteBuildingLevelID" IS NOT DISTINCT FROM a."SiteBuildingLevelID"
        AND last."SiteBuildingLevelRoomID" IS NOT DISTINCT FROM a."SiteBuildingLevelRoomID");
END
$$;

COMMENT ON FUNCTION "Asset_UpdateRoomHistory_ByAssetID"(bigint) IS
  'Adds a row to an asset''s room history when it stands somewhere else than at its last move.';

-- ===========================================================================
-- Parent and child assets
-- ===========================================================================

-- Refuses a parent that stands below the asset: a loop would make every
-- walk up or down the tree endless. Parent changes queue on one lock so
-- that two edits cannot each close half of a loop.
CREATE OR REPLACE FUNCTION "Asset_CheckParent"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF NEW."ParentID" IS NULL THEN
    RETURN NEW;
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('Asset.ParentID', 0));
  IF EXISTS (
    WITH RECURSIVE up ("AssetID", depth) AS (
      SELECT NEW."ParentID", 1
      UNION ALL
      SELECT a."ParentID", up.depth + 1
      FROM up JOIN public."Asset" a ON a."AssetID" = up."AssetID"
      WHERE a."ParentID" IS NOT NULL AND up."AssetID" <> NEW."AssetID" AND up.depth < 10000)
    SELECT 1 FROM up WHERE up."AssetID" = NEW."AssetID") THEN
    RAISE EXCEPTION 'An asset can not be the parent of its own parent asset.'
      USING ERRCODE = '23514', HINT = 'Choose a parent asset that is not a child of this asset.';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "Asset_CheckParent"() IS 'Refuses a parent asset that would close a loop of parents.';

DROP TRIGGER IF EXISTS "Asset_CheckParent" ON "Asset";
CREATE TRIGGER "Asset_CheckParent" BEFORE INSERT OR UPDATE OF "ParentID" ON "Asset"
  FOR EACH ROW EXECUTE FUNCTION "Asset_CheckParent"();

-- The direct children of an asset, for its tree; HasChildren tells whether
-- a node can be opened.
CREATE OR REPLACE FUNCTION "Asset_GetChildAsset_ByParentID"(
  "AssetID" bigint)
RETURNS SETOF "AssetChildNode"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."AssetID", a."AssetNo", a."AssetName", s."AssetSystemDesc", t."AssetTypeDesc", a."ModelNumber",
         st."AssetStatusDesc", c."AssetConditionDesc",
         EXISTS (SELECT 1 FROM "Asset" k WHERE k."ParentID" = a."AssetID")
  FROM "Asset" a
  LEFT JOIN "LU_AssetSystem" s ON s."AssetSystemID" = a."AssetSystemID"
  LEFT JOIN "LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN "LU_AssetStatus" st ON st."AssetStatusID" = a."AssetStatusID"
  LEFT JOIN "LU_AssetCondition" c ON c."AssetConditionID" = a."AssetConditionID"
  WHERE a."ParentID" = "Asset_GetChildAsset_ByParentID"."AssetID"
  ORDER BY a."AssetName", a."AssetID"
$$;

COMMENT ON FUNCTION "Asset_GetChildAsset_ByParentID"(bigint) IS 'The direct child assets of an asset.';

-- ===========================================================================
-- Depreciation
-- ===========================================================================

-- Whether a date falls in a financial year that is open (not inactive).
CREATE OR REPLACE FUNCTION "Asset_DeprCheckFYOpen_ByDate"(
  "StartDate" date,
  "Passed" INOUT boolean DEFAULT true)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  "Asset_DeprCheckFYOpen_ByDate"."Passed" := EXISTS (
    SELECT 1 FROM "LU_FinancialYear" y
    WHERE "Asset_DeprCheckFYOpen_ByDate"."StartDate" BETWEEN y."StartDate" AND y."EndDate" AND NOT y."InActive");
END
$$;

COMMENT ON FUNCTION "Asset_DeprCheckFYOpen_ByDate"(date, boolean) IS
  'Whether a depreciation start date lies in an open financial year.';

-- The depreciation years of an asset with their financial year's caption.
CREATE OR REPLACE FUNCTION "Asset_Depr_ByAssetID"(
  "AssetID" bigint)
RETURNS SETOF "AssetDeprYear"
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
    SELECT d."AssetDeprID", d."AssetID", d."FinancialYearID", d."Year", d."StartBookValue", d."EndBookValue",
           d."AmountDepr", d."PercentDepr", d."Claimed", y."Caption"::varchar(61), d."DV"
    FROM "AssetDepr" d
    LEFT JOIN "LU_FinancialYear" y ON y."FinancialYearID" = d."FinancialYearID"
    WHERE d."AssetID" = "Asset_Depr_ByAssetID"."AssetID"
    ORDER BY d."Year";
END
$$;

COMMENT ON FUNCTION "Asset_Depr_ByAssetID"(bigint) IS 'The generated depreciation years of an asset.';

-- Writes an asset's depreciation year by year over the financial years,
-- from the year depreciation starts (the start date, else the installation
-- date) until the book value is spent, the asset is disposed of or the
-- financial years end. The first and the disposal year count their days
-- only; time before the first financial year on record lowers the value
-- the first written year opens with. Prime cost takes the percentage of the purchase price each year,
-- diminishing value the percentage of the book value; every amount is
-- rounded to cents as the program option says, and the book value never
-- goes below nothing. Years that have ended are claimed; the asset's book
-- value today is the value after the last claimed year. On disposal with a
-- sale price: the loss when the price is below the book value, else the
-- depreciation recovered (up to the purchase price) and the capital gain
-- (above it).
CREATE OR REPLACE FUNCTION "Asset_GenerateDepr_ByAssetID"(
  "AssetID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  a record;
  y record;
  rounding text;
  start_date date;
  rate numeric;
  book numeric(19,4);
  opening numeric(19,4);
  amount numeric(19,4);
  raw numeric;
  fraction numeric;
  gap_start date;
  gap_end date;
  year_no integer := 0;
  claimed boolean;
  today_value numeric(19,4);
  disposal_value numeric(19,4);
  years bigint[] := '{}';
  opens numeric[] := '{}';
  amounts numeric[] := '{}';
  percents numeric[] := '{}';
  claims boolean[] := '{}';
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT x.* INTO a FROM "Asset" x WHERE x."AssetID" = "Asset_GenerateDepr_ByAssetID"."AssetID" FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Asset % does not exist.', "Asset_GenerateDepr_ByAssetID"."AssetID" USING ERRCODE = 'P0002';
  END IF;
  start_date := coalesce(a."DeprStartDate", a."InstallationDate");
  IF a."PurchasePrice" IS NULL OR start_date IS NULL THEN
    RAISE EXCEPTION 'To generate a Depreciation Schedule you must enter at least a Purchase Price and an '
                    'Installation Date or Depreciation Start Date' USING ERRCODE = '22023';
  END IF;
  SELECT p."RoundingType"::text INTO rounding FROM "Plendrik_Details"() p;
  rate := coalesce(a."DeprPercent", 0) / 100;
  opening := coalesce(a."DeprAdjustment", a."PurchasePrice");
  book := opening;
  today_value := opening;
  disposal_value := opening;

  DELETE FROM "AssetDepr" d WHERE d."AssetID" = a."AssetID";
  FOR y IN
    SELECT f."FinancialYearID", f."StartDate", f."EndDate"
    FROM "LU_FinancialYear" f
    WHERE f."EndDate" >= start_date AND (a."DisposalDate" IS NULL OR f."StartDate" <= a."DisposalDate")
    ORDER BY f."StartDate"
  LOOP
    -- Time before the first financial year the database knows still wore
    -- the asset down: its book value enters that year lower, year by year.
    IF year_no = 0 AND y."StartDate" > start_date THEN
      gap_start := start_date;
      WHILE gap_start < y."StartDate" AND book > 0 LOOP
        gap_end := least((gap_start + interval '1 year')::date, y."StartDate");
        fraction := (gap_end - gap_start)::numeric / ((gap_start + interval '1 year')::date - gap_start);
        raw := CASE WHEN a."DeprDV" THEN book ELSE a."PurchasePrice" END * rate * fraction;
        amount := round(CASE rounding WHEN '1' THEN ceiling(raw * 100) / 100 WHEN '2' THEN floor(raw * 100) / 100
                                      ELSE raw END, 2);
        book := book - least(greatest(amount, 0), book);
        gap_start := gap_end;
      END LOOP;
      IF y."StartDate" <= current_date THEN
        today_value := book;
      END IF;
      disposal_value := book;
    END IF;
    EXIT WHEN book <= 0;
    year_no := year_no + 1;
    fraction := (least(y."EndDate", coalesce(a."DisposalDate", y."EndDate")) - greatest(y."StartDate", start_date) + 1)::numeric
                / (y."EndDate" - y."StartDate" + 1);
    -- Cents as "sa_RoundCurrency" rounds them, written out: it runs once a year.
    raw := CASE WHEN a."DeprDV" THEN book ELSE a."PurchasePrice" END * rate * fraction;
    amount := round(CASE rounding WHEN '1' THEN ceiling(raw * 100) / 100 WHEN '2' THEN floor(raw * 100) / 100
                                  ELSE raw END, 2);
    amount := least(greatest(amount, 0), book);
    claimed := y."EndDate" < current_date
               OR coalesce(a."DisposalDate" BETWEEN y."StartDate" AND y."EndDate", false);
    -- Written together below: one statement, one check of the user's rights.
    years := years || y."FinancialYearID";
    opens := opens || book;
    amounts := amounts || amount;
    percents := percents || round(coalesce(a."DeprPercent", 0) * fraction, 2);
    claims := claims || claimed;
    book := book - amount;
    IF claimed THEN
      today_value := book;
    END IF;
    disposal_value := book;
  END LOOP;

  INSERT INTO "AssetDepr" ("AssetID", "FinancialYearID", "Year", "StartBookValue", "EndBookValue", "AmountDepr",
                           "PercentDepr", "Claimed", "DV")
  SELECT a."AssetID", r.year_id, r.n, r.opening, r.opening - r.amount, r.amount, r.percent, r.claimed, a."DeprDV"
  FROM unnest(years, opens, amounts, percents, claims) WITH ORDINALITY AS r(year_id, opening, amount, percent, claimed, n);

  UPDATE "Asset" x
  SET "DepreciatedPrice" = today_value,
      "DeprClaim" = CASE WHEN a."DisposalDate" IS NOT NULL AND a."SalePrice" IS NOT NULL
                         THEN greatest(disposal_value - a."SalePrice", 0) END,
      "DeprRefund" = CASE WHEN a."DisposalDate" IS NOT NULL AND a."SalePrice" IS NOT NULL
                          THEN greatest(least(a."SalePrice", a."PurchasePrice") - disposal_value, 0) END,
      "DeprCapital" = CASE WHEN a."DisposalDate" IS NOT NULL AND a."SalePrice" IS NOT NULL
                           THEN greatest(a."SalePrice" - a."PurchasePrice", 0) END
  WHERE x."AssetID" = a."AssetID";
END
$$;

COMMENT ON FUNCTION "Asset_GenerateDepr_ByAssetID"(bigint) IS
  'Writes an asset''s depreciation by financial year (prime cost or diminishing value) and its book and disposal values.';

-- Whether an asset meets a schedule's conditions; a condition that cannot be
-- tested makes it not met.
CREATE OR REPLACE FUNCTION "Asset_MeetsDeprSchedule"(
  "AssetTypeDeprScheduleID" integer,
  "AssetID" bigint)
RETURNS boolean
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN coalesce((SELECT m."Matches" FROM "AssetTypeDeprSchedule_AssetMatches"(
                     "Asset_MeetsDeprSchedule"."AssetTypeDeprScheduleID", "Asset_MeetsDeprSchedule"."AssetID") m),
                  false);
EXCEPTION WHEN data_exception OR undefined_column THEN
  RETURN false;
END
$$;

COMMENT ON FUNCTION "Asset_MeetsDeprSchedule"(integer, bigint) IS
  'Whether an asset meets every condition of a depreciation schedule; false when one cannot be tested.';

-- The depreciation schedules an asset may take: those of an asset type
-- (every type's when none is given), with whether the asset, as its edit has
-- it, meets each one's conditions.
CREATE OR REPLACE FUNCTION "AssetTypeDeprSchedule_List_ByAssetTypeID"(
  "AssetID" bigint,
  "AssetTypeID" integer DEFAULT NULL)
RETURNS SETOF "AssetDeprScheduleChoice"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."AssetTypeDeprScheduleID", s."AssetTypeID", s."ScheduleDescription", s."InitialValuePercent",
         "Asset_MeetsDeprSchedule"(s."AssetTypeDeprScheduleID", "AssetTypeDeprSchedule_List_ByAssetTypeID"."AssetID"),
         left(t."AssetTypeDesc", 50)::varchar(50)
  FROM "AssetTypeDeprSchedule" s
  JOIN "LU_AssetType" t ON t."AssetTypeID" = s."AssetTypeID"
  WHERE "AssetTypeDeprSchedule_List_ByAssetTypeID"."AssetTypeID" IS NULL
     OR s."AssetTypeID" = "AssetTypeDeprSchedule_List_ByAssetTypeID"."AssetTypeID"
  ORDER BY t."AssetTypeDesc", s."ScheduleDescription", s."AssetTypeDeprScheduleID"
$$;

COMMENT ON FUNCTION "AssetTypeDeprSchedule_List_ByAssetTypeID"(bigint, integer) IS
  'Depreciation schedules of an asset type (or of all types) with whether an asset meets their conditions.';

-- The conditions of a schedule with whether the asset meets each; one that
-- cannot be tested (a value not of its field's type) is not met.
CREATE OR REPLACE FUNCTION "AssetTypeDeprScheduleCondition_List_ByAssetTypeID"(
  "AssetID" bigint,
  "AssetTypeDeprScheduleID" integer)
RETURNS TABLE ("AssetTypeDeprScheduleConditionID" integer, "ConditionOrder" smallint, "LogicalOperator" varchar,
               "ConditionSource" varchar, "ValueExpr" varchar, "Value" varchar, "MeetsCondition" boolean)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  c record;
BEGIN
  PERFORM "sa_RequireLogin"();
  FOR c IN
    SELECT x.* FROM "AssetTypeDeprScheduleCondition" x
    WHERE x."AssetTypeDeprScheduleID" = "AssetTypeDeprScheduleCondition_List_ByAssetTypeID"."AssetTypeDeprScheduleID"
    ORDER BY x."ConditionOrder", x."AssetTypeDeprScheduleConditionID"
  LOOP
    "AssetTypeDeprScheduleConditionID" := c."AssetTypeDeprScheduleConditionID";
    "ConditionOrder" := c."ConditionOrder";
    "LogicalOperator" := c."LogicalOperator";
    "ConditionSource" := c."ConditionSource";
    "ValueExpr" := c."ValueExpr";
    "Value" := c."Value";
    BEGIN
      "MeetsCondition" := coalesce("AssetTypeDeprScheduleCondition_Holds"(
        "AssetTypeDeprScheduleCondition_List_ByAssetTypeID"."AssetID", c."ConditionSource", c."ValueExpr", c."Value"),
        false);
    EXCEPTION WHEN data_exception OR undefined_column THEN
      "MeetsCondition" := false;
    END;
    RETURN NEXT;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "AssetTypeDeprScheduleCondition_List_ByAssetTypeID"(bigint, integer) IS
  'The conditions of a depreciation schedule with whether an asset meets each.';

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('Asset_Search', '"AssetSearch"', 'Asset Details', ARRAY['AssetNo', 'AssetID'],
  'The asset register''s search: assets matching up to three filters, by number.');
