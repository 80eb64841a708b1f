-- ---------------------------------------------------------------------------
-- Handing records to the accounting package
--
-- Each "WebServiceOut_" function takes one record's key, checks that the
-- record exists and queues the request in "WebServiceOutgoing" for the
-- package's side; "Result" 0 means taken, anything else refused, with
-- "Message" for the user. The talk with the package itself happens outside
-- this database. They run as the owner because the requests table is closed
-- to clients; the user is the session's, and needs a right to change the
-- record's table.
-- ---------------------------------------------------------------------------

-- Queues one request when the record exists. The table and key column are
-- the calling function's constants; they are still quoted, and a table that
-- does not exist yet (a register still to come) is answered as a refusal.
CREATE OR REPLACE FUNCTION "WebService_QueueRequest"(
  "Operation" text,
  "TableName" text,
  "KeyColumn" text,
  "RecordID" bigint,
  "Status" smallint DEFAULT NULL,
  "Result" OUT integer,
  "Message" OUT varchar(4000))
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  found_it boolean;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF to_regclass('public.' || quote_ident("WebService_QueueRequest"."TableName")) IS NULL THEN
    "WebService_QueueRequest"."Result" := 2;
    "WebService_QueueRequest"."Message" := format('There is no %s register to send from.',
                                                  "WebService_QueueRequest"."TableName");
    RETURN;
  END IF;
  PERFORM "WebService_RequireRight"("WebService_QueueRequest"."TableName");
  EXECUTE format('SELECT EXISTS (SELECT 1 FROM public.%I t WHERE t.%I = $1)',
                 "WebService_QueueRequest"."TableName", "WebService_QueueRequest"."KeyColumn")
  INTO found_it USING "WebService_QueueRequest"."RecordID";
  IF NOT found_it THEN
    "WebService_QueueRequest"."Result" := 1;
    "WebService_QueueRequest"."Message" := format('%s %s does not exist.', "WebService_QueueRequest"."TableName",
                                                  "WebService_QueueRequest"."RecordID");
    RETURN;
  END IF;
  INSERT INTO "WebServiceOutgoing" ("Operation", "RecordID", "Status", "UserID")
  VALUES ("WebService_QueueRequest"."Operation", "WebService_QueueRequest"."RecordID",
          "WebService_QueueRequest"."Status", "sa_SessionUserID"());
  "WebService_QueueRequest"."Result" := 0;
  "WebService_QueueRequest"."Message" := '';
END
$$;

COMMENT ON FUNCTION "WebService_QueueRequest"(text, text, text, bigint, smallint) IS
  'Queues a request for the accounting package when its record exists; the transmission functions'' helper.';

-- ===========================================================================
-- One function per operation
-- ===========================================================================

-- Each takes its record's key and returns "Result" and "Message"
-- (SetInvoiceStatus also the status: 3 approved, 1 unapproved, 2 rejected).
SELECT "sa_Define_Transmission"(f, op, tbl, key, key_type::regtype, description,
                                coalesce(status, false))
