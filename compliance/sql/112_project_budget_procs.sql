-- ---------------------------------------------------------------------------
-- Project budgets: the budget rows of a project and of a variation with
-- the sums of their items, the service types a row may take, the rows a
-- new project starts with, and the empty rows a save drops
-- ---------------------------------------------------------------------------

-- The budget rows with the sums of the items of their project or variation
-- and service type, and of those items' jobs. Set-based over the rows.
CREATE OR REPLACE FUNCTION "ProjectBudget_Rows"(
  "ProjectBudgetIDs" bigint[])
RETURNS SETOF "ProjectBudgetRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH budget AS (
    SELECT b.* FROM public."ProjectBudget" b WHERE b."ProjectBudgetID" = ANY ("ProjectBudget_Rows"."ProjectBudgetIDs")),
  -- The items of all the rows read in one call, then matched to their row.
  item AS (
    SELECT b."ProjectBudgetID", r.*
    FROM public."ProjectItem_Rows"(ARRAY(
           SELECT i."ProjectItemID" FROM budget b
           JOIN public."ProjectItem" i ON i."ProjectID" = b."ProjectID"
             AND i."ProjectVariationID" IS NOT DISTINCT FROM b."ProjectVariationID"
             AND i."ServiceTypeID" = b."ServiceTypeID")) r
    JOIN budget b ON r."ProjectID" = b."ProjectID"
      AND r."ProjectVariationID" IS NOT DISTINCT FROM b."ProjectVariationID" AND r."ServiceTypeID" = b."ServiceTypeID")
  SELECT b."ProjectBudgetID", b."ProjectID", b."ProjectVariationID", b."ServiceTypeID", b."Budget", b."ChargeBudget",
         (SELECT count(item."JobID") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::integer,
         (SELECT sum(item."EstimatePrice") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::numeric(19,4),
         (SELECT sum(item."FixedPrice") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::numeric(19,4),
         (SELECT sum(item."RequiredHours") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::integer,
         (SELECT sum(item."ActualHours") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::numeric(18,2),
         (SELECT sum(item."Cost") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::numeric(19,4),
         (SELECT sum(item."EstimatedCharge") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::numeric(19,4),
         (SELECT sum(item."FixedCharge") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::numeric(19,4),
         (SELECT sum(item."Charge") FROM item WHERE item."ProjectBudgetID" = b."ProjectBudgetID")::numeric(19,4)
  FROM budget b
  LEFT JOIN public."LU_ServiceType" s ON s."ServiceTypeID" = b."ServiceTypeID"
  ORDER BY s."ServiceTypeDesc", b."ProjectBudgetID"
$$;

COMMENT ON FUNCTION "ProjectBudget_Rows"(bigint[]) IS
  'Project budget rows with the sums of their items and of those items'' jobs.';

-- The project's own budget rows (no variation).
CREATE OR REPLACE FUNCTION "ProjectBudget_Details_ByProjectID"(
  "ProjectID" bigint)
RETURNS SETOF "ProjectBudgetRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."ProjectBudget_Rows"(ARRAY(
    SELECT b."ProjectBudgetID" FROM public."ProjectBudget" b
    WHERE b."ProjectID" = "ProjectBudget_Details_ByProjectID"."ProjectID" AND b."ProjectVariationID" IS NULL))
$$;

COMMENT ON FUNCTION "ProjectBudget_Details_ByProjectID"(bigint) IS 'A project''s own budget rows with their sums.';

CREATE OR REPLACE FUNCTION "ProjectBudget_VariationDetails_ByProjectVariationID"(
  "ProjectVariationID" bigint)
RETURNS SETOF "ProjectBudgetRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."ProjectBudget_Rows"(ARRAY(
    SELECT b."ProjectBudgetID" FROM public."ProjectBudget" b
    WHERE b."ProjectVariationID" = "ProjectBudget_VariationDetails_ByProjectVariationID"."ProjectVariationID"))
$$;

COMMENT ON FUNCTION "ProjectBudget_VariationDetails_ByProjectVariationID"(bigint) IS
  'A variation''s budget rows with their sums.';

-- The service types a budget row may take: those meant for projects that
-- no other row of the project (or variation) holds, and the row's own.
CREATE OR REPLACE FUNCTION "Project_ListServiceType_ByProjectID"(
  "ProjectID" bigint,
  "ProjectVariationID" bigint,
  "ServiceTypeID" integer)
RETURNS TABLE ("ServiceTypeID" integer, "ServiceTypeDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT s."ServiceTypeID", s."ServiceTypeDesc", s."InActive"
  FROM public."LU_ServiceType" s
  WHERE s."ServiceTypeID" = "Project_ListServiceType_ByProjectID"."ServiceTypeID"
     OR NOT EXISTS (SELECT 1 FROM public."ProjectBudget" b
                    WHERE b."ProjectID" = "Project_ListServiceType_ByProjectID"."ProjectID"
                      AND b."ProjectVariationID" IS NOT DISTINCT FROM
                          nullif("Project_ListServiceType_ByProjectID"."ProjectVariationID", 0)
                      AND b."ServiceTypeID" = s."ServiceTypeID")
  ORDER BY s."ServiceTypeDesc", s."ServiceTypeID"
$$;

COMMENT ON FUNCTION "Project_ListServiceType_ByProjectID"(bigint, bigint, integer) IS
  'The service types a project''s (or variation''s) budget row may take.';

-- A new project's budget rows: one of each service type meant for projects.
-- Runs as its caller, so that the rows are written with the caller's rights.
CREATE OR REPLACE FUNCTION "Project_PopulateServiceType_ByProjectID"(
  "ProjectID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."ProjectBudget" ("ProjectBudgetID", "ProjectID", "ServiceTypeID", "Budget", "ChargeBudget")
  SELECT public."sa_GetNextID"('ProjectBudget'), "Project_PopulateServiceType_ByProjectID"."ProjectID",
         s."ServiceTypeID", 0, 0
  FROM public."LU_ServiceType" s
  WHERE s."IncludeInProject" AND NOT s."InActive"
    AND NOT EXISTS (SELECT 1 FROM public."ProjectBudget" b
                    WHERE b."ProjectID" = "Project_PopulateServiceType_ByProjectID"."ProjectID"
                      AND b."ProjectVariationID" IS NULL AND b."ServiceTypeID" = s."ServiceTypeID")
  ORDER BY s."ServiceTypeID";
END
$$;

COMMENT ON FUNCTION "Project_PopulateServiceType_ByProjectID"(bigint) IS
  'Gives a project a budget row of each service type meant for projects.';

-- The budget rows a save drops: no budget, no charge budget and no items.
CREATE OR REPLACE FUNCTION "ProjectBudget_ClearUnused"(
  "ProjectID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."ProjectBudget" b
  WHERE b."ProjectID" = "ProjectBudget_ClearUnused"."ProjectID"
    AND coalesce(b."Budget", 0) = 0 AND coalesce(b."ChargeBudget", 0) = 0
    AND NOT EXISTS (SELECT 1 FROM public."ProjectItem" i
                    WHERE i."ProjectID" = b."ProjectID"
                      AND i."ProjectVariationID" IS NOT DISTINCT FROM b."ProjectVariationID"
                      AND i."ServiceTypeID" = b."ServiceTypeID");
END
$$;

COMMENT ON FUNCTION "ProjectBudget_ClearUnused"(bigint) IS
  'Drops a project''s budget rows without budgets or items.';

-- The jobs of a project's own items, or of a variation's.
CREATE OR REPLACE FUNCTION "Project_ProjectItem_GetTotalJob"(
  "ProjectID" bigint,
  "ProjectVariationID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT count(*)::integer
  FROM public."ProjectItem" i
  JOIN public."Job" j ON j."ProjectItemID" = i."ProjectItemID"
  WHERE i."ProjectID" = "Project_ProjectItem_GetTotalJob"."ProjectID"
    AND i."ProjectVariationID" IS NOT DISTINCT FROM nullif("Project_ProjectItem_GetTotalJob"."ProjectVariationID", 0)
$$;

COMMENT ON FUNCTION "Project_ProjectItem_GetTotalJob"(bigint, bigint, integer) IS
  'The number of jobs raised for a project''s own items or for a variation''s.';
