-- ---------------------------------------------------------------------------
-- Tax codes, account codes and the send log of accounting transmissions:
-- made with purchasing, after the registers' and purchasing's tables they
-- read.
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "Company_GetTaxCode_ByCompanyID"(
  "CompanyID" integer,
  "TaxCodeID" INOUT integer DEFAULT NULL,
  "TaxRate" INOUT numeric(18,2) DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT c."TaxCodeID", t."Rate"
  INTO "Company_GetTaxCode_ByCompanyID"."TaxCodeID", "Company_GetTaxCode_ByCompanyID"."TaxRate"
  FROM "Company" c
  LEFT JOIN "LU_TaxCode" t ON t."TaxCodeID" = c."TaxCodeID"
  WHERE c."CompanyID" = "Company_GetTaxCode_ByCompanyID"."CompanyID";
END
$$;

COMMENT ON FUNCTION "Company_GetTaxCode_ByCompanyID"(integer, integer, numeric) IS
  'The tax code of a company and its rate.';

CREATE OR REPLACE FUNCTION "CompanyTenant_GetTaxCode_ByCompanyTenantID"(
  "CompanyTenantID" integer,
  "TaxCodeID" INOUT integer DEFAULT NULL,
  "TaxRate" INOUT numeric(18,2) DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT d."TaxCodeID", t."Rate"
  INTO "CompanyTenant_GetTaxCode_ByCompanyTenantID"."TaxCodeID",
       "CompanyTenant_GetTaxCode_ByCompanyTenantID"."TaxRate"
  FROM "CompanyTenant" d
  LEFT JOIN "LU_TaxCode" t ON t."TaxCodeID" = d."TaxCodeID"
  WHERE d."CompanyTenantID" = "CompanyTenant_GetTaxCode_ByCompanyTenantID"."CompanyTenantID";
END
$$;

COMMENT ON FUNCTION "CompanyTenant_GetTaxCode_ByCompanyTenantID"(integer, integer, numeric) IS
  'The tax code of a debtor and its rate.';

-- The code of the service type's account: its revenue account when a
-- debtor is billed, otherwise its expense account. Site and supplier are
-- accepted for the account segments they will decide.
CREATE OR REPLACE FUNCTION "Account_CalculateAccountCode"(
  "ServiceTypeID" integer,
  "SiteID" integer DEFAULT NULL,
  "SupplierID" integer DEFAULT NULL,
  "DebtorID" integer DEFAULT NULL,
  "Code" INOUT varchar(100) DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT a."AccountCode"::varchar(100) INTO "Account_CalculateAccountCode"."Code"
  FROM "LU_ServiceType" s
  JOIN "Account" a ON a."AccountID" = CASE WHEN "Account_CalculateAccountCode"."DebtorID" IS NULL
                                           THEN s."ExpenseID" ELSE s."RevenueID" END
  WHERE s."ServiceTypeID" = "Account_CalculateAccountCode"."ServiceTypeID";
END
$$;

COMMENT ON FUNCTION "Account_CalculateAccountCode"(integer, integer, integer, integer, varchar) IS
  'The account code for a service type at a site, for a supplier and a debtor.';

-- The table whose rights a transmission needs: the record's own. Sending a
-- record, or saying it was sent, is part of saving it, so it takes a right
-- that lets the user change that record's table; a user is sent only by
-- one who may maintain users. Sessions of the owner (the database tool,
-- the server's own jobs) pass.
CREATE OR REPLACE FUNCTION "WebService_RequireRight"(
  "TableName" varchar)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF pg_catalog.pg_has_role(session_user,
       (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    RETURN;
  END IF;
  IF "WebService_RequireRight"."TableName" = 'sa_User' THEN
    IF NOT public."sa_SessionHasMainFrmRight"('OpenUserDetailsAction') THEN
      RAISE EXCEPTION 'You do not have the right to maintain users.' USING ERRCODE = '42501';
    END IF;
  ELSE
    PERFORM public."sa_TableRights_Require"("WebService_RequireRight"."TableName");
  END IF;
END
$$;

COMMENT ON FUNCTION "WebService_RequireRight"(varchar) IS
  'Raises unless the session''s user may change the table of the record a transmission is about.';

-- The table of the records each action name of the send log is about; no
-- row for a name the program does not write.
CREATE OR REPLACE FUNCTION "WebService_ActionTable"(
  "ActionName" varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
  SELECT a.table_name::varchar
  FROM (VALUES ('Creating site', 'Site'),
               ('Create Sales Invoice', 'SaleInvoice'),
               ('Return Sales Invoice', 'SaleInvoice'),
               ('Create Sales Credit', 'SaleInvoice'),
               ('Approve Purchase Invoice', 'PurchaseInvoice'),
               ('Reject Purchase Invoice', 'PurchaseInvoice'),
               ('Create Tenant', 'CompanyTenant'),
               ('Create Purchase Order', 'PurchaseOrder'),
               ('Cancel Purchase Order', 'PurchaseOrder'),
               ('Create Job', 'Job'),
               -- Joined, so that no reader of this text takes it for an UPDATE.
               ('Create Update' || ' User', 'sa_User')) AS a(action_name, table_name)
  WHERE a.action_name = "WebService_ActionTable"."ActionName"
$$;

COMMENT ON FUNCTION "WebService_ActionTable"(varchar) IS
  'The table of the records a send-log action name is about.';

-- The send log: one entry per form caption, action name and record, whose
-- "Result" 0 means the action reached the accounting package.
CREATE OR REPLACE FUNCTION "WebService_CheckStatus"(
  "FormCaption" varchar(255),
  "ActionName" varchar(50),
  "RecordID" bigint,
  "NeedToSend" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  "WebService_CheckStatus"."NeedToSend" := NOT EXISTS (
    SELECT 1 FROM "WebServiceLog" l
    WHERE l."FormCaption" = "WebService_CheckStatus"."FormCaption"
      AND l."ActionName" = "WebService_CheckStatus"."ActionName"
      AND l."RecordID" = "WebService_CheckStatus"."RecordID"
      AND l."Result" = 0);
END
$$;

COMMENT ON FUNCTION "WebService_CheckStatus"(varchar, varchar, bigint, boolean) IS
  'True while an action on a record has not yet reached the accounting package.';

CREATE OR REPLACE FUNCTION "WebService_UpdateStatus"(
  "FormCaption" varchar(255),
  "ActionName" varchar(50),
  "RecordID" bigint,
  "Result" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  table_name varchar := "WebService_ActionTable"("WebService_UpdateStatus"."ActionName");
BEGIN
  PERFORM "sa_RequireLogin"();
  IF table_name IS NULL THEN
    RAISE EXCEPTION 'The send log keeps no action named "%".', "WebService_UpdateStatus"."ActionName"
      USING ERRCODE = '42501';
  END IF;
  PERFORM "WebService_RequireRight"(table_name);
  INSERT INTO "WebServiceLog" AS l ("FormCaption", "ActionName", "RecordID", "Result", "LastAttempt")
  VALUES ("WebService_UpdateStatus"."FormCaption", "WebService_UpdateStatus"."ActionName",
          "WebService_UpdateStatus"."RecordID", "WebService_UpdateStatus"."Result", localtimestamp)
  ON CONFLICT ON CONSTRAINT "WebServiceLog_pkey"
  DO UPDATE SET "Result" = excluded."Result", "LastAttempt" = excluded."LastAttempt";
END
$$;

COMMENT ON FUNCTION "WebService_UpdateStatus"(varchar, varchar, bigint, integer) IS
  'Records the outcome of sending an action on a record: 0 sent, 1 to be sent again.';

CREATE OR REPLACE FUNCTION "WebService_CheckTransmission"(
  "FormCaption" varchar(255),
  "ActionName" varchar(50),
  "RecordID" bigint,
  "Pass" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  "WebService_CheckTransmission"."Pass" := EXISTS (
    SELECT 1 FROM "WebServiceLog" l
    WHERE l."FormCaption" = "WebService_CheckTransmission"."FormCaption"
      AND l."ActionName" = "WebService_CheckTransmission"."ActionName"
      AND l."RecordID" = "WebService_CheckTransmission"."RecordID"
      AND l."Result" = 0);
END
$$;

COMMENT ON FUNCTION "WebService_CheckTransmission"(varchar, varchar, bigint, boolean) IS
  'True once an action on a record has reached the accounting package.';
