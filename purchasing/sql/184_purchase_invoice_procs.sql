-- ---------------------------------------------------------------------------
-- The purchase invoice form's functions: its row and items, its lookups,
-- the supplier's tax rate and due date, the accounting period, and the save
-- that checks the invoice and records its approval.
--
-- The row is written inside the form's edit by the session's own user under
-- the table's declared rights; what it may not decide for itself (approval,
-- recommendation, the status that follows the amount paid, the sign of a
-- credit note) is kept by the guard below.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LU_PurchaseInvoiceType_All', '"LU_PurchaseInvoiceType"', ARRAY['PurchaseInvoiceTypeID']);
SELECT "sa_Define_List"('LU_PurchaseInvoiceStatus_All', '"LU_PurchaseInvoiceStatus"',
                        ARRAY['OrderNo', 'PurchaseInvoiceStatusID']);

SELECT "sa_Define_Search"('PurchaseInvoice_Search', '"PurchaseInvoiceSearch"',
  'Purchase Invoice Details', ARRAY['InvoiceNo', 'PurchaseInvoiceID'],
  'The purchase invoice form''s search: invoices matching up to three filters, by number.');

SELECT "sa_Define_RowsByKey"('PurchaseInvoice_Details_ByPurchaseInvoiceID', '"PurchaseInvoice"', 'PurchaseInvoiceID');

-- ===========================================================================
-- The items
-- ===========================================================================

-- The job lines an invoice pays for: additional costs (1), labour (2) and
-- stock lines (3), read only, each with the fixed price of its job, which
-- the form holds its cost against.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"(
  "PurchaseInvoiceID" bigint)
RETURNS SETOF "PurchaseInvoiceItemRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT i.id, i.kind, i.job, i.po, o."PurchaseOrderNo", i.service, st."ServiceTypeDesc"::varchar(200),
         i.description, s."SiteName"::varchar(200), i.cost_date, i.qty, i.net, i.tax, i.gross, i.per_item,
         j."FixedPrice", i.asset, a."AssetNo"::varchar(50), cs."CostStatusDesc"::varchar(50), i.supplier,
         c."CompanyName"::varchar(200)
  FROM (SELECT l."JobAdditionalCostID" id, 1 kind, l."JobID" job, l."PurchaseOrderID" po, l."ServiceTypeID" service,
               l."Description" description, l."CostDate" cost_date, l."Qty"::numeric(18,4) qty,
               l."NetCost" net, l."CostGST" tax, l."GrossCost" gross, l."CostPerItem" per_item, l."AssetID" asset,
               l."CostStatusID" status, l."SupplierCompanyID" supplier
        FROM public."JobAdditionalCost" l
        WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"."PurchaseInvoiceID"
        UNION ALL
        SELECT l."JobLabourID", 2, l."JobID", l."PurchaseOrderID", l."ServiceTypeID", l."Comment", l."LabourDate",
               l."LabourHours"::numeric(18,4), l."CostExTax", l."CostTax", l."CostIncTax", l."CostRate", NULL,
               l."CostStatusID", l."SupplierCompanyID"
        FROM public."JobLabour" l
        WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"."PurchaseInvoiceID"
        UNION ALL
        -- A stock line may carry its cost without tax alone: its tax code's
        -- rate gives the rest.
        SELECT l."StorePositionInventoryID", 3, l."JobID", l."PurchaseOrderID", l."ServiceTypeID", l."Notes",
               l."DateCreated", coalesce(l."QtyOrdered", abs(l."QtyOnHand")), l."CostExTax", st.tax,
               coalesce(l."CostIncTax", l."CostExTax" + st.tax), l."CostPerItem", NULL, l."CostStatusID", NULL
        FROM public."StorePositionInventory" l
        LEFT JOIN public."LU_TaxCode" t ON t."TaxCodeID" = l."TaxCodeID"
        CROSS JOIN LATERAL (SELECT coalesce(l."CostTax", round(l."CostExTax" * coalesce(t."Rate", 0) / 100, 2)) tax) st
        WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"."PurchaseInvoiceID") i
  LEFT JOIN public."Job" j ON j."JobID" = i.job
  LEFT JOIN public."Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN public."Company" c ON c."CompanyID" = j."ClientCompanyID"
  LEFT JOIN public."PurchaseOrder" o ON o."PurchaseOrderID" = i.po
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = i.service
  LEFT JOIN public."LU_CostStatus" cs ON cs."CostStatusID" = i.status
  LEFT JOIN public."Asset" a ON a."AssetID" = i.asset
  ORDER BY i.kind, i.id
$$;

COMMENT ON FUNCTION "PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"(bigint) IS
  'The job lines a purchase invoice pays for: additional costs, labour and stock lines.';

-- What the items come to as the amount is entered: with tax, the items'
-- totals with tax; without, their amounts without tax plus the invoice's
-- exact rate on the taxed ones, rounded once, to the cent.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ItemTotal"(
  "PurchaseInvoiceID" bigint)
RETURNS numeric(19,4)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice record;
  net numeric := 0;
  gross numeric := 0;
  taxed numeric := 0;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT i."InvoiceCalIncGST", i."TaxRate" INTO invoice
  FROM public."PurchaseInvoice" i WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_ItemTotal"."PurchaseInvoiceID";
  SELECT coalesce(sum(i."NetCost"), 0), coalesce(sum(i."GrossCost"), 0),
         coalesce(sum(i."NetCost") FILTER (WHERE coalesce(i."CostGST", 0) <> 0), 0)
  INTO net, gross, taxed
  FROM public."PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"("PurchaseInvoice_ItemTotal"."PurchaseInvoiceID") i;
  IF coalesce(invoice."InvoiceCalIncGST", true) THEN
    RETURN gross;
  END IF;
  RETURN round(net + taxed * coalesce(invoice."TaxRate", 0) / 100, 2);
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ItemTotal"(bigint) IS
  'What a purchase invoice''s items come to, with or without tax as its amount is entered.';

