-- ---------------------------------------------------------------------------
-- Purchase orders: the job notifications of an order (the supplier's mail
-- of the order among them), for the order form's Notifications page.
-- ---------------------------------------------------------------------------

-- The notifications of an order, newest first, those waiting to be sent at
-- the top.
CREATE OR REPLACE FUNCTION "JobNotification_List_ByPurchaseOrderID"(
  "PurchaseOrderID" bigint)
RETURNS TABLE ("JobNotificationID" bigint, "JobID" bigint, "DateSent" timestamp,
               "NotificationSubject" varchar(500), "NotificationMessage" text, "NoOfRecipients" integer,
               "NoOfAttachments" integer, "Error" text)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT n."JobNotificationID", n."JobID", n."DateSent", n."NotificationSubject", n."NotificationMessage",
         (SELECT count(*)::integer FROM public."JobNotificationRecipient" r
          WHERE r."JobNotificationID" = n."JobNotificationID"),
         (SELECT count(*)::integer FROM public."JobNotificationAttachment" a
          WHERE a."JobNotificationID" = n."JobNotificationID"),
         n."Error"
  FROM public."JobNotification" n
  WHERE n."PurchaseOrderID" = "JobNotification_List_ByPurchaseOrderID"."PurchaseOrderID"
  ORDER BY n."DateSent" DESC NULLS FIRST, n."JobNotificationID" DESC
$$;

COMMENT ON FUNCTION "JobNotification_List_ByPurchaseOrderID"(bigint) IS
  'The job notifications of a purchase order, newest first, those waiting to be sent at the top.';

CREATE OR REPLACE FUNCTION "JobNotification_Count_ByPurchaseOrderID"(
  "PurchaseOrderID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT count(*)::integer FROM public."JobNotification" n
  WHERE n."PurchaseOrderID" = "JobNotification_Count_ByPurchaseOrderID"."PurchaseOrderID"
$$;

COMMENT ON FUNCTION "JobNotification_Count_ByPurchaseOrderID"(bigint, integer) IS
  'How many job notifications a purchase order has.';
