-- ---------------------------------------------------------------------------
-- What the report engine, the run dialog and the report list read of the
-- report definitions, and storing a report as a record's document. The user
-- is always the session's: a user key given by the client changes nothing.
-- ---------------------------------------------------------------------------

-- The report's layout and flags; no row for an unknown report.
CREATE OR REPLACE FUNCTION "sa_Report_GetDetail_ByReportID"(
  "ReportID" bigint)
RETURNS TABLE ("ReportID" bigint, "ReportName" varchar, "Report" bytea, "Export" boolean,
               "ChildReportID" integer, "ReportDesc" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT r."ReportID", r."ReportName", r."Report", r."Export", coalesce(r."ChildReportID", 0), r."ReportDesc"
  FROM "sa_Report" r
  WHERE r."ReportID" = "sa_Report_GetDetail_ByReportID"."ReportID"
$$;

COMMENT ON FUNCTION "sa_Report_GetDetail_ByReportID"(bigint) IS
  'One report''s layout, export flag, child report and description.';

-- The data procedures of a report in the order they run.
CREATE OR REPLACE FUNCTION "sa_Report_GetReportProc_ByReportID"(
  "ReportID" bigint)
RETURNS TABLE ("ProcName" varchar, "RPDSName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT p."ProcName", p."RPDSName"
  FROM "sa_ReportProc" p
  WHERE p."ReportID" = "sa_Report_GetReportProc_ByReportID"."ReportID"
  ORDER BY p."SortOrder", p."ReportProcID"
$$;

COMMENT ON FUNCTION "sa_Report_GetReportProc_ByReportID"(bigint) IS
  'The procedures feeding a report''s data connections, in order.';

-- The parameters of a report in the order they are shown.
CREATE OR REPLACE FUNCTION "sa_Report_GetReportParam_ByReportID"(
  "ReportID" bigint)
RETURNS TABLE ("ParamName" varchar, "ParamCaption" varchar, "ParamType" varchar, "Required" boolean,
               "LookupProcName" varchar, "LookupFieldName" varchar, "LookupSelected" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT p."ParamName", p."ParamCaption", p."ParamType", p."Required", p."LookupProcName",
         p."LookupFieldName", p."LookupSelected"
  FROM "sa_ReportParam" p
  WHERE p."ReportID" = "sa_Report_GetReportParam_ByReportID"."ReportID"
  ORDER BY p."SortOrder", p."ReportParamID"
$$;

COMMENT ON FUNCTION "sa_Report_GetReportParam_ByReportID"(bigint) IS
  'The parameters a report asks for, in order.';

-- The reports a form lists for the session's user: active ones the user has
-- not hidden. The user key the caller passes is not trusted.
CREATE OR REPLACE FUNCTION "sa_Report_ReportList_ByUserIDFormName"(
  "FormName" varchar(255),
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("ReportID" bigint, "ReportName" varchar, "ReportCategoryDesc" varchar, "ReportDesc" varchar,
               "ChildReportID" integer, "Export" boolean, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT r."ReportID", r."ReportName", coalesce(c."ReportCategoryDesc", 'General'), r."ReportDesc",
         coalesce(r."ChildReportID", 0), r."Export", r."InActive"
  FROM "sa_ReportForm" f
  JOIN "sa_Report" r ON r."ReportID" = f."ReportID"
  LEFT JOIN "LU_ReportCategory" c ON c."ReportCategoryID" = r."ReportCategoryID"
  WHERE f."FormName" = "sa_Report_ReportList_ByUserIDFormName"."FormName"
    AND NOT r."InActive"
    AND NOT EXISTS (SELECT 1 FROM "sa_ReportHidden" h
                    WHERE h."ReportID" = r."ReportID" AND h."UserID" = "sa_SessionUserID"())
  ORDER BY coalesce(c."ReportCategoryDesc", 'General'), f."SortOrder", r."ReportName"
$$;

COMMENT ON FUNCTION "sa_Report_ReportList_ByUserIDFormName"(varchar, bigint) IS
  'The reports a form lists for the logged-in user (the user argument is ignored).';

-- The base name of a report's output files: the configured file name or the
-- report's name, with what a file name cannot hold replaced.
CREATE OR REPLACE FUNCTION "sa_Report_GetReportFileName_ByReportIDPrimaryID"(
  "ReportID" bigint,
  "PrimaryID" bigint,
  INOUT "FileName" varchar(500) DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce((
    SELECT left(regexp_replace(coalesce(nullif(btrim(r."FileName"), ''), r."ReportName"),
                               '[^[:alnum:] _().-]', '_', 'g'), 500)
    FROM "sa_Report" r
    WHERE r."ReportID" = "sa_Report_GetReportFileName_ByReportIDPrimaryID"."ReportID"), 'Report')
$$;

COMMENT ON FUNCTION "sa_Report_GetReportFileName_ByReportIDPrimaryID"(bigint, bigint, varchar) IS
  'The base name (no folder, no extension) of a report''s output files.';

-- The record kinds among a comma-separated list of keys; anything that is
-- not a key is skipped.
CREATE OR REPLACE FUNCTION "sa_Report_GetDocumentTypes"(
  "DocumentTypes" varchar(150))
RETURNS TABLE ("DocumentTypeID" integer, "DocumentTypeDesc" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."DocumentTypeID", t."DocumentTypeDesc"
  FROM "LU_DocumentType" t
  WHERE t."DocumentTypeID"::text = ANY (string_to_array(
          regexp_replace(coalesce("sa_Report_GetDocumentTypes"."DocumentTypes", ''), '\s', '', 'g'), ','))
  ORDER BY array_position(string_to_array(
          regexp_replace(coalesce("sa_Report_GetDocumentTypes"."DocumentTypes", ''), '\s', '', 'g'), ','),
          t."DocumentTypeID"::text)
$$;

COMMENT ON FUNCTION "sa_Report_GetDocumentTypes"(varchar) IS
  'The record kinds named in a comma-separated list, in its order.';

-- The category a form's attached reports go to: the form's document category.
CREATE OR REPLACE FUNCTION "sa_Report_GetDefaultDocumentCategory"(
  "ReportID" bigint,
  "SearchForm" varchar(100),
  INOUT "DocumentCategoryID" bigint DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT (SELECT f."DocumentCategoryID" FROM "sa_FormDocumentCategory" f
          WHERE f."FormName" = "sa_Report_GetDefaultDocumentCategory"."SearchForm")
$$;

COMMENT ON FUNCTION "sa_Report_GetDefaultDocumentCategory"(bigint, varchar, bigint) IS
  'The document category preselected when a report is attached from a form.';

-- Stores a rendered report as a new document of the category, entered by
-- the session's user, linked to the record of that kind and key.
CREATE OR REPLACE FUNCTION "sa_Report_AttachDocument_ByReportPrimaryCategory"(
  "ReportID" bigint,
  "Report" bytea,
  "PrimaryID" bigint,
  "DocumentTypeID" integer,
  "DocumentCategoryID" bigint,
  INOUT "DocumentID" bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  file_name varchar(500);
BEGIN
  PERFORM "sa_RequireLogin"();
  IF coalesce(length("sa_Report_AttachDocument_ByReportPrimaryCategory"."Report"), 0) = 0 THEN
    RAISE EXCEPTION 'The report is empty.' USING ERRCODE = '22023';
  END IF;
  SELECT f."FileName" INTO file_name
  FROM "sa_Report_GetReportFileName_ByReportIDPrimaryID"(
         "sa_Report_AttachDocument_ByReportPrimaryCategory"."ReportID",
         "sa_Report_AttachDocument_ByReportPrimaryCategory"."PrimaryID") f;
  "DocumentID" := "sa_GetNextID"('Document');
  INSERT INTO "Document" ("DocumentID", "DocumentCategoryID", "DocumentName", "Document", "DateEntered",
                          "EnteredBy", "IncludeInTaskPane")
  VALUES ("sa_Report_AttachDocument_ByReportPrimaryCategory"."DocumentID",
          "sa_Report_AttachDocument_ByReportPrimaryCategory"."DocumentCategoryID",
          left(file_name, 196) || '.pdf', "sa_Report_AttachDocument_ByReportPrimaryCategory"."Report",
          localtimestamp, "sa_SessionUserID"(), false);
  INSERT INTO "DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID")
  VALUES ("sa_Report_AttachDocument_ByReportPrimaryCategory"."DocumentID",
          "sa_Report_AttachDocument_ByReportPrimaryCategory"."DocumentTypeID",
          "sa_Report_AttachDocument_ByReportPrimaryCategory"."PrimaryID");
END
$$;

COMMENT ON FUNCTION "sa_Report_AttachDocument_ByReportPrimaryCategory"(bigint, bytea, bigint, integer, bigint, bigint) IS
  'Stores a rendered report as a document of a record, entered by the logged-in user.';

-- Hides a report from the session user's own report list.
CREATE OR REPLACE FUNCTION "sa_Report_Hide"(
  "ReportID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT "sa_SessionHasRight"('TReportFrm', 'HideReportAction') THEN
    RAISE EXCEPTION 'You are not allowed to hide reports.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  INSERT INTO "sa_ReportHidden" ("ReportID", "UserID")
  VALUES ("sa_Report_Hide"."ReportID", "sa_SessionUserID"())
  ON CONFLICT DO NOTHING;
END
$$;

COMMENT ON FUNCTION "sa_Report_Hide"(bigint) IS
  'Hides a report from the logged-in user''s list, for users with the right.';

-- The views a user may export: views of the program's schema the session
-- may read. The export reads only a view this list names.
CREATE OR REPLACE FUNCTION "sa_ListView_All"()
RETURNS TABLE ("ViewID" integer, "Owner" varchar, "Name" varchar, "CreateDate" timestamp, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c.oid::integer, n.nspname::varchar, c.relname::varchar, NULL::timestamp, false
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('v', 'm') AND n.nspname = 'public' AND has_table_privilege(c.oid, 'SELECT')
  ORDER BY c.relname
$$;

COMMENT ON FUNCTION "sa_ListView_All"() IS 'The views the logged-in session may export.';
