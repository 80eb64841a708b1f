-- ---------------------------------------------------------------------------
-- The rules of purchasing's documents that the server holds for itself
--
-- Who approved, recommended, entered or made a document, its status and
-- what was paid are written by the server's functions for the session's
-- user, never by a client's own insert or update. An approval stands only
-- while the document is what was approved: its items come to its amount
-- and the approver's limit covers it, checked when the transaction
-- commits, after the row locks have put concurrent sessions in order.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Columns only the server's functions write
-- ===========================================================================

SELECT "sa_Declare_ServerOwnedColumns"('PurchaseInvoice', 'value', 'false', 'Approved', 'Recommended');
SELECT "sa_Declare_ServerOwnedColumns"('PurchaseInvoice', 'value', NULL,
  'ApprovedBy', 'ApprovedDate', 'PreviousApprovedBy', 'RecommendedBy', 'RecommendedDate');
SELECT "sa_Declare_ServerOwnedColumns"('PurchaseInvoice', 'value', '1', 'PurchaseInvoiceStatusID');
SELECT "sa_Declare_ServerOwnedColumns"('PurchaseInvoice', 'session user', NULL, 'EnteredBy');

SELECT "sa_Declare_ServerOwnedColumns"('SaleInvoice', 'value', '1', 'SaleInvoiceStatusID');
SELECT "sa_Declare_ServerOwnedColumns"('SaleInvoice', 'value', NULL, 'ApprovedBy');
SELECT "sa_Declare_ServerOwnedColumns"('SaleInvoice', 'session contact', NULL, 'CreatedBy');
-- Its totals are its lines' sums, its arrears the customer's other
-- invoices' dues: the server works both out.
SELECT "sa_Declare_ServerOwnedColumns"('SaleInvoice', 'value', '0',
  'TotalExcGST', 'GSTAmount', 'TotalIncGST', 'Arrear30', 'Arrear60', 'Arrear90', 'Arrear');

SELECT "sa_Declare_ServerOwnedColumns"('PettyCashClaim', 'value', NULL, 'ApprovedBy', 'RecommendedBy');
SELECT "sa_Declare_ServerOwnedColumns"('PettyCashClaim', 'value', '0', 'PaidAmount');

SELECT "sa_Declare_ServerOwnedColumns"('PurchaseOrder', 'value', '1', 'PurchaseOrderStatusID');
SELECT "sa_Declare_ServerOwnedColumns"('PurchaseOrder', 'value', 'false', 'Paid');
SELECT "sa_Declare_ServerOwnedColumns"('PurchaseOrder', 'session user', NULL, 'CreatedBy');

-- ===========================================================================
-- Documents a client may not delete
-- ===========================================================================

-- Whether a sale invoice has been handed to the accounting package: the
-- package knows it from then on, by its number, whatever its status says.
-- Runs as the owner, who alone reads the requests.
CREATE OR REPLACE FUNCTION "SaleInvoice_HandedToPackage"(
  "SaleInvoiceID" bigint)
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN EXISTS (SELECT 1 FROM public."WebServiceOutgoing" o
                 WHERE o."Operation" IN ('CreateSalesInvoice', 'CreateSalesCredit', 'ReturnSalesInvoice')
                   AND o."RecordID" = "SaleInvoice_HandedToPackage"."SaleInvoiceID");
END
$$;

COMMENT ON FUNCTION "SaleInvoice_HandedToPackage"(bigint) IS
  'Whether a sale invoice has been handed to the accounting package.';

-- A client deletes only a document nothing has happened to yet: not one
-- approved, paid, closed or handed to the accounting package. The server's
-- own functions (the owner) keep their say.
CREATE OR REPLACE FUNCTION "Document_RefuseDelete"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  r jsonb;
BEGIN
  IF public."sa_ServerIsWriting"(TG_RELID) THEN
    RETURN OLD;
  END IF;
  r := pg_catalog.to_jsonb(OLD);
  IF coalesce((r ->> 'Approved')::boolean, false)
     OR coalesce((r ->> 'AmountPaid')::numeric, (r ->> 'PaidAmount')::numeric, 0) <> 0
     OR coalesce((r ->> 'PurchaseInvoiceStatusID')::integer, (r ->> 'SaleInvoiceStatusID')::integer, 1) <> 1
     OR r ->> 'PostedDate' IS NOT NULL
     OR (TG_TABLE_NAME = 'SaleInvoice' AND public."SaleInvoice_HandedToPackage"((r ->> 'SaleInvoiceID')::bigint)) THEN
    RAISE EXCEPTION 'This document can not be deleted: it is approved, paid or closed.' USING ERRCODE = '42501';
  END IF;
  RETURN OLD;
