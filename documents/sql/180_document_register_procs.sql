-- ---------------------------------------------------------------------------
-- The document register form: its search and the record behind a link.
-- ---------------------------------------------------------------------------

-- The register's search over "DocumentSearch" (sa_Search_Rows). It names
-- the columns it lists, so that the keywords of a document are gathered
-- only when a filter asks for them.
CREATE OR REPLACE FUNCTION "Document_Search"(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" bigint, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS TABLE ("DocumentID" bigint, "DocumentName" varchar, "DocumentCategoryDesc" varchar,
               "AuthorName" varchar, "Location" varchar, "DateCreated" timestamp,
               "DateEntered" timestamp, "URL" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."DocumentID", d."DocumentName", d."DocumentCategoryDesc", d."AuthorName", d."Location",
         d."DateCreated", d."DateEntered", d."URL"
  FROM "sa_Search_Rows"(NULL::"DocumentSearch", 'Document Details', ARRAY['DocumentName', 'DocumentID'],
    "Document_Search"."Field1", "Document_Search"."Field1Value1",
    "Document_Search"."Field1Value2", "Document_Search"."Field1Condition",
    "Document_Search"."Field2", "Document_Search"."Field2Value1",
    "Document_Search"."Field2Value2", "Document_Search"."Field2Condition",
    "Document_Search"."Field3", "Document_Search"."Field3Value1",
    "Document_Search"."Field3Value2", "Document_Search"."Field3Condition",
    "Document_Search"."InActive",
    ARRAY['DocumentID', 'DocumentName', 'DocumentCategoryDesc', 'AuthorName', 'Location', 'DateCreated',
          'DateEntered', 'URL']) WITH ORDINALITY d
  ORDER BY d.ordinality
$$;

COMMENT ON FUNCTION "Document_Search"(integer, integer, integer, integer, bigint, boolean,
  varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar) IS
  'The document register''s search.';

-- The record a link's form opens on for kinds that live under another
-- record: the site of a building (8) and the company of a contact (15).
-- Other kinds, or tables not installed, give null. The tables belong to
-- later subsystems, so they are looked up when called.
CREATE OR REPLACE FUNCTION "DocumentLink_GetParentID"(
  "DocumentTypeID" integer,
  "PrimaryID" bigint,
  INOUT "ParentID" bigint DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  source text;
  parent_column text;
  key_column text;
BEGIN
  PERFORM "sa_RequireLogin"();
  CASE "DocumentLink_GetParentID"."DocumentTypeID"
    WHEN 8 THEN source := 'SiteBuilding'; parent_column := 'SiteID'; key_column := 'SiteBuildingID';
    WHEN 15 THEN source := 'CompanyContact'; parent_column := 'CompanyID'; key_column := 'CompanyContactID';
    ELSE "DocumentLink_GetParentID"."ParentID" := NULL; RETURN;
  END CASE;
  IF to_regclass(format('%I', source)) IS NULL THEN
    "DocumentLink_GetParentID"."ParentID" := NULL;
    RETURN;
  END IF;
  EXECUTE format('SELECT %I FROM public.%I WHERE %I = $1', parent_column, source, key_column)
    INTO "DocumentLink_GetParentID"."ParentID"
    USING "DocumentLink_GetParentID"."PrimaryID";
END
$$;

COMMENT ON FUNCTION "DocumentLink_GetParentID"(integer, bigint, bigint) IS
  'The parent record (site of a building, company of a contact) a linked record''s form opens on.';