-- ===========================================================================
-- The row's guard
-- ===========================================================================

-- A credit note's amount is negative however it was typed. The amount paid
-- decides the payment status of an invoice not rejected or deleted, and
-- may not exceed the amount. Only the server's own functions (which run as
-- the owner) record approval and recommendation; a client's change of them
-- is undone. An approved invoice whose amount, supplier, number, date or
-- type changes is no longer approved: it is no longer what was approved.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_Guard"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NEW."PurchaseInvoiceTypeID" = 2 THEN
    NEW."Amount" := -abs(NEW."Amount");
  END IF;
  IF abs(NEW."AmountPaid") > abs(NEW."Amount") THEN
    RAISE EXCEPTION 'The amount paid can not be more than the invoice amount.' USING ERRCODE = 'check_violation';
  END IF;
  IF NEW."PurchaseInvoiceStatusID" NOT IN (4, 5)
     AND (TG_OP = 'INSERT' OR NEW."AmountPaid" IS DISTINCT FROM OLD."AmountPaid"
          OR NEW."Amount" IS DISTINCT FROM OLD."Amount") THEN
    NEW."PurchaseInvoiceStatusID" := CASE WHEN NEW."AmountPaid" = 0 THEN 1
                                          WHEN abs(NEW."AmountPaid") = abs(NEW."Amount") THEN 3 ELSE 2 END;
  END IF;
  IF NOT (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
    IF TG_OP = 'INSERT' THEN
      NEW."Approved" := false;
      NEW."ApprovedBy" := NULL;
      NEW."ApprovedDate" := NULL;
      NEW."PreviousApprovedBy" := NULL;
      NEW."Recommended" := false;
      NEW."RecommendedBy" := NULL;
      NEW."RecommendedDate" := NULL;
    ELSE
      NEW."Approved" := OLD."Approved";
      NEW."ApprovedBy" := OLD."ApprovedBy";
      NEW."ApprovedDate" := OLD."ApprovedDate";
      NEW."PreviousApprovedBy" := OLD."PreviousApprovedBy";
      NEW."Recommended" := OLD."Recommended";
      NEW."RecommendedBy" := OLD."RecommendedBy";
      NEW."RecommendedDate" := OLD."RecommendedDate";
    END IF;
  END IF;
  IF TG_OP = 'UPDATE' AND OLD."Approved" AND NEW."Approved"
     AND (NEW."Amount", NEW."SupplierCompanyID", NEW."InvoiceNo", NEW."InvoiceDate", NEW."PurchaseInvoiceTypeID")
         IS DISTINCT FROM
         (OLD."Amount", OLD."SupplierCompanyID", OLD."InvoiceNo", OLD."InvoiceDate", OLD."PurchaseInvoiceTypeID") THEN
    NEW."Approved" := false;
    NEW."PreviousApprovedBy" := OLD."ApprovedBy";
    NEW."ApprovedBy" := NULL;
    NEW."ApprovedDate" := NULL;
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_Guard"() IS
  'Keeps a purchase invoice''s sign, payment status and approval as the server decides them.';

CREATE OR REPLACE TRIGGER "PurchaseInvoice_Guard"
BEFORE INSERT OR UPDATE ON "PurchaseInvoice"
FOR EACH ROW EXECUTE FUNCTION "PurchaseInvoice_Guard"();

-- An item attached, detached or changed in cost withdraws the approval of
-- the invoices it belongs to (before and after the change). Runs as the
-- owner: whoever may change the line changes what the invoice pays for.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ItemChanged"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  before_cost numeric[];
  after_cost numeric[];
BEGIN
  IF TG_TABLE_NAME = 'JobAdditionalCost' THEN
    IF TG_OP <> 'INSERT' THEN before_cost := ARRAY[OLD."NetCost", OLD."CostGST", OLD."GrossCost"]; END IF;
    IF TG_OP <> 'DELETE' THEN after_cost := ARRAY[NEW."NetCost", NEW."CostGST", NEW."GrossCost"]; END IF;
  ELSE
    IF TG_OP <> 'INSERT' THEN before_cost := ARRAY[OLD."CostExTax", OLD."CostTax", OLD."CostIncTax"]; END IF;
    IF TG_OP <> 'DELETE' THEN after_cost := ARRAY[NEW."CostExTax", NEW."CostTax", NEW."CostIncTax"]; END IF;
  END IF;
  IF TG_OP = 'UPDATE' AND OLD."PurchaseInvoiceID" IS NOT DISTINCT FROM NEW."PurchaseInvoiceID"
     AND before_cost IS NOT DISTINCT FROM after_cost THEN
    RETURN NULL;
  END IF;
  UPDATE public."PurchaseInvoice" i
  SET "Approved" = false, "PreviousApprovedBy" = i."ApprovedBy", "ApprovedBy" = NULL, "ApprovedDate" = NULL
  WHERE i."Approved"
    AND i."PurchaseInvoiceID" IN (CASE WHEN TG_OP <> 'INSERT' THEN OLD."PurchaseInvoiceID" END,
                                  CASE WHEN TG_OP <> 'DELETE' THEN NEW."PurchaseInvoiceID" END);
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ItemChanged"() IS
  'Withdraws the approval of a purchase invoice whose items are attached, detached or change in cost.';

CREATE OR REPLACE TRIGGER "JobAdditionalCost_PurchaseInvoiceItemChanged"
AFTER INSERT OR UPDATE OF "PurchaseInvoiceID", "NetCost", "CostGST", "GrossCost" OR DELETE ON "JobAdditionalCost"
FOR EACH ROW EXECUTE FUNCTION "PurchaseInvoice_ItemChanged"();
CREATE OR REPLACE TRIGGER "JobLabour_PurchaseInvoiceItemChanged"
AFTER INSERT OR UPDATE OF "PurchaseInvoiceID", "CostExTax", "CostTax", "CostIncTax" OR DELETE ON "JobLabour"
FOR EACH ROW EXECUTE FUNCTION "PurchaseInvoice_ItemChanged"();
CREATE OR REPLACE TRIGGER "StorePositionInventory_PurchaseInvoiceItemChanged"
AFTER INSERT OR UPDATE OF "PurchaseInvoiceID", "CostExTax", "CostTax", "CostIncTax" OR DELETE
ON "StorePositionInventory"
FOR EACH ROW EXECUTE FUNCTION "PurchaseInvoice_ItemChanged"();

-- ===========================================================================
-- What the form reads beside the row
-- ===========================================================================

-- The session's user's approval limit; another contact's is not told.
CREATE OR REPLACE FUNCTION "PurcahseInvoice_GetApprovalAmount_ByCompanyContactID"(
  "CompanyContactID" integer,
  "ApprovalAmount" INOUT numeric(18,2) DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT c."ApprovalAmount" INTO "ApprovalAmount"
  FROM public."sa_User" u
  JOIN public."CompanyContact" c ON c."CompanyContactID" = u."CompanyContactID"
  WHERE u."UserID" = public."sa_SessionUserID"()
    AND c."CompanyContactID" = "PurcahseInvoice_GetApprovalAmount_ByCompanyContactID"."CompanyContactID";
END
$$;

COMMENT ON FUNCTION "PurcahseInvoice_GetApprovalAmount_ByCompanyContactID"(integer, numeric) IS
  'The approval limit of the session''s user, asked by the user''s contact.';

CREATE OR REPLACE FUNCTION "Company_GetSupplierTaxRate_BySupplierID"(
  "SupplierCompanyID" integer,
  "TaxRate" INOUT numeric(9,4) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT coalesce(t."Rate", 0) INTO "TaxRate"
  FROM public."Company" c LEFT JOIN public."LU_TaxCode" t ON t."TaxCodeID" = c."TaxCodeID"
  WHERE c."CompanyID" = "Company_GetSupplierTaxRate_BySupplierID"."SupplierCompanyID";
END
$$;

COMMENT ON FUNCTION "Company_GetSupplierTaxRate_BySupplierID"(integer, numeric) IS
  'The rate in per cent of a supplier''s tax code.';

-- The day an invoice falls due: its date plus the supplier's payment term,
-- the date itself without a term.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_GetSupplierPaymentDate"(
  "SupplierID" integer,
  "Date" date,
  "PaymentDate" INOUT date DEFAULT NULL,
  "CreatedDate" timestamp DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "PaymentDate" := "PurchaseInvoice_GetSupplierPaymentDate"."Date"
                   + coalesce((SELECT t."Days" FROM public."Company" c
                               JOIN public."LU_PaymentTerm" t ON t."PaymentTermID" = c."PaymentTermID"
                               WHERE c."CompanyID" = "PurchaseInvoice_GetSupplierPaymentDate"."SupplierID"), 0);
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_GetSupplierPaymentDate"(integer, date, date, timestamp) IS
  'The due date of a supplier''s invoice of a date, by the supplier''s payment term.';

-- The payment terms of a supplier, as the invoice form shows them.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_GetSupplierTerms"(
  "SupplierID" integer,
  "PaymentTermDesc" INOUT varchar DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT t."PaymentTermDesc" INTO "PurchaseInvoice_GetSupplierTerms"."PaymentTermDesc"
  FROM public."Company" c
  JOIN public."LU_PaymentTerm" t ON t."PaymentTermID" = c."PaymentTermID"
  WHERE c."CompanyID" = "PurchaseInvoice_GetSupplierTerms"."SupplierID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_GetSupplierTerms"(integer, varchar) IS 'The payment terms of a supplier.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_GetID_ByInvoiceNo"(
  "InvoiceNo" varchar(50),
  "PurchaseInvoiceID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT i."PurchaseInvoiceID" INTO "PurchaseInvoiceID"
  FROM public."PurchaseInvoice" i WHERE i."InvoiceNo" = "PurchaseInvoice_GetID_ByInvoiceNo"."InvoiceNo"
  ORDER BY i."PurchaseInvoiceID" LIMIT 1;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_GetID_ByInvoiceNo"(varchar, bigint) IS 'The purchase invoice of a number.';

-- Whether the invoice's date lies in an open period: a financial year that
-- has been closed (made inactive) closes its days. Reads the invoice as the
-- caller's transaction sees it.
CREATE OR REPLACE FUNCTION "WebServiceOut_CheckPurchaseFiscalPeriod"(
  "PurchaseInvoiceID" bigint,
  "IsOpen" INOUT boolean DEFAULT NULL,
  "Result" INOUT integer DEFAULT NULL,
  "Message" INOUT varchar(4000) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice_date date;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT i."InvoiceDate" INTO invoice_date
  FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "WebServiceOut_CheckPurchaseFiscalPeriod"."PurchaseInvoiceID";
  IF NOT FOUND THEN
    "IsOpen" := false;
    "Result" := 1;
    "Message" := format('Purchase invoice %s does not exist.',
                        "WebServiceOut_CheckPurchaseFiscalPeriod"."PurchaseInvoiceID");
    RETURN;
  END IF;
  "IsOpen" := NOT EXISTS (SELECT 1 FROM public."LU_FinancialYear" y
                          WHERE y."InActive" AND invoice_date BETWEEN y."StartDate" AND y."EndDate");
  "Result" := 0;
  "Message" := '';
END
$$;

COMMENT ON FUNCTION "WebServiceOut_CheckPurchaseFiscalPeriod"(bigint, boolean, integer, varchar) IS
  'Whether a purchase invoice''s date lies in an open accounting period.';

-- Whether every capital expense among the invoice's items has its asset.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_CheckAssetExistsForCapitalExpense"(
  "PurchaseInvoiceID" bigint,
  "Pass" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Pass" := NOT EXISTS (
    SELECT 1 FROM public."JobAdditionalCost" l
    JOIN public."Account" a ON a."AccountID" = l."AccountID"
    WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_CheckAssetExistsForCapitalExpense"."PurchaseInvoiceID"
      AND a."CapitalExpense" AND l."AssetID" IS NULL);
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CheckAssetExistsForCapitalExpense"(bigint, boolean) IS
  'Whether every capital expense a purchase invoice pays for has become an asset.';

-- ===========================================================================
-- The save and the approval
-- ===========================================================================

-- The end of the form's save, on its connection inside its edit: the items
-- must come to the amount and the invoice's period must be open. Then the
-- session's user approves ("Approve") or recommends it when asked and
-- allowed: approval needs its right, the amount within the user's limit
-- (a credit note never exceeds it) and an asset for every capital expense,
-- and recommends the invoice too. An approved invoice asked no longer to be
-- is unapproved, and its approver kept for a refused hand-over. Runs as the
-- owner to record what the guard keeps from clients, so it checks the
-- save's right itself.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_Save"(
  "PurchaseInvoiceID" bigint,
  "Approve" boolean,
  "Recommend" boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice public."PurchaseInvoice";
  user_id bigint := public."sa_SessionUserID"();
  approval_limit numeric;
  approve boolean := coalesce("PurchaseInvoice_Save"."Approve", false);
  recommend boolean := coalesce("PurchaseInvoice_Save"."Recommend", false);
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'SavePurchaseInvoiceAction') THEN
    RAISE EXCEPTION 'You are not allowed to save purchase invoices.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT * INTO invoice FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_Save"."PurchaseInvoiceID"
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase invoice % does not exist.', "PurchaseInvoice_Save"."PurchaseInvoiceID"
      USING ERRCODE = 'no_data_found';
  END IF;

  IF approve AND NOT invoice."Approved" THEN
    IF NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'ApprovePurchaseInvoiceAction') THEN
      RAISE EXCEPTION 'You are not allowed to approve purchase invoices.' USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NOT (SELECT p."Pass" FROM public."PurchaseInvoice_CheckAssetExistsForCapitalExpense"(invoice."PurchaseInvoiceID") p) THEN
      RAISE EXCEPTION 'Item contain capital expense, you must create an asset for all capital expense before you can approve this Invoice.'
        USING ERRCODE = 'check_violation';
    END IF;
    SELECT coalesce(c."ApprovalAmount", 0) INTO approval_limit
    FROM public."sa_User" u JOIN public."CompanyContact" c ON c."CompanyContactID" = u."CompanyContactID"
    WHERE u."UserID" = user_id;
    -- The limit bounds the size of what is approved, whichever its sign.
    IF abs(invoice."Amount") > coalesce(approval_limit, 0) THEN
      RAISE EXCEPTION 'Can not approve Invoice. Your Approval Limit is too low' USING ERRCODE = 'check_violation';
    END IF;
  END IF;

  IF abs(invoice."Amount") <> abs(public."PurchaseInvoice_ItemTotal"(invoice."PurchaseInvoiceID")) THEN
    RAISE EXCEPTION 'The total of items paid must equal the Invoice Amount before you can save this Invoice'
      USING ERRCODE = 'check_violation';
  END IF;
  IF NOT (SELECT p."IsOpen" FROM public."WebServiceOut_CheckPurchaseFiscalPeriod"(invoice."PurchaseInvoiceID") p) THEN
    RAISE EXCEPTION 'Can not save. Financial period for current invoice date is closed.'
      USING ERRCODE = 'check_violation';
  END IF;

  IF recommend IS DISTINCT FROM invoice."Recommended" AND NOT (approve AND NOT invoice."Approved")
     AND NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'RecommendPurchaseInvoiceAction') THEN
    RAISE EXCEPTION 'You are not allowed to recommend purchase invoices.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF NOT approve AND invoice."Approved"
     AND NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'ApprovePurchaseInvoiceAction') THEN
    RAISE EXCEPTION 'You are not allowed to unapprove purchase invoices.' USING ERRCODE = 'insufficient_privilege';
  END IF;

  UPDATE public."PurchaseInvoice" i
  SET "Approved" = approve,
      "ApprovedBy" = CASE WHEN NOT approve THEN NULL WHEN i."Approved" THEN i."ApprovedBy" ELSE user_id END,
      "ApprovedDate" = CASE WHEN NOT approve THEN NULL WHEN i."Approved" THEN i."ApprovedDate" ELSE localtimestamp END,
      "PreviousApprovedBy" = CASE WHEN i."Approved" AND NOT approve THEN i."ApprovedBy" ELSE i."PreviousApprovedBy" END,
      "Recommended" = recommend OR approve,
      "RecommendedBy" = CASE WHEN NOT (recommend OR approve) THEN NULL WHEN i."Recommended" THEN i."RecommendedBy"
                             ELSE user_id END,
      "RecommendedDate" = CASE WHEN NOT (recommend OR approve) THEN NULL WHEN i."Recommended" THEN i."RecommendedDate"
                               ELSE localtimestamp END,
      "RecordLockedBy" = NULL
  WHERE i."PurchaseInvoiceID" = invoice."PurchaseInvoiceID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_Save"(bigint, boolean, boolean) IS
  'Checks a purchase invoice at its save and records its approval and recommendation by the session''s user.';