END
$$;

COMMENT ON FUNCTION "Document_RefuseDelete"() IS
  'Refuses a client''s delete of an approved, paid or closed invoice or claim.';

CREATE OR REPLACE TRIGGER "PurchaseInvoice_RefuseDelete" BEFORE DELETE ON "PurchaseInvoice"
FOR EACH ROW EXECUTE FUNCTION "Document_RefuseDelete"();
CREATE OR REPLACE TRIGGER "SaleInvoice_RefuseDelete" BEFORE DELETE ON "SaleInvoice"
FOR EACH ROW EXECUTE FUNCTION "Document_RefuseDelete"();
CREATE OR REPLACE TRIGGER "PettyCashClaim_RefuseDelete" BEFORE DELETE ON "PettyCashClaim"
FOR EACH ROW EXECUTE FUNCTION "Document_RefuseDelete"();

-- ===========================================================================
-- Purchase invoices: the approval checked at commit
-- ===========================================================================

-- The approval limit of a user, by the user's company contact; none is 0.
CREATE OR REPLACE FUNCTION "sa_User_ApprovalLimit"(
  "UserID" bigint)
RETURNS numeric
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT coalesce((SELECT c."ApprovalAmount" FROM public."sa_User" u
                   JOIN public."CompanyContact" c ON c."CompanyContactID" = u."CompanyContactID"
                   WHERE u."UserID" = "sa_User_ApprovalLimit"."UserID"), 0)
$$;

COMMENT ON FUNCTION "sa_User_ApprovalLimit"(bigint) IS 'A user''s approval limit; 0 without one.';

-- An approved invoice at commit: its items must come to its amount and its
-- approver's limit cover the amount's size, else the commit fails. The row
-- lock orders this after any session still changing the invoice.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ApprovalAtCommit"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice public."PurchaseInvoice";
BEGIN
  -- The database tool's own rows (demonstration data) are taken as given.
  IF public."sa_SessionUserID"() IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT * INTO invoice FROM public."PurchaseInvoice" i WHERE i."PurchaseInvoiceID" = NEW."PurchaseInvoiceID"
  FOR UPDATE;
  IF NOT FOUND OR NOT invoice."Approved" THEN
    RETURN NULL;
  END IF;
  IF abs(invoice."Amount") > public."sa_User_ApprovalLimit"(invoice."ApprovedBy") THEN
    RAISE EXCEPTION 'Can not approve Invoice. Your Approval Limit is too low' USING ERRCODE = 'check_violation',
      DETAIL = format('Purchase invoice %s: %s is above its approver''s limit.', invoice."PurchaseInvoiceID",
                      abs(invoice."Amount"));
  END IF;
  IF abs(invoice."Amount") <> abs(public."PurchaseInvoice_ItemTotal"(invoice."PurchaseInvoiceID")) THEN
    RAISE EXCEPTION 'The total of items paid must equal the Invoice Amount before you can save this Invoice'
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ApprovalAtCommit"() IS
  'At commit: an approved purchase invoice''s items equal its amount, within its approver''s limit.';

-- Checked when an approval is given: one given earlier is withdrawn by the
-- changes that would undo it (see "PurchaseInvoice_Guard" and the items'
-- triggers), and a limit lowered later does not take it back.
DROP TRIGGER IF EXISTS "PurchaseInvoice_ApprovalAtCommit" ON "PurchaseInvoice";
CREATE CONSTRAINT TRIGGER "PurchaseInvoice_ApprovalAtCommit"
AFTER INSERT ON "PurchaseInvoice" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW WHEN (NEW."Approved")
EXECUTE FUNCTION "PurchaseInvoice_ApprovalAtCommit"();
DROP TRIGGER IF EXISTS "PurchaseInvoice_ApprovalAtCommit_Given" ON "PurchaseInvoice";
CREATE CONSTRAINT TRIGGER "PurchaseInvoice_ApprovalAtCommit_Given"
AFTER UPDATE ON "PurchaseInvoice" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW WHEN (NEW."Approved" AND (NOT OLD."Approved" OR NEW."ApprovedBy" IS DISTINCT FROM OLD."ApprovedBy"))
EXECUTE FUNCTION "PurchaseInvoice_ApprovalAtCommit"();

