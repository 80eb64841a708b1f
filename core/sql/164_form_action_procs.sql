-- ---------------------------------------------------------------------------
-- Form actions of record forms, and the search rows of tool-bar actions
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Form actions
-- ===========================================================================

-- The actions of one form class in the order its buttons and menu show them.
CREATE OR REPLACE FUNCTION "sa_FormAction_ByForm"(
  "FormName" varchar(50))
RETURNS TABLE (
  "FormActionID" integer,
  "Caption" varchar(100),
  "OwnButton" boolean,
  "Disabled" boolean,
  "Confirm" boolean,
  "InputPrompt" boolean,
  "PromptLabel" varchar(255),
  "StoredProc" varchar(128),
  "Loop" boolean,
  "PrimaryField" varchar(100),
  "EditAfterExecute" boolean,
  "RefreshAfterExecute" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."FormActionID", a."Caption", a."OwnButton", a."Disabled", a."Confirm", a."InputPrompt",
         a."PromptLabel", a."StoredProc", a."Loop", a."PrimaryField", a."EditAfterExecute",
         a."RefreshAfterExecute"
  FROM "sa_FormAction" a
  WHERE a."FormName" = "sa_FormAction_ByForm"."FormName"
  ORDER BY a."SortOrder", a."FormActionID"
$$;

COMMENT ON FUNCTION "sa_FormAction_ByForm"(varchar) IS
  'The database form actions of a record form class, in button and menu order.';

-- ===========================================================================
-- Tool-bar action searches
-- ===========================================================================

-- The filter rows a tool-bar action puts into its form's search panel.
CREATE OR REPLACE FUNCTION "sa_ToolbarAction_ListSearch_ByActionID"(
  "ToolbarActionID" integer)
RETURNS TABLE (
  "ToolbarActionSearchID" integer,
  "ProcName" varchar(100),
  "ConditionID" integer,
  "Value1" varchar(255),
  "Value2" varchar(255))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."ToolbarActionSearchID", s."ProcName", s."ConditionID", s."Value1", s."Value2"
  FROM "sa_ToolbarActionSearch" s
  WHERE s."ToolbarActionID" = "sa_ToolbarAction_ListSearch_ByActionID"."ToolbarActionID"
  ORDER BY s."SortOrder", s."ToolbarActionSearchID"
$$;

COMMENT ON FUNCTION "sa_ToolbarAction_ListSearch_ByActionID"(integer) IS
  'Search rows of a tool-bar action in order: search field, condition and the two values.';
