-- ---------------------------------------------------------------------------
-- Cost disbursement: the tenants and tenancies a purchase invoice's cost can
-- be recharged to, the sales jobs made so, and making or changing one.
-- ---------------------------------------------------------------------------

-- The active tenants, those at the sites the invoice's jobs are at first.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ListTenant"(
  "PurchaseInvoiceID" bigint)
RETURNS TABLE ("CompanyTenantID" integer, "Tenant" varchar(100), "SiteID" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."CompanyTenantID", coalesce(t."CompanyTenant", c."CompanyName")::varchar(100), t."SiteID"
  FROM public."CompanyTenant" t
  JOIN public."Company" c ON c."CompanyID" = t."CompanyID"
  WHERE NOT t."InActive"
  ORDER BY t."SiteID" IN (SELECT j."SiteID"
                          FROM public."PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"(
                                 "PurchaseInvoice_ListTenant"."PurchaseInvoiceID") i
                          JOIN public."Job" j ON j."JobID" = i."JobID") DESC NULLS LAST,
           2, 1
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ListTenant"(bigint) IS
  'The tenants a purchase invoice''s cost can be recharged to, those at its jobs'' sites first.';

-- The tenancies of a tenant's site (all, for no tenant), each with the share
-- of outgoings it is charged: its share of the site's net area.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_ListTenancy"(
  "CompanyTenantID" integer)
RETURNS TABLE ("SiteTenancyID" integer, "Tenancy" varchar(150), "PercentOutgoingCharged" numeric(18,2))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT y."SiteTenancyID", concat_ws(' - ', s."SiteName", y."TenancyName")::varchar(150),
         coalesce(y."PercentOfTotalNettArea", 0)
  FROM public."SiteTenancy" y
  JOIN public."Site" s ON s."SiteID" = y."SiteID"
  WHERE NOT y."InActive"
    AND ("PurchaseInvoice_ListTenancy"."CompanyTenantID" IS NULL
         OR y."SiteID" = (SELECT t."SiteID" FROM public."CompanyTenant" t
                          WHERE t."CompanyTenantID" = "PurchaseInvoice_ListTenancy"."CompanyTenantID"))
  ORDER BY 2, 1
$$;

COMMENT ON FUNCTION "PurchaseInvoice_ListTenancy"(integer) IS
  'The tenancies of a tenant''s site (all for none) with the share of outgoings each is charged.';

-- The sales jobs already made from the invoice.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_GetSalesJob"(
  "PurchaseInvoiceID" bigint)
RETURNS TABLE ("JobAdditionalCostID" bigint, "JobID" bigint, "CompanyTenantID" integer, "SiteTenancyID" integer,
               "ServiceTypeID" integer, "NetCharge" numeric(19,4))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT l."JobAdditionalCostID", l."JobID", j."CompanyTenantID", d."SiteTenancyID", l."ServiceTypeID", l."NetCharge"
  FROM public."CostDisbursement" d
  JOIN public."JobAdditionalCost" l ON l."JobAdditionalCostID" = d."JobAdditionalCostID"
  JOIN public."Job" j ON j."JobID" = l."JobID"
  WHERE d."PurchaseInvoiceID" = "PurchaseInvoice_GetSalesJob"."PurchaseInvoiceID"
  ORDER BY l."JobAdditionalCostID"
$$;

COMMENT ON FUNCTION "PurchaseInvoice_GetSalesJob"(bigint) IS 'The sales jobs made by disbursing a purchase invoice.';