-- An item attached, detached or changed: at commit, once any session
-- approving the invoice meanwhile has committed, an approval its items no
-- longer match is withdrawn.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ItemsAtCommit"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice_id bigint;
  invoice public."PurchaseInvoice";
BEGIN
  FOREACH invoice_id IN ARRAY ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN OLD."PurchaseInvoiceID" END,
                                    CASE WHEN TG_OP <> 'DELETE' THEN NEW."PurchaseInvoiceID" END] LOOP
    CONTINUE WHEN invoice_id IS NULL;
    SELECT * INTO invoice FROM public."PurchaseInvoice" i WHERE i."PurchaseInvoiceID" = invoice_id FOR UPDATE;
    IF FOUND AND invoice."Approved"
       AND abs(invoice."Amount") <> abs(public."PurchaseInvoice_ItemTotal"(invoice_id)) THEN
      UPDATE public."PurchaseInvoice" i
      SET "Approved" = false, "PreviousApprovedBy" = i."ApprovedBy", "ApprovedBy" = NULL, "ApprovedDate" = NULL
      WHERE i."PurchaseInvoiceID" = invoice_id;
    END IF;
  END LOOP;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ItemsAtCommit"() IS
  'At commit: withdraws the approval of a purchase invoice whose items no longer equal its amount.';

-- Puts a constraint trigger, deferred to commit, on the lines of a kind of
-- document, for the rows that carry one ("KeyColumn"): three triggers, so
-- that the many lines that belong to none cost nothing.
CREATE OR REPLACE FUNCTION "Document_LinesAtCommit_Declare"(
  "TableName" varchar(128),
  "KeyColumn" varchar(128),
  "FunctionName" varchar(128))
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  t text := "Document_LinesAtCommit_Declare"."TableName";
  k text := "Document_LinesAtCommit_Declare"."KeyColumn";
  f text := "Document_LinesAtCommit_Declare"."FunctionName";
  ops text[] := ARRAY['INSERT', 'UPDATE', 'DELETE'];
  conditions text[] := ARRAY[format('NEW.%I IS NOT NULL', k),
                             format('OLD.%I IS NOT NULL OR NEW.%I IS NOT NULL', k, k),
                             format('OLD.%I IS NOT NULL', k)];
  n integer;
BEGIN
  FOR n IN 1 .. 3 LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON public.%I', t || '_' || f || '_' || ops[n], t);
    EXECUTE format('CREATE CONSTRAINT TRIGGER %I AFTER %s ON public.%I DEFERRABLE INITIALLY DEFERRED '
                   'FOR EACH ROW WHEN (%s) EXECUTE FUNCTION public.%I()',
                   t || '_' || f || '_' || ops[n], ops[n], t, conditions[n], f);
  END LOOP;
END
$$;

COMMENT ON FUNCTION "Document_LinesAtCommit_Declare"(varchar, varchar, varchar) IS
  'Puts a deferred check of a document''s lines on the rows of a table that carry the document.';

SELECT "Document_LinesAtCommit_Declare"(t, 'PurchaseInvoiceID', 'PurchaseInvoice_ItemsAtCommit')
FROM unnest(ARRAY['JobAdditionalCost', 'JobLabour', 'StorePositionInventory']) t;

-- ===========================================================================
-- Petty cash claims: the approval checked at commit
-- ===========================================================================

-- What the lines a claim includes come to, tax included.
CREATE OR REPLACE FUNCTION "PettyCashClaim_LineTotal"(
  "PettyCashClaimID" bigint)
RETURNS numeric
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT coalesce(sum(c."GrossCost"), 0) FROM public."JobAdditionalCost" c
          WHERE c."PettyCashClaimID" = "PettyCashClaim_LineTotal"."PettyCashClaimID");
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_LineTotal"(bigint) IS 'What the lines a petty cash claim includes come to.';

