-- ---------------------------------------------------------------------------
-- Asset types: the lookups, the record and its lists, the save's checks and
-- the copy of the attribute definitions to the assets, the risk matrix, the
-- depreciation conditions, the pickers and the search
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookups
-- ===========================================================================

SELECT "sa_Define_List"('LU_AssetSystem_All', '"LU_AssetSystem"', '{AssetSystemDesc,AssetSystemID}');
SELECT "sa_Define_List"('LU_ApplicableStandard_All', '"LU_ApplicableStandard"',
                        '{ApplicableStandardDesc,ApplicableStandardID}');
SELECT "sa_Define_List"('LU_Frequency_All', '"LU_Frequency"', '{FrequencyDays,FrequencyName,FrequencyID}');
SELECT "sa_Define_List"('LU_Probability_All', '"LU_Probability"', '{Rank,ProbabilityID}');
SELECT "sa_Define_List"('LU_Consequence_All', '"LU_Consequence"', '{Rank,ConsequenceID}');
SELECT "sa_Define_List"('LU_TimeFrame_All', '"LU_TimeFrame"', '{TimeFrameDesc,TimeFrameID}');
SELECT "sa_Define_List"('LU_ImportType_All', '"LU_ImportType"', '{ImportTypeDesc,ImportTypeID}');
SELECT "sa_Define_List"('LU_AssetType_All', '"LU_AssetType"', '{AssetTypeDesc,AssetTypeID}');

-- The standards of check items; with System given, only the standards that
-- are (or are not) the system's own.
CREATE OR REPLACE FUNCTION "LU_Standard_All"(
  "System" boolean DEFAULT NULL)
RETURNS SETOF "LU_Standard"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t.* FROM "LU_Standard" t
  WHERE "LU_Standard_All"."System" IS NULL OR t."System" = "LU_Standard_All"."System"
  ORDER BY t."StandardDesc", t."StandardID"
$$;
SELECT "sa_Watch_List"('"LU_Standard"');

COMMENT ON FUNCTION "LU_Standard_All"(boolean) IS 'The check items'' standards, inactive ones too.';

-- ===========================================================================
-- The record and its lists
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('LU_AssetType_Details_ByAssetTypeID', '"LU_AssetType"', 'AssetTypeID');
SELECT "sa_Define_RowsByKey"('AssetTypeFrequency_Details_ByAssetTypeID', '"AssetTypeFrequency"', 'AssetTypeID',
                             '{AssetTypeFrequencyID}');
SELECT "sa_Define_RowsByKey"('AssetTypeFrequencyCheck_Details_ByAssetTypeFrequencyID', '"AssetTypeFrequencyCheck"',
                             'AssetTypeFrequencyID', '{AssetTypeFrequencyCheckID}');
SELECT "sa_Define_RowsByKey"('LU_AssetTypeField_Details_ByAssetTypeID', '"LU_AssetTypeField"', 'AssetTypeID',
                             '{OrderNo,AssetTypeFieldID}');
SELECT "sa_Define_RowsByKey"('LU_AssetTypeFieldValue_Details_ByAssetTypeFieldID', '"LU_AssetTypeFieldValue"',
                             'AssetTypeFieldID', '{AssetTypeFieldValueID}');
SELECT "sa_Define_RowsByKey"('AssetTypeDeprSchedule_Details_ByAssetTypeID', '"AssetTypeDeprSchedule"',
                             'AssetTypeID', '{AssetTypeDeprScheduleID}');
SELECT "sa_Define_RowsByKey"('AssetTypeDeprScheduleRate_Details_ByAssetTypeDeprScheduleID',
                             '"AssetTypeDeprScheduleRate"', 'AssetTypeDeprScheduleID',
                             '{YearNo,AssetTypeDeprScheduleRateID}');
-- The server keeps names of at most 63 bytes: this one is known by its
-- first 63 characters.
SELECT "sa_Define_RowsByKey"('AssetTypeDeprScheduleCondition_Details_ByAssetTypeDeprScheduleI',
                             '"AssetTypeDeprScheduleCondition"', 'AssetTypeDeprScheduleID',
                             '{ConditionOrder,AssetTypeDeprScheduleConditionID}');
