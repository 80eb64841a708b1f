-- ---------------------------------------------------------------------------
-- What the job form asks of purchase orders: made with purchasing, after
-- the orders' table it reads.
-- ---------------------------------------------------------------------------

-- Whether a purchase order (not cancelled) was raised for this job, its
-- parent or one of its sub jobs: the parties and price it was raised for
-- then stay as they are.
CREATE OR REPLACE FUNCTION "Job_CheckPOExistsForLinkedJob"(
  "JobID" bigint,
  "Exists" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT EXISTS (
    SELECT 1 FROM public."PurchaseOrder" o
    WHERE o."PurchaseOrderStatusID" IS DISTINCT FROM 3
      AND o."JobID" IN (SELECT "Job_CheckPOExistsForLinkedJob"."JobID"
                        UNION ALL
                        SELECT j."ParentID" FROM public."Job" j
                        WHERE j."JobID" = "Job_CheckPOExistsForLinkedJob"."JobID" AND j."ParentID" IS NOT NULL
                        UNION ALL
                        SELECT j."JobID" FROM public."Job" j
                        WHERE j."ParentID" = "Job_CheckPOExistsForLinkedJob"."JobID"))
  INTO "Job_CheckPOExistsForLinkedJob"."Exists";
END
$$;

COMMENT ON FUNCTION "Job_CheckPOExistsForLinkedJob"(bigint, boolean) IS
  'Whether a purchase order exists for the job, its parent or its sub jobs.';
