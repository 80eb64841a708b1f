-- ---------------------------------------------------------------------------
-- Lookup maintenance: the pages that keep a table with a child list of each
-- row (tool-bar actions and their searches, site and building attributes
-- and their possible values)
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('SysAdmin_ListToolbarAction', '"sa_ToolbarAction"', '{SortOrder,ToolbarActionID}');
SELECT "sa_Define_List"('SysAdmin_ListSiteField', '"LU_SiteField"', '{OrderNo,SiteFieldID}');
SELECT "sa_Define_List"('SysAdmin_ListBuildingField', '"LU_BuildingField"', '{OrderNo,BuildingFieldID}');

-- The searches a tool-bar action puts into its form, in their order.
CREATE OR REPLACE FUNCTION "SysAdmin_ListToolbarActionSearch"("ToolbarActionID" integer)
RETURNS SETOF "sa_ToolbarActionSearch"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT s.* FROM public."sa_ToolbarActionSearch" s
  WHERE s."ToolbarActionID" = "SysAdmin_ListToolbarActionSearch"."ToolbarActionID"
  ORDER BY s."SortOrder", s."ToolbarActionSearchID";
END
$$;
COMMENT ON FUNCTION "SysAdmin_ListToolbarActionSearch"(integer) IS 'The searches of a tool-bar action in their order.';

-- The search fields of a form (every form's for none), with their types.
CREATE OR REPLACE FUNCTION "SysAdmin_ListSearchField"("FormID" integer DEFAULT NULL)
RETURNS TABLE ("SearchID" bigint, "DisplayName" varchar(100), "ProcName" varchar(128), "FieldType" varchar(20))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."SearchID", f."DisplayName", f."ProcName", f."FieldType"
  FROM public."sa_SearchField" f
  WHERE "SysAdmin_ListSearchField"."FormID" IS NULL OR f."FormID" = "SysAdmin_ListSearchField"."FormID"
  ORDER BY f."FormID", f."SortOrder", f."SearchID";
END
$$;
COMMENT ON FUNCTION "SysAdmin_ListSearchField"(integer) IS 'The search fields of a form with their types.';

CREATE OR REPLACE FUNCTION "SysAdmin_ListSiteFieldValue"("SiteFieldID" integer)
RETURNS SETOF "LU_SiteFieldValue"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT v.* FROM public."LU_SiteFieldValue" v
  WHERE v."SiteFieldID" = "SysAdmin_ListSiteFieldValue"."SiteFieldID"
  ORDER BY v."SiteFieldValueID";
END
$$;
COMMENT ON FUNCTION "SysAdmin_ListSiteFieldValue"(integer) IS 'The possible values of a site attribute.';

CREATE OR REPLACE FUNCTION "SysAdmin_ListBuildingFieldValue"("BuildingFieldID" integer)
RETURNS SETOF "LU_BuildingFieldValue"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT v.* FROM public."LU_BuildingFieldValue" v
  WHERE v."BuildingFieldID" = "SysAdmin_ListBuildingFieldValue"."BuildingFieldID"
  ORDER BY v."BuildingFieldValueID";
END
$$;
COMMENT ON FUNCTION "SysAdmin_ListBuildingFieldValue"(integer) IS 'The possible values of a building attribute.';
