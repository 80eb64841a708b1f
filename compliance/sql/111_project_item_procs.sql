-- ---------------------------------------------------------------------------
-- Project items and variations: the lists of a project's items by service
-- type, one item with its comments, the jobs that use an item, whether an
-- item's purchase orders are paid, and the rule that an item in use stays
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Project_Variation_ByProjectID', '"ProjectVariation"', 'ProjectID',
                             ARRAY['ProjectVariationID']);
SELECT "sa_Define_RowsByKey"('ProjectItem_Comment_ByProjectItemID', '"ProjectItemComment"', 'ProjectItemID',
                             ARRAY['CommentDate', 'ProjectItemCommentID']);

-- The items with what the lists show of each. An item's job is the one
-- that carries its key; the job's hours, cost and charge are those of its
-- labour and additional costs, ex tax. Set-based: one pass per list.
CREATE OR REPLACE FUNCTION "ProjectItem_Rows"(
  "ProjectItemIDs" bigint[])
RETURNS SETOF "ProjectItemRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH item AS (
    SELECT i.* FROM public."ProjectItem" i WHERE i."ProjectItemID" = ANY ("ProjectItem_Rows"."ProjectItemIDs")),
  job AS (
    SELECT DISTINCT ON (j."ProjectItemID") j."ProjectItemID", j."JobID", j."JobStatusID"
    FROM public."Job" j
    WHERE j."ProjectItemID" IN (SELECT item."ProjectItemID" FROM item)
    ORDER BY j."ProjectItemID", j."JobID"),
  labour AS (
    SELECT l."JobID", sum(l."LabourHours") AS hours, sum(l."CostExTax") AS cost, sum(l."ChargeExTax") AS charge
    FROM public."JobLabour" l WHERE l."JobID" IN (SELECT job."JobID" FROM job) GROUP BY l."JobID"),
  extra AS (
    SELECT a."JobID", sum(a."NetCost") AS cost, sum(a."NetCharge") AS charge
    FROM public."JobAdditionalCost" a WHERE a."JobID" IN (SELECT job."JobID" FROM job) GROUP BY a."JobID")
  SELECT i."ProjectItemID", i."ProjectID", i."ProjectVariationID", i."ServiceTypeID", i."ItemDescription",
         i."ProjectGroupID", i."FunctionID", i."IssuedToCompanyID", i."IssuedToContactID", i."AccountID",
         i."AssetID", i."Location", i."RefNo", i."RequiredDate", i."RequiredHours", i."EstimatePrice",
         i."FixedPrice", i."EstimatedCharge", i."FixedCharge", job."JobID", job."JobID",
         st."JobStatusDescription", g."ProjectGroupDesc", f."FunctionDesc"::varchar(100),
         left(c."CompanyName", 100)::varchar(100),
         left(concat_ws(' ', t."FirstName", t."LastName"), 101)::varchar(101),
         labour.hours::numeric(18,2),
         CASE WHEN job."JobID" IS NOT NULL THEN (coalesce(labour.cost, 0) + coalesce(extra.cost, 0))::numeric(19,4) END,
         CASE WHEN job."JobID" IS NOT NULL THEN (coalesce(labour.charge, 0) + coalesce(extra.charge, 0))::numeric(19,4) END,
         st."BackgroundColor", st."FontColor"
  FROM item i
  LEFT JOIN job ON job."ProjectItemID" = i."ProjectItemID"
  LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = job."JobStatusID"
  LEFT JOIN labour ON labour."JobID" = job."JobID"
  LEFT JOIN extra ON extra."JobID" = job."JobID"
  LEFT JOIN public."LU_ProjectGroup" g ON g."ProjectGroupID" = i."ProjectGroupID"
  LEFT JOIN public."LU_Function" f ON f."FunctionID" = i."FunctionID"
  LEFT JOIN public."Company" c ON c."CompanyID" = i."IssuedToCompanyID"
  LEFT JOIN public."CompanyContact" t ON t."CompanyContactID" = i."IssuedToContactID"
  ORDER BY i."ProjectItemID"
