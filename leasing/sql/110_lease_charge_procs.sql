-- ---------------------------------------------------------------------------
-- What a lease costs: the yearly amount of each of its charges and of its
-- share of outgoings, and the charge rows the lease form edits with their
-- yearly, monthly and per-area amounts. Each amount is worked out to four
-- decimals once, halves away from zero.
-- ---------------------------------------------------------------------------

-- The yearly amount of one charge of a lease, tax excluded: the charge's
-- own amount, else for rent the lease's initial rent.
CREATE OR REPLACE FUNCTION "Lease_CalculateRentPA_ByLeaseID"(
  "LeaseID" bigint,
  "ChargeTypeID" integer,
  "Rent" INOUT numeric(19,4) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT coalesce(c."AmountPA", CASE WHEN "Lease_CalculateRentPA_ByLeaseID"."ChargeTypeID" = 1 THEN l."RentPA" END, 0)
  INTO "Lease_CalculateRentPA_ByLeaseID"."Rent"
  FROM public."Lease" l
  LEFT JOIN public."LeaseChargeType" c
    ON c."LeaseID" = l."LeaseID" AND c."ChargeTypeID" = "Lease_CalculateRentPA_ByLeaseID"."ChargeTypeID"
  WHERE l."LeaseID" = "Lease_CalculateRentPA_ByLeaseID"."LeaseID";
  "Lease_CalculateRentPA_ByLeaseID"."Rent" := coalesce("Lease_CalculateRentPA_ByLeaseID"."Rent", 0);
END
$$;
COMMENT ON FUNCTION "Lease_CalculateRentPA_ByLeaseID"(bigint, integer, numeric) IS
  'The yearly amount of a charge of a lease, tax excluded.';

-- The lease's yearly share of its outgoings of the financial year under way
-- on a day: each outgoing's budget at the percentage in effect that day
-- (the lease's own before its first change).
CREATE OR REPLACE FUNCTION "Lease_OutgoingPA"(
  "LeaseID" bigint,
  "OnDate" date)
RETURNS numeric(19,4)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT coalesce(round(sum(o."Budget" * coalesce(
           (SELECT c."PercentCharged" FROM public."LeaseOutgoingCharge" c
            WHERE c."LeaseOutgoingID" = o."LeaseOutgoingID" AND c."ChangeDate" <= "Lease_OutgoingPA"."OnDate"
            ORDER BY c."ChangeDate" DESC LIMIT 1), l."PercentOutgoingCharged", 0) / 100), 4), 0)
  FROM public."LeaseOutgoing" o
  JOIN public."Lease" l ON l."LeaseID" = o."LeaseID"
  JOIN public."LU_FinancialYear" y ON y."FinancialYearID" = o."FinancialYearID"
  WHERE o."LeaseID" = "Lease_OutgoingPA"."LeaseID"
    AND "Lease_OutgoingPA"."OnDate" BETWEEN y."StartDate" AND y."EndDate"
$$;
COMMENT ON FUNCTION "Lease_OutgoingPA"(bigint, date) IS
  'A lease''s yearly share of the outgoings of the financial year of a day.';

CREATE OR REPLACE FUNCTION "Lease_CalculateOutgoingPA_ByLeaseID"(
  "LeaseID" bigint,
  "Outgoing" INOUT numeric(19,4) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Lease_CalculateOutgoingPA_ByLeaseID"."Outgoing" :=
    public."Lease_OutgoingPA"("Lease_CalculateOutgoingPA_ByLeaseID"."LeaseID", current_date);
END
$$;
COMMENT ON FUNCTION "Lease_CalculateOutgoingPA_ByLeaseID"(bigint, numeric) IS
  'A lease''s yearly share of the outgoings of the financial year under way.';

-- The review dates a lease's charges show: its last review on or before
-- today and its first after today (null where there is none).
CREATE OR REPLACE FUNCTION "Lease_Review_GetDetail"(
  "LeaseID" bigint)
RETURNS TABLE ("CurrentReview" date, "NextReview" date)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT (SELECT max(r."ReviewDate") FROM public."LeaseReview" r
          WHERE r."LeaseID" = "Lease_Review_GetDetail"."LeaseID" AND r."ReviewDate" <= current_date),
         (SELECT min(r."ReviewDate") FROM public."LeaseReview" r
          WHERE r."LeaseID" = "Lease_Review_GetDetail"."LeaseID" AND r."ReviewDate" > current_date)
$$;
COMMENT ON FUNCTION "Lease_Review_GetDetail"(bigint) IS 'A lease''s current and next review dates.';

CREATE OR REPLACE FUNCTION "Lease_LeaseCharge_ByLeaseID"(
  "LeaseID" bigint)
RETURNS SETOF "LeaseChargeDetail"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."LeaseID", c."ChargeTypeID", c."AmountPA", a.pa, round(a.pa / 12, 4),
         CASE WHEN a.divisor > 0 THEN round(a.pa / a.divisor, 4) ELSE 0 END, rv."CurrentReview", rv."NextReview"
  FROM public."LeaseChargeType" c
  JOIN public."Lease" l ON l."LeaseID" = c."LeaseID"
  CROSS JOIN LATERAL public."Lease_Review_GetDetail"(c."LeaseID") rv
  LEFT JOIN public."SiteTenancy" t ON t."SiteTenancyID" = l."SiteTenancyID"
  CROSS JOIN LATERAL (
    SELECT CASE WHEN c."ChargeTypeID" = 2 THEN public."Lease_OutgoingPA"(c."LeaseID", current_date)
                ELSE coalesce(c."AmountPA", CASE WHEN c."ChargeTypeID" = 1 THEN l."RentPA" END, 0) END AS pa,
           CASE c."ChargeTypeID" WHEN 3 THEN coalesce(t."Storage", 0)
                                 WHEN 6 THEN coalesce(t."OtherSpace", 0)
                                 WHEN 4 THEN CASE WHEN coalesce(l."NoOfCarPark", 0) >= 1 THEN l."NoOfCarPark" * 12
                                                  ELSE 0 END
                                 ELSE coalesce(t."NettAreaSqm", 0) END AS divisor) a
  WHERE c."LeaseID" = "Lease_LeaseCharge_ByLeaseID"."LeaseID"
  ORDER BY c."ChargeTypeID"
$$;
COMMENT ON FUNCTION "Lease_LeaseCharge_ByLeaseID"(bigint) IS
  'The charges of a lease with their amounts a year, a month and per area.';

-- The charge types a charge row of a lease may take: those the lease has
-- no row of yet, and the row's own.
CREATE OR REPLACE FUNCTION "Lease_ListChargeType_ByLeaseID"(
  "LeaseID" bigint,
  "ChargeTypeID" integer)
RETURNS SETOF "LU_ChargeType"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t.* FROM public."LU_ChargeType" t
  WHERE t."ChargeTypeID" IS NOT DISTINCT FROM "Lease_ListChargeType_ByLeaseID"."ChargeTypeID"
     OR NOT EXISTS (SELECT 1 FROM public."LeaseChargeType" c
                    WHERE c."LeaseID" = "Lease_ListChargeType_ByLeaseID"."LeaseID"
                      AND c."ChargeTypeID" = t."ChargeTypeID")
  ORDER BY t."ChargeTypeDesc", t."ChargeTypeID"
$$;
COMMENT ON FUNCTION "Lease_ListChargeType_ByLeaseID"(bigint, integer) IS
  'The charge types a lease''s charge row may take.';

-- Every charge type with its caption: the outgoings carry the financial
-- year of the day (from July to June), "Outgoings (2024 - 2025)".
CREATE OR REPLACE FUNCTION "LU_ChargeType_All"(
  "Today" date DEFAULT NULL)
RETURNS TABLE ("ChargeTypeID" integer, "ChargeTypeDesc" varchar, "NotIncludedForReview" boolean,
               "InActive" boolean, "cChargeType" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."ChargeTypeID", t."ChargeTypeDesc", t."NotIncludedForReview", t."InActive",
         CASE WHEN t."ChargeTypeID" = 2
              THEN format('%s (%s - %s)', t."ChargeTypeDesc", y.n - 1, y.n)
              ELSE t."ChargeTypeDesc" END::varchar
  FROM public."LU_ChargeType" t
  CROSS JOIN LATERAL (
    SELECT extract(year FROM d)::integer + CASE WHEN extract(month FROM d) > 6 THEN 1 ELSE 0 END AS n
    FROM (SELECT coalesce("LU_ChargeType_All"."Today", current_date) AS d) x) y
  ORDER BY t."ChargeTypeDesc", t."ChargeTypeID"
$$;
COMMENT ON FUNCTION "LU_ChargeType_All"(date) IS
  'Every charge type, inactive ones too, by name, the outgoings captioned with the financial year of a day.';
SELECT "sa_Watch_List"('"LU_ChargeType"');

-- Takes a charge type out of a lease's reviews, once reviews are kept.
CREATE OR REPLACE FUNCTION "Lease_RemoveReviewCharge_ByLeaseID"(
  "LeaseID" bigint,
  "ChargeTypeID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_HasTables"('LeaseReview', 'LeaseReviewCharge') THEN
    EXECUTE 'DELETE FROM public."LeaseReviewCharge" c USING public."LeaseReview" r '
            'WHERE c."LeaseReviewID" = r."LeaseReviewID" AND r."LeaseID" = $1 AND c."ChargeTypeID" = $2'
      USING "Lease_RemoveReviewCharge_ByLeaseID"."LeaseID", "Lease_RemoveReviewCharge_ByLeaseID"."ChargeTypeID";
  END IF;
END
$$;
COMMENT ON FUNCTION "Lease_RemoveReviewCharge_ByLeaseID"(bigint, integer) IS
  'Removes a charge type from the reviews of a lease.';
