-- ---------------------------------------------------------------------------
-- Credit and debit notes of a purchase invoice.
-- ---------------------------------------------------------------------------

-- The invoice just inserted in the form's edit ("ToID"), locked, that is to
-- become a note of another ("FromID"): only a new, blank invoice does,
-- never one already in use. Runs as its caller, the note functions below.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_NewNote"(
  "ToID" bigint,
  "FromID" bigint)
RETURNS "PurchaseInvoice"
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  note public."PurchaseInvoice";
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT i.* INTO note FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_NewNote"."ToID"
    AND i."PurchaseInvoiceID" IS DISTINCT FROM "PurchaseInvoice_NewNote"."FromID"
    AND i."PurchaseInvoiceTypeID" = 1 AND i."ParentID" IS NULL AND NOT i."Approved"
    AND coalesce(i."InvoiceNo", '') = '' AND coalesce(i."Amount", 0) = 0
    AND NOT EXISTS (SELECT 1 FROM public."PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"(i."PurchaseInvoiceID"))
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase invoice % is not a new invoice.', "PurchaseInvoice_NewNote"."ToID"
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN note;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_NewNote"(bigint, bigint) IS
  'The new, blank purchase invoice that is to become a note of another, locked.';

-- Copies an invoice's additional-cost items onto a note, negative on a
-- credit note. Labour and stock lines are not copied: a copy would add
-- hours to the job or move stock. Runs as its caller: the note functions
-- below, or a client under the job lines' own rights.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_CopyAdditionalCosts"(
  "FromID" bigint,
  "ToID" bigint,
  "CreditNote" boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  sign numeric := CASE WHEN coalesce("PurchaseInvoice_CopyAdditionalCosts"."CreditNote", false) THEN -1 ELSE 1 END;
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."JobAdditionalCost" ("JobID", "CostTypeID", "Description", "CostDate", "Qty", "UnitOfMeasure",
                                          "CostPerItem", "CostTaxCodeID", "NetCost", "CostGST", "GrossCost",
                                          "SupplierCompanyID", "PurchaseOrderID", "PurchaseInvoiceID", "ServiceTypeID",
                                          "AccountID", "CostStatusID", "CreditNote", "CreatedBy")
  SELECT l."JobID", l."CostTypeID", l."Description", l."CostDate", l."Qty", l."UnitOfMeasure",
         sign * abs(l."CostPerItem"), l."CostTaxCodeID", sign * abs(l."NetCost"), sign * abs(l."CostGST"),
         sign * abs(l."GrossCost"), l."SupplierCompanyID", l."PurchaseOrderID",
         "PurchaseInvoice_CopyAdditionalCosts"."ToID", l."ServiceTypeID", l."AccountID", l."CostStatusID",
         coalesce("PurchaseInvoice_CopyAdditionalCosts"."CreditNote", false), public."sa_SessionUserID"()
  FROM public."JobAdditionalCost" l
  WHERE l."PurchaseInvoiceID" = "PurchaseInvoice_CopyAdditionalCosts"."FromID"
  ORDER BY l."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CopyAdditionalCosts"(bigint, bigint, boolean) IS
  'Copies a purchase invoice''s additional-cost items onto a note of it.';

-- Makes the blank invoice just inserted in the form's edit ("ToID") a
-- credit note ("CreditNote") or debit note of another ("FromID"): the same
-- supplier, tax rate and amount (a credit note's negative), the source's
-- number as its reference and the source as its parent, and copies of the
-- source's additional-cost items. Runs as the owner for a user holding the
-- note's own right; the note and its items are kept or dropped with the
-- edit.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_CopyLineItem"(
  "FromID" bigint,
  "ToID" bigint,
  "CreditNote" boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  credit boolean := coalesce("PurchaseInvoice_CopyLineItem"."CreditNote", false);
  source public."PurchaseInvoice";
  note public."PurchaseInvoice";
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm',
                                     CASE WHEN credit THEN 'CreateCreditNoteAction' ELSE 'CreateDebitNoteAction' END) THEN
    RAISE EXCEPTION 'You are not allowed to create % notes.', CASE WHEN credit THEN 'credit' ELSE 'debit' END
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT i.* INTO source FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_CopyLineItem"."FromID" AND i."PurchaseInvoiceID" >= 1
    AND i."PurchaseInvoiceStatusID" NOT IN (4, 5)
  FOR SHARE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase invoice % can not have a credit or debit note.', "PurchaseInvoice_CopyLineItem"."FromID"
      USING ERRCODE = 'check_violation';
  END IF;
  note := public."PurchaseInvoice_NewNote"("PurchaseInvoice_CopyLineItem"."ToID", source."PurchaseInvoiceID");
  UPDATE public."PurchaseInvoice" i
  SET "PurchaseInvoiceTypeID" = CASE WHEN credit THEN 2 ELSE 3 END,
      "SupplierCompanyID" = source."SupplierCompanyID",
      "Reference" = source."InvoiceNo",
      "ParentID" = source."PurchaseInvoiceID",
      "Amount" = CASE WHEN credit THEN -source."Amount" ELSE source."Amount" END,
      "TaxRate" = source."TaxRate"
  WHERE i."PurchaseInvoiceID" = note."PurchaseInvoiceID";
  PERFORM public."PurchaseInvoice_CopyAdditionalCosts"(source."PurchaseInvoiceID", note."PurchaseInvoiceID", credit);
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CopyLineItem"(bigint, bigint, boolean) IS
  'Makes a new purchase invoice a credit or debit note of another, with copies of its additional-cost items.';

