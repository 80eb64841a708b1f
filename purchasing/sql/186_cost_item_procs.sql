-- ---------------------------------------------------------------------------
-- Cost items of a purchase invoice
--
-- An invoice owns no lines of its own: it carries the additional-cost,
-- labour and stock lines of its supplier that are attached to it. The
-- picker lists the supplier's open lines; attaching and removing change
-- only a line's invoice key, inside the invoice form's transaction. They
-- run as the owner, so the invoice form's users need no right on the job
-- tables themselves: each checks the session user's right on the invoice
-- form and that the line is the invoice supplier's.
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TPurchaseInvoiceFrm', a.name, a.description
FROM (VALUES
  (1, 'EditCostAction', 'Change the cost items of purchase invoices'),
  (2, 'DeleteCostAction', 'Remove cost items from purchase invoices'),
  (3, 'NewJobAction', 'Create jobs for purchase invoice items'),
  (4, 'CreateAssetAction', 'Create assets for purchase invoice items'),
  (5, 'OpenAssetAction', 'Open an asset bought on a purchase invoice')
) AS a (ord, name, description)
WHERE NOT EXISTS (SELECT 1 FROM "sa_SecurityAction" s
                  WHERE s."FormName" = 'TPurchaseInvoiceFrm' AND s."ActionName" = a.name);

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

-- Refuses a session whose user lacks an action of the invoice form.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_RequireCostRight"(
  "ActionName" varchar(50))
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireRight"('TPurchaseInvoiceFrm', "PurchaseInvoice_RequireCostRight"."ActionName",
                                   'You do not have the right to change the cost items of purchase invoices.');
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_RequireCostRight"(varchar) IS
  'Refuses a user without the named action of the purchase invoice form.';

-- The supplier of an invoice; an unknown invoice is refused.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_SupplierOf"(
  "PurchaseInvoiceID" bigint)
RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  supplier integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT i."SupplierCompanyID" INTO supplier FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_SupplierOf"."PurchaseInvoiceID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The purchase invoice % does not exist.', "PurchaseInvoice_SupplierOf"."PurchaseInvoiceID"
      USING ERRCODE = 'no_data_found';
  END IF;
  IF supplier IS NULL THEN
    RAISE EXCEPTION 'Please select a supplier and try again.' USING ERRCODE = 'check_violation';
  END IF;
  RETURN supplier;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_SupplierOf"(bigint) IS 'The supplier of a purchase invoice.';

-- The supplier's lines that no invoice carries yet, for the session's user
-- holding the attach right: additional costs (1), labour (2) and ordered
-- stock (3), whose supplier is their order's. The owner is the job site's;
-- "Selected" is the picker's tick, none at first.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ListCostLine_BySupplier"(
  "SupplierCompanyID" integer)
