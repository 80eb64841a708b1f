-- ---------------------------------------------------------------------------
-- Project totals and sub-projects: the cost and charge roll-ups of a
-- project's items, its variations and its sub-projects (the whole tree
-- below it), the sub-projects with their figures, the projects that may
-- become sub-projects, and attaching and detaching them
-- ---------------------------------------------------------------------------

-- The figures of a set of projects' items, each item counted once: the
-- budgets of their budget rows and, of their items, the estimates, fixed
-- amounts, projected totals (fixed where given, else estimated), what their
-- jobs cost or charge to date and what of it is paid (cost lines invoiced
-- by the supplier) or invoiced (jobs invoiced to the client). Cost or
-- charge as Charge says; variations' items apart from the projects' own.
-- Set-based: one pass over the items of all the projects given.
CREATE OR REPLACE FUNCTION "Project_Figures"(
  "ProjectIDs" bigint[],
  "Charge" boolean)
RETURNS TABLE ("OfVariation" boolean, "Budget" numeric, "Est" numeric, "Fixed" numeric, "Total" numeric,
               "Actual" numeric, "Paid" numeric)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH item AS (
    SELECT i."ProjectVariationID" IS NOT NULL AS var,
           CASE WHEN "Project_Figures"."Charge" THEN i."EstimatedCharge" ELSE i."EstimatePrice" END AS est,
           CASE WHEN "Project_Figures"."Charge" THEN i."FixedCharge" ELSE i."FixedPrice" END AS fixed,
           (SELECT min(j."JobID") FROM public."Job" j WHERE j."ProjectItemID" = i."ProjectItemID") AS job
    FROM public."ProjectItem" i WHERE i."ProjectID" = ANY ("Project_Figures"."ProjectIDs")),
  job AS (
    SELECT item.var, item.job,
           (SELECT coalesce(sum(CASE WHEN "Project_Figures"."Charge" THEN l."ChargeExTax" ELSE l."CostExTax" END), 0)
            FROM public."JobLabour" l WHERE l."JobID" = item.job)
           + (SELECT coalesce(sum(CASE WHEN "Project_Figures"."Charge" THEN a."NetCharge" ELSE a."NetCost" END), 0)
              FROM public."JobAdditionalCost" a WHERE a."JobID" = item.job) AS actual,
           CASE WHEN "Project_Figures"."Charge" THEN
             CASE WHEN (SELECT j."InvoiceNo" FROM public."Job" j WHERE j."JobID" = item.job) IS NOT NULL THEN
               (SELECT coalesce(sum(l."ChargeExTax"), 0) FROM public."JobLabour" l WHERE l."JobID" = item.job)
               + (SELECT coalesce(sum(a."NetCharge"), 0) FROM public."JobAdditionalCost" a WHERE a."JobID" = item.job)
             ELSE 0 END
           ELSE
             (SELECT coalesce(sum(l."CostExTax"), 0) FROM public."JobLabour" l
              WHERE l."JobID" = item.job AND l."PurchaseInvoiceID" IS NOT NULL)
             + (SELECT coalesce(sum(a."NetCost"), 0) FROM public."JobAdditionalCost" a
                WHERE a."JobID" = item.job AND a."PurchaseInvoiceID" IS NOT NULL)
           END AS paid
    FROM item WHERE item.job IS NOT NULL),
  side AS (SELECT v.var FROM (VALUES (false), (true)) v(var))
  SELECT side.var,
         (SELECT sum(CASE WHEN "Project_Figures"."Charge" THEN b."ChargeBudget" ELSE b."Budget" END)
          FROM public."ProjectBudget" b
          WHERE b."ProjectID" = ANY ("Project_Figures"."ProjectIDs") AND (b."ProjectVariationID" IS NOT NULL) = side.var),
         (SELECT sum(item.est) FROM item WHERE item.var = side.var),
         (SELECT sum(item.fixed) FROM item WHERE item.var = side.var),
         (SELECT sum(coalesce(item.fixed, item.est)) FROM item WHERE item.var = side.var),
         (SELECT sum(job.actual) FROM job WHERE job.var = side.var),
         (SELECT sum(job.paid) FROM job WHERE job.var = side.var)
  FROM side
$$;

COMMENT ON FUNCTION "Project_Figures"(bigint[], boolean) IS
  'The cost or charge figures of the items and of the variations'' items of a set of projects.';

-- The projects below a project, at every level.
CREATE OR REPLACE FUNCTION "Project_Descendants"(
  "ProjectID" bigint)
RETURNS bigint[]
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH RECURSIVE below (id) AS (
    SELECT p."ProjectID" FROM public."Project" p WHERE p."ParentID" = "Project_Descendants"."ProjectID"
    UNION
    SELECT p."ProjectID" FROM public."Project" p JOIN below ON p."ParentID" = below.id)
  SELECT coalesce(array_agg(below.id), '{}') FROM below