-- Rejecting an approved invoice under an accounting package that takes no
-- rejection of its own: the blank invoice just inserted in the form's edit
-- ("ToID") becomes its reversing note, a credit note of an invoice or debit
-- note and a debit note of a credit note, numbered as the rejected one with
-- "R", dated today, for minus its amount, with copies of its additional-cost
-- items; the session's user approves it within their limit, and the
-- rejection is logged as handed over. All of it is kept or dropped with the
-- edit's Save or Cancel; the rejected invoice itself is left as it is.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_Reverse"(
  "FromID" bigint,
  "ToID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  source public."PurchaseInvoice";
  note public."PurchaseInvoice";
  user_id bigint := public."sa_SessionUserID"();
  credit boolean;
  approval_limit numeric;
BEGIN
  PERFORM public."PurchaseInvoice_RequireCostRight"('RejectInvoiceAction');
  SELECT i.* INTO source FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_Reverse"."FromID" AND i."Approved"
    AND i."PurchaseInvoiceStatusID" NOT IN (4, 5)
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase invoice % can not be rejected.', "PurchaseInvoice_Reverse"."FromID"
      USING ERRCODE = 'check_violation';
  END IF;
  IF NOT (SELECT c."NeedToSend" FROM public."WebService_CheckStatus"('Purchase Invoice Details',
            'Reject Purchase Invoice', source."PurchaseInvoiceID") c) THEN
    RAISE EXCEPTION 'Purchase invoice % has been rejected already.', source."InvoiceNo"
      USING ERRCODE = 'check_violation';
  END IF;
  IF length(source."InvoiceNo" || 'R') > 20 THEN
    RAISE EXCEPTION 'The reversing note''s number % is longer than 20 characters.', source."InvoiceNo" || 'R'
      USING ERRCODE = 'string_data_right_truncation';
  END IF;
  note := public."PurchaseInvoice_NewNote"("PurchaseInvoice_Reverse"."ToID", source."PurchaseInvoiceID");
  credit := source."PurchaseInvoiceTypeID" IN (1, 3);
  UPDATE public."PurchaseInvoice" i
  SET "PurchaseInvoiceTypeID" = CASE WHEN credit THEN 2 ELSE 3 END,
      "SupplierCompanyID" = source."SupplierCompanyID",
      "InvoiceNo" = source."InvoiceNo" || 'R',
      "Reference" = source."InvoiceNo",
      "ParentID" = source."PurchaseInvoiceID",
      "InvoiceDate" = current_date,
      "Amount" = -source."Amount",
      "TaxRate" = source."TaxRate",
      "InvoiceCalIncGST" = source."InvoiceCalIncGST"
  WHERE i."PurchaseInvoiceID" = note."PurchaseInvoiceID";
  PERFORM public."PurchaseInvoice_CopyAdditionalCosts"(source."PurchaseInvoiceID", note."PurchaseInvoiceID", credit);
  SELECT coalesce(c."ApprovalAmount", 0) INTO approval_limit
  FROM public."sa_User" u JOIN public."CompanyContact" c ON c."CompanyContactID" = u."CompanyContactID"
  WHERE u."UserID" = user_id;
  IF -source."Amount" > coalesce(approval_limit, 0) THEN
    RAISE EXCEPTION 'Can not approve Invoice. Your Approval Limit is too low' USING ERRCODE = 'check_violation';
  END IF;
  UPDATE public."PurchaseInvoice" i
  SET "Approved" = true, "ApprovedBy" = user_id, "ApprovedDate" = localtimestamp,
      "Recommended" = true, "RecommendedBy" = user_id, "RecommendedDate" = localtimestamp
  WHERE i."PurchaseInvoiceID" = note."PurchaseInvoiceID";
  PERFORM public."WebService_UpdateStatus"('Purchase Invoice Details', 'Reject Purchase Invoice',
                                           source."PurchaseInvoiceID", 0);
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_Reverse"(bigint, bigint) IS
  'Makes a new purchase invoice the approved reversing note of a rejected one, for the session''s user.';