RETURNS TABLE ("ItemTypeID" integer, "PrimaryID" bigint, "PurchaseOrderNo" varchar(20), "JobID" bigint,
               "ServiceTypeDesc" varchar(200), "Description" varchar(8000), "Location" varchar(400),
               "CostDate" timestamp, "Qty" numeric, "CostExTax" numeric(19,4), "CostIncTax" numeric(19,4),
               "OwnerCompanyID" integer, "AssetID" bigint, "SiteID" integer, "CompletedDate" timestamp,
               "Selected" boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."PurchaseInvoice_RequireCostRight"('AttachInvoiceItemAction');
  RETURN QUERY
  SELECT 1, c."JobAdditionalCostID", o."PurchaseOrderNo", c."JobID", st."ServiceTypeDesc", c."Description",
         j."CallerLocation"::varchar(400), c."CostDate", c."Qty"::numeric, c."NetCost", c."GrossCost",
         s."OwnerCompanyID", c."AssetID", j."SiteID", j."CompletedDate", false
  FROM public."JobAdditionalCost" c
  LEFT JOIN public."Job" j ON j."JobID" = c."JobID"
  LEFT JOIN public."Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN public."PurchaseOrder" o ON o."PurchaseOrderID" = c."PurchaseOrderID"
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = c."ServiceTypeID"
  WHERE c."SupplierCompanyID" = "PurchaseInvoice_ListCostLine_BySupplier"."SupplierCompanyID"
    AND c."PurchaseInvoiceID" IS NULL AND c."PettyCashClaimID" IS NULL
  UNION ALL
  SELECT 2, l."JobLabourID", o."PurchaseOrderNo", l."JobID", st."ServiceTypeDesc", l."Comment",
         j."CallerLocation"::varchar(400), l."LabourDate", l."LabourHours"::numeric, l."CostExTax", l."CostIncTax",
         s."OwnerCompanyID", NULL::bigint, j."SiteID", j."CompletedDate", false
  FROM public."JobLabour" l
  JOIN public."Job" j ON j."JobID" = l."JobID"
  LEFT JOIN public."Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN public."PurchaseOrder" o ON o."PurchaseOrderID" = l."PurchaseOrderID"
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = l."ServiceTypeID"
  WHERE l."SupplierCompanyID" = "PurchaseInvoice_ListCostLine_BySupplier"."SupplierCompanyID"
    AND l."PurchaseInvoiceID" IS NULL
  UNION ALL
  SELECT 3, p."StorePositionInventoryID", o."PurchaseOrderNo", p."JobID", st."ServiceTypeDesc",
         coalesce(p."Notes", i."InventoryDesc")::varchar(8000), j."CallerLocation"::varchar(400), p."DateCreated",
         p."QtyOrdered"::numeric, p."CostExTax", p."CostIncTax", s."OwnerCompanyID", NULL::bigint, j."SiteID",
         j."CompletedDate", false
  FROM public."PurchaseOrder" o
  JOIN public."StorePositionInventory" p ON p."PurchaseOrderID" = o."PurchaseOrderID"
  JOIN public."Inventory" i ON i."InventoryID" = p."InventoryID"
  LEFT JOIN public."Job" j ON j."JobID" = p."JobID"
  LEFT JOIN public."Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = p."ServiceTypeID"
  WHERE o."SupplierCompanyID" = "PurchaseInvoice_ListCostLine_BySupplier"."SupplierCompanyID"
    AND p."PurchaseInvoiceID" IS NULL AND coalesce(p."QtyOrdered", 0) <> 0;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ListCostLine_BySupplier"(integer) IS
  'The open cost, labour and stock lines of a supplier that a purchase invoice may carry.';

-- Attaches one line of a kind (1 cost, 2 labour, 3 stock) to an invoice:
-- only an open line of the invoice's supplier.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_AttachLine"(
  "PurchaseInvoiceID" bigint,
  "ItemTypeID" integer,
  "PrimaryID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice bigint := "PurchaseInvoice_AttachLine"."PurchaseInvoiceID";
  line bigint := "PurchaseInvoice_AttachLine"."PrimaryID";
  supplier integer;
BEGIN
  PERFORM public."PurchaseInvoice_RequireCostRight"('AttachInvoiceItemAction');
  supplier := public."PurchaseInvoice_SupplierOf"(invoice);
  CASE "PurchaseInvoice_AttachLine"."ItemTypeID"
  WHEN 1 THEN
    UPDATE public."JobAdditionalCost" c SET "PurchaseInvoiceID" = invoice
    WHERE c."JobAdditionalCostID" = line AND c."SupplierCompanyID" = supplier AND c."PurchaseInvoiceID" IS NULL
      AND c."PettyCashClaimID" IS NULL;
  WHEN 2 THEN
    UPDATE public."JobLabour" l SET "PurchaseInvoiceID" = invoice
    WHERE l."JobLabourID" = line AND l."SupplierCompanyID" = supplier AND l."PurchaseInvoiceID" IS NULL;
  WHEN 3 THEN
    UPDATE public."StorePositionInventory" p SET "PurchaseInvoiceID" = invoice
    WHERE p."StorePositionInventoryID" = line AND p."PurchaseInvoiceID" IS NULL
      AND EXISTS (SELECT 1 FROM public."PurchaseOrder" o
                  WHERE o."PurchaseOrderID" = p."PurchaseOrderID" AND o."SupplierCompanyID" = supplier);
  ELSE
    RAISE EXCEPTION 'Unknown cost item type %.', "PurchaseInvoice_AttachLine"."ItemTypeID"
      USING ERRCODE = 'invalid_parameter_value';
  END CASE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The line % can not be attached: it is not an open line of the invoice''s supplier.', line
      USING ERRCODE = 'check_violation';
  END IF;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_AttachLine"(bigint, integer, bigint) IS
  'Attaches an open line of the invoice''s supplier to a purchase invoice.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_AddAdditionalCost"(
  "PurchaseInvoiceID" bigint,
  "JobAdditionalCostID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."PurchaseInvoice_AttachLine"($1, 1, $2);
$$;

COMMENT ON FUNCTION "PurchaseInvoice_AddAdditionalCost"(bigint, bigint) IS
  'Attaches an additional-cost line to a purchase invoice.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_AddLabour"(
  "PurchaseInvoiceID" bigint,
  "JobLabourID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."PurchaseInvoice_AttachLine"($1, 2, $2);
$$;

COMMENT ON FUNCTION "PurchaseInvoice_AddLabour"(bigint, bigint) IS 'Attaches a labour line to a purchase invoice.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_AddStorePositionInventory"(
  "PurchaseInvoiceID" bigint,
  "StorePositionInventoryID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."PurchaseInvoice_AttachLine"($1, 3, $2);
$$;

COMMENT ON FUNCTION "PurchaseInvoice_AddStorePositionInventory"(bigint, bigint) IS
  'Attaches an ordered stock line to a purchase invoice.';

-- Takes one line of a kind off the invoice that carries it.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_DetachLine"(
  "ItemTypeID" integer,
  "PrimaryID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  line bigint := "PurchaseInvoice_DetachLine"."PrimaryID";
BEGIN
  PERFORM public."PurchaseInvoice_RequireCostRight"('DeleteCostAction');
  CASE "PurchaseInvoice_DetachLine"."ItemTypeID"
  WHEN 1 THEN
    UPDATE public."JobAdditionalCost" c SET "PurchaseInvoiceID" = NULL
    WHERE c."JobAdditionalCostID" = line AND c."PurchaseInvoiceID" IS NOT NULL;
  WHEN 2 THEN
    UPDATE public."JobLabour" l SET "PurchaseInvoiceID" = NULL
    WHERE l."JobLabourID" = line AND l."PurchaseInvoiceID" IS NOT NULL;
  WHEN 3 THEN
    UPDATE public."StorePositionInventory" p SET "PurchaseInvoiceID" = NULL
    WHERE p."StorePositionInventoryID" = line AND p."PurchaseInvoiceID" IS NOT NULL;
  ELSE
    RAISE EXCEPTION 'Unknown cost item type %.', "PurchaseInvoice_DetachLine"."ItemTypeID"
      USING ERRCODE = 'invalid_parameter_value';
  END CASE;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_DetachLine"(integer, bigint) IS
  'Takes a cost, labour or stock line off its purchase invoice.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_RemoveCost"(
  "JobAdditionalCostID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."PurchaseInvoice_DetachLine"(1, $1);
$$;

COMMENT ON FUNCTION "PurchaseInvoice_RemoveCost"(bigint) IS 'Takes an additional-cost line off its purchase invoice.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_RemoveLabour"(
  "JobLabourID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."PurchaseInvoice_DetachLine"(2, $1);
$$;

COMMENT ON FUNCTION "PurchaseInvoice_RemoveLabour"(bigint) IS 'Takes a labour line off its purchase invoice.';

CREATE OR REPLACE FUNCTION "PurchaseInvoice_RemoveInventory"(
  "StorePositionInventoryID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."PurchaseInvoice_DetachLine"(3, $1);
$$;

COMMENT ON FUNCTION "PurchaseInvoice_RemoveInventory"(bigint) IS 'Takes a stock line off its purchase invoice.';

-- Whether jobs may be created for a supplier's invoice lines.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_CheckSupplierCreatePOStatus"(
  "CompanyID" integer,
  "CreatePO" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "CreatePO" := coalesce((SELECT c."CreatePO" FROM public."Company" c
                          WHERE c."CompanyID" = "PurchaseInvoice_CheckSupplierCreatePOStatus"."CompanyID"), false);
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CheckSupplierCreatePOStatus"(integer, boolean) IS
  'Whether the supplier''s invoice lines may raise jobs.';