$$;

COMMENT ON FUNCTION "ProjectItem_Rows"(bigint[]) IS
  'Project items as the lists show them, with their jobs'' status, hours, cost and charge.';

-- The items of a project (no variation) or of one of its variations, of
-- one service type.
CREATE OR REPLACE FUNCTION "ProjectItem_Details"(
  "ProjectID" bigint,
  "ProjectVariationID" bigint,
  "ServiceTypeID" integer)
RETURNS SETOF "ProjectItemRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."ProjectItem_Rows"(ARRAY(
    SELECT i."ProjectItemID" FROM public."ProjectItem" i
    WHERE i."ProjectID" = "ProjectItem_Details"."ProjectID"
      AND i."ProjectVariationID" IS NOT DISTINCT FROM nullif("ProjectItem_Details"."ProjectVariationID", 0)
      AND i."ServiceTypeID" = "ProjectItem_Details"."ServiceTypeID"))
$$;

COMMENT ON FUNCTION "ProjectItem_Details"(bigint, bigint, integer) IS
  'The items of a project or of one of its variations, of one service type.';

CREATE OR REPLACE FUNCTION "ProjectItem_Details_ProjectItemID"(
  "ProjectItemID" bigint)
RETURNS SETOF "ProjectItemRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."ProjectItem_Rows"(ARRAY["ProjectItem_Details_ProjectItemID"."ProjectItemID"])
$$;

COMMENT ON FUNCTION "ProjectItem_Details_ProjectItemID"(bigint) IS 'One project item.';

-- The jobs raised for an item.
CREATE OR REPLACE FUNCTION "ProjectItem_List_Jobs"(
  "ProjectID" bigint,
  "ProjectItemID" bigint,
  "ProjectVariationID" bigint)
RETURNS TABLE ("JobID" bigint)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID" FROM public."Job" j
  WHERE j."ProjectItemID" = "ProjectItem_List_Jobs"."ProjectItemID"
  ORDER BY j."JobID"
$$;

COMMENT ON FUNCTION "ProjectItem_List_Jobs"(bigint, bigint, bigint) IS 'The jobs raised for a project item.';

-- Whether every purchase order raised for the item's job is paid (false
-- without one).
CREATE OR REPLACE FUNCTION "ProjectItem_CheckPurchaseOrderPaid"(
  "ProjectItemID" bigint,
  "Paid" INOUT boolean DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT coalesce(bool_and(o."Paid"), false)
  FROM public."Job" j
  JOIN public."PurchaseOrder" o ON o."JobID" = j."JobID"
  WHERE j."ProjectItemID" = "ProjectItem_CheckPurchaseOrderPaid"."ProjectItemID"
$$;

COMMENT ON FUNCTION "ProjectItem_CheckPurchaseOrderPaid"(bigint, boolean) IS
  'Whether the purchase orders of a project item''s job are paid.';

-- An item its jobs still name is not deleted, whoever asks.
CREATE OR REPLACE FUNCTION "ProjectItem_KeepUsed"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  used bigint := (SELECT count(*) FROM public."Job" j WHERE j."ProjectItemID" = OLD."ProjectItemID");
BEGIN
  IF used > 0 THEN
    RAISE EXCEPTION E'Unable to delete project item.\r\n\r\nThis project item is currently being used by % job(s).', used
      USING ERRCODE = 'foreign_key_violation';
  END IF;
  RETURN OLD;
END
$$;

COMMENT ON FUNCTION "ProjectItem_KeepUsed"() IS 'Refuses to delete a project item that jobs were raised for.';

CREATE OR REPLACE TRIGGER "ProjectItem_KeepUsed"
BEFORE DELETE ON "ProjectItem"
FOR EACH ROW EXECUTE FUNCTION "ProjectItem_KeepUsed"();
