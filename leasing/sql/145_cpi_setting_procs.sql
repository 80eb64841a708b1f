-- ---------------------------------------------------------------------------
-- CPI settings: the dated index figures lease reviews rise by, the CPI
-- review types' conversion factors, and the recalculation of every lease's
-- review charges. The CPI dialog writes all of it in one short transaction
-- when the user presses OK.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('sa_CPISetting_GetAllSetting', '"sa_CPISetting"', '{ChangeDate,CPISettingID}');
SELECT "sa_Define_RowsByKey"('sa_CPISettingIndex_ByCPISetting', '"sa_CPISettingIndex"', 'CPISettingID',
                             '{ReviewTypeID}');

-- The review types indexed by the CPI, with their conversion factors.
CREATE OR REPLACE FUNCTION "LU_ReviewType_CPI"()
RETURNS SETOF "LU_ReviewType"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t.* FROM public."LU_ReviewType" t WHERE t."CPI" ORDER BY t."ReviewTypeDesc", t."ReviewTypeID"
$$;
COMMENT ON FUNCTION "LU_ReviewType_CPI"() IS 'The CPI review types with their conversion factors, by name.';

-- A new setting gets an index row for each CPI review type it lacks.
CREATE OR REPLACE FUNCTION "sa_CPIPopulateIndex_ByCPISetting"(
  "CPISettingID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."sa_CPISettingIndex" ("CPISettingID", "ReviewTypeID", "CPIIndex", "CPIDisplay")
  SELECT "sa_CPIPopulateIndex_ByCPISetting"."CPISettingID", t."ReviewTypeID", 0, 0
  FROM public."LU_ReviewType" t
  WHERE t."CPI"
    AND EXISTS (SELECT 1 FROM public."sa_CPISetting" s
                WHERE s."CPISettingID" = "sa_CPIPopulateIndex_ByCPISetting"."CPISettingID")
    AND NOT EXISTS (SELECT 1 FROM public."sa_CPISettingIndex" i
                    WHERE i."CPISettingID" = "sa_CPIPopulateIndex_ByCPISetting"."CPISettingID"
                      AND i."ReviewTypeID" = t."ReviewTypeID");
END
$$;
COMMENT ON FUNCTION "sa_CPIPopulateIndex_ByCPISetting"(bigint) IS
  'Gives a CPI setting an index row for each CPI review type.';

-- A new setting from a date, with an index row for each CPI review type;
-- its key is the server's.
CREATE OR REPLACE FUNCTION "sa_CPISetting_Add"(
  "ChangeDate" date,
  "CPISettingID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "sa_CPISetting_Add"."CPISettingID" := public."sa_GetNextID"('sa_CPISetting');
  INSERT INTO public."sa_CPISetting" ("CPISettingID", "ChangeDate")
  VALUES ("sa_CPISetting_Add"."CPISettingID", coalesce("sa_CPISetting_Add"."ChangeDate", current_date));
  PERFORM public."sa_CPIPopulateIndex_ByCPISetting"("sa_CPISetting_Add"."CPISettingID");
END
$$;
COMMENT ON FUNCTION "sa_CPISetting_Add"(date, bigint) IS 'Adds a CPI setting with an index row for each CPI review type.';

CREATE OR REPLACE FUNCTION "sa_CPISetting_Delete"(
  "CPISettingID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."sa_CPISetting" s WHERE s."CPISettingID" = "sa_CPISetting_Delete"."CPISettingID";
END
$$;
COMMENT ON FUNCTION "sa_CPISetting_Delete"(bigint) IS 'Deletes a CPI setting with its index figures.';

-- A setting's date and one of its index figures as entered; the stored
-- index is the figure re-referenced by the type's conversion factor.
CREATE OR REPLACE FUNCTION "sa_CPISetting_Update"(
  "CPISettingID" bigint,
  "ChangeDate" date)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."sa_CPISetting" s SET "ChangeDate" = "sa_CPISetting_Update"."ChangeDate"
  WHERE s."CPISettingID" = "sa_CPISetting_Update"."CPISettingID";
END
$$;
COMMENT ON FUNCTION "sa_CPISetting_Update"(bigint, date) IS 'Changes the date a CPI setting applies from.';

CREATE OR REPLACE FUNCTION "sa_CPISettingIndex_Update"(
  "CPISettingID" bigint,
  "ReviewTypeID" integer,
  "CPIDisplay" numeric(18,4),
  "CPIIndex" numeric(18,4))
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "sa_CPISettingIndex_Update"."CPIDisplay" <= 0 THEN
    RAISE EXCEPTION 'A CPI figure must be above 0.' USING ERRCODE = '22003';
  END IF;
  UPDATE public."sa_CPISettingIndex" i
  SET "CPIDisplay" = "sa_CPISettingIndex_Update"."CPIDisplay", "CPIIndex" = "sa_CPISettingIndex_Update"."CPIIndex"
  WHERE i."CPISettingID" = "sa_CPISettingIndex_Update"."CPISettingID"
    AND i."ReviewTypeID" = "sa_CPISettingIndex_Update"."ReviewTypeID";
END
$$;
COMMENT ON FUNCTION "sa_CPISettingIndex_Update"(bigint, integer, numeric, numeric) IS
  'Stores an index figure of a CPI setting as entered and re-referenced.';

-- A CPI review type's new conversion factor, applied to the stored index of
-- every setting: the figure as entered divided by the factor.
CREATE OR REPLACE FUNCTION "sa_CPISetting_UpdateCPIDisplayIndex"(
  "ReviewTypeID" integer,
  "ConversionFactor" numeric(18,4))
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "sa_CPISetting_UpdateCPIDisplayIndex"."ConversionFactor" IS NULL
     OR "sa_CPISetting_UpdateCPIDisplayIndex"."ConversionFactor" <= 0 THEN
    RAISE EXCEPTION 'A conversion factor must be above 0.' USING ERRCODE = '22003';
  END IF;
  UPDATE public."LU_ReviewType" t SET "ConversionFactor" = "sa_CPISetting_UpdateCPIDisplayIndex"."ConversionFactor"
  WHERE t."ReviewTypeID" = "sa_CPISetting_UpdateCPIDisplayIndex"."ReviewTypeID" AND t."CPI";
  UPDATE public."sa_CPISettingIndex" i
  SET "CPIIndex" = round(i."CPIDisplay" / "sa_CPISetting_UpdateCPIDisplayIndex"."ConversionFactor", 4)
  WHERE i."ReviewTypeID" = "sa_CPISetting_UpdateCPIDisplayIndex"."ReviewTypeID" AND i."CPIDisplay" IS NOT NULL;
END
$$;
COMMENT ON FUNCTION "sa_CPISetting_UpdateCPIDisplayIndex"(integer, numeric) IS
  'Applies a CPI review type''s new conversion factor to its stored index figures.';

-- The assumed CPI percentage of the program options: the CPI settings'
-- users change it, although the rest of the options row is the
-- administrators'.
CREATE OR REPLACE FUNCTION "sa_CPISetting_SetAssumedPercent"(
  "CPIPercent" numeric(18,2))
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireRight"('TMainFrm', 'OpenCPISettingAction',
                                   'Only users of the CPI settings may change the assumed CPI percentage.');
  UPDATE public."Plendrik" p SET "CPIPercent" = coalesce("sa_CPISetting_SetAssumedPercent"."CPIPercent", 0)
  WHERE p."PlendrikID" = 1;
END
$$;
COMMENT ON FUNCTION "sa_CPISetting_SetAssumedPercent"(numeric) IS
  'Changes the assumed CPI percentage of the program options.';

CREATE OR REPLACE FUNCTION "sa_CPISetting_CalculateReviewCharge"()
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  -- Every lease's charges: the CPI settings' users only.
  PERFORM public."sa_RequireRight"('TMainFrm', 'OpenCPISettingAction',
                                   'Only users of the CPI settings may recalculate every lease''s review charges.');
  PERFORM public."Lease_ReviewCharge_Recalculate"(NULL);
END
$$;
COMMENT ON FUNCTION "sa_CPISetting_CalculateReviewCharge"() IS 'Recalculates the review charges of every lease.';
