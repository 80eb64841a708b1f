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

-- A term as the lease form shows it, "<years> Yr - <months> Mth - <days>
-- Day", from its first day to the day after its last: calendar months,
-- a month's last day counting as the next month's day 0; null without
-- both dates.
CREATE OR REPLACE FUNCTION "Lease_TermsText"(
  "StartDate" date,
  "ExpiryDate" date)
RETURNS varchar(50)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  d1 date;
  d2 date;
  day1 integer;
  month1 integer;
  year1 integer;
  day2 integer;
  month2 integer;
  year2 integer;
  days integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Lease_TermsText"."StartDate" IS NULL OR "Lease_TermsText"."ExpiryDate" IS NULL THEN
    RETURN NULL;
  END IF;
  d1 := least("Lease_TermsText"."StartDate", "Lease_TermsText"."ExpiryDate" + 1);
  d2 := greatest("Lease_TermsText"."StartDate", "Lease_TermsText"."ExpiryDate" + 1);
  day1 := extract(day FROM d1);
  month1 := extract(month FROM d1);
  year1 := extract(year FROM d1);
  day2 := extract(day FROM d2);
  month2 := extract(month FROM d2);
  year2 := extract(year FROM d2);
  IF d1 = (date_trunc('month', d1) + interval '1 month - 1 day')::date THEN
    day1 := 0;
    month1 := month1 + 1;
  END IF;
  IF d2 = (date_trunc('month', d2) + interval '1 month - 1 day')::date THEN
    day2 := 0;
    month2 := month2 + 1;
  END IF;
  IF day2 < day1 THEN
    month2 := month2 - 1;
    IF month2 < 1 THEN
      month2 := 12;
      year2 := year2 - 1;
    END IF;
    days := day2 + extract(day FROM make_date(year2, month2, 1) + interval '1 month - 1 day')::integer - day1;
  ELSE
    days := day2 - day1;
  END IF;
  IF month2 < month1 THEN
    month2 := month2 + 12;
    year2 := year2 - 1;
  END IF;
  RETURN format('%s Yr - %s Mth - %s Day', year2 - year1, month2 - month1, days);
END
$$;
COMMENT ON FUNCTION "Lease_TermsText"(date, date) IS 'A lease''s or an option''s term in years, months and days.';

-- The options of a lease by number, each with its jobs as text (its own
-- job first, then those listed for it, at most 30 characters), the
-- amount of its fee job and its term.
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
         CASE WHEN o."FeeID" IS NOT NULL THEN (public."Lease_GetFeeAmount"(o."FeeID")) END,
         public."Lease_TermsText"(o."OptionDate", o."ExpiryDate")
  FROM public."LeaseOption" o
  WHERE o."LeaseID" = "Lease_Option_ByLeaseID"."LeaseID"
  ORDER BY o."OptionNumber", o."LeaseOptionID"
$$;
COMMENT ON FUNCTION "Lease_Option_ByLeaseID"(bigint) IS 'The options of a lease with their jobs and fee amounts.';

-- A sub-lease comment is its author's, as a job comment is: the same check
-- of the contact a comment is signed with.
DROP TRIGGER IF EXISTS "SubLeaseComment_CheckAuthor" ON "SubLeaseComment";
CREATE TRIGGER "SubLeaseComment_CheckAuthor" BEFORE INSERT OR UPDATE OR DELETE ON "SubLeaseComment"
  FOR EACH ROW EXECUTE FUNCTION "JobComment_CheckAuthor"();
