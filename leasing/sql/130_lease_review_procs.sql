-- ---------------------------------------------------------------------------
-- Lease reviews: the lists the lease form edits, the charges a review is
-- given, their recalculation (percentage and CPI reviews rise from the
-- previous review's amount) and the summary across a lease's reviews.
-- Everything runs on the caller's connection, inside the lease's edit.
-- ---------------------------------------------------------------------------

-- What a fee job bills is Lease_GetFeeAmount, beside the outgoings.

CREATE OR REPLACE FUNCTION "Lease_Review_ByLeaseID"(
  "LeaseID" bigint)
RETURNS SETOF "LeaseReviewDetail"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT r."LeaseReviewID", r."LeaseID", r."ReviewDate", r."NoticeDate", r."NoticeSentDate", r."ResponseRequired",
         r."ResponseReceived", r."ReviewStatusID", r."ControlledBy", r."ChargeFee", r."IgnoreFee", r."FeeID",
         r."JobID", r."Comment",
         CASE WHEN r."FeeID" IS NOT NULL THEN (public."Lease_GetFeeAmount"(r."FeeID")) END
  FROM public."LeaseReview" r
  WHERE r."LeaseID" = "Lease_Review_ByLeaseID"."LeaseID"
  ORDER BY r."ReviewDate", r."LeaseReviewID"
$$;
COMMENT ON FUNCTION "Lease_Review_ByLeaseID"(bigint) IS 'The reviews of a lease by date, with their fee amounts.';

-- The index figure of a CPI review type in effect on a day: that of the
-- latest setting from that day or before; null when none.
CREATE OR REPLACE FUNCTION "Lease_CPIIndexOn"(
  "ReviewTypeID" integer,
  "OnDate" date)
RETURNS numeric(18,4)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT i."CPIIndex"
  FROM public."sa_CPISettingIndex" i
  JOIN public."sa_CPISetting" s ON s."CPISettingID" = i."CPISettingID"
  WHERE i."ReviewTypeID" = "Lease_CPIIndexOn"."ReviewTypeID" AND s."ChangeDate" <= "Lease_CPIIndexOn"."OnDate"
    AND i."CPIIndex" > 0
  ORDER BY s."ChangeDate" DESC, s."CPISettingID" DESC
  LIMIT 1
$$;
COMMENT ON FUNCTION "Lease_CPIIndexOn"(integer, date) IS 'The CPI figure of a review type in effect on a day.';

-- The rise of the index of a CPI review charge since the lease's previous
-- review, in per cent (4 places); 0 for other review types and where a
-- figure is missing.
CREATE OR REPLACE FUNCTION "Lease_ReviewChargeCPIPercent"(
  "LeaseReviewChargeID" bigint)
RETURNS numeric(18,4)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT coalesce((
    SELECT round((public."Lease_CPIIndexOn"(c."ReviewTypeID", r."ReviewDate")
                  / public."Lease_CPIIndexOn"(c."ReviewTypeID", p."ReviewDate") - 1) * 100, 4)
    FROM public."LeaseReviewCharge" c
    JOIN public."LeaseReview" r ON r."LeaseReviewID" = c."LeaseReviewID"
    JOIN public."LU_ReviewType" t ON t."ReviewTypeID" = c."ReviewTypeID" AND t."CPI"
    CROSS JOIN LATERAL (
      SELECT q."ReviewDate" FROM public."LeaseReview" q
      WHERE q."LeaseID" = r."LeaseID" AND (q."ReviewDate", q."LeaseReviewID") < (r."ReviewDate", r."LeaseReviewID")
      ORDER BY q."ReviewDate" DESC, q."LeaseReviewID" DESC LIMIT 1) p
    WHERE c."LeaseReviewChargeID" = "Lease_ReviewChargeCPIPercent"."LeaseReviewChargeID"), 0)
$$;
COMMENT ON FUNCTION "Lease_ReviewChargeCPIPercent"(bigint) IS
  'The CPI rise of a review charge since the previous review, in per cent.';

CREATE OR REPLACE FUNCTION "Lease_CalculateCPIPercent_ByLeaseReviewChargeID"(
  "LeaseReviewChargeID" bigint,
  "Percentage" INOUT numeric(18,4) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Lease_CalculateCPIPercent_ByLeaseReviewChargeID"."Percentage" :=
    public."Lease_ReviewChargeCPIPercent"("Lease_CalculateCPIPercent_ByLeaseReviewChargeID"."LeaseReviewChargeID");
END
$$;
COMMENT ON FUNCTION "Lease_CalculateCPIPercent_ByLeaseReviewChargeID"(bigint, numeric) IS
  'The CPI rise of a review charge since the previous review, in per cent.';

CREATE OR REPLACE FUNCTION "Lease_ReviewCharge_ByLeaseReviewID"(
  "LeaseReviewID" bigint)
RETURNS SETOF "LeaseReviewChargeDetail"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."LeaseReviewChargeID", c."LeaseReviewID", c."ChargeTypeID", c."ReviewTypeID", c."ReviewValue",
         c."ReviewPercentage", c."ServiceTypeID", c."AccountID", c."YearCharge", c."Comment",
         public."Lease_ReviewChargeCPIPercent"(c."LeaseReviewChargeID"),
         round(coalesce(c."ReviewValue", 0) / 12, 4)
  FROM public."LeaseReviewCharge" c
  WHERE c."LeaseReviewID" = "Lease_ReviewCharge_ByLeaseReviewID"."LeaseReviewID"
  ORDER BY c."ChargeTypeID"
$$;
COMMENT ON FUNCTION "Lease_ReviewCharge_ByLeaseReviewID"(bigint) IS
  'The charges of a review with their CPI percentages and monthly amounts.';

-- ===========================================================================
-- Making and recalculating review charges
-- ===========================================================================

-- Every review of a lease gets a charge row for each charge type of the
-- lease reviewed that it lacks: fixed, at the charge's yearly amount.
CREATE OR REPLACE FUNCTION "Lease_PopulateReviewCharge_ByLease"(
  "LeaseID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."LeaseReviewCharge" ("LeaseReviewChargeID", "LeaseReviewID", "ChargeTypeID", "ReviewTypeID",
                                          "ReviewValue", "ReviewPercentage", "YearCharge")
  SELECT public."sa_GetNextID"('LeaseReviewCharge'), r."LeaseReviewID", c."ChargeTypeID", 1,
         (public."Lease_CalculateRentPA_ByLeaseID"(r."LeaseID", c."ChargeTypeID")), 0, false
  FROM public."LeaseReview" r
  JOIN public."LeaseChargeType" c ON c."LeaseID" = r."LeaseID"
  JOIN public."LU_ChargeType" t ON t."ChargeTypeID" = c."ChargeTypeID" AND NOT t."NotIncludedForReview"
  WHERE r."LeaseID" = "Lease_PopulateReviewCharge_ByLease"."LeaseID"
    AND NOT EXISTS (SELECT 1 FROM public."LeaseReviewCharge" x
                    WHERE x."LeaseReviewID" = r."LeaseReviewID" AND x."ChargeTypeID" = c."ChargeTypeID")
  ORDER BY r."ReviewDate", c."ChargeTypeID";
END
$$;
COMMENT ON FUNCTION "Lease_PopulateReviewCharge_ByLease"(bigint) IS
  'Gives each review of a lease the charge rows of the lease''s charge types it lacks.';

-- A new review takes the charges of the lease's review before it.
CREATE OR REPLACE FUNCTION "Lease_CopyPreviousCharge_ByLeaseReviewID"(
  "LeaseReviewID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  r public."LeaseReview"%ROWTYPE;
  previous bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO r FROM public."LeaseReview" x
  WHERE x."LeaseReviewID" = "Lease_CopyPreviousCharge_ByLeaseReviewID"."LeaseReviewID";
  IF NOT FOUND THEN
    RETURN;
  END IF;
  SELECT q."LeaseReviewID" INTO previous FROM public."LeaseReview" q
  WHERE q."LeaseID" = r."LeaseID" AND (q."ReviewDate", q."LeaseReviewID") < (r."ReviewDate", r."LeaseReviewID")
  ORDER BY q."ReviewDate" DESC, q."LeaseReviewID" DESC LIMIT 1;
  INSERT INTO public."LeaseReviewCharge" ("LeaseReviewChargeID", "LeaseReviewID", "ChargeTypeID", "ReviewTypeID",
                                          "ReviewValue", "ReviewPercentage", "ServiceTypeID", "AccountID",
                                          "YearCharge")
  SELECT public."sa_GetNextID"('LeaseReviewCharge'), r."LeaseReviewID", c."ChargeTypeID", c."ReviewTypeID",
         c."ReviewValue", c."ReviewPercentage", c."ServiceTypeID", c."AccountID", c."YearCharge"
  FROM public."LeaseReviewCharge" c
  WHERE c."LeaseReviewID" = previous
    AND NOT EXISTS (SELECT 1 FROM public."LeaseReviewCharge" x
                    WHERE x."LeaseReviewID" = r."LeaseReviewID" AND x."ChargeTypeID" = c."ChargeTypeID")
  ORDER BY c."ChargeTypeID";
END
$$;
COMMENT ON FUNCTION "Lease_CopyPreviousCharge_ByLeaseReviewID"(bigint) IS
  'Copies the charges of the previous review of the lease to a review.';

-- Recalculates the review charges of the given leases (all leases when
-- null), review after review: a percentage review rises from the previous
-- review's amount by its percentage, a CPI review by the index's rise
-- between the two review dates; other types keep their amounts, as does a
-- CPI review without both figures. One statement per review position,
-- across all leases at once.
CREATE OR REPLACE FUNCTION "Lease_ReviewCharge_Recalculate"(
  "LeaseIDs" bigint[])
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  last_position integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT max(n) INTO last_position FROM (
    SELECT count(*) AS n FROM public."LeaseReview" r
    WHERE "Lease_ReviewCharge_Recalculate"."LeaseIDs" IS NULL OR r."LeaseID" = ANY ("Lease_ReviewCharge_Recalculate"."LeaseIDs")
    GROUP BY r."LeaseID") x;
  FOR pos IN 2 .. coalesce(last_position, 0) LOOP
    WITH ranked AS (
      SELECT r."LeaseReviewID", r."LeaseID", r."ReviewDate",
             row_number() OVER (PARTITION BY r."LeaseID" ORDER BY r."ReviewDate", r."LeaseReviewID") AS n
      FROM public."LeaseReview" r
      WHERE "Lease_ReviewCharge_Recalculate"."LeaseIDs" IS NULL
         OR r."LeaseID" = ANY ("Lease_ReviewCharge_Recalculate"."LeaseIDs")),
    pairs AS (
      SELECT cur."LeaseReviewID" AS cur_id, cur."ReviewDate" AS cur_date, prev."LeaseReviewID" AS prev_id,
             prev."ReviewDate" AS prev_date
      FROM ranked cur JOIN ranked prev ON prev."LeaseID" = cur."LeaseID" AND prev.n = cur.n - 1
      WHERE cur.n = pos),
    figures AS (
      SELECT c."LeaseReviewChargeID",
             CASE WHEN c."ReviewTypeID" = 2
                    THEN round(p."ReviewValue" * (1 + coalesce(c."ReviewPercentage", 0) / 100), 4)
                  ELSE round(p."ReviewValue" * public."Lease_CPIIndexOn"(c."ReviewTypeID", pr.cur_date)
                             / public."Lease_CPIIndexOn"(c."ReviewTypeID", pr.prev_date), 4) END AS value
      FROM pairs pr
      JOIN public."LeaseReviewCharge" c ON c."LeaseReviewID" = pr.cur_id
      JOIN public."LeaseReviewCharge" p ON p."LeaseReviewID" = pr.prev_id AND p."ChargeTypeID" = c."ChargeTypeID"
      LEFT JOIN public."LU_ReviewType" t ON t."ReviewTypeID" = c."ReviewTypeID"
      WHERE p."ReviewValue" IS NOT NULL AND (c."ReviewTypeID" = 2 OR coalesce(t."CPI", false)))
    UPDATE public."LeaseReviewCharge" c SET "ReviewValue" = f.value
    FROM figures f
    WHERE c."LeaseReviewChargeID" = f."LeaseReviewChargeID" AND f.value IS NOT NULL
      AND c."ReviewValue" IS DISTINCT FROM f.value;
  END LOOP;
END
$$;
COMMENT ON FUNCTION "Lease_ReviewCharge_Recalculate"(bigint[]) IS
  'Recalculates the percentage and CPI review charges of some leases (all when null), review after review.';

CREATE OR REPLACE FUNCTION "Lease_CalculateReviewCharge_ByLeaseID"(
  "LeaseID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  PERFORM public."Lease_ReviewCharge_Recalculate"(ARRAY["Lease_CalculateReviewCharge_ByLeaseID"."LeaseID"]);
END
$$;
COMMENT ON FUNCTION "Lease_CalculateReviewCharge_ByLeaseID"(bigint) IS 'Recalculates the review charges of a lease.';

CREATE OR REPLACE FUNCTION "Lease_Review_RemoveCharge"(
  "LeaseReviewID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."LeaseReviewCharge" c WHERE c."LeaseReviewID" = "Lease_Review_RemoveCharge"."LeaseReviewID";
END
$$;
COMMENT ON FUNCTION "Lease_Review_RemoveCharge"(bigint) IS 'Removes the charges of a review.';

-- ===========================================================================
-- The summary across a lease's reviews
-- ===========================================================================

-- One row per review and summary field: for each charge of the review its
-- review type ("<charge>Type"), yearly amount ("<charge>Value") and
-- percentage ("<charge>Percent": a percentage review's own, a CPI review's
-- rise), the fields numbered in the order the client shows them. A review
-- without charges has one row without a field. The client lays the fields
-- out as columns, since they depend on the charges.
CREATE OR REPLACE FUNCTION "Lease_ReviewSummary_ByLeaseID"(
  "LeaseID" bigint)
RETURNS TABLE ("LeaseReviewID" bigint, "ReviewDate" date, "ReviewStatusID" integer, "ReviewStatusDesc" varchar,
               "FieldName" varchar, "FieldOrder" integer, "Value" text)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT r."LeaseReviewID", r."ReviewDate", r."ReviewStatusID", s."ReviewStatusDesc",
         (t."ChargeTypeDesc" || f.suffix)::varchar, c."ChargeTypeID" * 3 + f.n,
         CASE f.n WHEN 0 THEN rt."ReviewTypeDesc"::text
                  WHEN 1 THEN c."ReviewValue"::text
                  ELSE (CASE WHEN c."ReviewTypeID" = 2 THEN coalesce(c."ReviewPercentage", 0)
                             ELSE public."Lease_ReviewChargeCPIPercent"(c."LeaseReviewChargeID") END)::text END
  FROM public."LeaseReview" r
  LEFT JOIN public."LU_ReviewStatus" s ON s."ReviewStatusID" = r."ReviewStatusID"
  LEFT JOIN public."LeaseReviewCharge" c ON c."LeaseReviewID" = r."LeaseReviewID"
  LEFT JOIN public."LU_ChargeType" t ON t."ChargeTypeID" = c."ChargeTypeID"
  LEFT JOIN public."LU_ReviewType" rt ON rt."ReviewTypeID" = c."ReviewTypeID"
  LEFT JOIN LATERAL (VALUES (0, 'Type'), (1, 'Value'), (2, 'Percent')) f(n, suffix) ON c."LeaseReviewChargeID" IS NOT NULL
  WHERE r."LeaseID" = "Lease_ReviewSummary_ByLeaseID"."LeaseID"
  ORDER BY r."ReviewDate", r."LeaseReviewID", c."ChargeTypeID" * 3 + f.n
$$;
COMMENT ON FUNCTION "Lease_ReviewSummary_ByLeaseID"(bigint) IS
  'The review summary of a lease as (review, field, value) rows for the client to lay out.';

SELECT "sa_Define_List"('LU_ReviewStatus_All', '"LU_ReviewStatus"', '{ReviewStatusDesc,ReviewStatusID}');
SELECT "sa_Define_List"('LU_ReviewType_All', '"LU_ReviewType"', '{ReviewTypeDesc,ReviewTypeID}');
