-- ---------------------------------------------------------------------------
-- A lease's outgoings by financial year: its share of each of its site's
-- outgoings with the dated history of the percentage it pays, what the
-- lease was invoiced for them, and the new-lease fee billed by a job.
-- ---------------------------------------------------------------------------

-- The percentage of an outgoing a lease pays on a day: its last change on
-- or before that day, the lease's own before the first.
CREATE OR REPLACE FUNCTION "Lease_OutgoingPercent"(
  "LeaseOutgoingID" bigint,
  "OnDate" date)
RETURNS numeric(18,4)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT coalesce(
    (SELECT c."PercentCharged" FROM public."LeaseOutgoingCharge" c
     WHERE c."LeaseOutgoingID" = "Lease_OutgoingPercent"."LeaseOutgoingID"
       AND c."ChangeDate" <= "Lease_OutgoingPercent"."OnDate"
     ORDER BY c."ChangeDate" DESC LIMIT 1),
    (SELECT l."PercentOutgoingCharged" FROM public."LeaseOutgoing" o JOIN public."Lease" l USING ("LeaseID")
     WHERE o."LeaseOutgoingID" = "Lease_OutgoingPercent"."LeaseOutgoingID"),
    0)
$$;
COMMENT ON FUNCTION "Lease_OutgoingPercent"(bigint, date) IS
  'The percentage of an outgoing a lease pays on a day.';

-- The outgoings of a lease in a financial year (every year when none is
-- given), by service type: the budget the form edits, and the lease's
-- yearly share at the percentage in effect today.
CREATE OR REPLACE FUNCTION "Lease_Outgoing_ByLeaseID"(
  "LeaseID" bigint,
  "FinancialYearID" bigint DEFAULT NULL)
RETURNS SETOF "LeaseOutgoingRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT o."LeaseOutgoingID", o."ServiceTypeID",
         s."ServiceTypeDesc"::varchar(200), o."Budget",
         round(coalesce(o."Budget", 0) * p.pc / 100, 4)::numeric(19,4), p.pc::numeric(18,4)
  FROM public."LeaseOutgoing" o
  JOIN public."LU_ServiceType" s ON s."ServiceTypeID" = o."ServiceTypeID"
  CROSS JOIN LATERAL (SELECT public."Lease_OutgoingPercent"(o."LeaseOutgoingID", current_date) AS pc) p
  WHERE o."LeaseID" = "Lease_Outgoing_ByLeaseID"."LeaseID"
    AND ("Lease_Outgoing_ByLeaseID"."FinancialYearID" IS NULL
         OR o."FinancialYearID" = "Lease_Outgoing_ByLeaseID"."FinancialYearID")
  ORDER BY s."ServiceTypeDesc", o."LeaseOutgoingID";
END
$$;
COMMENT ON FUNCTION "Lease_Outgoing_ByLeaseID"(bigint, bigint) IS
  'A lease''s outgoings of a financial year with its yearly share of each.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('Lease_Outgoing_ByLeaseID', 'LeaseOutgoing')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

-- The dated percentages of an outgoing, the latest last.
CREATE OR REPLACE FUNCTION "Lease_OutgoingCharge_ByLeaseOutgoingID"(
  "LeaseOutgoingID" bigint)
RETURNS SETOF "LeaseOutgoingCharge"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c.* FROM public."LeaseOutgoingCharge" c
  WHERE c."LeaseOutgoingID" = "Lease_OutgoingCharge_ByLeaseOutgoingID"."LeaseOutgoingID"
  ORDER BY c."ChangeDate", c."LeaseOutgoingChargeID";
END
$$;
COMMENT ON FUNCTION "Lease_OutgoingCharge_ByLeaseOutgoingID"(bigint) IS
  'The dated percentages a lease pays of one of its outgoings.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('Lease_OutgoingCharge_ByLeaseOutgoingID', 'LeaseOutgoingCharge')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

-- What a lease's sale invoices (deleted ones aside) billed for outgoings
-- (lines of a service type) in a financial year, every year when none is
-- given.
CREATE OR REPLACE FUNCTION "Lease_GetOutgoingInvoiced_ByLeaseID"(
  "LeaseID" bigint,
  "FinancialYearID" bigint DEFAULT NULL)
RETURNS TABLE ("TotalExcGST" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem') THEN
    RETURN QUERY SELECT 0::numeric(19,4);
    RETURN;
  END IF;
  RETURN QUERY
  SELECT coalesce(sum(it."TotalExcGST"), 0)::numeric(19,4)
  FROM public."SaleInvoiceItem" it
  JOIN public."SaleInvoice" i ON i."SaleInvoiceID" = it."SaleInvoiceID"
  LEFT JOIN public."LU_FinancialYear" y ON y."FinancialYearID" = "Lease_GetOutgoingInvoiced_ByLeaseID"."FinancialYearID"
  WHERE it."LeaseID" = "Lease_GetOutgoingInvoiced_ByLeaseID"."LeaseID"
    AND it."ServiceTypeID" IS NOT NULL
    AND i."SaleInvoiceStatusID" <> 8
    AND ("Lease_GetOutgoingInvoiced_ByLeaseID"."FinancialYearID" IS NULL
         OR coalesce(it."StartDate"::date, i."InvoiceDate") BETWEEN y."StartDate" AND y."EndDate");
END
$$;
COMMENT ON FUNCTION "Lease_GetOutgoingInvoiced_ByLeaseID"(bigint, bigint) IS
  'What a lease was invoiced for outgoings in a financial year, tax excluded.';

-- The new-lease fee: what the fee's job charges, tax excluded; 0 without
-- a job.
CREATE OR REPLACE FUNCTION "Lease_GetFeeAmount"(
  "JobID" bigint,
  "Fee" INOUT numeric(19,4) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Lease_GetFeeAmount"."Fee" := 0;
  IF "Lease_GetFeeAmount"."JobID" IS NOT NULL THEN
    SELECT coalesce(c."TotalCharge", 0) INTO "Lease_GetFeeAmount"."Fee"
    FROM public."Job_Costs"("Lease_GetFeeAmount"."JobID") c;
  END IF;
  "Lease_GetFeeAmount"."Fee" := coalesce("Lease_GetFeeAmount"."Fee", 0);
END
$$;
COMMENT ON FUNCTION "Lease_GetFeeAmount"(bigint, numeric) IS 'What the job of a new-lease fee charges, tax excluded.';
