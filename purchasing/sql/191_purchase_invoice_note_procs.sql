-- ---------------------------------------------------------------------------
-- Credit and debit notes of a purchase invoice.
-- ---------------------------------------------------------------------------

-- Makes the blank invoice just inserted in the form's edit ("ToID") a
-- credit note ("CreditNote") or debit note of another ("FromID"): the same
-- supplier, tax rate and amount (a credit note's negative), the source's
-- number as its reference and the source as its parent, and copies of the
-- source's additional-cost items, negative on a credit note. Labour and
-- stock lines are not copied: a copy would add hours to the job or move
-- stock. Runs as the owner for a user holding the note's own right; the
-- note and its items are kept or dropped with the edit.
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
  sign numeric := CASE WHEN coalesce("PurchaseInvoice_CopyLineItem"."CreditNote", false) THEN -1 ELSE 1 END;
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
  -- Only a new, blank invoice becomes the note: never one already in use.
  SELECT i.* INTO note FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_CopyLineItem"."ToID"
    AND i."PurchaseInvoiceID" <> source."PurchaseInvoiceID"
    AND i."PurchaseInvoiceTypeID" = 1 AND i."ParentID" IS NULL AND NOT i."Approved"
    AND coalesce(i."InvoiceNo", '') = '' AND coalesce(i."Amount", 0) = 0
    AND NOT EXISTS (SELECT 1 FROM public."PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"(i."PurchaseInvoiceID"))
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase invoice % is not a new invoice.', "PurchaseInvoice_CopyLineItem"."ToID"
      USING ERRCODE = 'check_violation';
  END IF;
  UPDATE public."PurchaseInvoice" i
  SET "PurchaseInvoiceTypeID" = CASE WHEN credit THEN 2 ELSE 3 END,
      "SupplierCompanyID" = source."SupplierCompanyID",
      "Reference" = source."InvoiceNo",
      "ParentID" = source."PurchaseInvoiceID",
      "Amount" = CASE WHEN credit THEN -source."Amount" ELSE source."Amount" END,
      "TaxRate" = source."TaxRate"
  WHERE i."PurchaseInvoiceID" = note."PurchaseInvoiceID";
  INSERT INTO public."JobAdditionalCost" ("JobID", "CostTypeID", "Description", "CostDate", "Qty", "UnitOfMeasure",
                                          "CostPerItem", "CostTaxCodeID", "NetCost", "CostGST", "GrossCost",
                                          "SupplierCompanyID", "PurchaseOrderID", "PurchaseInvoiceID", "ServiceTypeID",
                                          "AccountID", "CostStatusID", "CreditNote", "CreatedBy")
  SELECT l."JobID", l."CostTypeID", l."Description", l."CostDate", l."Qty", l."UnitOfMeasure",
         sign * abs(l."CostPerItem"), l."CostTaxCodeID", sign * abs(l."NetCost"), sign * abs(l."CostGST"),
         sign * abs(l."GrossCost"), l."SupplierCompanyID", l."PurchaseOrderID", note."PurchaseInvoiceID",
         l."ServiceTypeID", l."AccountID", l."CostStatusID", credit, public."sa_SessionUserID"()
  FROM public."JobAdditionalCost" l
  WHERE l."PurchaseInvoiceID" = source."PurchaseInvoiceID"
  ORDER BY l."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CopyLineItem"(bigint, bigint, boolean) IS
  'Makes a new purchase invoice a credit or debit note of another, with copies of its additional-cost items.';