SELECT "sa_Define_RowsByKey"('AssetType_Deficiencies_ByAssetTypeID', '"AssetTypeDeficiency"', 'AssetTypeID',
                             '{AssetTypeDeficiencyID}');
SELECT "sa_Define_RowsByKey"('AssetTypeJSA_Details_ByAssetTypeID', '"AssetTypeJSA"', 'AssetTypeID',
                             '{AssetTypeJSAID}');
SELECT "sa_Define_RowsByKey"('AssetTypeImport_Details_ByAssetTypeID', '"AssetTypeImport"', 'AssetTypeID',
                             '{AssetTypeImportID}');

-- The assets of a type, read only, as the form's Assets page lists them.
CREATE OR REPLACE FUNCTION "AssetType_Asset_ByAssetTypeID"(
  "AssetTypeID" integer)
RETURNS TABLE ("AssetID" bigint, "AssetNo" varchar, "AssetName" varchar, "Barcode" varchar, "Quantity" integer,
               "InstallationDate" date, "SiteName" varchar, "BuildingName" varchar, "Location" varchar,
               "ServiceProvider" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."AssetID", a."AssetNo", a."AssetName", a."Barcode", a."Quantity", a."InstallationDate",
         s."SiteName"::varchar, b."BuildingName"::varchar, a."Location", p."CompanyName"::varchar
  FROM "Asset" a
  LEFT JOIN "Site" s ON s."SiteID" = a."SiteID"
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN "Company" p ON p."CompanyID" = a."ServiceProviderCompanyID"
  WHERE a."AssetTypeID" = "AssetType_Asset_ByAssetTypeID"."AssetTypeID"
  ORDER BY a."AssetNo", a."AssetID"
$$;

COMMENT ON FUNCTION "AssetType_Asset_ByAssetTypeID"(integer) IS 'The assets of an asset type, by asset number.';

CREATE OR REPLACE FUNCTION "AssetType_Asset_GetCount"(
  "AssetTypeID" integer,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT count(*) INTO "AssetType_Asset_GetCount"."Count"
  FROM "Asset" a WHERE a."AssetTypeID" = "AssetType_Asset_GetCount"."AssetTypeID";
END
$$;

COMMENT ON FUNCTION "AssetType_Asset_GetCount"(integer, integer) IS 'How many assets an asset type has.';

-- ===========================================================================
-- Frequencies
-- ===========================================================================

CREATE OR REPLACE FUNCTION "AssetTypeFrequency_FrequencyExists"(
  "AssetTypeFrequencyID" integer,
  "AssetTypeID" integer,
  "FrequencyID" integer,
  "Exists" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  "AssetTypeFrequency_FrequencyExists"."Exists" := EXISTS (
    SELECT 1 FROM "AssetTypeFrequency" f
    WHERE f."AssetTypeID" = "AssetTypeFrequency_FrequencyExists"."AssetTypeID"
      AND f."FrequencyID" = "AssetTypeFrequency_FrequencyExists"."FrequencyID"
      AND f."AssetTypeFrequencyID" IS DISTINCT FROM "AssetTypeFrequency_FrequencyExists"."AssetTypeFrequencyID");
END
$$;

COMMENT ON FUNCTION "AssetTypeFrequency_FrequencyExists"(integer, integer, integer, boolean) IS
  'Whether another frequency row of the asset type has the frequency already.';

-- Deletes a frequency with its check items; the table's rights apply.
CREATE OR REPLACE FUNCTION "AssetTypeFrequency_Delete"(
  "AssetTypeFrequencyID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  DELETE FROM "AssetTypeFrequency" f WHERE f."AssetTypeFrequencyID" = "AssetTypeFrequency_Delete"."AssetTypeFrequencyID";
END
$$;

COMMENT ON FUNCTION "AssetTypeFrequency_Delete"(integer) IS 'Deletes a frequency of an asset type and its checks.';

-- The frequencies of a type that have no check item, by name (Save refuses
-- them).
CREATE OR REPLACE FUNCTION "AssetTypeFrequency_ValidateCheck"(
  "AssetTypeID" integer)
RETURNS TABLE ("AssetTypeFrequencyID" integer, "FrequencyName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."AssetTypeFrequencyID", coalesce(q."FrequencyName", f."Description", '')::varchar
  FROM "AssetTypeFrequency" f
  LEFT JOIN "LU_Frequency" q ON q."FrequencyID" = f."FrequencyID"
  WHERE f."AssetTypeID" = "AssetTypeFrequency_ValidateCheck"."AssetTypeID"
    AND NOT EXISTS (SELECT 1 FROM "AssetTypeFrequencyCheck" c
                    WHERE c."AssetTypeFrequencyID" = f."AssetTypeFrequencyID")
  ORDER BY q."FrequencyDays", q."FrequencyName", f."AssetTypeFrequencyID"
$$;

COMMENT ON FUNCTION "AssetTypeFrequency_ValidateCheck"(integer) IS
  'The frequencies of an asset type without a check item.';

-- ===========================================================================
-- Schedules of planned maintenance that use a type: those with an asset of
-- the type. A frequency added to the type is offered to them; a frequency
-- taken off the type leaves them too.
-- ===========================================================================

DROP FUNCTION IF EXISTS "Schedule_ByAssetTypeID"(integer);
CREATE OR REPLACE FUNCTION "Schedule_ByAssetTypeID"(
  "AssetTypeID" integer)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleDesc" varchar, "ServiceProviderCompanyName" varchar,
               "RecordLockedBy" varchar, "SiteName" varchar, "ScheduleStartDate" timestamp)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Planned maintenance keeps the schedules; without it none uses a type.
  IF NOT public."sa_HasTables"('Schedule', 'ScheduleAsset') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT s."ScheduleID", s."ScheduleDesc"::varchar, c."CompanyName"::varchar, s."RecordLockedBy"::varchar,
         si."SiteName"::varchar, s."ScheduleStartDate"::timestamp
  FROM public."Schedule" s
  LEFT JOIN public."Company" c ON c."CompanyID" = s."ServiceProviderCompanyID"
  LEFT JOIN public."Site" si ON si."SiteID" = s."SiteID"
  WHERE EXISTS (SELECT 1 FROM public."ScheduleAsset" sa
                JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
                WHERE sa."ScheduleID" = s."ScheduleID"
                  AND a."AssetTypeID" = "Schedule_ByAssetTypeID"."AssetTypeID")
  ORDER BY s."ScheduleDesc", s."ScheduleID";
END
$$;

COMMENT ON FUNCTION "Schedule_ByAssetTypeID"(integer) IS
  'Schedules of planned maintenance that have an asset of the asset type.';

-- Both writes need the rights of the asset type's frequencies, and the
-- schedule checks they change keep their own guard (the schedule form's).
--
-- The check is done by the schedule's own provider and technician, as the
-- checks a schedule takes in from its assets are. The schedule's row is
-- held so that it cannot go before the asset type's edit ends, and a
-- schedule another user is editing is left alone (its save would clash).
DROP FUNCTION IF EXISTS "AssetTypeFrequency_AddSchedule"(integer, integer, integer, numeric, numeric, integer);
CREATE OR REPLACE FUNCTION "AssetTypeFrequency_AddSchedule"(
  "ScheduleID" bigint,
  "AssetTypeFrequencyID" integer,
  "FrequencyID" integer,
  "BudgetTimePerItem" numeric(18,2),
  "BudgetCostPerItem" numeric(18,2),
  "TaxCodeID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  sc record;
  type_id integer;
  frequency_id integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  PERFORM public."sa_TableRights_Require"('AssetTypeFrequency');
  IF NOT public."sa_HasTables"('Schedule', 'ScheduleAsset', 'ScheduleAssetTypeFrequency') THEN
    RAISE EXCEPTION 'The schedule % does not exist.', "AssetTypeFrequency_AddSchedule"."ScheduleID"
      USING ERRCODE = 'no_data_found';
  END IF;
  SELECT s."ScheduleID", s."ServiceProviderCompanyID", s."ServiceProviderContactID" INTO sc
  FROM public."Schedule" s WHERE s."ScheduleID" = "AssetTypeFrequency_AddSchedule"."ScheduleID"
  FOR SHARE OF s;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The schedule % does not exist.', "AssetTypeFrequency_AddSchedule"."ScheduleID"
      USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM public."sa_RecordLock_RequireFree"('public."Schedule"'::regclass, sc."ScheduleID");
  SELECT f."AssetTypeID", f."FrequencyID" INTO type_id, frequency_id
  FROM public."AssetTypeFrequency" f
  WHERE f."AssetTypeFrequencyID" = "AssetTypeFrequency_AddSchedule"."AssetTypeFrequencyID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The asset type frequency % does not exist.', "AssetTypeFrequency_AddSchedule"."AssetTypeFrequencyID"
      USING ERRCODE = 'no_data_found';
  END IF;
  IF frequency_id IS DISTINCT FROM "AssetTypeFrequency_AddSchedule"."FrequencyID" THEN
    RAISE EXCEPTION 'The frequency given is not the asset type frequency''s.' USING ERRCODE = 'check_violation';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."ScheduleAsset" sa
                 JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
                 WHERE sa."ScheduleID" = sc."ScheduleID" AND a."AssetTypeID" = type_id) THEN
    RAISE EXCEPTION 'The schedule has no asset of the frequency''s asset type.' USING ERRCODE = 'check_violation';
  END IF;
  IF EXISTS (SELECT 1 FROM public."ScheduleAssetTypeFrequency" x
             WHERE x."ScheduleID" = sc."ScheduleID"
               AND x."AssetTypeFrequencyID" = "AssetTypeFrequency_AddSchedule"."AssetTypeFrequencyID") THEN
    RAISE EXCEPTION 'The schedule has the frequency already.' USING ERRCODE = 'unique_violation';
  END IF;
  INSERT INTO public."ScheduleAssetTypeFrequency"
    ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID", "FrequencyID", "BudgetTimePerItem",
     "BudgetCostPerItem", "TaxCodeID", "ServiceProviderCompanyID", "IssuedToContactID")
  VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('ScheduleAssetTypeFrequency') n),
          sc."ScheduleID", "AssetTypeFrequency_AddSchedule"."AssetTypeFrequencyID", frequency_id,
          round("AssetTypeFrequency_AddSchedule"."BudgetTimePerItem", 2),
          round("AssetTypeFrequency_AddSchedule"."BudgetCostPerItem", 2),
          "AssetTypeFrequency_AddSchedule"."TaxCodeID", sc."ServiceProviderCompanyID", sc."ServiceProviderContactID");
END
$$;

COMMENT ON FUNCTION "AssetTypeFrequency_AddSchedule"(bigint, integer, integer, numeric, numeric, integer) IS
  'Adds a frequency of an asset type to a schedule of planned maintenance that has an asset of the type.';

CREATE OR REPLACE FUNCTION "AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID"(
  "AssetTypeFrequencyID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  schedule_id bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  PERFORM public."sa_TableRights_Require"('AssetTypeFrequency');
  IF NOT public."sa_HasTables"('Schedule', 'ScheduleAssetTypeFrequency') THEN
    RETURN;
  END IF;
  -- Not out of a schedule another user is editing: their save would clash.
  FOR schedule_id IN
    SELECT s."ScheduleID" FROM public."Schedule" s
    WHERE EXISTS (SELECT 1 FROM public."ScheduleAssetTypeFrequency" x
                  WHERE x."ScheduleID" = s."ScheduleID"
                    AND x."AssetTypeFrequencyID" = "AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID"."AssetTypeFrequencyID")
    ORDER BY s."ScheduleID"
    FOR SHARE OF s
  LOOP
    PERFORM public."sa_RecordLock_RequireFree"('public."Schedule"'::regclass, schedule_id);
  END LOOP;
  -- A frequency no schedule has needs no right to the schedules' checks.
  IF FOUND THEN
    DELETE FROM public."ScheduleAssetTypeFrequency" x
    WHERE x."AssetTypeFrequencyID" = "AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID"."AssetTypeFrequencyID";
  END IF;
END
$$;

COMMENT ON FUNCTION "AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID"(integer) IS
  'Takes a frequency of an asset type out of every schedule of planned maintenance.';

-- ===========================================================================
-- Attributes: every asset of the type gets a row for each definition
-- ===========================================================================

CREATE OR REPLACE FUNCTION "AssetType_PopulateAssetAttribute"(
  "AssetTypeID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  -- The type's guard keeps its assets from going or changing type until the
  -- save ends, so the rows need no lock on each asset; taken before the
  -- insert reads the assets, it lets a delete under way finish first.
  PERFORM "AssetFieldDetail_GuardAssetType"("AssetType_PopulateAssetAttribute"."AssetTypeID");
  -- Only the rows missing: a type's assets already carry most of them.
  INSERT INTO "AssetFieldDetail" ("AssetID", "AssetTypeFieldID")
  SELECT a."AssetID", f."AssetTypeFieldID"
  FROM "LU_AssetTypeField" f
  JOIN "Asset" a ON a."AssetTypeID" = f."AssetTypeID"
  WHERE f."AssetTypeID" = "AssetType_PopulateAssetAttribute"."AssetTypeID"
    AND NOT EXISTS (SELECT 1 FROM "AssetFieldDetail" d
                    WHERE d."AssetID" = a."AssetID" AND d."AssetTypeFieldID" = f."AssetTypeFieldID")
  ON CONFLICT DO NOTHING;
END
$$;

COMMENT ON FUNCTION "AssetType_PopulateAssetAttribute"(integer) IS
  'Gives every asset of an asset type a value row for each of the type''s attributes.';

-- ===========================================================================
-- Risk matrix
-- ===========================================================================

CREATE OR REPLACE FUNCTION "AssetType_GetRiskRating"(
  "ProbabilityID" integer,
  "ConsequenceID" integer,
  "RiskDesc" INOUT varchar(50) DEFAULT NULL,
  "BackColor" INOUT integer DEFAULT NULL,
  "FontColor" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT r."RiskDesc", r."BackColor", r."FontColor"
  INTO "AssetType_GetRiskRating"."RiskDesc", "AssetType_GetRiskRating"."BackColor",
       "AssetType_GetRiskRating"."FontColor"
  FROM "LU_RiskRating" r
  WHERE r."ProbabilityID" = "AssetType_GetRiskRating"."ProbabilityID"
    AND r."ConsequenceID" = "AssetType_GetRiskRating"."ConsequenceID";
  IF NOT FOUND THEN
    -- No rating: no text, the window's own colours (clWindow, clWindowText).
    "AssetType_GetRiskRating"."RiskDesc" := '';
    "AssetType_GetRiskRating"."BackColor" := -16777211;
    "AssetType_GetRiskRating"."FontColor" := -16777208;
  END IF;
END
$$;

COMMENT ON FUNCTION "AssetType_GetRiskRating"(integer, integer, varchar, integer, integer) IS
  'The risk rating of a probability and a consequence, with its colours.';

-- ===========================================================================
-- Depreciation schedule conditions
-- ===========================================================================

-- The asset's fields a condition may test: the name shown, and the column.
CREATE OR REPLACE FUNCTION "Asset_ListFields"()
RETURNS TABLE ("SourceName" varchar, "DisplayName" varchar, "DataType" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT v.source::varchar, v.display::varchar, v.kind::varchar
  FROM (VALUES (1, 'AssetNo', 'Asset No', 'text'), (2, 'AssetName', 'Asset Name', 'text'),
               (3, 'Barcode', 'Barcode', 'text'), (4, 'AssetSystemID', 'Asset System', 'integer'),
               (5, 'SiteID', 'Site', 'integer'), (6, 'Location', 'Location', 'text'),
               (7, 'Quantity', 'Quantity', 'integer'), (8, 'InstallationDate', 'Installation Date', 'date'),
               (9, 'PurchasePrice', 'Purchase Price', 'numeric'),
               (10, 'ExpectedLifeYears', 'Expected Life Years', 'integer'), (11, 'ModelNumber', 'Model', 'text'),
               (12, 'SerialNumber', 'Serial No', 'text'), (13, 'InActive', 'Inactive', 'boolean'))
       AS v(n, source, display, kind)
  ORDER BY v.n
$$;

COMMENT ON FUNCTION "Asset_ListFields"() IS 'The asset fields a depreciation schedule''s conditions may test.';

-- Whether one condition holds for an asset. The column comes from the list
-- above and the operator from the ten allowed; the value is bound as a
-- parameter of the column's type, so no text of the row becomes SQL. "IS"
-- and "IS NOT" test for no value. A value that is not of the column's type
-- makes the condition fail, with the reason.
CREATE OR REPLACE FUNCTION "AssetTypeDeprScheduleCondition_Holds"(
  "AssetID" bigint,
  "ConditionSource" varchar,
  "ValueExpr" varchar,
  "Value" varchar)
RETURNS boolean
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  kind text;
  op text := upper(btrim(coalesce("AssetTypeDeprScheduleCondition_Holds"."ValueExpr", '')));
  result boolean;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT f."DataType" INTO kind FROM "Asset_ListFields"() f
  WHERE f."SourceName" = "AssetTypeDeprScheduleCondition_Holds"."ConditionSource";
  IF kind IS NULL THEN
    RAISE EXCEPTION 'An asset has no field "%" a condition can test.',
      coalesce("AssetTypeDeprScheduleCondition_Holds"."ConditionSource", '') USING ERRCODE = '22023';
  END IF;
  IF op NOT IN ('<', '<=', '>', '>=', '<>', '=', 'IS', 'IS NOT', 'LIKE', 'NOT LIKE') THEN
    RAISE EXCEPTION 'A condition can not compare with "%".', op USING ERRCODE = '22023';
  END IF;
  IF op IN ('IS', 'IS NOT') THEN
    EXECUTE format('SELECT a.%I %s NULL FROM public."Asset" a WHERE a."AssetID" = $1',
                   "AssetTypeDeprScheduleCondition_Holds"."ConditionSource", op)
      INTO result USING "AssetTypeDeprScheduleCondition_Holds"."AssetID";
  ELSIF op IN ('LIKE', 'NOT LIKE') THEN
    EXECUTE format('SELECT a.%I::text %s $2 FROM public."Asset" a WHERE a."AssetID" = $1',
                   "AssetTypeDeprScheduleCondition_Holds"."ConditionSource", op)
      INTO result USING "AssetTypeDeprScheduleCondition_Holds"."AssetID", "AssetTypeDeprScheduleCondition_Holds"."Value";
  ELSE
    BEGIN
      EXECUTE format('SELECT a.%I %s $2::%s FROM public."Asset" a WHERE a."AssetID" = $1',
                     "AssetTypeDeprScheduleCondition_Holds"."ConditionSource", op, kind)
        INTO result USING "AssetTypeDeprScheduleCondition_Holds"."AssetID",
                          "AssetTypeDeprScheduleCondition_Holds"."Value";
    EXCEPTION WHEN invalid_text_representation OR invalid_datetime_format OR datetime_field_overflow
                   OR numeric_value_out_of_range THEN
      RAISE EXCEPTION '"%" is no value of %.', "AssetTypeDeprScheduleCondition_Holds"."Value",
        "AssetTypeDeprScheduleCondition_Holds"."ConditionSource" USING ERRCODE = '22023';
    END;
  END IF;
  RETURN coalesce(result, false);
END
$$;

COMMENT ON FUNCTION "AssetTypeDeprScheduleCondition_Holds"(bigint, varchar, varchar, varchar) IS
  'Whether an asset meets one depreciation condition (field from a fixed list, value bound as a value).';

-- Whether an asset meets a schedule's conditions, joined in their order by
-- their AND and OR (a schedule without conditions suits every asset).
CREATE OR REPLACE FUNCTION "AssetTypeDeprSchedule_AssetMatches"(
  "AssetTypeDeprScheduleID" integer,
  "AssetID" bigint,
  "Matches" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  c record;
  holds boolean;
BEGIN
  PERFORM "sa_RequireLogin"();
  "AssetTypeDeprSchedule_AssetMatches"."Matches" := NULL;
  FOR c IN SELECT * FROM "AssetTypeDeprScheduleCondition" x
           WHERE x."AssetTypeDeprScheduleID" = "AssetTypeDeprSchedule_AssetMatches"."AssetTypeDeprScheduleID"
           ORDER BY x."ConditionOrder", x."AssetTypeDeprScheduleConditionID" LOOP
    holds := "AssetTypeDeprScheduleCondition_Holds"("AssetTypeDeprSchedule_AssetMatches"."AssetID",
                                                    c."ConditionSource", c."ValueExpr", c."Value");
    IF "AssetTypeDeprSchedule_AssetMatches"."Matches" IS NULL THEN
      "AssetTypeDeprSchedule_AssetMatches"."Matches" := holds;
    ELSIF c."LogicalOperator" = 'OR' THEN
      "AssetTypeDeprSchedule_AssetMatches"."Matches" := "AssetTypeDeprSchedule_AssetMatches"."Matches" OR holds;
    ELSE
      "AssetTypeDeprSchedule_AssetMatches"."Matches" := "AssetTypeDeprSchedule_AssetMatches"."Matches" AND holds;
    END IF;
  END LOOP;
  "AssetTypeDeprSchedule_AssetMatches"."Matches" := coalesce("AssetTypeDeprSchedule_AssetMatches"."Matches", true);
END
$$;

COMMENT ON FUNCTION "AssetTypeDeprSchedule_AssetMatches"(integer, bigint, boolean) IS
  'Whether an asset meets every condition of a depreciation schedule, in order, by AND and OR.';

-- ===========================================================================
-- Pickers
-- ===========================================================================

-- Asset types that apply to an asset of a system (and a site): the type's
-- own system or none, every type when no system is given.
CREATE OR REPLACE FUNCTION "LU_AssetType_DetailList_All"(
  "AssetSystemID" integer DEFAULT NULL,
  "SiteID" integer DEFAULT NULL)
RETURNS TABLE ("AssetTypeID" integer, "AssetTypeDesc" varchar, "StateDesc" varchar,
               "ApplicableStandardDesc" varchar, "FrequencyDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."AssetTypeID", t."AssetTypeDesc", s."StateDesc"::varchar, a."ApplicableStandardDesc"::varchar,
         (SELECT string_agg(q."FrequencyName", ', ' ORDER BY q."FrequencyDays", q."FrequencyName")
          FROM "AssetTypeFrequency" f JOIN "LU_Frequency" q ON q."FrequencyID" = f."FrequencyID"
          WHERE f."AssetTypeID" = t."AssetTypeID")::varchar,
         t."InActive"
  FROM "LU_AssetType" t
  LEFT JOIN "LU_State" s ON s."StateID" = t."StateID"
  LEFT JOIN "LU_ApplicableStandard" a ON a."ApplicableStandardID" = t."ApplicableStandardID"
  WHERE NOT t."InActive"
    AND ("LU_AssetType_DetailList_All"."AssetSystemID" IS NULL
         OR t."AssetSystemID" IS NULL OR t."AssetSystemID" = "LU_AssetType_DetailList_All"."AssetSystemID")
    AND ("LU_AssetType_DetailList_All"."SiteID" IS NULL
         OR NOT EXISTS (SELECT 1 FROM "Site" x WHERE x."SiteID" = "LU_AssetType_DetailList_All"."SiteID"
                          AND x."StateID" IS NOT NULL)
         OR t."StateID" IS NULL
         OR t."StateID" = (SELECT x."StateID" FROM "Site" x WHERE x."SiteID" = "LU_AssetType_DetailList_All"."SiteID"))
  ORDER BY t."AssetTypeDesc", t."AssetTypeID"
$$;

COMMENT ON FUNCTION "LU_AssetType_DetailList_All"(integer, integer) IS
  'Active asset types for an asset''s system and site (a type of another state or system is left out).';

-- The assets a user picks from, found on the server as the user types: a
-- site's assets (every site when none is given) whose number, name or
-- barcode contains the text, at most MaxRows of them. The text is a value.
CREATE OR REPLACE FUNCTION "Asset_PickList"(
  "SiteID" integer DEFAULT NULL,
  "Filter" varchar DEFAULT NULL,
  "MaxRows" integer DEFAULT 500)
RETURNS TABLE ("AssetID" bigint, "AssetNo" varchar, "AssetName" varchar, "Barcode" varchar, "GroupDesc" varchar,
               "AssetSystemDesc" varchar, "AssetTypeDesc" varchar, "InstallationDate" date,
               "BuildingName" varchar, "LevelName" varchar, "RoomName" varchar, "ManufacturerCompany" varchar)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  pattern text;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF btrim(coalesce("Asset_PickList"."Filter", '')) <> '' THEN
    -- The text is matched as it is: % and _ in it are no wildcards.
    pattern := '%' || replace(replace(replace(btrim("Asset_PickList"."Filter"), '\', '\\'), '%', '\%'), '_', '\_')
               || '%';
  END IF;
  -- A text of three characters or more is found through the trigram index
  -- first, whatever the order; a shorter one matches too many to do so.
  RETURN QUERY
  WITH found AS MATERIALIZED (
    SELECT a.* FROM "Asset" a
    WHERE ("Asset_PickList"."SiteID" IS NULL OR a."SiteID" = "Asset_PickList"."SiteID")
      AND length(btrim(coalesce("Asset_PickList"."Filter", ''))) >= 3
      AND (coalesce(a."AssetNo", '') || ' ' || coalesce(a."AssetName", '') || ' ' || coalesce(a."Barcode", ''))
          ILIKE pattern)
  SELECT a."AssetID", a."AssetNo", a."AssetName", a."Barcode", s."GroupDesc"::varchar,
         s."AssetSystemDesc"::varchar, t."AssetTypeDesc"::varchar, a."InstallationDate",
         b."BuildingName"::varchar, coalesce(l."LevelDesc", l."LevelNo")::varchar,
         coalesce(r."RoomDesc", r."RoomNo")::varchar, m."CompanyName"::varchar
  FROM found a
  LEFT JOIN "LU_AssetSystem" s ON s."AssetSystemID" = a."AssetSystemID"
  LEFT JOIN "LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN "SiteBuildingLevel" l ON l."SiteBuildingLevelID" = a."SiteBuildingLevelID"
  LEFT JOIN "SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = a."SiteBuildingLevelRoomID"
  LEFT JOIN "Company" m ON m."CompanyID" = a."ManufacturerCompanyID"
  ORDER BY a."AssetNo", a."AssetID"
  LIMIT greatest(coalesce("Asset_PickList"."MaxRows", 500), 0);
  IF length(btrim(coalesce("Asset_PickList"."Filter", ''))) >= 3 THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT a."AssetID", a."AssetNo", a."AssetName", a."Barcode", s."GroupDesc"::varchar,
         s."AssetSystemDesc"::varchar, t."AssetTypeDesc"::varchar, a."InstallationDate",
         b."BuildingName"::varchar, coalesce(l."LevelDesc", l."LevelNo")::varchar,
         coalesce(r."RoomDesc", r."RoomNo")::varchar, m."CompanyName"::varchar
  FROM "Asset" a
  LEFT JOIN "LU_AssetSystem" s ON s."AssetSystemID" = a."AssetSystemID"
  LEFT JOIN "LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN "SiteBuildingLevel" l ON l."SiteBuildingLevelID" = a."SiteBuildingLevelID"
  LEFT JOIN "SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = a."SiteBuildingLevelRoomID"
  LEFT JOIN "Company" m ON m."CompanyID" = a."ManufacturerCompanyID"
  WHERE ("Asset_PickList"."SiteID" IS NULL OR a."SiteID" = "Asset_PickList"."SiteID")
    AND (pattern IS NULL
         OR (coalesce(a."AssetNo", '') || ' ' || coalesce(a."AssetName", '') || ' ' || coalesce(a."Barcode", ''))
            ILIKE pattern)
  ORDER BY a."AssetNo", a."AssetID"
  LIMIT greatest(coalesce("Asset_PickList"."MaxRows", 500), 0);
END
$$;

COMMENT ON FUNCTION "Asset_PickList"(integer, varchar, integer) IS
  'Assets to pick from: a site''s (or all), whose number, name or barcode contains a text; limited.';

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('AssetType_Search', '"AssetTypeSearch"', 'Asset Type Details',
                          ARRAY['AssetTypeDesc', 'AssetTypeID'],
  'The asset policy form''s search: asset types matching up to three filters, by description.');