-- The transmission's follow-up: the package refused an approval (it is
-- withdrawn) or an unapproval (it goes back to the user who had approved
-- the invoice, the only one it can go back to).
CREATE OR REPLACE FUNCTION "PurchaseInvoice_SetApproved"(
  "PurchaseInvoiceID" bigint,
  "Approved" boolean,
  "UserID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'SavePurchaseInvoiceAction') THEN
    RAISE EXCEPTION 'You are not allowed to change purchase invoices.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  PERFORM public."sa_RecordLock_RequireFree"('public."PurchaseInvoice"'::regclass,
                                             "PurchaseInvoice_SetApproved"."PurchaseInvoiceID");
  IF coalesce("PurchaseInvoice_SetApproved"."Approved", false) THEN
    UPDATE public."PurchaseInvoice" i
    SET "Approved" = true, "ApprovedBy" = i."PreviousApprovedBy", "ApprovedDate" = localtimestamp,
        "PreviousApprovedBy" = NULL
    WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_SetApproved"."PurchaseInvoiceID" AND NOT i."Approved"
      AND i."PreviousApprovedBy" IS NOT DISTINCT FROM "PurchaseInvoice_SetApproved"."UserID"
      AND i."PreviousApprovedBy" IS NOT NULL;
  ELSE
    UPDATE public."PurchaseInvoice" i
    SET "Approved" = false, "PreviousApprovedBy" = i."ApprovedBy", "ApprovedBy" = NULL, "ApprovedDate" = NULL
    WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_SetApproved"."PurchaseInvoiceID" AND i."Approved";
  END IF;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_SetApproved"(bigint, boolean, bigint) IS
  'Withdraws a purchase invoice''s approval, or gives it back to its last approver, after the package refused.';

