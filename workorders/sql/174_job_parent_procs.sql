-- ---------------------------------------------------------------------------
-- The parent job a sub job names, as its form shows it beside the link
-- ---------------------------------------------------------------------------

-- The parent's number, caller and the first line of its description; null
-- for no parent or one that is gone.
CREATE OR REPLACE FUNCTION "Job_GetParentDetail_ByParentID"(
  "ParentID" bigint,
  "ParentDetail" INOUT varchar DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT concat_ws(' - ', p."JobID"::text, nullif(p."CallerName", ''),
                   nullif(left(split_part(p."JobDesc", E'\n', 1), 200), ''))
  INTO "Job_GetParentDetail_ByParentID"."ParentDetail"
  FROM public."Job" p
  WHERE p."JobID" = "Job_GetParentDetail_ByParentID"."ParentID";
END
$$;

COMMENT ON FUNCTION "Job_GetParentDetail_ByParentID"(bigint, varchar) IS
  'The parent job''s number, caller and first line of description, for its sub job''s form.';
