-- ---------------------------------------------------------------------------
-- The site form's contacts, costs and comments, and the lists their
-- drop-downs offer
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lists
-- ===========================================================================

SELECT "sa_Define_List"('LU_Role_All', '"LU_Role"', '{RoleDesc,RoleID}');
SELECT "sa_Define_List"('LU_SiteCostType_All', '"LU_SiteCostType"', '{SiteCostTypeDesc,SiteCostTypeID}');

CREATE OR REPLACE FUNCTION "Site_ListCompanyContact_All"()
RETURNS TABLE ("CompanyContactID" integer, "CompanyID" integer, "FullName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyContactID", c."CompanyID", c."C_ContactName", c."InActive"
  FROM "CompanyContact" c
  ORDER BY c."C_ContactName", c."CompanyContactID"
$$;

COMMENT ON FUNCTION "Site_ListCompanyContact_All"() IS
  'Every company contact with its company, inactive ones too, by name.';

CREATE OR REPLACE FUNCTION "Site_ListCompanyDepartment_All"()
RETURNS TABLE ("CompanyDepartmentID" integer, "CompanyID" integer, "DepartmentDesc" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."CompanyDepartmentID", d."CompanyID", coalesce(d."DepartmentDesc", d."DepartmentCode")
  FROM "CompanyDepartment" d
  ORDER BY d."DepartmentDesc", d."CompanyDepartmentID"
$$;

COMMENT ON FUNCTION "Site_ListCompanyDepartment_All"() IS
  'Every company''s departments, each with its company, by name.';

-- ===========================================================================
-- The site's rows
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Site_Contact_BySiteID', '"SiteContact"', 'SiteID', '{SiteContactID}');
SELECT "sa_Define_RowsByKey"('Site_SiteCosts_BySiteID', '"SiteCosts"', 'SiteID', '{SiteCostDate,SiteCostID}');

CREATE OR REPLACE FUNCTION "Site_Comments_BySiteID"(
  "SiteID" integer)
RETURNS TABLE ("SiteCommentID" integer, "SiteID" integer, "Comment" text, "CommentDatetime" timestamp,
               "CompanyContactID" integer, "xCompanyContact" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT m."SiteCommentID", m."SiteID", m."Comment", m."CommentDatetime", m."CompanyContactID", a."C_ContactName"
  FROM "SiteComments" m
  LEFT JOIN "CompanyContact" a ON a."CompanyContactID" = m."CompanyContactID"
  WHERE m."SiteID" = "Site_Comments_BySiteID"."SiteID"
  ORDER BY m."CommentDatetime" DESC, m."SiteCommentID" DESC
$$;

COMMENT ON FUNCTION "Site_Comments_BySiteID"(integer) IS 'A site''s comments, newest first, with their author''s name.';