-- Reject (4: an approved invoice) or delete (5: one not approved) an invoice
-- at once, for a user with the command's right; neither applies to an
-- invoice already rejected or deleted. The row stays.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_SetStatus"(
  "PurchaseInvoiceID" bigint,
  "StatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice public."PurchaseInvoice";
  action varchar(50);
BEGIN
  PERFORM public."sa_RequireLogin"();
  PERFORM public."sa_RecordLock_RequireFree"('public."PurchaseInvoice"'::regclass,
                                             "PurchaseInvoice_SetStatus"."PurchaseInvoiceID");
  SELECT * INTO invoice FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_SetStatus"."PurchaseInvoiceID"
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase invoice % does not exist.', "PurchaseInvoice_SetStatus"."PurchaseInvoiceID"
      USING ERRCODE = 'no_data_found';
  END IF;
  action := CASE "PurchaseInvoice_SetStatus"."StatusID" WHEN 4 THEN 'RejectInvoiceAction'
                                                        WHEN 5 THEN 'DeleteInvoiceAction' END;
  IF action IS NULL OR NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', action) THEN
    RAISE EXCEPTION 'You are not allowed to change the status of this invoice.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF invoice."PurchaseInvoiceStatusID" IN (4, 5)
     OR invoice."Approved" <> ("PurchaseInvoice_SetStatus"."StatusID" = 4) THEN
    RAISE EXCEPTION 'Purchase invoice % can not go from status % to status %.', invoice."PurchaseInvoiceID",
      invoice."PurchaseInvoiceStatusID", "PurchaseInvoice_SetStatus"."StatusID" USING ERRCODE = 'check_violation';
  END IF;
  UPDATE public."PurchaseInvoice" i SET "PurchaseInvoiceStatusID" = "PurchaseInvoice_SetStatus"."StatusID"
  WHERE i."PurchaseInvoiceID" = invoice."PurchaseInvoiceID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_SetStatus"(bigint, integer) IS
  'Rejects an approved purchase invoice or deletes one not approved, for a user with the right to.';