-- An approved claim at commit: the lines it includes come to its amount.
CREATE OR REPLACE FUNCTION "PettyCashClaim_ApprovalAtCommit"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  claim public."PettyCashClaim";
BEGIN
  IF public."sa_SessionUserID"() IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT * INTO claim FROM public."PettyCashClaim" p WHERE p."PettyCashClaimID" = NEW."PettyCashClaimID"
  FOR UPDATE;
  IF FOUND AND claim."Approved"
     AND coalesce(claim."ClaimAmount", 0) <> public."PettyCashClaim_LineTotal"(claim."PettyCashClaimID") THEN
    RAISE EXCEPTION 'The lines included must add up to the amount claimed before the claim is approved.'
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_ApprovalAtCommit"() IS
  'At commit: an approved petty cash claim''s lines add up to its amount.';

DROP TRIGGER IF EXISTS "PettyCashClaim_ApprovalAtCommit" ON "PettyCashClaim";
CREATE CONSTRAINT TRIGGER "PettyCashClaim_ApprovalAtCommit"
AFTER INSERT ON "PettyCashClaim" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW WHEN (NEW."Approved")
EXECUTE FUNCTION "PettyCashClaim_ApprovalAtCommit"();
DROP TRIGGER IF EXISTS "PettyCashClaim_ApprovalAtCommit_Given" ON "PettyCashClaim";
CREATE CONSTRAINT TRIGGER "PettyCashClaim_ApprovalAtCommit_Given"
AFTER UPDATE ON "PettyCashClaim" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW WHEN (NEW."Approved" AND (NOT OLD."Approved" OR NEW."ClaimAmount" IS DISTINCT FROM OLD."ClaimAmount"))
EXECUTE FUNCTION "PettyCashClaim_ApprovalAtCommit"();

-- A line of a claim included, left out or changed: at commit, an approval
-- the lines no longer match is withdrawn, to be given again (by the claim's
-- own trigger, which sees them).
CREATE OR REPLACE FUNCTION "PettyCashClaim_ItemsAtCommit"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  claim_id bigint;
  claim public."PettyCashClaim";
BEGIN
  FOREACH claim_id IN ARRAY ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN OLD."PettyCashClaimID" END,
                                  CASE WHEN TG_OP <> 'DELETE' THEN NEW."PettyCashClaimID" END] LOOP
    CONTINUE WHEN claim_id IS NULL;
    SELECT * INTO claim FROM public."PettyCashClaim" p WHERE p."PettyCashClaimID" = claim_id FOR UPDATE;
    IF FOUND AND claim."Approved"
       AND coalesce(claim."ClaimAmount", 0) <> public."PettyCashClaim_LineTotal"(claim_id) THEN
      UPDATE public."PettyCashClaim" p SET "ClaimAmount" = p."ClaimAmount"
      WHERE p."PettyCashClaimID" = claim_id;
    END IF;
  END LOOP;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_ItemsAtCommit"() IS
  'At commit: withdraws the approval of a petty cash claim whose lines no longer add up to it.';

SELECT "Document_LinesAtCommit_Declare"('JobAdditionalCost', 'PettyCashClaimID', 'PettyCashClaim_ItemsAtCommit');

-- ===========================================================================
-- Sale invoices: lines only while new, totals at commit
-- ===========================================================================

-- The status of a sale invoice, read under a share lock: a session that is
-- approving it holds the row, so a line written meanwhile waits for the
-- approval and then sees it.
CREATE OR REPLACE FUNCTION "SaleInvoice_StatusLocked"(
  "SaleInvoiceID" bigint)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT i."SaleInvoiceStatusID" FROM public."SaleInvoice" i
          WHERE i."SaleInvoiceID" = "SaleInvoice_StatusLocked"."SaleInvoiceID"
          FOR SHARE);
END
$$;

COMMENT ON FUNCTION "SaleInvoice_StatusLocked"(bigint) IS 'A sale invoice''s status, read under a share lock.';

-- A client changes the lines of a new invoice only (or lines not on an
-- invoice yet); those of an approved, returned or deleted one are the
-- server's functions'.
CREATE OR REPLACE FUNCTION "SaleInvoiceItem_OnlyWhileNew"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice_id bigint;
  status integer;
