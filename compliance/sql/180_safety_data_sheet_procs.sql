-- ---------------------------------------------------------------------------
-- Safety data sheets: the sheet, its files, risk assessments and sites, the
-- lists its combos and dialogs pick from, and the search
-- ---------------------------------------------------------------------------

SELECT "sa_Define_Search"('SafetyDataSheet_Search', '"SafetyDataSheetSearch"', 'Safety Data Sheets',
  ARRAY['SafetyDataSheetID'], 'Safety data sheets matching their form''s search, by key.');

SELECT "sa_Define_List"('LU_SafetyDataSheetCategory_All', '"LU_SafetyDataSheetCategory"',
                        ARRAY['CategoryDesc', 'SafetyDataSheetCategoryID']);
SELECT "sa_Define_List"('LU_SafetyDataSheet_Risk_All', '"LU_SafetyDataSheet_Risk"',
                        ARRAY['RiskDesc', 'SafetyDataSheetRiskID']);

SELECT "sa_Define_RowsByKey"('SafetyDataSheet_Detail_BySafetyDataSheetID', '"SafetyDataSheet"', 'SafetyDataSheetID');
SELECT "sa_Define_RowsByKey"('SafetyDataSheet_Document_BySafetyDataSheetID', '"SafetyDataSheetDocument"',
                             'SafetyDataSheetID', ARRAY['DocumentStartDate', 'SafetyDataSheetDocumentID']);

-- Suppliers of products (type 3), inactive ones too.
CREATE OR REPLACE FUNCTION "Company_List_SDSProvider"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."Company_List_OfTypes"(ARRAY[3], true)
$$;

COMMENT ON FUNCTION "Company_List_SDSProvider"() IS 'Suppliers of hazardous products by name, inactive ones too.';

-- The assessments, each marked expired once its due date has passed, and
-- the grey background its row is drawn in then.
CREATE OR REPLACE FUNCTION "SafetyDataSheet_Assessment_BySafetyDataSheetID"(
  "SafetyDataSheetID" bigint)