$$;

COMMENT ON FUNCTION "Project_Descendants"(bigint) IS 'The keys of the projects below a project, at every level.';

-- A project's roll-up: its sub-projects (the whole tree below it, items
-- and variations together), its own items, its own variations, and their
-- total.
CREATE OR REPLACE FUNCTION "Project_Rollup"(
  "ProjectID" bigint,
  "Charge" boolean)
RETURNS TABLE ("ProjectBudget" numeric(19,4), "ProjectEst" numeric(19,4), "ProjectFixed" numeric(19,4),
               "ProjectTotal" numeric(19,4), "ProjectActual" numeric(19,4), "ProjectPaid" numeric(19,4),
               "ItemBudget" numeric(19,4), "ItemEst" numeric(19,4), "ItemFixed" numeric(19,4),
               "ItemTotal" numeric(19,4), "ItemActual" numeric(19,4), "ItemPaid" numeric(19,4),
               "VariationBudget" numeric(19,4), "VarEst" numeric(19,4), "VarFixed" numeric(19,4),
               "VarTotal" numeric(19,4), "VarActual" numeric(19,4), "VarPaid" numeric(19,4),
               "TotalBudget" numeric(19,4), "TotalEst" numeric(19,4), "TotalFixed" numeric(19,4),
               "TotalTotal" numeric(19,4), "TotalActual" numeric(19,4), "TotalPaid" numeric(19,4))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH own AS (
    SELECT * FROM public."Project_Figures"(ARRAY["Project_Rollup"."ProjectID"], "Project_Rollup"."Charge")),
  sub AS (
    SELECT sum(f."Budget") AS budget, sum(f."Est") AS est, sum(f."Fixed") AS fixed, sum(f."Total") AS total,
           sum(f."Actual") AS actual, sum(f."Paid") AS paid
    FROM public."Project_Figures"(public."Project_Descendants"("Project_Rollup"."ProjectID"), "Project_Rollup"."Charge") f),
  i AS (SELECT * FROM own WHERE NOT own."OfVariation"),
  v AS (SELECT * FROM own WHERE own."OfVariation")
  SELECT sub.budget, sub.est, sub.fixed, sub.total, sub.actual, sub.paid,
         i."Budget", i."Est", i."Fixed", i."Total", i."Actual", i."Paid",
         v."Budget", v."Est", v."Fixed", v."Total", v."Actual", v."Paid",
         coalesce(sub.budget, 0) + coalesce(i."Budget", 0) + coalesce(v."Budget", 0),
         coalesce(sub.est, 0) + coalesce(i."Est", 0) + coalesce(v."Est", 0),
         coalesce(sub.fixed, 0) + coalesce(i."Fixed", 0) + coalesce(v."Fixed", 0),
         coalesce(sub.total, 0) + coalesce(i."Total", 0) + coalesce(v."Total", 0),
         coalesce(sub.actual, 0) + coalesce(i."Actual", 0) + coalesce(v."Actual", 0),
         coalesce(sub.paid, 0) + coalesce(i."Paid", 0) + coalesce(v."Paid", 0)
  FROM sub, i, v
$$;

COMMENT ON FUNCTION "Project_Rollup"(bigint, boolean) IS
  'A project''s cost or charge roll-up: sub-projects, items, variations and their total.';

-- The cost and the charge roll-up the project form reads: the roll-up with
-- its side fixed, each returning the roll-up's own result columns.
DO $$
DECLARE
  side record;
BEGIN
  FOR side IN SELECT * FROM (VALUES ('Project_Totals_ByProjectID', false, 'A project''s cost roll-up.'),
                                    ('Project_ChargeTotals_ByProjectID', true, 'A project''s charge roll-up.'))
                            AS v(name, charge, description) LOOP
    EXECUTE format(
      'CREATE OR REPLACE FUNCTION %I("ProjectID" bigint) RETURNS %s LANGUAGE sql STABLE '
      'SET search_path = public, pg_temp AS %L',
      side.name, pg_get_function_result('"Project_Rollup"(bigint, boolean)'::regprocedure),
      format(E'\n  SELECT public."sa_RequireLogin"();\n  SELECT * FROM public."Project_Rollup"(%I."ProjectID", %s)\n',
             side.name, side.charge::text));
    EXECUTE format('COMMENT ON FUNCTION %I(bigint) IS %L', side.name, side.description);
  END LOOP;
END
$$;

-- ===========================================================================
-- Sub-projects
-- ===========================================================================

