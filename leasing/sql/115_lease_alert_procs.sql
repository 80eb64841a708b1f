-- ---------------------------------------------------------------------------
-- The lease alerts: what of a lease falls due (a review, a review's fee,
-- the new-lease fee, an option's exercise, its reminder, its negotiation,
-- its expiry and its renewal fee, a security's expiry, the tenant's
-- insurance certificate, a task), as the alerts' generated list holds it,
-- the list the alerts dialog shows, and the job each kind makes, written
-- on the record it is about (or, where the record keeps no job of that
-- kind, on the alert of its date) so that it is not offered again.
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
  UNION ALL
  -- An option not exercised: from the first day it may be exercised (6),
  -- before the last day (7) and before the day its new term is to be
  -- negotiated by (11). These keep their job on the alert of the date, so
  -- one made already holds its alert and the insert passes it by.
  SELECT v.kind, o."LeaseOptionID", v.due
  FROM public."LeaseOption" o JOIN public."Lease" l ON l."LeaseID" = o."LeaseID"
  CROSS JOIN LATERAL (VALUES (6, o."EarliestExerciseDate"), (7, o."LatestExerciseDate"),
                             (11, o."RequiredDate")) v(kind, due)
  WHERE v.due BETWEEN first_day AND last_day AND NOT o."Exercised" AND NOT l."InActive"
  UNION ALL
  -- A lease that needs insurance: the tenant's certificate is asked for
  -- from the lease's start, and again a year after the one last viewed
  -- (9); a certificate viewed is to be attached to the lease (10).
  SELECT v.kind, l."LeaseID", v.due
  FROM public."Lease" l
  CROSS JOIN LATERAL (VALUES (9, coalesce((l."InsuranceCertViewDate" + interval '1 year')::date, l."StartDate")),
                             (10, l."InsuranceCertViewDate")) v(kind, due)
  WHERE v.due BETWEEN first_day AND last_day AND l."InsuranceRequired" AND NOT l."InActive"
  UNION ALL
  -- The fee of an option exercised (19), from its new term's start.
  SELECT 19, o."LeaseOptionID", o."OptionDate"
  FROM public."LeaseOption" o JOIN public."Lease" l ON l."LeaseID" = o."LeaseID"
  WHERE o."OptionDate" BETWEEN first_day AND last_day AND o."Exercised" AND o."FeeID" IS NULL
    AND NOT o."IgnoreFee" AND NOT l."InActive"
  ON CONFLICT DO NOTHING;
END
$$;
COMMENT ON FUNCTION "Lease_Alert_Generate"(date, integer, integer) IS
  'Adds the lease events falling due to the generated alerts.';
REVOKE ALL ON FUNCTION "Lease_Alert_Generate"(date, integer, integer) FROM PUBLIC;

-- What a lease alert is about: its lease, the kind of event, the text of
-- its job, the day it falls due and the job made for it already; no row
-- when the record is gone or the kind makes no job. An option's exercise,
-- reminder and negotiation and a lease's certificates keep their job on
-- the alert of the day (a deleted job counts as none).
DROP FUNCTION IF EXISTS "Lease_AlertEvent"(integer, bigint);
CREATE OR REPLACE FUNCTION "Lease_AlertEvent"(
  "AlertTypeID" integer,
  "AlertLinkID" bigint)
