-- ---------------------------------------------------------------------------
-- Report sources: who registers them, and the one function that tells the
-- server agent which function a report's data procedure stands for.
-- ---------------------------------------------------------------------------

-- The function a registered name stands for: the function of this schema
-- of that name, not one of an extension; null when the name is not
-- registered or no such function exists (or there are several).
CREATE OR REPLACE FUNCTION "sa_ReportSource_Routine"(
  "ProcName" varchar)
RETURNS oid
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  found oid[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT EXISTS (SELECT 1 FROM public."sa_ReportSource" s
                 WHERE s."ProcName" = "sa_ReportSource_Routine"."ProcName") THEN
    RETURN NULL;
  END IF;
  SELECT array_agg(p.oid) INTO found
  FROM pg_catalog.pg_proc p
  WHERE p.pronamespace = 'public'::regnamespace AND p.proname = "sa_ReportSource_Routine"."ProcName"
    AND p.prokind = 'f'
    AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                    WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e');
  RETURN CASE WHEN cardinality(found) = 1 THEN found[1] END;
END
$$;

COMMENT ON FUNCTION "sa_ReportSource_Routine"(varchar) IS
  'The function of this schema a registered report source names; null when not registered or not found.';

-- Only the schema (its owner) registers report sources, and only functions
-- of this schema that are not an extension's.
CREATE OR REPLACE FUNCTION "sa_ReportSource_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NOT (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
    RAISE EXCEPTION 'Report sources are registered by the database schema only.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p
                 WHERE p.pronamespace = 'public'::regnamespace AND p.proname = NEW."ProcName" AND p.prokind = 'f'
                   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                                   WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'))
  THEN
    RAISE EXCEPTION 'The report source "%" is not a function of this schema.', NEW."ProcName" USING ERRCODE = '42883';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "sa_ReportSource_Check"() IS
  'Lets only the schema register report sources, and only functions of its own.';

CREATE OR REPLACE TRIGGER "sa_ReportSource_Guard"
BEFORE INSERT OR UPDATE OR DELETE ON "sa_ReportSource"
FOR EACH ROW EXECUTE FUNCTION "sa_ReportSource_Check"();

-- The report functions of the schema.
INSERT INTO "sa_ReportSource" ("ProcName")
SELECT v.name FROM (VALUES
  ('Report_JobSheet'), ('Report_JobSheet_Orders'), ('Report_CompanyList'), ('Report_SiteRegister'),
  ('Report_DocumentSheet'), ('Report_DocumentSheet_Links')) v(name)
WHERE to_regproc('public.' || quote_ident(v.name)) IS NOT NULL
ON CONFLICT DO NOTHING;