RETURNS TABLE ("SafetyDataSheetAssessmentID" bigint, "SafetyDataSheetID" bigint, "DocumentName" varchar,
               "AssessmentStartDate" date, "AssessmentEndDate" date, "DocumentID" bigint, "Expired" boolean, "Colour" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a."SafetyDataSheetAssessmentID", a."SafetyDataSheetID", a."DocumentName", a."AssessmentStartDate",
         a."AssessmentEndDate", a."DocumentID", a."AssessmentEndDate" < current_date,
         CASE WHEN a."AssessmentEndDate" < current_date THEN 8421504 END -- grey, RGB(128, 128, 128)
  FROM public."SafetyDataSheetAssessment" a
  WHERE a."SafetyDataSheetID" = "SafetyDataSheet_Assessment_BySafetyDataSheetID"."SafetyDataSheetID"
  ORDER BY a."AssessmentStartDate", a."SafetyDataSheetAssessmentID"
$$;

COMMENT ON FUNCTION "SafetyDataSheet_Assessment_BySafetyDataSheetID"(bigint) IS
  'The risk assessments of a safety data sheet, expired ones marked.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('SafetyDataSheet_Assessment_BySafetyDataSheetID', 'SafetyDataSheetAssessment'),
       ('SafetyDataSheet_Site_BySafetyDataSheetID', 'SafetyDataSheetSite')
ON CONFLICT ("ProcedureName") DO NOTHING;

-- The sites of a sheet with their addresses.
CREATE OR REPLACE FUNCTION "SafetyDataSheet_Site_BySafetyDataSheetID"(
  "SafetyDataSheetID" bigint)
RETURNS TABLE ("SafetyDataSheetSiteID" bigint, "SafetyDataSheetID" bigint, "SiteID" integer, "SiteName" varchar,
               "Address" varchar, "Suburb" varchar, "PostCode" varchar, "StateDesc" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT x."SafetyDataSheetSiteID", x."SafetyDataSheetID", s."SiteID", s."SiteName"::varchar,
         s."Address"::varchar, s."Suburb"::varchar, s."PostCode"::varchar, st."StateDesc"::varchar
  FROM public."SafetyDataSheetSite" x
  JOIN public."Site" s ON s."SiteID" = x."SiteID"
  LEFT JOIN public."LU_State" st ON st."StateID" = s."StateID"
  WHERE x."SafetyDataSheetID" = "SafetyDataSheet_Site_BySafetyDataSheetID"."SafetyDataSheetID"
  ORDER BY s."SiteName", x."SafetyDataSheetSiteID"
$$;

COMMENT ON FUNCTION "SafetyDataSheet_Site_BySafetyDataSheetID"(bigint) IS 'The sites of a safety data sheet.';

-- The sites a sheet may be added to: those it is not at yet.
CREATE OR REPLACE FUNCTION "SafetyDataSheet_SiteList_All"(
  "SafetyDataSheetID" bigint)
RETURNS TABLE ("SiteID" integer, "SiteName" varchar, "StateDesc" varchar, "RegionDesc" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT s."SiteID", s."SiteName"::varchar, st."StateDesc"::varchar, r."RegionDesc"::varchar
  FROM public."Site" s
  LEFT JOIN public."LU_State" st ON st."StateID" = s."StateID"
  LEFT JOIN public."LU_Region" r ON r."RegionID" = s."RegionID"
  WHERE NOT s."InActive"
    AND NOT EXISTS (SELECT 1 FROM public."SafetyDataSheetSite" x
                    WHERE x."SafetyDataSheetID" = "SafetyDataSheet_SiteList_All"."SafetyDataSheetID"
                      AND x."SiteID" = s."SiteID")
  ORDER BY s."SiteName", s."SiteID"
$$;

COMMENT ON FUNCTION "SafetyDataSheet_SiteList_All"(bigint) IS 'Active sites a safety data sheet is not at yet.';

CREATE OR REPLACE FUNCTION "SafetyDataSheet_AddSite"(
  "SafetyDataSheetID" bigint,
  "SiteID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."SafetyDataSheetSite" ("SafetyDataSheetSiteID", "SafetyDataSheetID", "SiteID")
  SELECT (SELECT n."IDValue" FROM public."sa_GetNextID"('SafetyDataSheetSite') n),
         "SafetyDataSheet_AddSite"."SafetyDataSheetID", "SafetyDataSheet_AddSite"."SiteID"
  WHERE NOT EXISTS (SELECT 1 FROM public."SafetyDataSheetSite" x
                    WHERE x."SafetyDataSheetID" = "SafetyDataSheet_AddSite"."SafetyDataSheetID"
                      AND x."SiteID" = "SafetyDataSheet_AddSite"."SiteID");
END
$$;

COMMENT ON FUNCTION "SafetyDataSheet_AddSite"(bigint, integer) IS 'Adds a site to a safety data sheet, once.';

CREATE OR REPLACE FUNCTION "SafetyDataSheet_DeleteSite"(
  "SafetyDataSheetSiteID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."SafetyDataSheetSite" x
  WHERE x."SafetyDataSheetSiteID" = "SafetyDataSheet_DeleteSite"."SafetyDataSheetSiteID";
END
$$;

COMMENT ON FUNCTION "SafetyDataSheet_DeleteSite"(bigint) IS 'Removes a site of a safety data sheet.';

-- The stored file of a sheet's revision and of an assessment: the
-- register's document that holds it, null when none was imported.
CREATE OR REPLACE FUNCTION "SafetyDataSheet_GetDocument_BySafetyDataSheetDocumentID"(
  "SafetyDataSheetDocumentID" bigint)
RETURNS TABLE ("SafetyDataSheetDocumentID" bigint, "DocumentID" bigint)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d."SafetyDataSheetDocumentID", d."DocumentID"
  FROM public."SafetyDataSheetDocument" d
  WHERE d."SafetyDataSheetDocumentID" = "SafetyDataSheet_GetDocument_BySafetyDataSheetDocumentID"."SafetyDataSheetDocumentID"
$$;

COMMENT ON FUNCTION "SafetyDataSheet_GetDocument_BySafetyDataSheetDocumentID"(bigint) IS
  'The document holding the file of a safety data sheet revision.';

-- (The name is cut to the server's 63 characters.)
CREATE OR REPLACE FUNCTION "SafetyDataSheet_GetAssessmentDocument_BySafetyDataSheetAssessme"(
  "SafetyDataSheetAssessmentID" bigint)
RETURNS TABLE ("SafetyDataSheetAssessmentID" bigint, "DocumentID" bigint)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a."SafetyDataSheetAssessmentID", a."DocumentID"
  FROM public."SafetyDataSheetAssessment" a
  WHERE a."SafetyDataSheetAssessmentID"
        = "SafetyDataSheet_GetAssessmentDocument_BySafetyDataSheetAssessme"."SafetyDataSheetAssessmentID"
$$;

COMMENT ON FUNCTION "SafetyDataSheet_GetAssessmentDocument_BySafetyDataSheetAssessme"(bigint) IS
  'The document holding the file of a safety data sheet''s risk assessment.';