-- ===========================================================================
-- Splitting an item
-- ===========================================================================

-- Splits an amount (without tax) off an additional-cost item of an invoice
-- not approved, inside the invoice's edit: a new line of the same job and
-- invoice carries it with its share of the tax, and the item keeps the
-- rest, so the invoice's items come to what they did. Runs as the owner
-- for a user holding the split's right, not the job form's.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_SplitItem"(
  "FromID" bigint,
  "Amount" numeric(18,2),
  "PurchaseInvoiceID" bigint,
  "JobAdditionalCostID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  item public."JobAdditionalCost";
  amount numeric := round(coalesce("PurchaseInvoice_SplitItem"."Amount", 0), 2);
  tax numeric;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'SplitItemAction') THEN
    RAISE EXCEPTION 'You are not allowed to split invoice items.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT l.* INTO item FROM public."JobAdditionalCost" l
  JOIN public."PurchaseInvoice" i ON i."PurchaseInvoiceID" = l."PurchaseInvoiceID"
  WHERE l."JobAdditionalCostID" = "PurchaseInvoice_SplitItem"."FromID"
    AND l."PurchaseInvoiceID" = "PurchaseInvoice_SplitItem"."PurchaseInvoiceID" AND NOT i."Approved"
  FOR UPDATE OF l;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Item % can not be split on this invoice.', "PurchaseInvoice_SplitItem"."FromID"
      USING ERRCODE = 'check_violation';
  END IF;
  IF amount <= 0 OR amount >= coalesce(item."NetCost", 0) THEN
    RAISE EXCEPTION 'The amount split off must be more than nothing and less than the item''s cost.'
      USING ERRCODE = 'check_violation';
  END IF;
  tax := CASE WHEN coalesce(item."NetCost", 0) = 0 THEN 0
              ELSE round(amount * coalesce(item."CostGST", 0) / item."NetCost", 2) END;
  INSERT INTO public."JobAdditionalCost" ("JobID", "CostTypeID", "Description", "CostDate", "Qty", "UnitOfMeasure",
                                          "CostPerItem", "CostTaxCodeID", "NetCost", "CostGST", "GrossCost",
                                          "SupplierCompanyID", "PurchaseOrderID", "PurchaseInvoiceID", "ServiceTypeID",
                                          "AccountID", "CostStatusID", "CreatedBy")
  VALUES (item."JobID", item."CostTypeID", item."Description", item."CostDate", 1, item."UnitOfMeasure", amount,
          item."CostTaxCodeID", amount, tax, amount + tax, item."SupplierCompanyID", item."PurchaseOrderID",
          item."PurchaseInvoiceID", item."ServiceTypeID", item."AccountID", item."CostStatusID",
          public."sa_SessionUserID"())
  RETURNING "JobAdditionalCost"."JobAdditionalCostID" INTO "PurchaseInvoice_SplitItem"."JobAdditionalCostID";
  UPDATE public."JobAdditionalCost" l
  SET "NetCost" = l."NetCost" - amount, "CostGST" = coalesce(l."CostGST", 0) - tax,
      "GrossCost" = coalesce(l."GrossCost", 0) - amount - tax,
      "CostPerItem" = round((l."NetCost" - amount) / coalesce(nullif(l."Qty", 0), 1), 4)
  WHERE l."JobAdditionalCostID" = item."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_SplitItem"(bigint, numeric, bigint, bigint) IS
  'Splits an amount off an additional-cost item of a purchase invoice not approved onto a new line.';

