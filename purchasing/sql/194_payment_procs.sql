-- ---------------------------------------------------------------------------
-- What was paid on an invoice
--
-- Amounts paid (and a sale invoice's dates paid and posted) are typed on
-- the invoice forms only where no accounting package is configured; with
-- one, the package's side reports them. Either way the server writes them:
-- the forms hand what the user typed to these functions inside their edit,
-- which check the session's user, the invoice's edit lock and the package.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_ServerOwnedColumns"('PurchaseInvoice', 'value', '0', 'AmountPaid');
SELECT "sa_Declare_ServerOwnedColumns"('SaleInvoice', 'value', '0', 'PaidAmount');
SELECT "sa_Declare_ServerOwnedColumns"('SaleInvoice', 'value', NULL, 'PaidDate', 'PostedDate');

-- Records the amount paid on a purchase invoice, for a user who may save
-- purchase invoices, where no accounting package is configured. The
-- invoice's guard then sets its payment status (unpaid, part paid, paid)
-- and refuses more than its amount.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_SetAmountPaid"(
  "PurchaseInvoiceID" bigint,
  "AmountPaid" numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice_id bigint := "PurchaseInvoice_SetAmountPaid"."PurchaseInvoiceID";
  paid numeric := coalesce("PurchaseInvoice_SetAmountPaid"."AmountPaid", 0);
BEGIN
  PERFORM public."sa_RequireRight"('TPurchaseInvoiceFrm', 'SavePurchaseInvoiceAction',
                                   'You are not allowed to save purchase invoices.');
  IF EXISTS (SELECT 1 FROM public."AccountingPackage_Selected"()) THEN
    RAISE EXCEPTION 'The amount paid comes from the accounting package.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF paid = 'NaN' OR abs(paid) >= 1000000000000 OR paid <> round(paid, 2) THEN
    RAISE EXCEPTION 'The amount paid must be whole cents below a trillion.' USING ERRCODE = 'check_violation';
  END IF;
  PERFORM public."sa_RecordLock_RequireFree"('public."PurchaseInvoice"'::regclass, invoice_id);
  PERFORM 1 FROM public."PurchaseInvoice" i WHERE i."PurchaseInvoiceID" = invoice_id FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase invoice % does not exist.', invoice_id USING ERRCODE = 'no_data_found';
  END IF;
  UPDATE public."PurchaseInvoice" i SET "AmountPaid" = paid
  WHERE i."PurchaseInvoiceID" = invoice_id AND i."AmountPaid" IS DISTINCT FROM paid;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_SetAmountPaid"(bigint, numeric) IS
  'Records the amount paid on a purchase invoice, without an accounting package, for a user who may save it.';

-- Records what was paid on a sale invoice and when, and when it was
-- posted, for a user who may save sale invoices. The amount only where no
-- accounting package is configured; the dates are the user's to keep
-- either way, as the form lets them.
CREATE OR REPLACE FUNCTION "SaleInvoice_SetPayment"(
  "SaleInvoiceID" bigint,
  "PaidAmount" numeric,
  "PaidDate" timestamp,
  "PostedDate" timestamp)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice_id bigint := "SaleInvoice_SetPayment"."SaleInvoiceID";
  paid numeric := coalesce("SaleInvoice_SetPayment"."PaidAmount", 0);
  invoice public."SaleInvoice";
BEGIN
  PERFORM public."sa_RequireRight"('TSaleInvoiceFrm', 'SaveAction', 'You are not allowed to save sale invoices.');
  IF paid = 'NaN' OR abs(paid) >= 1000000000000 OR paid <> round(paid, 2) THEN
    RAISE EXCEPTION 'The amount paid must be whole cents below a trillion.' USING ERRCODE = 'check_violation';
  END IF;
  PERFORM public."sa_RecordLock_RequireFree"('public."SaleInvoice"'::regclass, invoice_id);
  SELECT * INTO invoice FROM public."SaleInvoice" i WHERE i."SaleInvoiceID" = invoice_id FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Sale invoice % does not exist.', invoice_id USING ERRCODE = 'no_data_found';
  END IF;
  IF paid IS DISTINCT FROM invoice."PaidAmount" AND EXISTS (SELECT 1 FROM public."AccountingPackage_Selected"()) THEN
    RAISE EXCEPTION 'The amount paid comes from the accounting package.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  UPDATE public."SaleInvoice" i
  SET "PaidAmount" = paid, "PaidDate" = "SaleInvoice_SetPayment"."PaidDate",
      "PostedDate" = "SaleInvoice_SetPayment"."PostedDate"
  WHERE i."SaleInvoiceID" = invoice_id
    AND (i."PaidAmount", i."PaidDate", i."PostedDate") IS DISTINCT FROM
        (paid, "SaleInvoice_SetPayment"."PaidDate", "SaleInvoice_SetPayment"."PostedDate");
END
$$;

COMMENT ON FUNCTION "SaleInvoice_SetPayment"(bigint, numeric, timestamp, timestamp) IS
  'Records what was paid on a sale invoice and when, and when it was posted, for a user who may save it.';
