-- ---------------------------------------------------------------------------
-- System administration: report definitions
--
-- An administrator edits a report's header, its data procedures, the forms
-- that list it, its parameters and its layout; the page holds the edit and
-- saves it whole in one call. Procedure, form and lookup names are checked
-- against the catalogue before they are stored (the server agent runs a
-- report's procedures in whoever opens it). A report leaves the database as
-- JSON and comes back through a strict reader, never as a script to run.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lists of the page
-- ===========================================================================

CREATE OR REPLACE FUNCTION "SysAdmin_Report_ReportList_Search"(
  "SearchName" varchar(50),
  "CategoryID" integer,
  "FormName" varchar(255))
RETURNS TABLE ("ReportID" bigint, "ReportName" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT r."ReportID", r."ReportName", r."InActive" FROM public."sa_Report" r
  WHERE strpos(lower(r."ReportName"), lower(coalesce("SysAdmin_Report_ReportList_Search"."SearchName", ''))) > 0
    AND ("SysAdmin_Report_ReportList_Search"."CategoryID" IS NULL
         OR r."ReportCategoryID" = "SysAdmin_Report_ReportList_Search"."CategoryID")
    AND ("SysAdmin_Report_ReportList_Search"."FormName" IS NULL
         OR EXISTS (SELECT 1 FROM public."sa_ReportForm" f
                    WHERE f."ReportID" = r."ReportID" AND f."FormName" = "SysAdmin_Report_ReportList_Search"."FormName"))
  ORDER BY r."ReportName";
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_ReportList_Search"(varchar, integer, varchar) IS
  'The reports whose name holds the text, of the group and listed on the form when given.';

SELECT "sa_Define_AdminList"('SysAdmin_Report_ReportList', '"sa_Report"', '{ReportID,ReportName}', NULL,
  '{ReportName}', 'Every report, for the choice of a child report.');

SELECT "sa_Define_AdminList"('SysAdmin_Report_CategoryList', '"LU_ReportCategory"',
  '{ReportCategoryID,ReportCategoryDesc}', NULL, '{ReportCategoryDesc}', 'The report groups.');

-- The forms whose Reports menu may list a report: the record forms the
-- program knows (those with actions) and the main window's report list.
CREATE OR REPLACE FUNCTION "SysAdmin_Report_FormList"()
RETURNS TABLE ("FormName" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT DISTINCT x.name::varchar FROM (
    SELECT a."FormName" AS name FROM public."sa_SecurityAction" a WHERE a."FormName" LIKE 'T%Frm'
    UNION SELECT 'TReportFrm'
    UNION SELECT f."FormName" FROM public."sa_ReportForm" f) x
  ORDER BY 1;
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_FormList"() IS 'The forms a report may be listed on.';

-- The data procedures a report may name: the registered report sources that
-- stand for a function of the schema.
CREATE OR REPLACE FUNCTION "SysAdmin_Report_ReportProcList"()
RETURNS TABLE ("ReportProcName" varchar, "ReportProcNameShort" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT s."ProcName", regexp_replace(s."ProcName", '^Report_', '')::varchar
  FROM public."sa_ReportSource" s
  WHERE public."sa_ReportSource_Routine"(s."ProcName") IS NOT NULL
  ORDER BY s."ProcName";
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_ReportProcList"() IS 'The data procedures a report may name.';

-- The parameters the data procedures (a JSON array of names) take, as the
-- run dialog names and types them; the logged-in user's is filled in by
-- the engine and not asked for. A name that is not a report source gives
-- nothing.
CREATE OR REPLACE FUNCTION "SysAdmin_Report_ProcParams"(
  "Procs" text)
RETURNS TABLE ("ParamName" varchar, "ParamType" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  names jsonb := coalesce(nullif("SysAdmin_Report_ProcParams"."Procs", ''), '[]')::jsonb;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF jsonb_typeof(names) <> 'array' OR length("SysAdmin_Report_ProcParams"."Procs") > 100000 THEN
    RAISE EXCEPTION 'The procedures must be a list of names.' USING ERRCODE = '22023';
  END IF;
  RETURN QUERY
  SELECT DISTINCT ON (a.name) ('@' || a.name)::varchar,
         (CASE
            WHEN a.type IN ('boolean'::regtype) THEN 'bit'
            WHEN a.type IN ('date'::regtype, 'timestamp'::regtype, 'timestamptz'::regtype) THEN 'datetime'
            WHEN a.type IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype) THEN 'int'
            WHEN a.type IN ('numeric'::regtype, 'real'::regtype, 'double precision'::regtype) THEN 'numeric'
            ELSE 'varchar'
          END)::varchar
  FROM jsonb_array_elements_text(names) WITH ORDINALITY AS n(proc, i)
  CROSS JOIN LATERAL (SELECT public."sa_ReportSource_Routine"(n.proc) AS oid) r
  JOIN pg_catalog.pg_proc p ON p.oid = r.oid
  CROSS JOIN LATERAL unnest(p.proargnames[1:p.pronargs], p.proargtypes::oid[]) WITH ORDINALITY AS a(name, type, k)
  WHERE a.name <> 'UserID'
  ORDER BY a.name, n.i, a.k;
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_ProcParams"(text) IS
  'The parameters the named report procedures take, named and typed as the run dialog reads them.';

-- ===========================================================================
-- One report
-- ===========================================================================

SELECT "sa_Define_AdminList"('SysAdmin_Report_ReportDetail_ByReportID', '"sa_Report"',
  '{ReportName,ReportCategoryID,ChildReportID,ReportDesc,Export,InActive,Report}', 'ReportID', NULL,
  'A report''s header and layout.');

SELECT "sa_Define_AdminList"('SysAdmin_Report_ReportProcs_ByReportID', '"sa_ReportProc"',
  '{ProcName,RPDSName}', 'ReportID', '{SortOrder,ReportProcID}', 'A report''s data procedures, in order.');

SELECT "sa_Define_AdminList"('SysAdmin_Report_ReportForm_ByReportID', '"sa_ReportForm"',
  '{FormName}', 'ReportID', '{SortOrder,FormName}', 'The forms that list a report.');

SELECT "sa_Define_AdminList"('SysAdmin_Report_ReportParams_ByReportID', '"sa_ReportParam"',
  '{ParamName,ParamCaption,ParamType,Required,OrderIndex=SortOrder,LookupProcName,LookupFieldName,LookupSelected}',
  'ReportID', '{SortOrder,ReportParamID}', 'A report''s parameters, in order.');

SELECT "sa_Define_AdminList"('SysAdmin_Report_HistoryList_ByReportID', '"sa_ReportHistory"',
  '{ReportHistoryID,ChangeNumber,ChangeDate}', 'ReportID', '{ChangeNumber DESC}',
  'The earlier layouts of a report, the latest first.');

-- ===========================================================================
-- Checks
-- ===========================================================================

CREATE OR REPLACE FUNCTION "SysAdmin_Report_CheckDuplicateName_ByReportID"(
  "ReportID" bigint,
  "ReportName" varchar(50),
  "Duplicate" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  "SysAdmin_Report_CheckDuplicateName_ByReportID"."Duplicate" := EXISTS (
    SELECT 1 FROM public."sa_Report" r
    WHERE lower(r."ReportName") = lower(btrim("SysAdmin_Report_CheckDuplicateName_ByReportID"."ReportName"))
      AND r."ReportID" IS DISTINCT FROM "SysAdmin_Report_CheckDuplicateName_ByReportID"."ReportID");
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_CheckDuplicateName_ByReportID"(bigint, varchar, boolean) IS
  'True when another report has the name (in any case).';

-- Whether one of the procedures (a JSON array of names) also feeds another
-- report.
CREATE OR REPLACE FUNCTION "SysAdmin_Report_CheckDuplicateProc_ByReportID"(
  "ReportID" bigint,
  "Procs" text,
  "Duplicate" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  "SysAdmin_Report_CheckDuplicateProc_ByReportID"."Duplicate" := EXISTS (
    SELECT 1 FROM public."sa_ReportProc" p
    JOIN jsonb_array_elements_text(coalesce(nullif("SysAdmin_Report_CheckDuplicateProc_ByReportID"."Procs", ''),
                                            '[]')::jsonb) n(name) ON n.name = p."ProcName"
    WHERE p."ReportID" IS DISTINCT FROM "SysAdmin_Report_CheckDuplicateProc_ByReportID"."ReportID");
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_CheckDuplicateProc_ByReportID"(bigint, text, boolean) IS
  'True when one of the procedures also feeds another report.';

-- Refuses, in words, a definition (as the page and the export write it)
-- that could not be stored or run. "ReportID" is the report it is for
-- (null for a new one).
CREATE OR REPLACE FUNCTION "SysAdmin_Report_Check"(
  "ReportID" bigint,
  "Definition" jsonb)
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  d constant jsonb := "SysAdmin_Report_Check"."Definition";
  report_id constant bigint := "SysAdmin_Report_Check"."ReportID";
  p jsonb;
  child bigint;
  proc_names jsonb;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF jsonb_typeof(d) IS DISTINCT FROM 'object' OR jsonb_typeof(d->'Procs') IS DISTINCT FROM 'array'
     OR jsonb_typeof(d->'Forms') IS DISTINCT FROM 'array' OR jsonb_typeof(d->'Params') IS DISTINCT FROM 'array' THEN
    RAISE EXCEPTION 'The report definition is not complete.' USING ERRCODE = '22023';
  END IF;
  IF coalesce(btrim(d->>'ReportName'), '') = '' OR length(btrim(d->>'ReportName')) > 50 THEN
    RAISE EXCEPTION 'A report needs a name of at most 50 characters.' USING ERRCODE = '22023';
  END IF;
  IF length(d->>'ReportDesc') > 1000 THEN
    RAISE EXCEPTION 'The description of a report holds at most 1000 characters.' USING ERRCODE = '22001';
  END IF;
  child := nullif((d->>'ChildReportID')::bigint, 0);
  IF child IS NOT NULL AND jsonb_array_length(d->'Procs') > 1 THEN
    RAISE EXCEPTION 'Only 1 proc allowed if using a child report' USING ERRCODE = '22023';
  END IF;
  IF (SELECT x."Duplicate" FROM public."SysAdmin_Report_CheckDuplicateName_ByReportID"(report_id, d->>'ReportName') x)
  THEN
    RAISE EXCEPTION 'A Report with this name already exists' USING ERRCODE = '23505';
  END IF;
  IF child IS NOT NULL AND (child IS NOT DISTINCT FROM report_id
                            OR NOT EXISTS (SELECT 1 FROM public."sa_Report" r WHERE r."ReportID" = child)) THEN
    RAISE EXCEPTION 'The child report must be another report.' USING ERRCODE = '23503';
  END IF;
  IF (d->>'ReportCategoryID') IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM public."LU_ReportCategory" c WHERE c."ReportCategoryID" = (d->>'ReportCategoryID')::integer)
  THEN
    RAISE EXCEPTION 'The report group % does not exist.', d->>'ReportCategoryID' USING ERRCODE = '23503';
  END IF;
  FOR p IN SELECT e FROM jsonb_array_elements(d->'Procs') e LOOP
    IF NOT EXISTS (SELECT 1 FROM public."SysAdmin_Report_ReportProcList"() l WHERE l."ReportProcName" = p->>'ProcName') THEN
      RAISE EXCEPTION 'The procedure "%" is not a report procedure of this database.', p->>'ProcName'
        USING ERRCODE = '42883';
    END IF;
    IF coalesce(btrim(p->>'RPDSName'), '') = '' OR length(p->>'RPDSName') > 100 THEN
      RAISE EXCEPTION 'The procedure "%" needs an RPDS name of at most 100 characters.', p->>'ProcName'
        USING ERRCODE = '22023';
    END IF;
  END LOOP;
  IF (SELECT count(DISTINCT lower(e->>'RPDSName')) FROM jsonb_array_elements(d->'Procs') e)
     <> jsonb_array_length(d->'Procs') THEN
    RAISE EXCEPTION 'Two procedures of the report have the same RPDS name.' USING ERRCODE = '23505';
  END IF;
  IF EXISTS (SELECT 1 FROM jsonb_array_elements(d->'Forms') f
             WHERE jsonb_typeof(f) <> 'string'
                OR NOT EXISTS (SELECT 1 FROM public."SysAdmin_Report_FormList"() l WHERE l."FormName" = f#>>'{}')) THEN
    RAISE EXCEPTION 'A form of the report is not a form of the program.' USING ERRCODE = '23503';
  END IF;
  IF (SELECT count(DISTINCT f#>>'{}') FROM jsonb_array_elements(d->'Forms') f) <> jsonb_array_length(d->'Forms') THEN
    RAISE EXCEPTION 'A form is listed twice.' USING ERRCODE = '23505';
  END IF;
  SELECT coalesce(jsonb_agg(e->'ProcName'), '[]') INTO proc_names FROM jsonb_array_elements(d->'Procs') e;
  FOR p IN SELECT e FROM jsonb_array_elements(d->'Params') e LOOP
    IF NOT EXISTS (SELECT 1 FROM public."SysAdmin_Report_ProcParams"(proc_names::text) x
                   WHERE x."ParamName" = p->>'ParamName') THEN
      RAISE EXCEPTION 'The parameter "%" is not a parameter of the report''s procedures.', p->>'ParamName'
        USING ERRCODE = '42703';
    END IF;
    IF p->>'ParamType' IS NULL OR p->>'ParamType' NOT IN ('bit', 'datetime', 'varchar', 'int', 'numeric') THEN
      RAISE EXCEPTION 'The Type of "%" must be one of bit, datetime, varchar, int or numeric.', p->>'ParamName'
        USING ERRCODE = '22023';
    END IF;
    IF length(p->>'ParamCaption') > 100 THEN
      RAISE EXCEPTION 'The caption of "%" holds at most 100 characters.', p->>'ParamName' USING ERRCODE = '22001';
    END IF;
    IF coalesce(p->>'LookupProcName', '') <> '' THEN
      IF NOT public."SysAdmin_IsLookupProc"(p->>'LookupProcName', true) THEN
        RAISE EXCEPTION 'The lookup procedure "%" of "%" is not a lookup procedure of this database.',
          p->>'LookupProcName', p->>'ParamName' USING ERRCODE = '42883';
      END IF;
      IF EXISTS (SELECT 1 FROM (VALUES (p->>'LookupFieldName'), (p->>'LookupSelected')) v(name)
                 WHERE coalesce(v.name, '') <> ''
                   AND NOT EXISTS (SELECT 1 FROM public."SysAdmin_ProcResultColumns"(p->>'LookupProcName') c
                                   WHERE c."Name" = v.name)) THEN
        RAISE EXCEPTION 'The lookup fields of "%" are not columns of %.', p->>'ParamName', p->>'LookupProcName'
          USING ERRCODE = '42703';
      END IF;
    ELSIF coalesce(p->>'LookupFieldName', '') <> '' OR coalesce(p->>'LookupSelected', '') <> '' THEN
      RAISE EXCEPTION 'The lookup fields of "%" need a lookup procedure.', p->>'ParamName' USING ERRCODE = '22023';
    END IF;
  END LOOP;
  IF (SELECT count(DISTINCT e->>'ParamName') FROM jsonb_array_elements(d->'Params') e)
     <> jsonb_array_length(d->'Params') THEN
    RAISE EXCEPTION 'A parameter is listed twice.' USING ERRCODE = '23505';
  END IF;
EXCEPTION
  WHEN invalid_text_representation OR numeric_value_out_of_range THEN
    RAISE EXCEPTION 'The report definition holds a value of the wrong kind.' USING ERRCODE = '22023';
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_Check"(bigint, jsonb) IS
  'Refuses a report definition that could not be stored or run.';

-- The stored layout becomes the report's next history entry.
CREATE OR REPLACE FUNCTION "SysAdmin_Report_SaveHistory"(
  "ReportID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  -- One change at a time per report, so that change numbers do not collide.
  PERFORM 1 FROM public."sa_Report" r WHERE r."ReportID" = "SysAdmin_Report_SaveHistory"."ReportID" FOR UPDATE;
  INSERT INTO public."sa_ReportHistory" ("ReportID", "ChangeNumber", "ChangedBy", "Report")
  SELECT r."ReportID",
         coalesce((SELECT max(h."ChangeNumber") FROM public."sa_ReportHistory" h WHERE h."ReportID" = r."ReportID"), 0) + 1,
         public."sa_SessionUserName"(), r."Report"
  FROM public."sa_Report" r
  WHERE r."ReportID" = "SysAdmin_Report_SaveHistory"."ReportID" AND r."Report" IS NOT NULL;
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_SaveHistory"(bigint) IS
  'Keeps the report''s stored layout as its next history entry.';

-- Writes a checked definition over the report's header, procedures, forms
-- and parameters (in the order given).
CREATE OR REPLACE FUNCTION "SysAdmin_Report_Write"(
  "ReportID" bigint,
  "Definition" jsonb)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  d constant jsonb := "SysAdmin_Report_Write"."Definition";
  report_id constant bigint := "SysAdmin_Report_Write"."ReportID";
BEGIN
  PERFORM public."SysAdmin_Report_Check"(report_id, d);
  UPDATE public."sa_Report" r
  SET "ReportName" = btrim(d->>'ReportName'), "ReportDesc" = nullif(d->>'ReportDesc', ''),
      "ReportCategoryID" = (d->>'ReportCategoryID')::integer,
      "ChildReportID" = nullif((d->>'ChildReportID')::bigint, 0),
      "Export" = coalesce((d->>'Export')::boolean, false), "InActive" = coalesce((d->>'InActive')::boolean, false)
  WHERE r."ReportID" = report_id;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The report has been deleted.' USING ERRCODE = 'no_data_found';
  END IF;
  DELETE FROM public."sa_ReportProc" p WHERE p."ReportID" = report_id;
  INSERT INTO public."sa_ReportProc" ("ReportID", "ProcName", "RPDSName", "SortOrder")
  SELECT report_id, e->>'ProcName', btrim(e->>'RPDSName'), i FROM jsonb_array_elements(d->'Procs') WITH ORDINALITY x(e, i);
  DELETE FROM public."sa_ReportForm" f WHERE f."ReportID" = report_id;
  INSERT INTO public."sa_ReportForm" ("ReportID", "FormName", "SortOrder")
  SELECT report_id, e#>>'{}', i FROM jsonb_array_elements(d->'Forms') WITH ORDINALITY x(e, i);
  DELETE FROM public."sa_ReportParam" p WHERE p."ReportID" = report_id;
  INSERT INTO public."sa_ReportParam" ("ReportID", "ParamName", "ParamCaption", "ParamType", "Required",
                                       "LookupProcName", "LookupFieldName", "LookupSelected", "SortOrder")
  SELECT report_id, e->>'ParamName', nullif(e->>'ParamCaption', ''), e->>'ParamType',
         coalesce((e->>'Required')::boolean, false), nullif(e->>'LookupProcName', ''),
         nullif(e->>'LookupFieldName', ''), nullif(e->>'LookupSelected', ''), i
  FROM jsonb_array_elements(d->'Params') WITH ORDINALITY x(e, i);
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_Write"(bigint, jsonb) IS
  'Writes a checked report definition over the report.';

-- One save of the page, all or nothing: the definition ("Definition", JSON
-- as the page holds it) and, when "LayoutChanged", the layout, the stored
-- one kept in the report's history first.
CREATE OR REPLACE FUNCTION "SysAdmin_Report_Save"(
  "ReportID" bigint,
  "Definition" text,
  "Report" bytea,
  "LayoutChanged" boolean DEFAULT false)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  d jsonb;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF length("SysAdmin_Report_Save"."Definition") > 1000000 OR length("SysAdmin_Report_Save"."Report") > 16777216 THEN
    RAISE EXCEPTION 'The report is too large.' USING ERRCODE = '22001';
  END IF;
  BEGIN
    d := "SysAdmin_Report_Save"."Definition"::jsonb;
  EXCEPTION WHEN invalid_text_representation THEN
    RAISE EXCEPTION 'The report definition is not complete.' USING ERRCODE = '22023';
  END;
  PERFORM public."SysAdmin_Report_Write"("SysAdmin_Report_Save"."ReportID", d);
  IF "SysAdmin_Report_Save"."LayoutChanged" THEN
    PERFORM public."SysAdmin_Report_SaveHistory"("SysAdmin_Report_Save"."ReportID");
    UPDATE public."sa_Report" r SET "Report" = "SysAdmin_Report_Save"."Report"
    WHERE r."ReportID" = "SysAdmin_Report_Save"."ReportID";
  END IF;
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_Save"(bigint, text, bytea, boolean) IS
  'Saves a report''s definition, and its layout with the old one kept in its history.';

CREATE OR REPLACE FUNCTION "SysAdmin_Report_DeleteReport_ByReportID"(
  "ReportID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  DELETE FROM public."sa_Report" r WHERE r."ReportID" = "SysAdmin_Report_DeleteReport_ByReportID"."ReportID";
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_DeleteReport_ByReportID"(bigint) IS
  'Deletes a report with its procedures, parameters, forms and history.';

-- A copy under the first free name "Copy of <name>", "Copy (2) of <name>" ...
CREATE OR REPLACE FUNCTION "SysAdmin_Report_CopyReport_ByReportID"(
  "ReportID" bigint,
  "NewReportID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  source public."sa_Report"%ROWTYPE;
  new_name varchar(50);
  n integer := 1;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  SELECT * INTO source FROM public."sa_Report" r WHERE r."ReportID" = "SysAdmin_Report_CopyReport_ByReportID"."ReportID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The report has been deleted.' USING ERRCODE = 'no_data_found';
  END IF;
  LOOP
    new_name := left(CASE WHEN n = 1 THEN 'Copy of ' ELSE 'Copy (' || n || ') of ' END || source."ReportName", 50);
    EXIT WHEN NOT EXISTS (SELECT 1 FROM public."sa_Report" r WHERE lower(r."ReportName") = lower(new_name));
    n := n + 1;
  END LOOP;
  INSERT INTO public."sa_Report" ("ReportName", "Report", "ReportDesc", "ReportCategoryID", "Export",
                                  "ChildReportID", "FileName", "InActive")
  VALUES (new_name, source."Report", source."ReportDesc", source."ReportCategoryID", source."Export",
          source."ChildReportID", source."FileName", source."InActive")
  RETURNING "sa_Report"."ReportID" INTO "SysAdmin_Report_CopyReport_ByReportID"."NewReportID";
  INSERT INTO public."sa_ReportProc" ("ReportID", "ProcName", "RPDSName", "SortOrder")
  SELECT "SysAdmin_Report_CopyReport_ByReportID"."NewReportID", p."ProcName", p."RPDSName", p."SortOrder"
  FROM public."sa_ReportProc" p WHERE p."ReportID" = source."ReportID" ORDER BY p."SortOrder", p."ReportProcID";
  INSERT INTO public."sa_ReportParam" ("ReportID", "ParamName", "ParamCaption", "ParamType", "Required",
                                       "LookupProcName", "LookupFieldName", "LookupSelected", "SortOrder")
  SELECT "SysAdmin_Report_CopyReport_ByReportID"."NewReportID", p."ParamName", p."ParamCaption", p."ParamType",
         p."Required", p."LookupProcName", p."LookupFieldName", p."LookupSelected", p."SortOrder"
  FROM public."sa_ReportParam" p WHERE p."ReportID" = source."ReportID" ORDER BY p."SortOrder", p."ReportParamID";
  INSERT INTO public."sa_ReportForm" ("ReportID", "FormName", "SortOrder")
  SELECT "SysAdmin_Report_CopyReport_ByReportID"."NewReportID", f."FormName", f."SortOrder"
  FROM public."sa_ReportForm" f WHERE f."ReportID" = source."ReportID";
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_CopyReport_ByReportID"(bigint, bigint) IS
  'Copies a report with its procedures, parameters and forms; returns the copy''s key.';

-- A history entry becomes the report's layout; the layout it replaces is
-- kept as the next entry, so that a restore loses nothing.
CREATE OR REPLACE FUNCTION "SysAdmin_Report_RestoreHistory_ByReportHistoryID"(
  "ReportHistoryID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  entry public."sa_ReportHistory"%ROWTYPE;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  SELECT * INTO entry FROM public."sa_ReportHistory" h
  WHERE h."ReportHistoryID" = "SysAdmin_Report_RestoreHistory_ByReportHistoryID"."ReportHistoryID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The history entry has been deleted.' USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM public."SysAdmin_Report_SaveHistory"(entry."ReportID");
  UPDATE public."sa_Report" r SET "Report" = entry."Report" WHERE r."ReportID" = entry."ReportID";
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_RestoreHistory_ByReportHistoryID"(bigint) IS
  'Puts an earlier layout back, keeping the current one in the history.';

-- ===========================================================================
-- Export and import
-- ===========================================================================

CREATE OR REPLACE FUNCTION "SysAdmin_Report_Checksum"(
  "Report" jsonb)
RETURNS text
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."SysAdmin_RequireAdministrator"();
  SELECT md5('Tavimor report/' || "SysAdmin_Report_Checksum"."Report"::text)
$$;

COMMENT ON FUNCTION "SysAdmin_Report_Checksum"(jsonb) IS 'The checksum of an exported report.';

-- The report as a JSON document that the import reads back: its header,
-- child report by name, procedures, forms, parameters and layout (base64).
CREATE OR REPLACE FUNCTION "SysAdmin_Report_ExportReport_ByReportID"(
  "ReportID" bigint)
RETURNS TABLE ("ReportText" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  report jsonb;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  SELECT jsonb_build_object(
           'ReportName', r."ReportName", 'ReportDesc', r."ReportDesc", 'ReportCategoryID', r."ReportCategoryID",
           'ChildReportName', c."ReportName", 'Export', r."Export", 'InActive', r."InActive",
           'Layout', translate(encode(r."Report", 'base64'), E'\n', ''),
           'Procs', coalesce((SELECT jsonb_agg(jsonb_build_object('ProcName', p."ProcName", 'RPDSName', p."RPDSName")
                                               ORDER BY p."SortOrder", p."ReportProcID")
                              FROM public."sa_ReportProc" p WHERE p."ReportID" = r."ReportID"), '[]'),
           'Forms', coalesce((SELECT jsonb_agg(f."FormName" ORDER BY f."SortOrder", f."FormName")
                              FROM public."sa_ReportForm" f WHERE f."ReportID" = r."ReportID"), '[]'),
           'Params', coalesce((SELECT jsonb_agg(jsonb_build_object(
                                 'ParamName', p."ParamName", 'ParamCaption', p."ParamCaption",
                                 'ParamType', p."ParamType", 'Required', p."Required",
                                 'LookupProcName', p."LookupProcName", 'LookupFieldName', p."LookupFieldName",
                                 'LookupSelected', p."LookupSelected") ORDER BY p."SortOrder", p."ReportParamID")
                               FROM public."sa_ReportParam" p WHERE p."ReportID" = r."ReportID"), '[]'))
  INTO report
  FROM public."sa_Report" r LEFT JOIN public."sa_Report" c ON c."ReportID" = r."ChildReportID"
  WHERE r."ReportID" = "SysAdmin_Report_ExportReport_ByReportID"."ReportID";
  IF report IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY SELECT jsonb_pretty(jsonb_build_object(
    'Format', 'Tavimor report', 'Version', 1, 'Report', report,
    'Checksum', public."SysAdmin_Report_Checksum"(report)));
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_ExportReport_ByReportID"(bigint) IS
  'A report as a JSON document that the import reads back.';

-- Reads an export back as a new report. Anything but an unchanged export
-- of this program is refused whole, as is a name already used. Returns the
-- new report's key.
CREATE OR REPLACE FUNCTION "SysAdmin_Report_Import"(
  "ReportText" text,
  "ReportID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  doc jsonb;
  report jsonb;
  definition jsonb;
  child bigint;
  layout bytea;
  new_id bigint;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF "SysAdmin_Report_Import"."ReportText" IS NULL OR length("SysAdmin_Report_Import"."ReportText") > 24000000 THEN
    RAISE EXCEPTION 'The file is not a report export.' USING ERRCODE = '22023';
  END IF;
  BEGIN
    doc := "SysAdmin_Report_Import"."ReportText"::jsonb;
  EXCEPTION WHEN invalid_text_representation THEN
    RAISE EXCEPTION 'The file is not a report export.' USING ERRCODE = '22023';
  END;
  IF jsonb_typeof(doc) <> 'object'
     OR (SELECT array_agg(k ORDER BY k COLLATE "C") FROM jsonb_object_keys(doc) k)
        <> ARRAY['Checksum', 'Format', 'Report', 'Version']
     OR doc->>'Format' IS DISTINCT FROM 'Tavimor report'
     OR jsonb_typeof(doc->'Report') <> 'object' THEN
    RAISE EXCEPTION 'The file is not a report export.' USING ERRCODE = '22023';
  END IF;
  IF doc->'Version' <> '1'::jsonb THEN
    RAISE EXCEPTION 'The report export is of a version this program does not read.' USING ERRCODE = '22023';
  END IF;
  report := doc->'Report';
  IF doc->>'Checksum' IS DISTINCT FROM public."SysAdmin_Report_Checksum"(report) THEN
    RAISE EXCEPTION 'The report file has been changed since it was exported.' USING ERRCODE = '22023';
  END IF;
  IF (SELECT array_agg(k ORDER BY k COLLATE "C") FROM jsonb_object_keys(report) k)
       <> ARRAY['ChildReportName', 'Export', 'Forms', 'InActive', 'Layout', 'Params', 'Procs', 'ReportCategoryID',
                'ReportDesc', 'ReportName'] THEN
    RAISE EXCEPTION 'The file is not a report export.' USING ERRCODE = '22023';
  END IF;
  IF report->>'ChildReportName' IS NOT NULL THEN
    SELECT r."ReportID" INTO child FROM public."sa_Report" r WHERE r."ReportName" = report->>'ChildReportName';
    IF child IS NULL THEN
      RAISE EXCEPTION 'The child report "%" does not exist.', report->>'ChildReportName' USING ERRCODE = '23503';
    END IF;
  END IF;
  BEGIN
    layout := decode(report->>'Layout', 'base64');
  EXCEPTION WHEN OTHERS THEN
    RAISE EXCEPTION 'The file is not a report export.' USING ERRCODE = '22023';
  END;
  definition := (report - 'ChildReportName' - 'Layout') || jsonb_build_object('ChildReportID', child);
  PERFORM public."SysAdmin_Report_Check"(NULL, definition);
  INSERT INTO public."sa_Report" ("ReportName", "Report") VALUES (btrim(report->>'ReportName'), layout)
  RETURNING "sa_Report"."ReportID" INTO new_id;
  PERFORM public."SysAdmin_Report_Write"(new_id, definition);
  "SysAdmin_Report_Import"."ReportID" := new_id;
END
$$;

COMMENT ON FUNCTION "SysAdmin_Report_Import"(text, bigint) IS
  'Reads back a report exported by this program as a new report.';