-- ===========================================================================
-- The orders an invoice pays for
-- ===========================================================================

-- The orders whose job lines (additional costs, labour, stock) an invoice
-- pays for; a cancelled order (3) is finished already and left alone.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_Orders"(
  "PurchaseInvoiceID" bigint)
RETURNS SETOF bigint
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT o."PurchaseOrderID"
  FROM public."PurchaseOrder" o
  WHERE o."PurchaseOrderStatusID" <> 3
    AND o."PurchaseOrderID" IN (
      SELECT l."PurchaseOrderID" FROM public."JobAdditionalCost" l
      WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_Orders"."PurchaseInvoiceID"
      UNION SELECT l."PurchaseOrderID" FROM public."JobLabour" l
      WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_Orders"."PurchaseInvoiceID"
      UNION SELECT l."PurchaseOrderID" FROM public."StorePositionInventory" l
      WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_Orders"."PurchaseInvoiceID")
$$;

COMMENT ON FUNCTION "PurchaseInvoice_Orders"(bigint) IS
  'The purchase orders, not cancelled, whose lines a purchase invoice pays for.';

-- At the invoice's save, inside its edit: each order it pays for is
-- finalised ("Paid") once every line it carries is on an invoice that is
-- neither rejected nor deleted, and open again while one is not. Runs as
-- the owner (orders are not the invoice form's to write), for a user who
-- may save invoices.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_PurchaseOrders_CheckPaid"(
  "PurchaseInvoiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."PurchaseInvoice_RequireCostRight"('SavePurchaseInvoiceAction');
  UPDATE public."PurchaseOrder" o
  SET "Paid" = NOT EXISTS (
        SELECT 1
        FROM (SELECT l."PurchaseInvoiceID" FROM public."JobAdditionalCost" l WHERE l."PurchaseOrderID" = o."PurchaseOrderID"
              UNION ALL
              SELECT l."PurchaseInvoiceID" FROM public."JobLabour" l WHERE l."PurchaseOrderID" = o."PurchaseOrderID"
              UNION ALL
              SELECT l."PurchaseInvoiceID" FROM public."StorePositionInventory" l
              WHERE l."PurchaseOrderID" = o."PurchaseOrderID") line
        LEFT JOIN public."PurchaseInvoice" i ON i."PurchaseInvoiceID" = line."PurchaseInvoiceID"
        WHERE i."PurchaseInvoiceID" IS NULL OR i."PurchaseInvoiceStatusID" IN (4, 5))
  WHERE o."PurchaseOrderID" IN (
    SELECT p FROM public."PurchaseInvoice_Orders"("PurchaseInvoice_PurchaseOrders_CheckPaid"."PurchaseInvoiceID") p);
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_PurchaseOrders_CheckPaid"(bigint) IS
  'Finalises the purchase orders an invoice pays for once all their lines are invoiced.';

-- Before an invoice is rejected or deleted: the orders it pays for are no
-- longer paid. Runs as the owner for a user who may reject or delete it,
-- and only for an invoice that may still be.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ChangePOStatusToUnpaid"(
  "PurchaseInvoiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'RejectInvoiceAction')
          OR public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'DeleteInvoiceAction')) THEN
    RAISE EXCEPTION 'You are not allowed to reject or delete purchase invoices.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."PurchaseInvoice" i
                 WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_ChangePOStatusToUnpaid"."PurchaseInvoiceID"
                   AND i."PurchaseInvoiceStatusID" NOT IN (4, 5)) THEN
    RETURN;
  END IF;
  UPDATE public."PurchaseOrder" o SET "Paid" = false
  WHERE o."Paid" AND o."PurchaseOrderID" IN (
    SELECT p FROM public."PurchaseInvoice_Orders"("PurchaseInvoice_ChangePOStatusToUnpaid"."PurchaseInvoiceID") p);
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ChangePOStatusToUnpaid"(bigint) IS
  'Opens again the purchase orders of an invoice about to be rejected or deleted.';

-- ===========================================================================
-- Assets bought on an invoice
-- ===========================================================================

-- The assets an invoice's additional costs bought, as the caller's
-- transaction sees them.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_Asset_ByPurchaseInvoiceID"(
  "PurchaseInvoiceID" bigint)