BEGIN
  -- A new line on no invoice yet has nothing to check (the statement has
  -- required the login): the monthly run writes a hundred thousand.
  IF TG_OP = 'INSERT' AND NEW."SaleInvoiceID" IS NULL THEN
    RETURN NEW;
  END IF;
  -- The server's own functions (running as the owner, behind their login
  -- gate) are let through at once, without the whole check for each of the
  -- lines the monthly run puts on its invoices.
  IF pg_catalog.pg_has_role(current_user, (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID),
                            'USAGE')
     OR public."sa_ServerIsWriting"(TG_RELID) THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  FOREACH invoice_id IN ARRAY ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN OLD."SaleInvoiceID" END,
                                    CASE WHEN TG_OP <> 'DELETE' THEN NEW."SaleInvoiceID" END] LOOP
    CONTINUE WHEN invoice_id IS NULL;
    -- An invoice not made yet (the monthly run puts the lines on the key of
    -- the invoice it makes next) can only be made new.
    status := public."SaleInvoice_StatusLocked"(invoice_id);
    IF status IS NOT NULL AND status <> 1 THEN
      RAISE EXCEPTION 'The lines of an invoice that is no longer new can not be changed.'
        USING ERRCODE = '42501';
    END IF;
  END LOOP;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

COMMENT ON FUNCTION "SaleInvoiceItem_OnlyWhileNew"() IS
  'Refuses a client''s change of the lines of a sale invoice that is no longer new.';

CREATE OR REPLACE TRIGGER "SaleInvoiceItem_OnlyWhileNew"
BEFORE INSERT OR UPDATE OR DELETE ON "SaleInvoiceItem"
FOR EACH ROW EXECUTE FUNCTION "SaleInvoiceItem_OnlyWhileNew"();

-- An invoice that is no longer new, or that the accounting package knows,
-- keeps its number, type, customer, date and totals against a client's
-- change; its lines are kept above.
CREATE OR REPLACE FUNCTION "SaleInvoice_KeepIssued"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF (NEW."InvoiceNo", NEW."SaleInvoiceTypeID", NEW."CompanyID", NEW."CompanyTenantID", NEW."InvoiceDate",
      NEW."TotalExcGST", NEW."GSTAmount", NEW."TotalIncGST", NEW."ParentID")
     IS NOT DISTINCT FROM
     (OLD."InvoiceNo", OLD."SaleInvoiceTypeID", OLD."CompanyID", OLD."CompanyTenantID", OLD."InvoiceDate",
      OLD."TotalExcGST", OLD."GSTAmount", OLD."TotalIncGST", OLD."ParentID")
     OR public."sa_ServerIsWriting"(TG_RELID) THEN
    RETURN NEW;
  END IF;
  IF OLD."SaleInvoiceStatusID" <> 1 OR public."SaleInvoice_HandedToPackage"(OLD."SaleInvoiceID") THEN
    RAISE EXCEPTION 'An invoice that is no longer new can not be changed.' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "SaleInvoice_KeepIssued"() IS
  'Refuses a client''s change of what a sale invoice that is no longer new says.';

CREATE OR REPLACE TRIGGER "SaleInvoice_KeepIssued"
BEFORE UPDATE ON "SaleInvoice"
FOR EACH ROW EXECUTE FUNCTION "SaleInvoice_KeepIssued"();

-- ===========================================================================
-- Delivery dockets: a supplier's docket takes that supplier's orders
-- ===========================================================================

CREATE OR REPLACE FUNCTION "DeliveryDocketLine_SupplierOrder"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NEW."PurchaseOrderID" IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM public."DeliveryDocket" d
                     JOIN public."PurchaseOrder" o ON o."SupplierCompanyID" = d."SupplierCompanyID"
                     WHERE d."DeliveryDocketID" = NEW."DeliveryDocketID"
                       AND o."PurchaseOrderID" = NEW."PurchaseOrderID") THEN
    RAISE EXCEPTION 'Purchase order % is not an order of this docket''s supplier.', NEW."PurchaseOrderID"
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "DeliveryDocketLine_SupplierOrder"() IS
  'Refuses a docket line on an order of another supplier than the docket''s.';

CREATE OR REPLACE TRIGGER "DeliveryDocketLine_SupplierOrder"
BEFORE INSERT OR UPDATE OF "PurchaseOrderID", "DeliveryDocketID" ON "DeliveryDocketLine"
FOR EACH ROW EXECUTE FUNCTION "DeliveryDocketLine_SupplierOrder"();
