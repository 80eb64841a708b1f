-- ---------------------------------------------------------------------------
-- The lease alerts: what of a lease falls due (a review, a review's fee,
-- the new-lease fee, an option's expiry, a security's expiry, a task), as
-- the alerts' generated list holds it, the list the alerts dialog shows,
-- and the job each kind makes, written on the record it is about so that
-- it is not offered again.
-- ---------------------------------------------------------------------------

-- Adds the lease events due around today to the alerts: from warning days
-- before their date until expiry days after it, while their record has no
-- job of that kind. Called by the generating run, as its owner.
CREATE OR REPLACE FUNCTION "Lease_Alert_Generate"(
  "Today" date,
  "Warning" integer,
  "Expiry" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  first_day date := "Lease_Alert_Generate"."Today" - "Lease_Alert_Generate"."Expiry";
  last_day date := "Lease_Alert_Generate"."Today" + "Lease_Alert_Generate"."Warning";
BEGIN
  INSERT INTO public."Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
  -- A review not completed (4), and its fee where it charges one (18).
  SELECT 4, r."LeaseReviewID", r."ReviewDate"
  FROM public."LeaseReview" r JOIN public."Lease" l ON l."LeaseID" = r."LeaseID"
  WHERE r."ReviewDate" BETWEEN first_day AND last_day AND r."JobID" IS NULL
    AND r."ReviewStatusID" IS DISTINCT FROM 2 AND NOT l."InActive"
  UNION ALL
  SELECT 18, r."LeaseReviewID", r."ReviewDate"
  FROM public."LeaseReview" r JOIN public."Lease" l ON l."LeaseID" = r."LeaseID"
  WHERE r."ReviewDate" BETWEEN first_day AND last_day AND r."FeeID" IS NULL
    AND r."ChargeFee" AND NOT r."IgnoreFee" AND NOT l."InActive"
  UNION ALL
  -- A new lease's fee (17), from its start.
  SELECT 17, l."LeaseID", l."StartDate"
  FROM public."Lease" l
  WHERE l."StartDate" BETWEEN first_day AND last_day AND l."FeeID" IS NULL AND NOT l."IgnoreFee"
    AND NOT l."InActive"
  UNION ALL
  -- An option not exercised coming to its expiry (5).
  SELECT 5, o."LeaseOptionID", o."ExpiryDate"
  FROM public."LeaseOption" o JOIN public."Lease" l ON l."LeaseID" = o."LeaseID"
  WHERE o."ExpiryDate" BETWEEN first_day AND last_day AND o."JobID" IS NULL AND NOT o."Exercised"
    AND NOT l."InActive"
  UNION ALL
  -- A security not refunded coming to its expiry, to be rolled over (8).
  SELECT 8, s."LeaseSecurityID", s."ExpiryDate"
  FROM public."LeaseSecurity" s JOIN public."Lease" l ON l."LeaseID" = s."LeaseID"
  WHERE s."ExpiryDate" BETWEEN first_day AND last_day AND s."JobID" IS NULL AND s."RefundDate" IS NULL
    AND NOT l."InActive"
  UNION ALL
  -- A task not completed by the day it is required (13).
  SELECT 13, t."LeaseTaskID", t."RequiredDate"
  FROM public."LeaseTask" t JOIN public."Lease" l ON l."LeaseID" = t."LeaseID"
  WHERE t."RequiredDate" BETWEEN first_day AND last_day AND t."JobID" IS NULL AND t."CompletedDate" IS NULL
    AND NOT l."InActive"
  ON CONFLICT DO NOTHING;
END
$$;
COMMENT ON FUNCTION "Lease_Alert_Generate"(date, integer, integer) IS
  'Adds the lease events falling due to the generated alerts.';
REVOKE ALL ON FUNCTION "Lease_Alert_Generate"(date, integer, integer) FROM PUBLIC;

-- What a lease alert is about: its lease, the kind of event, the text of
-- its job and the job its record holds for it already; no row when the
-- record is gone or the kind makes no job.
CREATE OR REPLACE FUNCTION "Lease_AlertEvent"(
  "AlertTypeID" integer,
  "AlertLinkID" bigint)
RETURNS TABLE (lease_id bigint, kind text, what text, made bigint)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH e AS (
    SELECT r."LeaseID" AS lease_id, 'Lease Review' AS kind, 'The review' AS what, r."ReviewDate" AS due,
           r."JobID" AS made
    FROM public."LeaseReview" r
    WHERE "Lease_AlertEvent"."AlertTypeID" = 4 AND r."LeaseReviewID" = "Lease_AlertEvent"."AlertLinkID"
    UNION ALL
    SELECT r."LeaseID", 'Review Fee', 'The fee of the review', r."ReviewDate", r."FeeID"
    FROM public."LeaseReview" r
    WHERE "Lease_AlertEvent"."AlertTypeID" = 18 AND r."LeaseReviewID" = "Lease_AlertEvent"."AlertLinkID"
    UNION ALL
    SELECT l."LeaseID", 'Lease Fee', 'The new-lease fee', l."StartDate", l."FeeID"
    FROM public."Lease" l
    WHERE "Lease_AlertEvent"."AlertTypeID" = 17 AND l."LeaseID" = "Lease_AlertEvent"."AlertLinkID"
    UNION ALL
    SELECT o."LeaseID", 'Option Expire', concat('The expiry of option ', o."OptionNumber"), o."ExpiryDate", o."JobID"
    FROM public."LeaseOption" o
    WHERE "Lease_AlertEvent"."AlertTypeID" = 5 AND o."LeaseOptionID" = "Lease_AlertEvent"."AlertLinkID"
    UNION ALL
    SELECT s."LeaseID", 'Rollover Security', 'The rollover of the security', s."ExpiryDate", s."JobID"
    FROM public."LeaseSecurity" s
    WHERE "Lease_AlertEvent"."AlertTypeID" = 8 AND s."LeaseSecurityID" = "Lease_AlertEvent"."AlertLinkID"
    UNION ALL
    SELECT t."LeaseID", 'Lease Task', 'The task', t."RequiredDate", t."JobID"
    FROM public."LeaseTask" t
    WHERE "Lease_AlertEvent"."AlertTypeID" = 13 AND t."LeaseTaskID" = "Lease_AlertEvent"."AlertLinkID")
  SELECT e.lease_id, e.kind,
         concat(e.what, ' of lease ', e.lease_id, coalesce(' of ' || d."CompanyTenant", ''),
                coalesce(' at ' || s."SiteName", ''), coalesce(', ' || y."TenancyName", ''),
                coalesce(' on ' || to_char(e.due, 'DD/MM/YYYY'), ''), '.'),
         e.made
  FROM e
  JOIN public."Lease" l ON l."LeaseID" = e.lease_id
  LEFT JOIN public."CompanyTenant" d ON d."CompanyTenantID" = l."CompanyTenantID"
  LEFT JOIN public."Site" s ON s."SiteID" = l."SiteID"
  LEFT JOIN public."SiteTenancy" y ON y."SiteTenancyID" = l."SiteTenancyID"
$$;
COMMENT ON FUNCTION "Lease_AlertEvent"(integer, bigint) IS 'What a lease alert is about and the text of its job.';

-- The lease alerts no job was made from yet, with what each is about, its
-- lease's site and tenancy, by date.
CREATE OR REPLACE FUNCTION "Alert_Lease"()
RETURNS TABLE ("AlertTypeID" integer, "AlertLinkID" bigint, "AlertTypeDesc" varchar, "JobDesc" varchar,
               "SiteName" varchar, "TenancyName" varchar, "AlertDate" timestamp)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a."AlertTypeID"::integer, a."AlertLinkID", e.kind::varchar, e.what::varchar, s."SiteName"::varchar,
         t."TenancyName"::varchar, a."AlertDate"::timestamp
  FROM public."Alert" a
  CROSS JOIN LATERAL public."Lease_AlertEvent"(a."AlertTypeID", a."AlertLinkID") e
  JOIN public."Lease" l ON l."LeaseID" = e.lease_id
  LEFT JOIN public."Site" s ON s."SiteID" = l."SiteID"
  LEFT JOIN public."SiteTenancy" t ON t."SiteTenancyID" = l."SiteTenancyID"
  -- This body replaces the one the alerts keep until leases are installed.
  WHERE a."AlertTypeID" BETWEEN 4 AND 19 AND a."JobID" IS NULL AND public."sa_HasTables"('Lease')
  ORDER BY a."AlertDate", a."AlertTypeID", a."AlertLinkID"
$$;
COMMENT ON FUNCTION "Alert_Lease"() IS 'The lease events due that no job was made from yet.';

-- Makes the job of a lease alert and writes it on the record the alert is
-- about, once: a second call, also one running at the same time, is
-- refused (23505) and makes nothing. The job is the lease's debtor's at its
-- site. Called by the job calls below, as their owner, after their checks.
CREATE OR REPLACE FUNCTION "Lease_Alert_MakeJob"(
  "AlertTypeID" integer,
  "AlertLinkID" bigint)
RETURNS bigint
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  ev record;
  lease record;
  job_id bigint;
  n integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO ev FROM public."Lease_AlertEvent"("Lease_Alert_MakeJob"."AlertTypeID", "Lease_Alert_MakeJob"."AlertLinkID");
  IF NOT FOUND THEN
    IF "Lease_Alert_MakeJob"."AlertTypeID" NOT IN (4, 5, 8, 13, 17, 18) THEN
      RAISE EXCEPTION 'Jobs are not made from this kind of lease alert.' USING ERRCODE = '0A000';
    END IF;
    RAISE EXCEPTION 'The record of lease alert % does not exist.', "Lease_Alert_MakeJob"."AlertLinkID"
      USING ERRCODE = 'P0002';
  END IF;
  IF ev.made IS NOT NULL THEN
    RAISE EXCEPTION 'Job % was already created for this %.', ev.made, lower(ev.kind) USING ERRCODE = '23505';
  END IF;
  SELECT l."SiteID", l."CompanyID", l."CompanyTenantID" INTO lease FROM public."Lease" l WHERE l."LeaseID" = ev.lease_id;
  job_id := public."Alert_NewJob"("Lease_Alert_MakeJob"."AlertTypeID", "Lease_Alert_MakeJob"."AlertLinkID", ev.what,
                                  lease."SiteID", lease."CompanyID", NULL);
  UPDATE public."Job" j SET "CompanyTenantID" = lease."CompanyTenantID" WHERE j."JobID" = job_id;
  -- Written only where no job is yet: the one of two calls at once that
  -- comes second finds it written and is refused.
  CASE "Lease_Alert_MakeJob"."AlertTypeID"
    WHEN 4 THEN UPDATE public."LeaseReview" x SET "JobID" = job_id
                WHERE x."LeaseReviewID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."JobID" IS NULL;
    WHEN 18 THEN UPDATE public."LeaseReview" x SET "FeeID" = job_id
                 WHERE x."LeaseReviewID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."FeeID" IS NULL;
    WHEN 17 THEN UPDATE public."Lease" x SET "FeeID" = job_id
                 WHERE x."LeaseID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."FeeID" IS NULL;
    WHEN 5 THEN UPDATE public."LeaseOption" x SET "JobID" = job_id
                WHERE x."LeaseOptionID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."JobID" IS NULL;
    WHEN 8 THEN UPDATE public."LeaseSecurity" x SET "JobID" = job_id
                WHERE x."LeaseSecurityID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."JobID" IS NULL;
    ELSE UPDATE public."LeaseTask" x SET "JobID" = job_id
         WHERE x."LeaseTaskID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."JobID" IS NULL;
  END CASE;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n = 0 THEN
    RAISE EXCEPTION 'A job was already created for this %.', lower(ev.kind) USING ERRCODE = '23505';
  END IF;
  RETURN job_id;
END
$$;
COMMENT ON FUNCTION "Lease_Alert_MakeJob"(integer, bigint) IS
  'Makes the job of a lease alert once and writes it on the record the alert is about.';
REVOKE ALL ON FUNCTION "Lease_Alert_MakeJob"(integer, bigint) FROM PUBLIC;

-- The alerts dialog's job calls of the lease events, for those who work
-- the alerts.
CREATE OR REPLACE FUNCTION "Alert_CreateJob_LeaseReview"("LeaseReviewID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(4, "Alert_CreateJob_LeaseReview"."LeaseReviewID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_LeaseReview"(bigint) IS 'A job for a lease review falling due.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_ReviewFee"("LeaseReviewID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(18, "Alert_CreateJob_ReviewFee"."LeaseReviewID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_ReviewFee"(bigint) IS 'A job for the fee of a lease review.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_LeaseFee"("LeaseID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(17, "Alert_CreateJob_LeaseFee"."LeaseID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_LeaseFee"(bigint) IS 'A job for the fee of a new lease.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_OptionExpire"("LeaseOptionID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(5, "Alert_CreateJob_OptionExpire"."LeaseOptionID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_OptionExpire"(bigint) IS 'A job for a lease option coming to its expiry.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_RolloverSecurity"("LeaseSecurityID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(8, "Alert_CreateJob_RolloverSecurity"."LeaseSecurityID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_RolloverSecurity"(bigint) IS 'A job to roll over a lease security coming to its expiry.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_LeaseTask"("LeaseTaskID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(13, "Alert_CreateJob_LeaseTask"."LeaseTaskID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_LeaseTask"(bigint) IS 'A job for a lease task falling due.';