RETURNS TABLE ("AssetNo" varchar, "AssetName" varchar, "Barcode" varchar, "Quantity" integer,
               "InstallationDate" date, "SiteName" varchar, "BuildingName" varchar, "Location" varchar,
               "SupplierName" varchar, "AssetID" bigint)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT a."AssetNo"::varchar, a."AssetName"::varchar, a."Barcode"::varchar, a."Quantity", a."InstallationDate"::date,
         s."SiteName"::varchar, b."BuildingName"::varchar, a."Location"::varchar, c."CompanyName"::varchar, a."AssetID"
  FROM public."Asset" a
  LEFT JOIN public."Site" s ON s."SiteID" = a."SiteID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN public."PurchaseInvoice" i ON i."PurchaseInvoiceID" = "PurchaseInvoice_Asset_ByPurchaseInvoiceID"."PurchaseInvoiceID"
  LEFT JOIN public."Company" c ON c."CompanyID" = i."SupplierCompanyID"
  WHERE a."AssetID" IN (SELECT l."AssetID" FROM public."JobAdditionalCost" l
                        WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_Asset_ByPurchaseInvoiceID"."PurchaseInvoiceID")
  ORDER BY a."AssetName", a."AssetID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_Asset_ByPurchaseInvoiceID"(bigint) IS
  'The assets bought with a purchase invoice''s additional costs.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_Asset_GetCount"(
  "PurchaseInvoiceID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT count(DISTINCT l."AssetID")::integer INTO "PurchaseInvoice_Asset_GetCount"."Count"
  FROM public."JobAdditionalCost" l
  WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_Asset_GetCount"."PurchaseInvoiceID" AND l."AssetID" IS NOT NULL;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_Asset_GetCount"(bigint, integer) IS
  'How many assets a purchase invoice''s additional costs bought.';

-- A whole-number program-wide setting of the application; null when unset.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_RequisitionSetting"(
  "SettingName" varchar(50))
RETURNS integer
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  -- Read as any user reads the settings: the stored settings are the
  -- security functions' alone.
  SELECT nullif(CASE WHEN btrim(s."SettingValue") ~ '^[0-9]{1,9}$' THEN btrim(s."SettingValue")::integer END, 0)
  FROM public."sa_ProgramSettings"('Application', "PurchaseInvoice_RequisitionSetting"."SettingName") s
$$;

COMMENT ON FUNCTION "PurchaseInvoice_RequisitionSetting"(varchar) IS
  'A whole-number setting of the capital requisitions (cost type, asset status); null when unset.';

-- The requisition lines of an invoice: its additional costs of the
-- requisition cost type that have no asset yet.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ListRequisitionAsset"(
  "PurchaseInvoiceID" bigint)
RETURNS TABLE ("JobAdditionalCostID" bigint, "AssetID" bigint, "ModelNumber" varchar, "Description" varchar,
               "Qty" numeric, "Total" numeric)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT l."JobAdditionalCostID", l."AssetID", NULL::varchar, left(l."Description", 200)::varchar, l."Qty"::numeric,
         l."NetCost"::numeric
  FROM public."JobAdditionalCost" l
  WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_ListRequisitionAsset"."PurchaseInvoiceID" AND l."AssetID" IS NULL
    AND l."CostTypeID" = public."PurchaseInvoice_RequisitionSetting"('RequisitionCostType')
  ORDER BY l."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ListRequisitionAsset"(bigint) IS
  'The requisition lines of a purchase invoice that have no asset yet.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_CheckAssetRequisitionExists"(
  "PurchaseInvoiceID" bigint,
  "Exists" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "PurchaseInvoice_CheckAssetRequisitionExists"."Exists" := EXISTS (
    SELECT 1 FROM public."PurchaseInvoice_ListRequisitionAsset"("PurchaseInvoice_CheckAssetRequisitionExists"."PurchaseInvoiceID"));
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CheckAssetRequisitionExists"(bigint, boolean) IS
  'Whether a purchase invoice has requisition lines without an asset.';

-- Whether an additional-cost line is charged to a capital-expense account.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_CheckForCapitalExpense"(
  "JobAdditionalCostID" bigint,
  "Capital" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "PurchaseInvoice_CheckForCapitalExpense"."Capital" := EXISTS (
    SELECT 1 FROM public."JobAdditionalCost" l JOIN public."Account" a ON a."AccountID" = l."AccountID"
    WHERE l."JobAdditionalCostID" = "PurchaseInvoice_CheckForCapitalExpense"."JobAdditionalCostID"
      AND a."CapitalExpense");
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CheckForCapitalExpense"(bigint, boolean) IS
  'Whether an additional-cost line is a capital expense.';

-- The additional-cost line that an asset is made for, locked: refused
-- unless the session's user may create assets there, the line is the
-- invoice's (or its supplier's, about to be attached) and has no asset yet.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_AssetLine"(
  "JobAdditionalCostID" bigint,
  "PurchaseInvoiceID" bigint)