-- One split of the invoice's cost: a new sales job for the tenant (no
-- "NewJobAdditionalCostID") charging the amount, or the charge of an
-- existing split changed. An existing split keeps its tenant and its sales
-- job (which may carry other users' lines by now); its tenancy must be one
-- of the tenant's site. Amounts are stored in cents: one that would round
-- to nothing is refused rather than dropped. The job is the session user's,
-- whatever "EnteredBy" says.
-- With the option "LimitRecharge" the invoice's splits together may not
-- exceed what its items cost without tax. Runs as the owner to write jobs
-- for a user who holds the disbursement right, not the job form's.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_CreateSalesJob"(
  "NewJobAdditionalCostID" bigint,
  "PurchaseInvoiceID" bigint,
  "CompanyTenantID" integer,
  "SiteTenancyID" integer,
  "Amount" numeric(18,2),
  "EnteredBy" bigint,
  "ServiceTypeID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  tenant record;
  amount numeric := round(coalesce("PurchaseInvoice_CreateSalesJob"."Amount", 0), 2);
  job_id bigint;
  status_id integer;
  line_id bigint := "PurchaseInvoice_CreateSalesJob"."NewJobAdditionalCostID";
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'CreateSalesJobAction') THEN
    RAISE EXCEPTION 'You are not allowed to disburse costs.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF amount < 0 OR amount >= 1000000000000
     OR (amount = 0 AND "PurchaseInvoice_CreateSalesJob"."Amount" <> 0) THEN
    RAISE EXCEPTION 'The amount % can not be disbursed.', "PurchaseInvoice_CreateSalesJob"."Amount"
      USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
  PERFORM 1 FROM public."PurchaseInvoice" i
  WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_CreateSalesJob"."PurchaseInvoiceID" FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase invoice % does not exist.', "PurchaseInvoice_CreateSalesJob"."PurchaseInvoiceID"
      USING ERRCODE = 'no_data_found';
  END IF;

  SELECT t."CompanyTenantID", t."CompanyID", t."SiteID" INTO tenant
  FROM public."CompanyTenant" t WHERE t."CompanyTenantID" = "PurchaseInvoice_CreateSalesJob"."CompanyTenantID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Tenant % does not exist.', "PurchaseInvoice_CreateSalesJob"."CompanyTenantID"
      USING ERRCODE = 'no_data_found';
  END IF;
  IF "PurchaseInvoice_CreateSalesJob"."SiteTenancyID" IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM public."SiteTenancy" y
                     WHERE y."SiteTenancyID" = "PurchaseInvoice_CreateSalesJob"."SiteTenancyID"
                       AND y."SiteID" IS NOT DISTINCT FROM tenant."SiteID") THEN
    RAISE EXCEPTION 'Site tenancy % is not at the tenant''s site.', "PurchaseInvoice_CreateSalesJob"."SiteTenancyID"
      USING ERRCODE = 'check_violation';
  END IF;

  IF line_id IS NOT NULL THEN
    SELECT l."JobID" INTO job_id
    FROM public."CostDisbursement" d JOIN public."JobAdditionalCost" l ON l."JobAdditionalCostID" = d."JobAdditionalCostID"
    WHERE d."JobAdditionalCostID" = line_id AND d."PurchaseInvoiceID" = "PurchaseInvoice_CreateSalesJob"."PurchaseInvoiceID";
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Cost line % is not a split of this invoice.', line_id USING ERRCODE = 'check_violation';
    END IF;
    IF amount = 0 THEN
      RAISE EXCEPTION 'The split of job % keeps its sales job: its amount must be above 0.', job_id
        USING ERRCODE = 'check_violation';
    END IF;
    IF (SELECT j."CompanyTenantID" FROM public."Job" j WHERE j."JobID" = job_id)
       IS DISTINCT FROM tenant."CompanyTenantID" THEN
      RAISE EXCEPTION 'The tenant of the split of job % can not be changed.', job_id USING ERRCODE = 'check_violation';
    END IF;
    UPDATE public."JobAdditionalCost" l
    SET "NetCharge" = amount, "ChargeTotal" = amount + coalesce(l."ChargeGST", 0),
        "ServiceTypeID" = coalesce("PurchaseInvoice_CreateSalesJob"."ServiceTypeID", l."ServiceTypeID")
    WHERE l."JobAdditionalCostID" = line_id;
    UPDATE public."CostDisbursement" d
    SET "SiteTenancyID" = "PurchaseInvoice_CreateSalesJob"."SiteTenancyID"
    WHERE d."JobAdditionalCostID" = line_id;
  ELSIF amount > 0 THEN
    SELECT s."JobStatusID" INTO status_id FROM public."LU_JobStatus" s WHERE NOT s."InActive"
    ORDER BY s."JobStatusID" IS DISTINCT FROM (SELECT p."DefaultJobStatusID" FROM public."Plendrik" p), NOT s."Default",
             s."OrderNo" NULLS LAST, s."JobStatusID"
    LIMIT 1;
    IF status_id IS NULL THEN
      RAISE EXCEPTION 'No job status is set up, so no sales job can be made.' USING ERRCODE = 'P0002';
    END IF;
    job_id := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
    INSERT INTO public."Job" ("JobID", "JobStatusID", "ClientCompanyID", "CompanyTenantID", "SiteID", "ServiceTypeID",
                              "JobDesc", "ReceivedDate", "EnteredBy", "CallerName")
    VALUES (job_id, status_id, tenant."CompanyID", tenant."CompanyTenantID", tenant."SiteID",
            "PurchaseInvoice_CreateSalesJob"."ServiceTypeID",
            format('Recharge of purchase invoice %s',
                   (SELECT i."InvoiceNo" FROM public."PurchaseInvoice" i
                    WHERE i."PurchaseInvoiceID" = "PurchaseInvoice_CreateSalesJob"."PurchaseInvoiceID")),
            localtimestamp, public."sa_SessionUserID"(), left(public."sa_SessionUserName"(), 50));
    INSERT INTO public."JobAdditionalCost" ("JobID", "Description", "CostDate", "Qty", "NetCharge", "ChargeTotal",
                                            "ServiceTypeID", "CostDisbursementInvoiceID", "CreatedBy")
    VALUES (job_id, 'Recharged cost', localtimestamp, 1, amount, amount, "PurchaseInvoice_CreateSalesJob"."ServiceTypeID",
            "PurchaseInvoice_CreateSalesJob"."PurchaseInvoiceID", public."sa_SessionUserID"())
    RETURNING "JobAdditionalCostID" INTO line_id;
    INSERT INTO public."CostDisbursement" ("JobAdditionalCostID", "PurchaseInvoiceID", "SiteTenancyID")
    VALUES (line_id, "PurchaseInvoice_CreateSalesJob"."PurchaseInvoiceID", "PurchaseInvoice_CreateSalesJob"."SiteTenancyID");
  END IF;

  IF coalesce((SELECT p."LimitRecharge" FROM public."Plendrik" p), false)
     AND (SELECT coalesce(sum(s."NetCharge"), 0)
          FROM public."PurchaseInvoice_GetSalesJob"("PurchaseInvoice_CreateSalesJob"."PurchaseInvoiceID") s)
         > (SELECT coalesce(sum(i."NetCost"), 0)
            FROM public."PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"("PurchaseInvoice_CreateSalesJob"."PurchaseInvoiceID") i) THEN
    RAISE EXCEPTION 'Cost disbursement is greater than invoice amount. Please adjust disbursement and try again.'
      USING ERRCODE = 'check_violation';
  END IF;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CreateSalesJob"(bigint, bigint, integer, integer, numeric, bigint, integer) IS
  'Makes, changes or removes a sales job recharging part of a purchase invoice''s cost to a tenant.';
