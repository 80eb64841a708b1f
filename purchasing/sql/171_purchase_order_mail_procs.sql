-- ---------------------------------------------------------------------------
-- A purchase order mailed to its supplier
--
-- The mail goes through the job notifications, the send log the order form
-- lists and the server agent sends from. It is read on the main connection,
-- so only a committed order can go: one still being typed is not there yet.
-- Run as the owner once the session's user is known to hold the form's
-- right, so a user of orders needs no right on the log's tables.
-- ---------------------------------------------------------------------------

-- The order as the supplier reads it: header, lines and where to deliver.
CREATE OR REPLACE FUNCTION "PurchaseOrder_MailText"(
  "PurchaseOrderID" bigint)
RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT concat_ws(E'\r\n',
           'Purchase Order No: ' || o."PurchaseOrderNo",
           'Date: ' || to_char(o."DateCreated", 'DD/MM/YYYY'),
           'Supplier: ' || coalesce(s."CompanyName", ''),
           'From: ' || e."CompanyName",
           'Job No: ' || o."JobID",
           '',
           'Qty' || E'\t' || 'Description' || E'\t' || 'Cost (Ex Tax)',
           (SELECT string_agg(l.line, E'\r\n' ORDER BY l.k, l.id)
            FROM (SELECT 0 AS k, i."PurchaseOrderItemID" AS id,
                         trim_scale(i."Qty") || E'\t' || coalesce(i."Description", '') || E'\t'
                           || coalesce(to_char(i."CostExTax", 'FM999999999990.00'), '') AS line
                  FROM public."PurchaseOrderItem" i
                  WHERE i."PurchaseOrderID" = "PurchaseOrder_MailText"."PurchaseOrderID"
                  UNION ALL
                  SELECT 1, c."JobAdditionalCostID",
                         coalesce(trim_scale(c."Qty")::text, '') || E'\t' || coalesce(c."Description", '') || E'\t'
                           || coalesce(to_char(c."NetCost", 'FM999999999990.00'), '')
                  FROM public."JobAdditionalCost" c
                  WHERE c."PurchaseOrderID" = "PurchaseOrder_MailText"."PurchaseOrderID") l),
           '',
           'Delivery Address:', coalesce(o."DeliveryAddress", ''),
           CASE WHEN coalesce(o."Notes", '') <> '' THEN E'\r\nNotes:\r\n' || o."Notes" END)
  FROM public."PurchaseOrder" o
  LEFT JOIN public."Company" s ON s."CompanyID" = o."SupplierCompanyID"
  LEFT JOIN public."Company" e ON e."CompanyID" = o."EntityCompanyID"
  WHERE o."PurchaseOrderID" = "PurchaseOrder_MailText"."PurchaseOrderID");
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_MailText"(bigint) IS 'A purchase order written out for its supplier.';

-- Queues the order's mail to its supplier's address (the main contact's of
-- its main address, else the address's own) with the order attached; the
-- key of the notification queued.
CREATE OR REPLACE FUNCTION "PurchaseOrder_SendNotificationToSupplier"(
  "PurchaseOrderID" bigint)
RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  o record;
  address varchar;
  contact_id integer;
  contact_name varchar;
  body text;
  notification bigint;
  document bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TPurchaseOrderDetailsFrm', 'SendToSupplierAction') THEN
    RAISE EXCEPTION 'You do not have the right to e-mail purchase orders to suppliers.' USING ERRCODE = '42501';
  END IF;
  SELECT p."PurchaseOrderNo", p."JobID", p."SupplierCompanyID", c."CompanyName" INTO o
  FROM public."PurchaseOrder" p LEFT JOIN public."Company" c ON c."CompanyID" = p."SupplierCompanyID"
  WHERE p."PurchaseOrderID" = "PurchaseOrder_SendNotificationToSupplier"."PurchaseOrderID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase order % does not exist.', "PurchaseOrder_SendNotificationToSupplier"."PurchaseOrderID"
      USING ERRCODE = 'P0002';
  END IF;
  IF o."SupplierCompanyID" IS NULL THEN
    RAISE EXCEPTION 'Purchase order % has no supplier.', o."PurchaseOrderNo" USING ERRCODE = '22023';
  END IF;
  SELECT coalesce(nullif(trim(m."EmailAddress"), ''), nullif(trim(a."EmailAddress"), '')),
         CASE WHEN nullif(trim(m."EmailAddress"), '') IS NOT NULL THEN m."CompanyContactID" END,
         CASE WHEN nullif(trim(m."EmailAddress"), '') IS NOT NULL
              THEN trim(concat_ws(' ', m."FirstName", m."LastName")) ELSE o."CompanyName" END
    INTO address, contact_id, contact_name
  FROM public."CompanyAddress" a
  LEFT JOIN public."CompanyContact" m ON m."CompanyContactID" = a."MainContactID"
  WHERE a."CompanyID" = o."SupplierCompanyID" AND a."MainAddress";
  IF address IS NULL THEN
    RAISE EXCEPTION '% email address is not specified.', coalesce(o."CompanyName", 'The supplier''s')
      USING ERRCODE = '22023';
  END IF;

  body := public."PurchaseOrder_MailText"("PurchaseOrder_SendNotificationToSupplier"."PurchaseOrderID");
  notification := public."sa_GetNextID"('JobNotification');
  INSERT INTO public."JobNotification" ("JobNotificationID", "JobID", "PurchaseOrderID", "CompanyID",
                                       "NotificationSubject", "NotificationMessage", "QueuedDate")
  VALUES (notification, o."JobID", "PurchaseOrder_SendNotificationToSupplier"."PurchaseOrderID",
          o."SupplierCompanyID", left('Purchase Order ' || o."PurchaseOrderNo", 500),
          'Please find attached purchase order ' || o."PurchaseOrderNo" || '.', localtimestamp);
  INSERT INTO public."JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID",
                                                "CompanyContactID", "ContactName", "EmailAddress")
  VALUES (public."sa_GetNextID"('JobNotificationRecipient'), notification, contact_id, left(contact_name, 101),
          left(address, 100));
  document := public."sa_GetNextID"('Document');
  INSERT INTO public."Document" ("DocumentID", "DocumentName", "Document", "DateCreated", "EnteredBy")
  VALUES (document, 'Purchase Order ' || o."PurchaseOrderNo" || '.txt', convert_to(body, 'UTF8'), localtimestamp,
          public."sa_SessionUserID"());
  INSERT INTO public."JobNotificationAttachment" ("JobNotificationAttachmentID", "JobNotificationID", "DocumentID")
  VALUES (public."sa_GetNextID"('JobNotificationAttachment'), notification, document);
  RETURN notification;
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_SendNotificationToSupplier"(bigint) IS
  'Queues a stored purchase order''s mail to its supplier, the order attached.';