RETURNS "JobAdditionalCost"
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  line public."JobAdditionalCost";
BEGIN
  PERFORM public."PurchaseInvoice_RequireCostRight"('CreateAssetAction');
  -- Without an invoice named: a line on one. With one: its line, or an open
  -- line of its supplier being ticked to go on it.
  SELECT l.* INTO line FROM public."JobAdditionalCost" l
  WHERE l."JobAdditionalCostID" = "PurchaseInvoice_AssetLine"."JobAdditionalCostID"
    AND CASE WHEN "PurchaseInvoice_AssetLine"."PurchaseInvoiceID" IS NULL THEN l."PurchaseInvoiceID" IS NOT NULL
             WHEN l."PurchaseInvoiceID" IS NULL THEN l."SupplierCompanyID" = (
               SELECT i."SupplierCompanyID" FROM public."PurchaseInvoice" i
               WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_AssetLine"."PurchaseInvoiceID")
             ELSE l."PurchaseInvoiceID" = "PurchaseInvoice_AssetLine"."PurchaseInvoiceID" END
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Item % is not an additional cost of this invoice.', "PurchaseInvoice_AssetLine"."JobAdditionalCostID"
      USING ERRCODE = 'check_violation';
  END IF;
  IF line."AssetID" IS NOT NULL THEN
    RAISE EXCEPTION 'Can not create asset. Asset already exists for this item.' USING ERRCODE = 'check_violation';
  END IF;
  RETURN line;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_AssetLine"(bigint, bigint) IS
  'The invoiced additional-cost line an asset is to be made for, locked.';

-- "Create Asset": the asset bought on an invoice's additional-cost line,
-- on the site of the line's job, replacing another of that site when asked;
-- the line then carries it. Runs as the caller inside the invoice's edit,
-- so the asset register's and the job's declared rights decide, besides the
-- invoice form's right to create assets.
CREATE OR REPLACE FUNCTION "PurcahseInvoice_CreateAssetCost"(
  "AssetName" varchar(200),
  "AssetSystemID" integer,
  "AssetTypeID" integer,
  "InstallationDate" date,
  "PurchasePrice" numeric(18,2),
  "Quantity" integer,
  "ExpectedLifeYears" integer,
  "DisposeAsset" boolean,
  "DisposedAssetID" bigint,
  "DisposalDate" date,
  "DisposalPrice" numeric(18,2),
  "ModelNumber" varchar(50),
  "SerialNumber" varchar(50),
  "Location" varchar(100),
  "Barcode" varchar(50),
  "JobAdditionalCostID" bigint,
  "PurchaseInvoiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  line public."JobAdditionalCost" := public."PurchaseInvoice_AssetLine"(
    "PurcahseInvoice_CreateAssetCost"."JobAdditionalCostID", "PurcahseInvoice_CreateAssetCost"."PurchaseInvoiceID");
  asset_id bigint;
BEGIN
  SELECT c."AssetID" INTO asset_id
  FROM public."Asset_CreateFromPurchase"(
    "PurcahseInvoice_CreateAssetCost"."AssetName", "PurcahseInvoice_CreateAssetCost"."AssetSystemID",
    "PurcahseInvoice_CreateAssetCost"."AssetTypeID", "PurcahseInvoice_CreateAssetCost"."InstallationDate",
    "PurcahseInvoice_CreateAssetCost"."PurchasePrice", "PurcahseInvoice_CreateAssetCost"."Quantity",
    "PurcahseInvoice_CreateAssetCost"."ExpectedLifeYears", "PurcahseInvoice_CreateAssetCost"."DisposeAsset",
    "PurcahseInvoice_CreateAssetCost"."DisposedAssetID", "PurcahseInvoice_CreateAssetCost"."DisposalDate",
    "PurcahseInvoice_CreateAssetCost"."DisposalPrice", "PurcahseInvoice_CreateAssetCost"."ModelNumber",
    "PurcahseInvoice_CreateAssetCost"."SerialNumber", "PurcahseInvoice_CreateAssetCost"."Location",
    "PurcahseInvoice_CreateAssetCost"."Barcode",
    (SELECT j."SiteID" FROM public."Job" j WHERE j."JobID" = line."JobID")) c;
  UPDATE public."JobAdditionalCost" l SET "AssetID" = asset_id
  WHERE l."JobAdditionalCostID" = line."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "PurcahseInvoice_CreateAssetCost"(varchar, integer, integer, date, numeric, integer, integer,
                                                      boolean, bigint, date, numeric, varchar, varchar, varchar,
                                                      varchar, bigint, bigint) IS
  'Makes the asset bought on an invoiced additional-cost line, on its job''s site, and links the line to it.';

-- A requisition line's asset: named by the line, on its job's site, with
-- the requisition's asset status (the default status without one), its
-- price and quantity; the line then carries it. Runs as the caller, as
-- "Create Asset" does.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_CreateRequisitionAssetForCostItem"(
  "JobAdditionalCostID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  line public."JobAdditionalCost" :=
    public."PurchaseInvoice_AssetLine"("PurchaseInvoice_CreateRequisitionAssetForCostItem"."JobAdditionalCostID", NULL);
  asset_id bigint := (SELECT n."IDValue" FROM public."sa_GetNextID"('Asset') n);
BEGIN
  IF line."CostTypeID" IS DISTINCT FROM public."PurchaseInvoice_RequisitionSetting"('RequisitionCostType') THEN
    RAISE EXCEPTION 'Item % is not a requisition line.', line."JobAdditionalCostID" USING ERRCODE = 'check_violation';
  END IF;
  INSERT INTO public."Asset" ("AssetID", "AssetName", "SiteID", "InstallationDate", "PurchasePrice", "Quantity",
                              "Requisition", "AssetStatusID")
  SELECT asset_id, coalesce(nullif(left(line."Description", 200), ''), 'Requisition item ' || line."JobAdditionalCostID"),
         j."SiteID", coalesce(line."CostDate"::date, current_date), line."NetCost",
         greatest(coalesce(line."Qty", 1), 1)::integer, true,
         coalesce(public."PurchaseInvoice_RequisitionSetting"('RequisitionAssetStatus'), public."Asset_DefaultStatusID"())
  FROM (SELECT 1) one LEFT JOIN public."Job" j ON j."JobID" = line."JobID";
  UPDATE public."JobAdditionalCost" l SET "AssetID" = asset_id
  WHERE l."JobAdditionalCostID" = line."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CreateRequisitionAssetForCostItem"(bigint) IS
  'Makes the asset of an invoiced requisition line and links the line to it.';