FROM (VALUES
  ('WebServiceOut_CreateSite', 'CreateSite', 'Site', 'SiteID', 'integer',
   'Hands a new site to the accounting package.', NULL),
  ('WebServiceOut_UpdateSite', 'UpdateSite', 'Site', 'SiteID', 'integer',
   'Hands a changed site to the accounting package.', NULL),
  ('WebServiceOut_CreateSalesInvoice', 'CreateSalesInvoice', 'SaleInvoice', 'SaleInvoiceID', 'bigint',
   'Hands an approved sale invoice to the accounting package.', NULL),
  ('WebServiceOut_ReturnSalesInvoice', 'ReturnSalesInvoice', 'SaleInvoice', 'SaleInvoiceID', 'bigint',
   'Tells the accounting package a sale invoice was returned.', NULL),
  ('WebServiceOut_CreateSalesCredit', 'CreateSalesCredit', 'SaleInvoice', 'SaleInvoiceID', 'bigint',
   'Hands an approved credit note to the accounting package.', NULL),
  ('WebServiceOut_SetInvoiceStatus', 'SetInvoiceStatus', 'PurchaseInvoice', 'PurchaseInvoiceID', 'bigint',
   'Tells the accounting package a purchase invoice was approved, unapproved or rejected.', true),
  ('WebServiceOut_CreateDebtor', 'CreateDebtor', 'CompanyTenant', 'CompanyTenantID', 'integer',
   'Hands a new debtor to the accounting package.', NULL),
  ('WebServiceOut_UpdateDebtor', 'UpdateDebtor', 'CompanyTenant', 'CompanyTenantID', 'integer',
   'Hands a changed debtor to the accounting package.', NULL),
  ('WebServiceOut_CreatePurchaseOrder', 'CreatePurchaseOrder', 'PurchaseOrder', 'PurchaseOrderID', 'bigint',
   'Hands a purchase order to the accounting package.', NULL),
  ('WebServiceOut_CancelPurchaseOrder', 'CancelPurchaseOrder', 'PurchaseOrder', 'PurchaseOrderID', 'bigint',
   'Tells the accounting package a purchase order was cancelled.', NULL),
  ('WebServiceOut_CreateJob', 'CreateJob', 'Job', 'JobID', 'bigint',
   'Hands a job to the accounting package.', NULL),
  ('WebServiceOut_CreateUpdateUser', 'CreateUpdateUser', 'sa_User', 'UserID', 'bigint',
   'Hands a new or changed user to the accounting package.', NULL)
) AS t(f, op, tbl, key, key_type, description, status);

-- ===========================================================================
-- Local follow-ups of a transmission
-- ===========================================================================

-- The status the accounting package's side gives a sale invoice after a
-- transmission: approved (2) after its creation, returned (7) after its
-- return, each for a user holding the command's right.
CREATE OR REPLACE FUNCTION "SaleInvoice_UpdateStatus"(
  "SaleInvoiceID" bigint,
  "StatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  action varchar(50) := CASE "SaleInvoice_UpdateStatus"."StatusID" WHEN 2 THEN 'ApproveInvoiceAction'
                                                                   WHEN 7 THEN 'ReturnInvoiceAction' END;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF action IS NULL OR NOT public."sa_SessionHasRight"('TSaleInvoiceFrm', action) THEN
    RAISE EXCEPTION 'You are not allowed to change the status of this invoice.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  UPDATE public."SaleInvoice" i
  SET "SaleInvoiceStatusID" = "SaleInvoice_UpdateStatus"."StatusID",
      "ApprovedBy" = CASE WHEN "SaleInvoice_UpdateStatus"."StatusID" = 2 THEN public."sa_SessionContactID"()
                          ELSE i."ApprovedBy" END
  WHERE i."SaleInvoiceID" = "SaleInvoice_UpdateStatus"."SaleInvoiceID";
END
$$;

COMMENT ON FUNCTION "SaleInvoice_UpdateStatus"(bigint, integer) IS
  'Sets the status a transmission gives a sale invoice, for a user with the command''s right.';

-- The status the accounting package's side gives a purchase order after a
-- transmission, for a user who may submit or cancel orders.
CREATE OR REPLACE FUNCTION "PurchaseOrder_UpdateStatus"(
  "PurchaseOrderID" bigint,
  "StatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionHasRight"('TPurchaseOrderDetailsFrm', 'SubmitPurchaseOrderAction')
          OR public."sa_SessionHasRight"('TPurchaseOrderDetailsFrm', 'CancelPOAction')) THEN
    RAISE EXCEPTION 'You are not allowed to change the status of purchase orders.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."LU_PurchaseOrderStatus" s
                 WHERE s."PurchaseOrderStatusID" = "PurchaseOrder_UpdateStatus"."StatusID") THEN
    RAISE EXCEPTION 'There is no purchase order status %.', "PurchaseOrder_UpdateStatus"."StatusID"
      USING ERRCODE = 'check_violation';
  END IF;
  UPDATE public."PurchaseOrder" o SET "PurchaseOrderStatusID" = "PurchaseOrder_UpdateStatus"."StatusID"
  WHERE o."PurchaseOrderID" = "PurchaseOrder_UpdateStatus"."PurchaseOrderID";
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_UpdateStatus"(bigint, integer) IS
  'Sets the status a transmission gives a purchase order, for a user who may submit or cancel orders.';
