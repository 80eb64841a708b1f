-- ---------------------------------------------------------------------------
-- Purchase invoices: the notifications of the purchase orders an invoice
-- pays for (the supplier's mail of each order among them), for the invoice
-- form's Notifications page.
-- ---------------------------------------------------------------------------

-- The notifications of the orders of the invoice's items, newest first,
-- those waiting to be sent at the top.
CREATE OR REPLACE FUNCTION "JobNotification_List_ByPurchaseInvoiceID"(
  "PurchaseInvoiceID" bigint)
RETURNS TABLE ("JobNotificationID" bigint, "JobID" bigint, "DateSent" timestamp,
               "NotificationSubject" varchar(500), "NotificationMessage" text, "NoOfRecipients" integer,
               "NoOfAttachments" integer, "Error" text)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT n.*
  FROM (SELECT DISTINCT i."PurchaseOrderID"
        FROM public."PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"(
               "JobNotification_List_ByPurchaseInvoiceID"."PurchaseInvoiceID") i
        WHERE i."PurchaseOrderID" IS NOT NULL) o
  CROSS JOIN LATERAL public."JobNotification_List_ByPurchaseOrderID"(o."PurchaseOrderID") n
  ORDER BY n."DateSent" DESC NULLS FIRST, n."JobNotificationID" DESC;
END
$$;

COMMENT ON FUNCTION "JobNotification_List_ByPurchaseInvoiceID"(bigint) IS
  'The notifications of the purchase orders a purchase invoice pays for, newest first.';

CREATE OR REPLACE FUNCTION "JobNotification_Count_ByPurchaseInvoiceID"(
  "PurchaseInvoiceID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT count(*)::integer
  FROM public."JobNotification_List_ByPurchaseInvoiceID"("JobNotification_Count_ByPurchaseInvoiceID"."PurchaseInvoiceID")
$$;

COMMENT ON FUNCTION "JobNotification_Count_ByPurchaseInvoiceID"(bigint, integer) IS
  'How many notifications the purchase orders a purchase invoice pays for have.';