-- The sub-projects of a project with their cost and charge figures (each
-- with the tree below it), how much of the projected cost is spent and of
-- the time gone. Each sub-project's figures are those of every item and
-- budget row in its tree, variations' included, as its own roll-up totals
-- them; worked out in one pass: the tree is walked once, keeping for each
-- project the sub-project it lies under, and the items, budget rows and job
-- costs are then grouped by that sub-project.
CREATE OR REPLACE FUNCTION "Project_SubProjectDetail_ByProjectID"(
  "ProjectID" bigint)
RETURNS TABLE ("ProjectID" bigint, "ProjectName" varchar(50), "StartDate" timestamp, "CompletedDate" timestamp,
               "ProjectStatusDesc" varchar(50), "SiteName" varchar(200), "BuildingName" varchar(200),
               "Budget" numeric(19,4), "EstimatedPrice" numeric(19,4), "FixedPrice" numeric(19,4),
               "Total" numeric(19,4), "ActualCost" numeric(19,4), "Variation" numeric(19,4),
               "ChargeBudget" numeric(19,4), "EstimatedCharge" numeric(19,4), "FixedCharge" numeric(19,4),
               "ChargeTotal" numeric(19,4), "ActualCharge" numeric(19,4), "ChargeVariation" numeric(19,4),
               "CostPercentage" numeric(18,2), "TimePercentage" numeric(18,2))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH RECURSIVE tree (root, id) AS (
    SELECT p."ProjectID", p."ProjectID" FROM public."Project" p
    WHERE p."ParentID" = "Project_SubProjectDetail_ByProjectID"."ProjectID"
    UNION
    SELECT tree.root, p."ProjectID" FROM public."Project" p JOIN tree ON p."ParentID" = tree.id),
  item AS (
    SELECT tree.root, i."ProjectItemID" AS id, i."EstimatePrice", i."FixedPrice", i."EstimatedCharge",
           i."FixedCharge"
    FROM tree JOIN public."ProjectItem" i ON i."ProjectID" = tree.id),
  -- The first job raised for an item: its costs count as the item's.
  first AS (
    SELECT j."ProjectItemID" AS id, min(j."JobID") AS job
    FROM public."Job" j WHERE j."ProjectItemID" IN (SELECT item.id FROM item)
    GROUP BY j."ProjectItemID"),
  labour AS (
    SELECT l."JobID" AS job, sum(l."CostExTax") AS cost, sum(l."ChargeExTax") AS charge
    FROM public."JobLabour" l WHERE l."JobID" IN (SELECT first.job FROM first)
    GROUP BY l."JobID"),
  extra AS (
    SELECT a."JobID" AS job, sum(a."NetCost") AS cost, sum(a."NetCharge") AS charge
    FROM public."JobAdditionalCost" a WHERE a."JobID" IN (SELECT first.job FROM first)
    GROUP BY a."JobID"),
  items AS (
    SELECT item.root,
           sum(item."EstimatePrice") AS est, sum(item."FixedPrice") AS fixed,
           sum(coalesce(item."FixedPrice", item."EstimatePrice")) AS total,
           sum(coalesce(labour.cost, 0) + coalesce(extra.cost, 0)) AS actual,
           sum(item."EstimatedCharge") AS charge_est, sum(item."FixedCharge") AS charge_fixed,
           sum(coalesce(item."FixedCharge", item."EstimatedCharge")) AS charge_total,
           sum(coalesce(labour.charge, 0) + coalesce(extra.charge, 0)) AS charge_actual
    FROM item
    LEFT JOIN first ON first.id = item.id
    LEFT JOIN labour ON labour.job = first.job
    LEFT JOIN extra ON extra.job = first.job
    GROUP BY item.root),
  budgets AS (
    SELECT tree.root, sum(b."Budget") AS budget, sum(b."ChargeBudget") AS charge_budget
    FROM tree JOIN public."ProjectBudget" b ON b."ProjectID" = tree.id
    GROUP BY tree.root),
  fig AS (
    SELECT tree.root,
           coalesce(budgets.budget, 0) AS budget, coalesce(items.est, 0) AS est,
           coalesce(items.fixed, 0) AS fixed, coalesce(items.total, 0) AS total,
           coalesce(items.actual, 0) AS actual,
           coalesce(budgets.charge_budget, 0) AS charge_budget, coalesce(items.charge_est, 0) AS charge_est,
           coalesce(items.charge_fixed, 0) AS charge_fixed, coalesce(items.charge_total, 0) AS charge_total,
           coalesce(items.charge_actual, 0) AS charge_actual
    FROM tree
    LEFT JOIN items ON items.root = tree.root
    LEFT JOIN budgets ON budgets.root = tree.root
    WHERE tree.id = tree.root)
  SELECT p."ProjectID", p."ProjectName", p."StartDate", p."CompletedDate", st."ProjectStatusDesc", s."SiteName",
         b."BuildingName",
         f.budget, f.est, f.fixed, f.total, f.actual, f.total - f.budget,
         f.charge_budget, f.charge_est, f.charge_fixed, f.charge_total, f.charge_actual, f.charge_total - f.charge_budget,
         round(CASE WHEN f.total <> 0 THEN f.actual * 100 / f.total ELSE 0 END, 2),
         round(CASE WHEN p."StartDate" IS NOT NULL AND p."TargetCompletedDate" > p."StartDate" THEN
                 least(greatest(extract(epoch FROM (coalesce(p."CompletedDate", localtimestamp) - p."StartDate"))
                                / extract(epoch FROM (p."TargetCompletedDate" - p."StartDate")), 0), 1) * 100
               ELSE 0 END::numeric, 2)
  FROM public."Project" p
  JOIN fig f ON f.root = p."ProjectID"
  LEFT JOIN public."LU_ProjectStatus" st ON st."ProjectStatusID" = p."ProjectStatusID"
  LEFT JOIN public."Site" s ON s."SiteID" = p."SiteID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = p."SiteBuildingID"
  ORDER BY p."ProjectName", p."ProjectID"
