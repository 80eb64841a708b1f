-- ---------------------------------------------------------------------------
-- Importing report projects and SQL scripts (the administrator's Import)
-- ---------------------------------------------------------------------------

-- Importing a project under a name already stored replaces that project.
CREATE OR REPLACE FUNCTION "sa_Report_Insert"(
  "ReportName" varchar(50),
  "Report" bytea)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  INSERT INTO "sa_Report" AS r ("ReportName", "Report") VALUES ($1, $2)
  ON CONFLICT ("ReportName") DO UPDATE SET "Report" = excluded."Report"
$$;

COMMENT ON FUNCTION "sa_Report_Insert"(varchar, bytea) IS
  'Stores a report project under its name, replacing one of that name.';

-- Whether the session's user may import scripts: their level allows the
-- main window's import action. Administrators (level 1) may unless their
-- level denies it; every other level needs the right given.
CREATE OR REPLACE FUNCTION "sa_ScriptImport_Allowed"()
RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce((
    SELECT CASE
             WHEN r."Allow" = 1 THEN true
             WHEN r."Allow" = 2 THEN false
             ELSE u."SecurityLevel" = 1
           END
    FROM "sa_User" u
    LEFT JOIN "sa_SecurityAction" a ON a."FormName" = 'TMainFrm' AND a."ActionName" = 'ReportsImportAction'
    LEFT JOIN "sa_SecurityRight" r ON r."SecurityLevel" = u."SecurityLevel" AND r."ActionID" = a."ActionID"
    WHERE u."UserID" = "sa_SessionUserID"() AND NOT u."Disabled" AND NOT u."LockedOut"), false)
$$;

COMMENT ON FUNCTION "sa_ScriptImport_Allowed"() IS
  'True when the logged-in user may run imported SQL scripts.';

-- Runs the batches of a script in order, as one statement: a failing batch
-- undoes the batches before it. It runs with the caller's own rights.
CREATE OR REPLACE FUNCTION "sa_Script_Run"(
  "Batches" text[])
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  n integer := 0;
  batch text;
  state text;
  message text;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT "sa_ScriptImport_Allowed"() THEN
    RAISE EXCEPTION 'You are not allowed to import scripts.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  FOREACH batch IN ARRAY coalesce("sa_Script_Run"."Batches", '{}') LOOP
    n := n + 1;
    BEGIN
      EXECUTE batch;
    EXCEPTION WHEN OTHERS THEN
      GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
      RAISE EXCEPTION 'Batch % of the script failed: %', n, message USING ERRCODE = state;
    END;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "sa_Script_Run"(text[]) IS
  'Runs the batches of an imported SQL script for a user allowed to; all or nothing.';