RETURNS TABLE (lease_id bigint, kind text, what text, due date, made bigint)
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
    SELECT o."LeaseID", 'Renewal Fee', concat('The renewal fee of option ', o."OptionNumber"), o."OptionDate",
           o."FeeID"
    FROM public."LeaseOption" o
    WHERE "Lease_AlertEvent"."AlertTypeID" = 19 AND o."LeaseOptionID" = "Lease_AlertEvent"."AlertLinkID"
    UNION ALL
    SELECT o."LeaseID", v.kind, concat(v.what, ' option ', o."OptionNumber"), v.due,
           (SELECT a."JobID" FROM public."Alert" a JOIN public."Job" j ON j."JobID" = a."JobID"
            WHERE a."AlertTypeID" = "Lease_AlertEvent"."AlertTypeID" AND a."AlertLinkID" = o."LeaseOptionID"
              AND a."AlertDate" = v.due AND j."JobDeletedDate" IS NULL)
    FROM public."LeaseOption" o
    CROSS JOIN LATERAL (VALUES (6, 'Exercise Option', 'The exercise of', o."EarliestExerciseDate"),
                               (7, 'Reminder To Exercise Option', 'The reminder to exercise', o."LatestExerciseDate"),
                               (11, 'Negotiate Lease', 'The negotiation of the new term of', o."RequiredDate"))
      v(type_id, kind, what, due)
    WHERE v.type_id = "Lease_AlertEvent"."AlertTypeID" AND o."LeaseOptionID" = "Lease_AlertEvent"."AlertLinkID"
    UNION ALL
    SELECT l."LeaseID", v.kind, v.what, v.due,
           (SELECT a."JobID" FROM public."Alert" a JOIN public."Job" j ON j."JobID" = a."JobID"
            WHERE a."AlertTypeID" = "Lease_AlertEvent"."AlertTypeID" AND a."AlertLinkID" = l."LeaseID"
              AND a."AlertDate" = v.due AND j."JobDeletedDate" IS NULL)
    FROM public."Lease" l
    CROSS JOIN LATERAL (VALUES (9, 'Request Certificate', 'The request of the insurance certificate',
                                coalesce((l."InsuranceCertViewDate" + interval '1 year')::date, l."StartDate")),
                               (10, 'Attach Certificate', 'The attaching of the insurance certificate',
                                l."InsuranceCertViewDate"))
      v(type_id, kind, what, due)
    WHERE v.type_id = "Lease_AlertEvent"."AlertTypeID" AND l."LeaseID" = "Lease_AlertEvent"."AlertLinkID"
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
         e.due, e.made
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
-- refused (23505) and makes nothing. The kinds whose record keeps no job of
-- theirs hold the alert of the day instead, locked until the job is
-- written on it; an option's exercise, reminder and negotiation jobs are
-- listed with the option's jobs too. The job is the lease's debtor's at
-- its site. Called by the job calls below, as their owner, after their
-- checks.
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
    IF "Lease_Alert_MakeJob"."AlertTypeID" NOT IN (4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 18, 19) THEN
      RAISE EXCEPTION 'Jobs are not made from this kind of lease alert.' USING ERRCODE = '0A000';
    END IF;
    RAISE EXCEPTION 'The record of lease alert % does not exist.', "Lease_Alert_MakeJob"."AlertLinkID"
      USING ERRCODE = 'P0002';
  END IF;
  IF ev.made IS NOT NULL THEN
    RAISE EXCEPTION 'Job % was already created for this %.', ev.made, lower(ev.kind) USING ERRCODE = '23505';
  END IF;
  IF "Lease_Alert_MakeJob"."AlertTypeID" IN (6, 7, 9, 10, 11) THEN
    -- Held by the alert of its day, it needs one.
    IF ev.due IS NULL THEN
      RAISE EXCEPTION 'The % of lease alert % has no date to fall due on.', lower(ev.kind),
        "Lease_Alert_MakeJob"."AlertLinkID" USING ERRCODE = 'P0002';
    END IF;
    PERFORM public."Alert_ClaimOnce"("Lease_Alert_MakeJob"."AlertTypeID", "Lease_Alert_MakeJob"."AlertLinkID",
                                     ev.due, lower(ev.kind));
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
    WHEN 19 THEN UPDATE public."LeaseOption" x SET "FeeID" = job_id
                 WHERE x."LeaseOptionID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."FeeID" IS NULL;
    WHEN 8 THEN UPDATE public."LeaseSecurity" x SET "JobID" = job_id
                WHERE x."LeaseSecurityID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."JobID" IS NULL;
    WHEN 13 THEN UPDATE public."LeaseTask" x SET "JobID" = job_id
                 WHERE x."LeaseTaskID" = "Lease_Alert_MakeJob"."AlertLinkID" AND x."JobID" IS NULL;
    WHEN 6, 7, 11 THEN
      INSERT INTO public."LeaseOptionJob" ("LeaseOptionJobID", "LeaseOptionID", "JobID", "Listed")
      VALUES ((SELECT k."IDValue" FROM public."sa_GetNextID"('LeaseOptionJob') k),
              "Lease_Alert_MakeJob"."AlertLinkID", job_id, true);
    ELSE
      -- A certificate's job is on its alert alone, held above.
      NULL;
  END CASE;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n = 0 AND "Lease_Alert_MakeJob"."AlertTypeID" NOT IN (9, 10) THEN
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

CREATE OR REPLACE FUNCTION "Alert_CreateJob_ExerciseOption"("LeaseOptionID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(6, "Alert_CreateJob_ExerciseOption"."LeaseOptionID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_ExerciseOption"(bigint) IS 'A job to exercise a lease option.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_ReminderToExerciseOption"("LeaseOptionID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(7, "Alert_CreateJob_ReminderToExerciseOption"."LeaseOptionID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_ReminderToExerciseOption"(bigint) IS 'A job to remind the tenant to exercise a lease option.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_RequestCertificate"("LeaseID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(9, "Alert_CreateJob_RequestCertificate"."LeaseID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_RequestCertificate"(bigint) IS 'A job to ask a lease''s tenant for the insurance certificate.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_AttachCertificate"("LeaseID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(10, "Alert_CreateJob_AttachCertificate"."LeaseID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_AttachCertificate"(bigint) IS 'A job to attach a viewed insurance certificate to its lease.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_NegotiateLease"("LeaseOptionID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(11, "Alert_CreateJob_NegotiateLease"."LeaseOptionID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_NegotiateLease"(bigint) IS 'A job to negotiate the new term of a lease option.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_RenewalFee"("LeaseOptionID" bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  PERFORM public."Lease_Alert_MakeJob"(19, "Alert_CreateJob_RenewalFee"."LeaseOptionID");
END
$$;
COMMENT ON FUNCTION "Alert_CreateJob_RenewalFee"(bigint) IS 'A job for the fee of a lease option exercised.';