$$;

COMMENT ON FUNCTION "Project_SubProjectDetail_ByProjectID"(bigint) IS
  'The sub-projects of a project with their cost and charge figures.';

-- The projects that may become sub-projects of a project: none that has a
-- head project already, neither the project itself nor any project above
-- it (which would close a loop); by a name containing the text given.
CREATE OR REPLACE FUNCTION "Project_List_UnattachedProject"(
  "CurrentProjectID" bigint,
  "ProjectName" varchar(50))
RETURNS TABLE ("ProjectID" bigint, "ProjectName" varchar(50))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH RECURSIVE above (id) AS (
    SELECT "Project_List_UnattachedProject"."CurrentProjectID"
    UNION
    SELECT p."ParentID" FROM public."Project" p JOIN above ON p."ProjectID" = above.id WHERE p."ParentID" IS NOT NULL)
  SELECT p."ProjectID", p."ProjectName"
  FROM public."Project" p
  WHERE p."ParentID" IS NULL AND p."ProjectID" NOT IN (SELECT above.id FROM above)
    AND (coalesce("Project_List_UnattachedProject"."ProjectName", '') = ''
         OR lower(p."ProjectName") LIKE '%' || replace(replace(replace(lower("Project_List_UnattachedProject"."ProjectName"),
                                                   '\', '\\'), '%', '\%'), '_', '\_') || '%')
  ORDER BY p."ProjectName", p."ProjectID"
$$;

COMMENT ON FUNCTION "Project_List_UnattachedProject"(bigint, varchar) IS
  'Projects that may become sub-projects of a project, by a part of their name.';

-- A project's head may not be the project itself nor one of the projects
-- below it.
CREATE OR REPLACE FUNCTION "Project_NoLoop"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NEW."ParentID" IS NOT NULL AND (NEW."ParentID" = NEW."ProjectID" OR EXISTS (
      WITH RECURSIVE above (id) AS (
        SELECT NEW."ParentID"
        UNION
        SELECT p."ParentID" FROM public."Project" p JOIN above ON p."ProjectID" = above.id
        WHERE p."ParentID" IS NOT NULL)
      SELECT 1 FROM above WHERE above.id = NEW."ProjectID")) THEN
    RAISE EXCEPTION 'A project can not be a sub project of itself or of one of its own sub projects.'
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "Project_NoLoop"() IS 'Refuses a head project that would make the project tree loop.';

CREATE OR REPLACE TRIGGER "Project_NoLoop"
BEFORE INSERT OR UPDATE OF "ParentID" ON "Project"
FOR EACH ROW EXECUTE FUNCTION "Project_NoLoop"();

-- Attaches a project under a head project, in the caller's edit.
CREATE OR REPLACE FUNCTION "Project_SubProject_Add"(
  "ProjectID" bigint,
  "ParentID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."Project" p SET "ParentID" = "Project_SubProject_Add"."ParentID"
  WHERE p."ProjectID" = "Project_SubProject_Add"."ProjectID";
END
$$;

COMMENT ON FUNCTION "Project_SubProject_Add"(bigint, bigint) IS 'Makes a project a sub-project of another.';

CREATE OR REPLACE FUNCTION "Project_SubProject_Remove"(
  "ProjectID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."Project" p SET "ParentID" = NULL WHERE p."ProjectID" = "Project_SubProject_Remove"."ProjectID";
END
$$;

COMMENT ON FUNCTION "Project_SubProject_Remove"(bigint) IS 'Detaches a sub-project from its head project.';
