-- ---------------------------------------------------------------------------
-- The lease form's securities, options, tasks and sub-leases: their lists
-- and the jobs raised for an option.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LU_SecurityType_All', '"LU_SecurityType"', '{SecurityTypeDesc,SecurityTypeID}');
SELECT "sa_Define_List"('LU_SecurityStatus_All', '"LU_SecurityStatus"', '{SecurityStatusDesc,SecurityStatusID}');

SELECT "sa_Define_RowsByKey"('Lease_Security_ByLeaseID', '"LeaseSecurity"', 'LeaseID',
                             '{ExpiryDate,LeaseSecurityID}');
SELECT "sa_Define_RowsByKey"('Lease_Task_ByLeaseID', '"LeaseTask"', 'LeaseID', '{TaskDate,LeaseTaskID}');
SELECT "sa_Define_RowsByKey"('Lease_SubLease_ByLeaseID', '"SubLease"', 'LeaseID', '{StartDate,SubLeaseID}');
SELECT "sa_Define_RowsByKey"('Lease_SubLeaseComment_BySubLeaseID', '"SubLeaseComment"', 'SubLeaseID',
                             '{CommentDate,SubLeaseCommentID}');

-- The jobs listed for an option, in the order they were raised.
CREATE OR REPLACE FUNCTION "Lease_Option_ListJob_ByLeaseOptionID"(
  "LeaseOptionID" bigint)
RETURNS TABLE ("LeaseOptionJobID" bigint, "JobID" bigint)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."LeaseOptionJobID", j."JobID"
  FROM public."LeaseOptionJob" j
  WHERE j."LeaseOptionID" = "Lease_Option_ListJob_ByLeaseOptionID"."LeaseOptionID" AND j."Listed"
  ORDER BY j."LeaseOptionJobID"
$$;
COMMENT ON FUNCTION "Lease_Option_ListJob_ByLeaseOptionID"(bigint) IS 'The jobs listed for a lease option.';

-- The options of a lease by number, each with its jobs as text (its own
-- job first, then those listed for it, at most 30 characters) and the
-- amount of its fee job.
CREATE OR REPLACE FUNCTION "Lease_Option_ByLeaseID"(
  "LeaseID" bigint)
RETURNS SETOF "LeaseOptionDetail"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT o."LeaseOptionID", o."LeaseID", o."OptionNumber", o."OptionDate", o."ExpiryDate", o."RequiredDate",
         o."EarliestExerciseDate", o."LatestExerciseDate", o."NoticeSentDate", o."Exercised", o."ControlledBy",
         o."JobID", o."FeeID", o."IgnoreFee", o."Description",
         left(concat_ws(', ', o."JobID"::text,
                        (SELECT string_agg(j."JobID"::text, ', ' ORDER BY j."LeaseOptionJobID")
                         FROM public."LeaseOptionJob" j
                         WHERE j."LeaseOptionID" = o."LeaseOptionID" AND j."Listed")), 30)::varchar(30),
         CASE WHEN o."FeeID" IS NOT NULL THEN (public."Lease_GetFeeAmount"(o."FeeID")) END
  FROM public."LeaseOption" o
  WHERE o."LeaseID" = "Lease_Option_ByLeaseID"."LeaseID"
  ORDER BY o."OptionNumber", o."LeaseOptionID"
$$;
COMMENT ON FUNCTION "Lease_Option_ByLeaseID"(bigint) IS 'The options of a lease with their jobs and fee amounts.';
