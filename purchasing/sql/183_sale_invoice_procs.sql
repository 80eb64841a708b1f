-- ---------------------------------------------------------------------------
-- The sale invoice form's functions: its row and lines, their lookups, a
-- line's tax, the totals and arrears the server keeps, and the accounting
-- period check.
--
-- The invoice and its lines are written inside the form's edit by the
-- session's own user: the tables' declared rights guard every statement.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LU_SaleInvoiceType_All', '"LU_SaleInvoiceType"', ARRAY['SaleInvoiceTypeID']);
SELECT "sa_Define_List"('LU_SaleInvoiceStatus_All', '"LU_SaleInvoiceStatus"', ARRAY['OrderNo', 'SaleInvoiceStatusID']);
SELECT "sa_Define_List"('LU_TransactionType_All', '"LU_TransactionType"', ARRAY['LinkID']);

-- The form's search: invoices matching up to three filters, newest first.
SELECT "sa_Define_Search"('SaleInvoice_Search', '"SaleInvoiceSearch"',
  'Sale Invoice Details', ARRAY['InvoiceNo', 'SaleInvoiceID'],
  'The sale invoice form''s search: invoices matching up to three filters, by number.');

-- ===========================================================================
-- A line's amounts
-- ===========================================================================

-- A line's tax and totals from one amount typed: the amount without tax
-- (the tax on it, then the total with it) or, with "FromIncTax", the total
-- with tax (the tax within it, then the amount without). The tax goes to the
-- cent by the rounding type (0 nearest, 1 up, 2 down) and the three add up
-- exactly. The program's side is SaleInvoiceLineAmounts.
CREATE OR REPLACE FUNCTION "SaleInvoiceItem_Calculate"(
  "Amount" numeric(19,4),
  "TaxRate" numeric(19,4),
  "FromIncTax" boolean,
  "RoundingType" integer,
  OUT "TotalExcGST" numeric(19,4),
  OUT "GSTAmount" numeric(19,4),
  OUT "TotalIncGST" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  amount_limit CONSTANT numeric := 922337203685477.5807;
  amount numeric := round(coalesce("SaleInvoiceItem_Calculate"."Amount", 0), 4);
  rate numeric := round(coalesce("SaleInvoiceItem_Calculate"."TaxRate", 0), 4);
  rounding integer := coalesce("SaleInvoiceItem_Calculate"."RoundingType", 0);
  tax numeric;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF rounding NOT IN (0, 1, 2) THEN
    RAISE EXCEPTION 'The rounding type % is not known.', rounding USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF NOT (abs(amount) <= amount_limit AND abs(rate) <= amount_limit) THEN
    RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
  IF coalesce("SaleInvoiceItem_Calculate"."FromIncTax", false) THEN
    IF rate = -100 THEN
      RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
    END IF;
    tax := amount - round(round(amount * 100, 4) / (100 + rate), 4);
  ELSE
    tax := round(round(amount * rate, 4) / 100, 4);
  END IF;
  tax := CASE rounding WHEN 1 THEN ceil(tax * 100) / 100 WHEN 2 THEN floor(tax * 100) / 100 ELSE round(tax, 2) END;
  IF coalesce("SaleInvoiceItem_Calculate"."FromIncTax", false) THEN
    "TotalIncGST" := amount;
    "TotalExcGST" := amount - tax;
  ELSE
    "TotalExcGST" := amount;
    "TotalIncGST" := amount + tax;
  END IF;
  "GSTAmount" := tax;
  IF NOT (abs("TotalExcGST") <= amount_limit AND abs("TotalIncGST") <= amount_limit) THEN
    RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
END
$$;

COMMENT ON FUNCTION "SaleInvoiceItem_Calculate"(numeric, numeric, boolean, integer) IS
  'A sale invoice line''s tax and totals from its amount without or with tax.';

-- ===========================================================================
-- The invoice, its lines and its customers
-- ===========================================================================

CREATE OR REPLACE FUNCTION "SaleInvoice_Details_BySaleInvoiceID"(
  "SaleInvoiceID" bigint)
RETURNS SETOF "SaleInvoice"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i.* FROM "SaleInvoice" i WHERE i."SaleInvoiceID" = "SaleInvoice_Details_BySaleInvoiceID"."SaleInvoiceID"
$$;

COMMENT ON FUNCTION "SaleInvoice_Details_BySaleInvoiceID"(bigint) IS 'One sale invoice, edited in place.';

CREATE OR REPLACE FUNCTION "SaleInvoice_Item_BySaleInvoiceID"(
  "SaleInvoiceID" bigint)
RETURNS SETOF "SaleInvoiceItem"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l.* FROM "SaleInvoiceItem" l
  WHERE l."SaleInvoiceID" = "SaleInvoice_Item_BySaleInvoiceID"."SaleInvoiceID"
  ORDER BY l."StartDate" NULLS LAST, l."SaleInvoiceItemID"
$$;

COMMENT ON FUNCTION "SaleInvoice_Item_BySaleInvoiceID"(bigint) IS 'The lines of a sale invoice, edited in place.';

-- The customers (debtors) with what an invoice takes from them: their
-- company, billing address and contact, and the rate of their tax code.
CREATE OR REPLACE FUNCTION "Company_CompanyTenants_All"()
RETURNS TABLE ("CompanyTenantID" integer, "CompanyTenant" varchar(100), "DebtorID" varchar(50),
               "CustomerNumber" varchar(15), "CompanyID" integer, "TaxRate" numeric(18,2),
               "TenantBillingAddressID" integer, "CompanyTenantContactID" integer, "EntityID" varchar(5),
               "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."CompanyTenantID", coalesce(t."CompanyTenant", c."CompanyName")::varchar(100), t."DebtorID",
         t."CustomerNumber", t."CompanyID", coalesce(tc."Rate", 0), t."TenantBillingAddressID",
         t."CompanyTenantContactID", t."EntityID", t."InActive" OR coalesce(c."InActive", false)
  FROM "CompanyTenant" t
  JOIN "Company" c ON c."CompanyID" = t."CompanyID"
  LEFT JOIN "LU_TaxCode" tc ON tc."TaxCodeID" = coalesce(t."TaxCodeID", c."TaxCodeID")
  ORDER BY 2, t."CompanyTenantID"
$$;

COMMENT ON FUNCTION "Company_CompanyTenants_All"() IS
  'Every customer with its company, billing address and contact, and its tax rate.';

-- ===========================================================================
-- What the server keeps
-- ===========================================================================

-- The invoice's totals: the sums of its active lines. Totals and arrears
-- are the server's own columns: these write them as the owner, for the
-- invoice functions that run as it.
CREATE OR REPLACE FUNCTION "SaleInvoice_WriteTotals"(
  "SaleInvoiceID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  UPDATE "SaleInvoice" i
  SET "TotalExcGST" = s.ex, "GSTAmount" = s.tax, "TotalIncGST" = s.inc
  FROM (SELECT coalesce(sum(l."TotalExcGST"), 0) ex, coalesce(sum(l."GSTAmount"), 0) tax,
               coalesce(sum(l."TotalIncGST"), 0) inc
        FROM "SaleInvoiceItem" l
        WHERE l."SaleInvoiceID" = "SaleInvoice_WriteTotals"."SaleInvoiceID" AND NOT l."InActive") s
  WHERE i."SaleInvoiceID" = "SaleInvoice_WriteTotals"."SaleInvoiceID"
    AND (i."TotalExcGST", i."GSTAmount", i."TotalIncGST") IS DISTINCT FROM (s.ex, s.tax, s.inc)
$$;

COMMENT ON FUNCTION "SaleInvoice_WriteTotals"(bigint) IS 'Sums a sale invoice''s active lines into its totals.';

-- What a client's request to work out an invoice's totals or arrears needs
-- of the session's user: the right to change sale invoices, and no other
-- session's edit of the invoice.
CREATE OR REPLACE FUNCTION "SaleInvoice_RequireFiguresChange"(
  "SaleInvoiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_TableRights_Require"('SaleInvoice');
  PERFORM "sa_RecordLock_RequireFree"('public."SaleInvoice"'::regclass, "SaleInvoice_RequireFiguresChange"."SaleInvoiceID");
END
$$;

COMMENT ON FUNCTION "SaleInvoice_RequireFiguresChange"(bigint) IS
  'Refuses a user who may not change a sale invoice, or one another session is editing.';

-- The totals for a client: the invoice form's save, a note's lines.
CREATE OR REPLACE FUNCTION "SaleInvoice_UpdateTotals"(
  "SaleInvoiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "SaleInvoice_RequireFiguresChange"("SaleInvoice_UpdateTotals"."SaleInvoiceID");
  PERFORM "SaleInvoice_WriteTotals"("SaleInvoice_UpdateTotals"."SaleInvoiceID");
END
$$;

COMMENT ON FUNCTION "SaleInvoice_UpdateTotals"(bigint) IS 'Sums a sale invoice''s active lines into its totals.';

-- The customer's arrears on the invoice: what the customer's other approved
-- invoices still owe, by how many days ago they were dated. Written as the
-- owner, for a user who may change the invoice.
CREATE OR REPLACE FUNCTION "SaleInvoice_UpdateArrear"(
  "SaleInvoiceID" bigint)
RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT "SaleInvoice_RequireFiguresChange"("SaleInvoice_UpdateArrear"."SaleInvoiceID");
  UPDATE "SaleInvoice" i
  SET "Arrear30" = a.d30, "Arrear60" = a.d60, "Arrear90" = a.d90, "Arrear" = a.d30 + a.d60 + a.d90
  FROM (SELECT coalesce(sum(o.due) FILTER (WHERE o.age BETWEEN 30 AND 59), 0) d30,
               coalesce(sum(o.due) FILTER (WHERE o.age BETWEEN 60 AND 89), 0) d60,
               coalesce(sum(o.due) FILTER (WHERE o.age >= 90), 0) d90
        FROM (SELECT o."TotalIncGST" - o."PaidAmount" due, current_date - o."InvoiceDate" age
              FROM "SaleInvoice" me
              JOIN "SaleInvoice" o ON o."CompanyTenantID" = me."CompanyTenantID"
              WHERE me."SaleInvoiceID" = "SaleInvoice_UpdateArrear"."SaleInvoiceID"
                AND o."SaleInvoiceID" <> me."SaleInvoiceID" AND o."SaleInvoiceStatusID" = 2) o) a
  WHERE i."SaleInvoiceID" = "SaleInvoice_UpdateArrear"."SaleInvoiceID"
    AND (i."Arrear30", i."Arrear60", i."Arrear90", i."Arrear") IS DISTINCT FROM (a.d30, a.d60, a.d90,
                                                                                a.d30 + a.d60 + a.d90)
$$;

COMMENT ON FUNCTION "SaleInvoice_UpdateArrear"(bigint) IS
  'The customer''s arrears on a sale invoice: its other approved invoices'' amounts due, by age.';

-- ===========================================================================
-- The accounting period
-- ===========================================================================

-- Whether the invoice's date lies in an open period. A financial year that
-- has been closed (made inactive) closes its days; a date outside every
-- year is open. It reads the invoice as the caller's transaction sees it,
-- so an invoice still being inserted is found.
CREATE OR REPLACE FUNCTION "WebServiceOut_CheckSalesFiscalPeriod"(
  "SaleInvoiceID" bigint,
  "IsOpen" INOUT boolean DEFAULT NULL,
  "Result" INOUT integer DEFAULT NULL,
  "Message" INOUT varchar(4000) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice_date date;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT i."InvoiceDate" INTO invoice_date
  FROM "SaleInvoice" i WHERE i."SaleInvoiceID" = "WebServiceOut_CheckSalesFiscalPeriod"."SaleInvoiceID";
  IF NOT FOUND THEN
    "IsOpen" := false;
    "Result" := 1;
    "Message" := format('Sale invoice %s does not exist.', "WebServiceOut_CheckSalesFiscalPeriod"."SaleInvoiceID");
    RETURN;
  END IF;
  "IsOpen" := NOT EXISTS (SELECT 1 FROM "LU_FinancialYear" y
                          WHERE y."InActive" AND invoice_date BETWEEN y."StartDate" AND y."EndDate");
  "Result" := 0;
  "Message" := '';
END
$$;

COMMENT ON FUNCTION "WebServiceOut_CheckSalesFiscalPeriod"(bigint, boolean, integer, varchar) IS
  'Whether a sale invoice''s date lies in an open accounting period.';

-- ===========================================================================
-- The invoice's status
-- ===========================================================================

-- Moves an invoice from one status to the next as the form's commands do,
-- each for a user holding its right: approve (new to approved), delete (new
-- to deleted), undelete (deleted to new) and return (approved or later to
-- returned). Any other move is refused. Runs as the owner, who alone writes
-- the status and the approver.
CREATE OR REPLACE FUNCTION "SaleInvoice_SetStatus"(
  "SaleInvoiceID" bigint,
  "StatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  current_status integer;
  action varchar(50);
  allowed boolean;
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_RecordLock_RequireFree"('public."SaleInvoice"'::regclass, "SaleInvoice_SetStatus"."SaleInvoiceID");
  SELECT i."SaleInvoiceStatusID" INTO current_status
  FROM "SaleInvoice" i WHERE i."SaleInvoiceID" = "SaleInvoice_SetStatus"."SaleInvoiceID"
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Sale invoice % does not exist.', "SaleInvoice_SetStatus"."SaleInvoiceID"
      USING ERRCODE = 'no_data_found';
  END IF;
  CASE "SaleInvoice_SetStatus"."StatusID"
    WHEN 2 THEN action := 'ApproveInvoiceAction'; allowed := current_status = 1;
    WHEN 8 THEN action := 'DeleteInvoiceAction'; allowed := current_status = 1;
    WHEN 1 THEN action := 'UndeleteInvoiceAction'; allowed := current_status = 8;
    WHEN 7 THEN action := 'ReturnInvoiceAction'; allowed := current_status NOT IN (1, 7, 8);
    ELSE allowed := false;
  END CASE;
  IF action IS NOT NULL AND NOT "sa_SessionHasRight"('TSaleInvoiceFrm', action) THEN
    RAISE EXCEPTION 'You are not allowed to change the status of this invoice.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF NOT allowed THEN
    RAISE EXCEPTION 'Sale invoice % can not go from status % to status %.', "SaleInvoice_SetStatus"."SaleInvoiceID",
      current_status, "SaleInvoice_SetStatus"."StatusID" USING ERRCODE = 'check_violation';
  END IF;
  -- What is approved is what its lines come to.
  IF "SaleInvoice_SetStatus"."StatusID" = 2 THEN
    PERFORM "SaleInvoice_WriteTotals"("SaleInvoice_SetStatus"."SaleInvoiceID");
  END IF;
  UPDATE "SaleInvoice" i
  SET "SaleInvoiceStatusID" = "SaleInvoice_SetStatus"."StatusID",
      "ApprovedBy" = CASE WHEN "SaleInvoice_SetStatus"."StatusID" = 2
                          THEN (SELECT u."CompanyContactID" FROM "sa_User" u WHERE u."UserID" = "sa_SessionUserID"())
                          ELSE i."ApprovedBy" END
  WHERE i."SaleInvoiceID" = "SaleInvoice_SetStatus"."SaleInvoiceID";
END
$$;

COMMENT ON FUNCTION "SaleInvoice_SetStatus"(bigint, integer) IS
  'Approves, deletes, undeletes or returns a sale invoice for a user with the right to.';

-- ===========================================================================
-- Lines from other lines and other invoices
-- ===========================================================================

-- Copies an invoice's active lines onto a note made from it: onto a credit
-- note ("CreditNote") negative, onto a debit note positive, each pointing
-- back at the line it copies.
CREATE OR REPLACE FUNCTION "SaleInvoice_CopyLineItem"(
  "FromID" bigint,
  "ToID" bigint,
  "CreditNote" boolean)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "ChargeTypeID", "CompanyTenantID", "SiteID", "StartDate",
                                 "EndDate", "Description", "LabourHours", "TotalExcGST", "GSTAmount", "TotalIncGST",
                                 "TaxCodeID", "AccountID", "ServiceTypeID", "LeaseID", "JobID", "ContractScheduleID",
                                 "ContractMonth", "IssuedToCompanyID", "ControlledBy", "CallerName", "CreditNote",
                                 "ParentID", "CreatedBy")
  SELECT "SaleInvoice_CopyLineItem"."ToID", l."ChargeTypeID", l."CompanyTenantID", l."SiteID", l."StartDate",
         l."EndDate", l."Description", l."LabourHours",
         CASE WHEN "SaleInvoice_CopyLineItem"."CreditNote" THEN -abs(l."TotalExcGST") ELSE abs(l."TotalExcGST") END,
         CASE WHEN "SaleInvoice_CopyLineItem"."CreditNote" THEN -abs(l."GSTAmount") ELSE abs(l."GSTAmount") END,
         CASE WHEN "SaleInvoice_CopyLineItem"."CreditNote" THEN -abs(l."TotalIncGST") ELSE abs(l."TotalIncGST") END,
         l."TaxCodeID", l."AccountID", l."ServiceTypeID", l."LeaseID", l."JobID", l."ContractScheduleID",
         l."ContractMonth", l."IssuedToCompanyID", l."ControlledBy", l."CallerName",
         coalesce("SaleInvoice_CopyLineItem"."CreditNote", false), l."SaleInvoiceItemID", "sa_SessionUserID"()
  FROM "SaleInvoiceItem" l
  WHERE l."SaleInvoiceID" = "SaleInvoice_CopyLineItem"."FromID" AND NOT l."InActive"
  ORDER BY l."SaleInvoiceItemID"
$$;

COMMENT ON FUNCTION "SaleInvoice_CopyLineItem"(bigint, bigint, boolean) IS
  'Copies a sale invoice''s active lines onto a credit note (negative) or a debit note (positive).';

-- The customer's other new invoices, which lines of an invoice may move to.
CREATE OR REPLACE FUNCTION "SaleInvoice_ListSaleInvoice_ByCompanyTenantID"(
  "CompanyTenantID" integer,
  "SaleInvoiceID" bigint)
RETURNS TABLE ("SaleInvoiceID" bigint, "InvoiceNo" varchar(20), "SaleInvoiceTypeID" integer, "InvoiceDate" date,
               "CompanyTenantID" integer, "Description" varchar(8000), "TotalExcGST" numeric(19,4),
               "GSTAmount" numeric(19,4), "TotalIncGST" numeric(19,4), "PaidAmount" numeric(19,4),
               "SaleInvoiceStatusID" integer, "RecordLockedBy" varchar(30))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i."SaleInvoiceID", i."InvoiceNo", i."SaleInvoiceTypeID", i."InvoiceDate", i."CompanyTenantID",
         i."Description", i."TotalExcGST", i."GSTAmount", i."TotalIncGST", i."PaidAmount", i."SaleInvoiceStatusID",
         i."RecordLockedBy"
  FROM "SaleInvoice" i
  WHERE i."CompanyTenantID" = "SaleInvoice_ListSaleInvoice_ByCompanyTenantID"."CompanyTenantID"
    AND i."SaleInvoiceID" <> coalesce("SaleInvoice_ListSaleInvoice_ByCompanyTenantID"."SaleInvoiceID", -1)
    AND i."SaleInvoiceStatusID" = 1 AND i."SaleInvoiceTypeID" <> 2
  ORDER BY i."InvoiceDate" DESC, i."SaleInvoiceID" DESC
$$;

COMMENT ON FUNCTION "SaleInvoice_ListSaleInvoice_ByCompanyTenantID"(integer, bigint) IS
  'A customer''s other new invoices, which lines may move to.';

-- The charges waiting for an invoice of a company's customers that start in
-- a month (1 to 12) of any year, or have no start; "Issue" is the user's
-- tick, a column of the list's own.
CREATE OR REPLACE FUNCTION "SaleInvoice_ListUnInvoiceItem_ByCompanyID"(
  "Month" integer,
  "CompanyID" integer)
RETURNS SETOF "SaleInvoiceUnInvoicedRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."SaleInvoiceItemID", l."CompanyTenantID", l."StartDate", l."EndDate", l."Description", l."LabourHours",
         l."TotalExcGST", l."GSTAmount", l."TotalIncGST", l."JobID", l."LeaseID", false
  FROM "SaleInvoiceItem" l
  JOIN "CompanyTenant" t ON t."CompanyTenantID" = l."CompanyTenantID"
  WHERE l."SaleInvoiceID" IS NULL AND NOT l."InActive"
    AND t."CompanyID" = "SaleInvoice_ListUnInvoiceItem_ByCompanyID"."CompanyID"
    AND (l."StartDate" IS NULL
         OR extract(month FROM l."StartDate") = "SaleInvoice_ListUnInvoiceItem_ByCompanyID"."Month")
  ORDER BY l."StartDate" NULLS LAST, l."SaleInvoiceItemID"
$$;

COMMENT ON FUNCTION "SaleInvoice_ListUnInvoiceItem_ByCompanyID"(integer, integer) IS
  'A company''s customers'' charges not invoiced yet that start in a month.';

-- Puts a charge that waits for an invoice on the invoice, when it is one of
-- the invoice's customer's company's charges and the invoice is new.
CREATE OR REPLACE FUNCTION "SaleInvoice_AttachItem"(
  "SaleInvoiceID" bigint,
  "SaleInvoiceItemID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  UPDATE "SaleInvoiceItem" l SET "SaleInvoiceID" = "SaleInvoice_AttachItem"."SaleInvoiceID"
  FROM "SaleInvoice" i
  JOIN "CompanyTenant" it ON it."CompanyTenantID" = i."CompanyTenantID"
  JOIN "CompanyTenant" lt ON lt."CompanyID" = it."CompanyID"
  WHERE l."SaleInvoiceItemID" = "SaleInvoice_AttachItem"."SaleInvoiceItemID" AND l."SaleInvoiceID" IS NULL
    AND lt."CompanyTenantID" = l."CompanyTenantID"
    AND i."SaleInvoiceID" = "SaleInvoice_AttachItem"."SaleInvoiceID" AND i."SaleInvoiceStatusID" = 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The line % can not be attached to this invoice.', "SaleInvoice_AttachItem"."SaleInvoiceItemID"
      USING ERRCODE = 'check_violation';
  END IF;
END
$$;

COMMENT ON FUNCTION "SaleInvoice_AttachItem"(bigint, bigint) IS
  'Puts a charge of the invoice''s customer''s company that waits for an invoice on a new invoice.';

-- A line typed on an invoice: its amount is the total with tax, split by
-- the tax code's rate and the rounding option.
DROP FUNCTION IF EXISTS "SaleInvoice_CreateNewItem"(bigint, integer, integer, numeric, varchar, varchar, integer,
                                                    integer, integer, integer, integer);
CREATE OR REPLACE FUNCTION "SaleInvoice_CreateNewItem"(
  "SaleInvoiceID" bigint,
  "ServiceTypeID" integer,
  "TaxCodeID" integer,
  "Amount" numeric(18,2),
  "CallerName" varchar(50),
  "Description" varchar(4000),
  "ControlledBy" integer,
  "IssuedToCompanyID" integer,
  "LeaseID" bigint,
  "CompanyTenantID" integer,
  "SiteID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  amounts record;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF coalesce("SaleInvoice_CreateNewItem"."Amount", 0) <= 0 THEN
    RAISE EXCEPTION 'The charge must be greater than zero.' USING ERRCODE = 'check_violation';
  END IF;
  SELECT * INTO amounts
  FROM "SaleInvoiceItem_Calculate"("SaleInvoice_CreateNewItem"."Amount",
                                   (SELECT t."Rate" FROM "LU_TaxCode" t
                                    WHERE t."TaxCodeID" = "SaleInvoice_CreateNewItem"."TaxCodeID"),
                                   true, (SELECT coalesce(p."RoundingType", 0) FROM "Plendrik" p));
  INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "ServiceTypeID", "TaxCodeID", "TotalExcGST", "GSTAmount",
                                 "TotalIncGST", "CallerName", "Description", "ControlledBy", "IssuedToCompanyID",
                                 "LeaseID", "CompanyTenantID", "SiteID", "StartDate", "CreatedBy")
  VALUES ("SaleInvoice_CreateNewItem"."SaleInvoiceID", "SaleInvoice_CreateNewItem"."ServiceTypeID",
          "SaleInvoice_CreateNewItem"."TaxCodeID", amounts."TotalExcGST", amounts."GSTAmount", amounts."TotalIncGST",
          "SaleInvoice_CreateNewItem"."CallerName", "SaleInvoice_CreateNewItem"."Description",
          "SaleInvoice_CreateNewItem"."ControlledBy", "SaleInvoice_CreateNewItem"."IssuedToCompanyID",
          "SaleInvoice_CreateNewItem"."LeaseID", "SaleInvoice_CreateNewItem"."CompanyTenantID",
          "SaleInvoice_CreateNewItem"."SiteID", LOCALTIMESTAMP, "sa_SessionUserID"());
END
$$;

COMMENT ON FUNCTION "SaleInvoice_CreateNewItem"(bigint, integer, integer, numeric, varchar, varchar, integer, integer,
                                                bigint, integer, integer) IS
  'A line typed on a sale invoice, its total with tax split by its tax code.';

-- ===========================================================================
-- The customer
-- ===========================================================================

-- Bills another customer of the same company: the invoice and its lines
-- move to it, for a user with the right to change an invoice's customer.
CREATE OR REPLACE FUNCTION "SaleInvoice_ChangeCustomer"(
  "SaleInvoiceID" bigint,
  "CompanyTenantID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  tenant record;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT "sa_SessionHasRight"('TSaleInvoiceFrm', 'ChangeCustomerAction') THEN
    RAISE EXCEPTION 'You are not allowed to change the customer of an invoice.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT t."CompanyTenantID", t."CompanyID", t."TenantBillingAddressID", t."CompanyTenantContactID" INTO tenant
  FROM "SaleInvoice" i
  JOIN "CompanyTenant" old ON old."CompanyTenantID" = i."CompanyTenantID"
  JOIN "CompanyTenant" t ON t."CompanyID" = old."CompanyID"
  WHERE i."SaleInvoiceID" = "SaleInvoice_ChangeCustomer"."SaleInvoiceID"
    AND t."CompanyTenantID" = "SaleInvoice_ChangeCustomer"."CompanyTenantID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Please select a customer of the invoice''s company.' USING ERRCODE = 'check_violation';
  END IF;
  UPDATE "SaleInvoice" i
  SET "CompanyTenantID" = tenant."CompanyTenantID", "CompanyID" = tenant."CompanyID",
      "CompanyTenantAddressID" = tenant."TenantBillingAddressID",
      "CompanyTenantContactID" = tenant."CompanyTenantContactID"
  WHERE i."SaleInvoiceID" = "SaleInvoice_ChangeCustomer"."SaleInvoiceID";
  UPDATE "SaleInvoiceItem" l SET "CompanyTenantID" = tenant."CompanyTenantID"
  WHERE l."SaleInvoiceID" = "SaleInvoice_ChangeCustomer"."SaleInvoiceID";
END
$$;

COMMENT ON FUNCTION "SaleInvoice_ChangeCustomer"(bigint, integer) IS
  'Bills another customer of the same company with a sale invoice and its lines.';

-- The customer's receivables documents, newest first, with the amount of
-- each as a charge or, for a payment, as a payment: a page of them (rows
-- after PageStart, at most PageSize; all without a size), in the order the
-- dialog's column titles ask for (PageOrder, checked by sa_PageOrderBy),
-- so that a customer of a hundred thousand documents shows at once.
DROP FUNCTION IF EXISTS "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"(integer);
CREATE OR REPLACE FUNCTION "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"(
  "CompanyTenantID" integer,
  "PageStart" integer DEFAULT 0,
  "PageSize" integer DEFAULT NULL,
  "PageOrder" text DEFAULT NULL)
RETURNS SETOF "SaleTransactionRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  order_by text;
  skipped integer := coalesce("SaleInvoice_GetSalesTransactions_ByCompanyTenantID"."PageStart", 0);
BEGIN
  PERFORM "sa_RequireLogin"();
  IF skipped < 0 OR "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"."PageSize" < 0 THEN
    RAISE EXCEPTION 'A page of documents starts and counts from 0.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  order_by := "sa_PageOrderBy"('"SaleTransactionRow"'::regtype,
                               "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"."PageOrder");
  IF order_by IS NULL THEN
    -- Read along the customer's index, newest first.
    RETURN QUERY
    SELECT d."CUSTNMBR", d."DOCNUMBR", d."DOCTYPE", tt."TransactionTypeDesc", d."DOCDATE", d."ORTRXAMT",
           d."CURTRXAM", d."CHEKNMBR",
           (CASE WHEN NOT tt."Payment" THEN round(d."ORTRXAMT", 4) END)::numeric(19,4),
           (CASE WHEN tt."Payment" THEN round(d."ORTRXAMT", 4) END)::numeric(19,4)
    FROM "SaleTransaction" d
    LEFT JOIN "LU_TransactionType" tt ON tt."LinkID" = d."DOCTYPE"
    WHERE d."CompanyTenantID" = "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"."CompanyTenantID"
    ORDER BY d."DOCDATE" DESC, d."SaleTransactionID" DESC
    OFFSET skipped
    LIMIT "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"."PageSize";
    RETURN;
  END IF;
  -- Documents alike in the chosen column stay newest first.
  RETURN QUERY EXECUTE format(
    'SELECT r."CUSTNMBR", r."DOCNUMBR", r."DOCTYPE", r."TransactionTypeDesc", r."DOCDATE", r."ORTRXAMT", '
    '       r."CURTRXAM", r."CHEKNMBR", r."cCharge", r."cPayment" '
    'FROM (SELECT d."CUSTNMBR", d."DOCNUMBR", d."DOCTYPE", tt."TransactionTypeDesc", d."DOCDATE", d."ORTRXAMT", '
    '             d."CURTRXAM", d."CHEKNMBR", '
    '             (CASE WHEN NOT tt."Payment" THEN round(d."ORTRXAMT", 4) END)::numeric(19,4) AS "cCharge", '
    '             (CASE WHEN tt."Payment" THEN round(d."ORTRXAMT", 4) END)::numeric(19,4) AS "cPayment", '
    '             d."SaleTransactionID" '
    '      FROM public."SaleTransaction" d '
    '      LEFT JOIN public."LU_TransactionType" tt ON tt."LinkID" = d."DOCTYPE" '
    '      WHERE d."CompanyTenantID" = $1) r '
    'ORDER BY %s, r."DOCDATE" DESC, r."SaleTransactionID" DESC OFFSET $2 LIMIT $3', order_by)
  USING "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"."CompanyTenantID", skipped,
        "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"."PageSize";
END
$$;

COMMENT ON FUNCTION "SaleInvoice_GetSalesTransactions_ByCompanyTenantID"(integer, integer, integer, text) IS
  'A page of a customer''s receivables documents, newest first or in the order asked, as charges and payments.';

-- What the transactions dialog shows under its columns: the charges and the
-- payments of all the customer's documents, each rounded as the list rounds
-- it; none (nulls) for a customer without documents.
CREATE OR REPLACE FUNCTION "SaleInvoice_GetSalesTransactionTotals_ByCompanyTenantID"(
  "CompanyTenantID" integer)
RETURNS TABLE ("cCharge" numeric(19,4), "cPayment" numeric(19,4))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT CASE WHEN count(*) > 0
              THEN coalesce(sum(round(d."ORTRXAMT", 4)) FILTER (WHERE NOT tt."Payment"), 0)::numeric(19,4) END,
         CASE WHEN count(*) > 0
              THEN coalesce(sum(round(d."ORTRXAMT", 4)) FILTER (WHERE tt."Payment"), 0)::numeric(19,4) END
  FROM "SaleTransaction" d
  LEFT JOIN "LU_TransactionType" tt ON tt."LinkID" = d."DOCTYPE"
  WHERE d."CompanyTenantID" = "SaleInvoice_GetSalesTransactionTotals_ByCompanyTenantID"."CompanyTenantID"
$$;

COMMENT ON FUNCTION "SaleInvoice_GetSalesTransactionTotals_ByCompanyTenantID"(integer) IS
  'The charges and payments of all a customer''s receivables documents.';

-- One customer: its name and company.
CREATE OR REPLACE FUNCTION "Company_TenantDetail_ByCompanyTenantID"(
  "CompanyTenantID" integer)
RETURNS TABLE ("CompanyTenantID" integer, "CompanyTenant" varchar(100), "CompanyID" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."CompanyTenantID", coalesce(t."CompanyTenant", c."CompanyName")::varchar(100), t."CompanyID"
  FROM "CompanyTenant" t
  JOIN "Company" c ON c."CompanyID" = t."CompanyID"
  WHERE t."CompanyTenantID" = "Company_TenantDetail_ByCompanyTenantID"."CompanyTenantID"
$$;

COMMENT ON FUNCTION "Company_TenantDetail_ByCompanyTenantID"(integer) IS 'One customer''s name and company.';

-- Marks a job billed on a sale invoice deleted, for a user of sale invoices
-- removing the job's lines; the job itself is the job form's, so this runs
-- as the owner with those checks.
CREATE OR REPLACE FUNCTION "SaleInvoice_MarkJobDeleted"(
  "JobID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasMainFrmRight"('OpenSaleInvoiceAction') THEN
    RAISE EXCEPTION 'You are not allowed to change sale invoices.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  UPDATE public."Job" j SET "JobDeletedDate" = LOCALTIMESTAMP
  WHERE j."JobID" = "SaleInvoice_MarkJobDeleted"."JobID" AND j."JobDeletedDate" IS NULL
    AND EXISTS (SELECT 1 FROM public."SaleInvoiceItem" l WHERE l."JobID" = j."JobID");
END
$$;

COMMENT ON FUNCTION "SaleInvoice_MarkJobDeleted"(bigint) IS 'Marks a job billed on a sale invoice deleted.';

-- ===========================================================================
-- The monthly run
-- ===========================================================================

-- Makes the calling transaction's monthly run wait for any other run in
-- progress, to its end: as long as a run may take (the program gives it
-- four minutes), not the few seconds a connection waits for a record.
-- Clients may not take the server's advisory locks, so the owner takes
-- this one, of one fixed key, for a user who may run the month or
-- regenerate an invoice.
CREATE OR REPLACE FUNCTION "SaleInvoice_MonthlyRun_TakeTurn"()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
SET lock_timeout = '240s'
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TSaleInvoiceFrm', 'CreateInvoiceAction')
     AND NOT public."sa_SessionHasRight"('TSaleInvoiceFrm', 'RegenerateInvoiceAction') THEN
    RAISE EXCEPTION 'You are not allowed to create the month''s invoices.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('SaleInvoice_CreateMonthlyItems_ByYearMonth', 0));
END
$$;

COMMENT ON FUNCTION "SaleInvoice_MonthlyRun_TakeTurn"() IS
  'Waits for any other monthly run of sale invoices to end, for a user who may run one.';

-- Bills what is due by the end of the month of "InvoiceDate": each job
-- charge (labour, additional cost or stock line) dated in or before that
-- month, each month of a sales contract's schedules up to that month
-- within the contract's dates, and each month of a current lease's charges
-- within its charge period, becomes a line of its customer once, and
-- every such line still waiting goes on a new invoice of its customer dated
-- "InvoiceDate". A second run for the month finds nothing left to bill,
-- also when it runs at the same time: runs take turns, and each source
-- line is billed by one line at most (the indexes "..._Once").
-- "CompanyTenantIDFilter" and "SiteID" narrow the run to one customer or
-- one site. The invoices are made by the session's user, who must hold the
-- right to run it. Every step works on all customers at once, so that ten
-- thousand customers take seconds.
CREATE OR REPLACE FUNCTION "SaleInvoice_MonthlyItems_Make"(
  "InvoiceDate" timestamp,
  "CompanyTenantIDFilter" integer,
  "SiteID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  tenant_filter CONSTANT integer := "SaleInvoice_MonthlyItems_Make"."CompanyTenantIDFilter";
  site_filter CONSTANT integer := "SaleInvoice_MonthlyItems_Make"."SiteID";
  month_end date;
  invoice_date date;
  user_id bigint;
  contact_id integer;
  prefix varchar(10);
  width integer;
  rounding integer;
BEGIN
  PERFORM "sa_RequireLogin"();
  -- Regenerating an invoice bills its one customer again, for every site.
  IF NOT "sa_SessionHasRight"('TSaleInvoiceFrm', 'CreateInvoiceAction')
     AND NOT (tenant_filter IS NOT NULL AND site_filter IS NULL
              AND "sa_SessionHasRight"('TSaleInvoiceFrm', 'RegenerateInvoiceAction')) THEN
    RAISE EXCEPTION 'You are not allowed to create the month''s invoices.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF "SaleInvoice_MonthlyItems_Make"."InvoiceDate" IS NULL
     OR NOT isfinite("SaleInvoice_MonthlyItems_Make"."InvoiceDate") THEN
    RAISE EXCEPTION 'Please enter the invoice date.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  invoice_date := "SaleInvoice_MonthlyItems_Make"."InvoiceDate"::date;
  month_end := (date_trunc('month', invoice_date) + interval '1 month')::date;
  user_id := "sa_SessionUserID"();
  contact_id := (SELECT u."CompanyContactID" FROM "sa_User" u WHERE u."UserID" = user_id);
  rounding := coalesce((SELECT p."RoundingType" FROM "Plendrik" p LIMIT 1), 0);

  -- Runs take turns: a run started while another is billing waits for it
  -- to end, and then sees what it billed.
  PERFORM "SaleInvoice_MonthlyRun_TakeTurn"();

  -- Job charges not billed yet, each as a line of its job's client's first
  -- active customer.
  INSERT INTO "SaleInvoiceItem" ("CompanyTenantID", "SiteID", "StartDate", "EndDate", "Description", "LabourHours",
                                 "TotalExcGST", "GSTAmount", "TotalIncGST", "TaxCodeID", "ServiceTypeID", "AccountID",
                                 "JobID", "JobLabourID", "JobAdditionalCostID", "StorePositionInventoryID",
                                 "CreatedBy")
  SELECT t."CompanyTenantID", j."SiteID", c."StartDate", c."StartDate", coalesce(c."Description", 'Job ' || j."JobID"),
         c."LabourHours", c."TotalExcGST", c."GSTAmount", c."TotalIncGST", c."TaxCodeID", c."ServiceTypeID",
         c."AccountID", j."JobID", c."JobLabourID", c."JobAdditionalCostID", c."StorePositionInventoryID", user_id
  FROM (
    SELECT l."JobID", l."JobLabourID", NULL::bigint, NULL::bigint, l."LabourDate"::date, 'Labour, job ' || l."JobID",
           l."LabourHours", coalesce(l."ChargeExTax", 0), coalesce(l."ChargeTax", 0), l."ChargeIncTax", l."TaxCodeID",
           l."ServiceTypeID", l."AccountID"
    FROM "JobLabour" l
    WHERE l."ChargeIncTax" > 0 AND (l."LabourDate" IS NULL OR l."LabourDate" < month_end)
      AND NOT EXISTS (SELECT 1 FROM "SaleInvoiceItem" s WHERE s."JobLabourID" = l."JobLabourID")
    UNION ALL
    SELECT a."JobID", NULL, a."JobAdditionalCostID", NULL, a."CostDate"::date,
           left(coalesce(a."Description", 'Cost, job ' || a."JobID"), 4000), NULL, coalesce(a."NetCharge", 0),
           coalesce(a."ChargeGST", 0), a."ChargeTotal", a."ChargeTaxCodeID", a."ServiceTypeID", a."AccountID"
    FROM "JobAdditionalCost" a
    WHERE a."JobID" IS NOT NULL AND a."ChargeTotal" > 0 AND (a."CostDate" IS NULL OR a."CostDate" < month_end)
      AND NOT EXISTS (SELECT 1 FROM "SaleInvoiceItem" s WHERE s."JobAdditionalCostID" = a."JobAdditionalCostID")
    UNION ALL
    -- Stock used on the job, charged at its own price.
    SELECT k."JobID", NULL, NULL, k."StorePositionInventoryID", k."DateCreated"::date,
           left(coalesce(i."InventoryDesc", 'Stock') || ', job ' || k."JobID", 4000), NULL,
           coalesce(k."ChargeExTax", 0), coalesce(k."ChargeTax", 0), k."ChargeIncTax",
           coalesce(k."ChargeTaxCodeID", k."TaxCodeID"), k."ServiceTypeID", k."AccountID"
    FROM "StorePositionInventory" k
    LEFT JOIN "Inventory" i ON i."InventoryID" = k."InventoryID"
    WHERE k."JobID" IS NOT NULL AND k."ChargeIncTax" > 0 AND (k."DateCreated" IS NULL OR k."DateCreated" < month_end)
      AND NOT EXISTS (SELECT 1 FROM "SaleInvoiceItem" s
                      WHERE s."StorePositionInventoryID" = k."StorePositionInventoryID")
  ) AS c ("JobID", "JobLabourID", "JobAdditionalCostID", "StorePositionInventoryID", "StartDate", "Description",
          "LabourHours", "TotalExcGST", "GSTAmount", "TotalIncGST", "TaxCodeID", "ServiceTypeID", "AccountID")
  JOIN "Job" j ON j."JobID" = c."JobID" AND j."JobDeletedDate" IS NULL
  JOIN (SELECT ct."CompanyID", min(ct."CompanyTenantID") AS "CompanyTenantID" FROM "CompanyTenant" ct
        WHERE NOT ct."InActive" GROUP BY ct."CompanyID") t ON t."CompanyID" = j."ClientCompanyID"
  WHERE (tenant_filter IS NULL OR t."CompanyTenantID" = tenant_filter)
    AND (site_filter IS NULL OR j."SiteID" = site_filter)
  ORDER BY j."JobID", c."StartDate", c."JobLabourID", c."JobAdditionalCostID", c."StorePositionInventoryID"
  ON CONFLICT DO NOTHING;

  -- The months of sales contracts' schedules not billed yet: month n of a
  -- financial year ("Mn") once its first day is due and within the
  -- contract's dates, as a line of the contract's customer (its client's
  -- first active one when it names none), taxed at the customer's rate.
  INSERT INTO "SaleInvoiceItem" ("CompanyTenantID", "SiteID", "StartDate", "EndDate", "Description", "TotalExcGST",
                                 "GSTAmount", "TotalIncGST", "TaxCodeID", "ServiceTypeID", "AccountID",
                                 "ContractScheduleID", "ContractMonth", "CreatedBy")
  SELECT m."CompanyTenantID", m."SiteID", m.first, (m.first + interval '1 month' - interval '1 day')::date,
         left(coalesce(m."ContractDescription", 'Contract ' || m."ContractID") || ', '
              || coalesce(m."ScheduleDesc", 'schedule ' || m."ScheduleID") || ', ' || to_char(m.first, 'FMMonth YYYY'),
              4000),
         a."TotalExcGST", a."GSTAmount", a."TotalIncGST", m."TaxCodeID", m."ServiceTypeID", m."AccountID",
         m."ContractScheduleID", m.n, user_id
  FROM (
    SELECT cs."ContractScheduleID", k."ContractID", k."ContractDescription", s."ScheduleID", s."ScheduleDesc",
           coalesce(s."SiteID", k."SiteID") AS "SiteID", ct."CompanyTenantID",
           coalesce(ct."TaxCodeID", co."TaxCodeID") AS "TaxCodeID", k."ServiceTypeID", k."AccountID", mo.n,
           (date_trunc('month', y."StartDate") + (mo.n - 1) * interval '1 month')::date AS first,
           (ARRAY[cs."M1", cs."M2", cs."M3", cs."M4", cs."M5", cs."M6", cs."M7", cs."M8", cs."M9", cs."M10",
                  cs."M11", cs."M12"])[mo.n] AS amount,
           k."StartDate", k."FinishDate", k."CancelDate", y."EndDate"
    FROM "Contract" k
    JOIN "ContractSchedule" cs ON cs."ContractID" = k."ContractID" AND NOT cs."InActive"
    JOIN "LU_FinancialYear" y ON y."FinancialYearID" = cs."FinancialYearID"
    JOIN "Schedule" s ON s."ScheduleID" = cs."ScheduleID"
    JOIN "CompanyTenant" ct ON ct."CompanyTenantID" = coalesce(
      k."CompanyTenantID",
      (SELECT min(x."CompanyTenantID") FROM "CompanyTenant" x WHERE x."CompanyID" = k."ClientCompanyID" AND NOT x."InActive"))
    LEFT JOIN "Company" co ON co."CompanyID" = ct."CompanyID"
    CROSS JOIN generate_series(1, 12) AS mo(n)
    WHERE k."SalesContract" AND NOT k."InActive" AND y."StartDate" < month_end
      AND (tenant_filter IS NULL OR ct."CompanyTenantID" = tenant_filter)
  ) m
  CROSS JOIN LATERAL "SaleInvoiceItem_Calculate"(m.amount, (SELECT r."Rate" FROM "LU_TaxCode" r
                                                            WHERE r."TaxCodeID" = m."TaxCodeID"), false, rounding) a
  WHERE m.amount > 0 AND m.first < month_end AND m.first <= m."EndDate"
    AND (m."StartDate" IS NULL OR m.first >= date_trunc('month', m."StartDate"))
    AND (m."FinishDate" IS NULL OR m.first <= m."FinishDate")
    AND (m."CancelDate" IS NULL OR m.first < m."CancelDate")
    AND (site_filter IS NULL OR m."SiteID" = site_filter)
    AND NOT EXISTS (SELECT 1 FROM "SaleInvoiceItem" x
                    WHERE x."ContractScheduleID" = m."ContractScheduleID" AND x."ContractMonth" = m.n
                      AND x."ParentID" IS NULL)
  ORDER BY m."ContractScheduleID", m.n
  ON CONFLICT DO NOTHING;

  -- The months of leases' charges, where leasing is installed: it adds
  -- them as lines of the leases' debtors.
  IF to_regprocedure('public."Lease_MonthlyItems_Add"(date, integer, integer, bigint, integer)') IS NOT NULL THEN
    EXECUTE 'SELECT public."Lease_MonthlyItems_Add"($1, $2, $3, $4, $5)'
      USING month_end, tenant_filter, site_filter, user_id, rounding;
  END IF;

  -- The lines waiting now are what the statistics last saw as none (their
  -- index holds only lines not invoiced yet): planned on that guess, putting
  -- a hundred thousand lines onto ten thousand invoices compared every line
  -- with every customer. Counted afresh, a run over all customers is planned
  -- on what it has to bill.
  IF tenant_filter IS NULL THEN
    ANALYZE public."SaleInvoiceItem";
  END IF;

  -- One new invoice for each customer with lines waiting for the month,
  -- numbered as the form numbers a new invoice: padded to the length set,
  -- as far as the number column allows, a longer key never cut. The lines
  -- go onto it and its totals are theirs, in one statement.
  prefix := coalesce((SELECT p."InvoiceNumberPrefix" FROM "Plendrik" p LIMIT 1), '');
  width := greatest(coalesce((SELECT p."InvoiceNumberLength" FROM "Plendrik" p LIMIT 1), 0), 0);
  WITH customers AS MATERIALIZED (
    SELECT c.*, "sa_GetNextID"('SaleInvoice') AS id
    FROM (SELECT t."CompanyTenantID", t."CompanyID", t."TenantBillingAddressID", t."CompanyTenantContactID",
                 t."EntityID"
          FROM "CompanyTenant" t
          WHERE t."CompanyTenantID" IN (
            SELECT w."CompanyTenantID" FROM "SaleInvoiceItem" w
            WHERE w."SaleInvoiceID" IS NULL AND NOT w."InActive"
              AND (w."JobID" IS NOT NULL OR w."ContractScheduleID" IS NOT NULL
                   OR (w."LeaseID" IS NOT NULL AND w."ChargeTypeID" IS NOT NULL))
              AND (w."StartDate" IS NULL OR w."StartDate" < month_end)
              AND (site_filter IS NULL OR w."SiteID" = site_filter)
              AND (tenant_filter IS NULL OR w."CompanyTenantID" = tenant_filter))
          ORDER BY t."CompanyTenantID") c),
  lines AS (
    UPDATE "SaleInvoiceItem" w SET "SaleInvoiceID" = c.id
    FROM customers c
    WHERE w."CompanyTenantID" = c."CompanyTenantID" AND w."SaleInvoiceID" IS NULL AND NOT w."InActive"
      AND (w."JobID" IS NOT NULL OR w."ContractScheduleID" IS NOT NULL
           OR (w."LeaseID" IS NOT NULL AND w."ChargeTypeID" IS NOT NULL))
      AND (w."StartDate" IS NULL OR w."StartDate" < month_end)
      AND (site_filter IS NULL OR w."SiteID" = site_filter)
    RETURNING w."SaleInvoiceID", w."TotalExcGST", w."GSTAmount", w."TotalIncGST"),
  totals AS (
    SELECT l."SaleInvoiceID", sum(l."TotalExcGST") AS ex, sum(l."GSTAmount") AS tax, sum(l."TotalIncGST") AS inc
    FROM lines l GROUP BY l."SaleInvoiceID")
  INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceTypeID", "SaleInvoiceStatusID", "CompanyID",
                             "CompanyTenantID", "CompanyTenantAddressID", "CompanyTenantContactID", "EntityID",
                             "InvoiceDate", "CreatedBy", "TotalExcGST", "GSTAmount", "TotalIncGST")
  SELECT c.id, prefix || lpad(c.id::text, greatest(least(width, 255, 20 - length(prefix)), length(c.id::text)), '0'),
         1, 1, c."CompanyID", c."CompanyTenantID", c."TenantBillingAddressID", c."CompanyTenantContactID",
         c."EntityID", invoice_date, contact_id, s.ex, s.tax, s.inc
  FROM customers c
  JOIN totals s ON s."SaleInvoiceID" = c.id
  ORDER BY c.id;
END
$$;

COMMENT ON FUNCTION "SaleInvoice_MonthlyItems_Make"(timestamp, integer, integer) IS
  'Bills the job charges and contract months due by the end of a month on new invoices; as the caller.';

-- The monthly run for a client. It runs as the owner, who alone writes the
-- new invoices' totals; the function above checks the user's right.
CREATE OR REPLACE FUNCTION "SaleInvoice_CreateMonthlyItems_ByYearMonth"(
  "InvoiceDate" timestamp,
  "CompanyTenantIDFilter" integer,
  "SiteID" integer)
RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT "SaleInvoice_MonthlyItems_Make"("SaleInvoice_CreateMonthlyItems_ByYearMonth"."InvoiceDate",
                                          "SaleInvoice_CreateMonthlyItems_ByYearMonth"."CompanyTenantIDFilter",
                                          "SaleInvoice_CreateMonthlyItems_ByYearMonth"."SiteID");
$$;

COMMENT ON FUNCTION "SaleInvoice_CreateMonthlyItems_ByYearMonth"(timestamp, integer, integer) IS
  'Bills the job charges and contract months due by the end of a month on new invoices, one for each customer, once.';

-- Deletes a new invoice, takes its lines off so that their charges are due
-- again, and bills its customer's month afresh on a new invoice, all at
-- once, for a user holding the right to regenerate.
CREATE OR REPLACE FUNCTION "SaleInvoice_Regenerate"(
  "SaleInvoiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice record;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT "sa_SessionHasRight"('TSaleInvoiceFrm', 'RegenerateInvoiceAction') THEN
    RAISE EXCEPTION 'You are not allowed to regenerate this invoice.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT i."SaleInvoiceStatusID", i."InvoiceDate", i."CompanyTenantID" INTO invoice
  FROM "SaleInvoice" i WHERE i."SaleInvoiceID" = "SaleInvoice_Regenerate"."SaleInvoiceID"
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Sale invoice % does not exist.', "SaleInvoice_Regenerate"."SaleInvoiceID"
      USING ERRCODE = 'no_data_found';
  END IF;
  IF invoice."SaleInvoiceStatusID" <> 1 OR invoice."CompanyTenantID" IS NULL OR invoice."InvoiceDate" IS NULL THEN
    RAISE EXCEPTION 'Sale invoice % can not be regenerated.', "SaleInvoice_Regenerate"."SaleInvoiceID"
      USING ERRCODE = 'check_violation';
  END IF;
  UPDATE "SaleInvoice" i SET "SaleInvoiceStatusID" = 8
  WHERE i."SaleInvoiceID" = "SaleInvoice_Regenerate"."SaleInvoiceID";
  DELETE FROM "SaleInvoiceItem" l WHERE l."SaleInvoiceID" = "SaleInvoice_Regenerate"."SaleInvoiceID";
  PERFORM "SaleInvoice_WriteTotals"("SaleInvoice_Regenerate"."SaleInvoiceID");
  PERFORM "SaleInvoice_MonthlyItems_Make"(invoice."InvoiceDate"::timestamp, invoice."CompanyTenantID", NULL);
END
$$;

COMMENT ON FUNCTION "SaleInvoice_Regenerate"(bigint) IS
  'Deletes a new sale invoice and bills its customer''s month again, for a user with the right to.';
