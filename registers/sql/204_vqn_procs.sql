-- ---------------------------------------------------------------------------
-- The VQN system's insurance of a company and licences of a contact, read
-- only, for the company form of an installation that works with it
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "VQN_GetSupplierInsurance"(
  "CompanyID" integer)
RETURNS TABLE ("VQNSupplierInsuranceID" integer, "PolicyType" varchar(100), "StartDate" timestamp,
               "ExpiryDate" timestamp, "PolicyNumber" varchar(50), "DocumentID" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i."VQNSupplierInsuranceID", i."PolicyType", i."StartDate", i."ExpiryDate", i."PolicyNumber", i."DocumentID"
  FROM "Company" c
  JOIN "VQN_SupplierInsurance" i ON i."SupplierVQNID" = c."VQNID"
  WHERE c."CompanyID" = "VQN_GetSupplierInsurance"."CompanyID"
  ORDER BY i."ExpiryDate" DESC NULLS LAST, i."VQNSupplierInsuranceID"
$$;

COMMENT ON FUNCTION "VQN_GetSupplierInsurance"(integer) IS
  'The insurance policies the VQN system holds for a company, latest expiry first.';

CREATE OR REPLACE FUNCTION "VQN_GetContactLicense"(
  "CompanyContactID" integer)
RETURNS TABLE ("VQNContactLicenseID" integer, "LicenseType" varchar(100), "IssueDate" timestamp,
               "ExpiryDate" timestamp, "LicenseNumber" varchar(50), "DocumentID" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."VQNContactLicenseID", l."LicenseType", l."IssueDate", l."ExpiryDate", l."LicenseNumber", l."DocumentID"
  FROM "CompanyContact" c
  JOIN "VQN_ContactLicense" l ON l."ContactVQNID" = c."VQNID"
  WHERE c."CompanyContactID" = "VQN_GetContactLicense"."CompanyContactID"
  ORDER BY l."ExpiryDate" DESC NULLS LAST, l."VQNContactLicenseID"
$$;

COMMENT ON FUNCTION "VQN_GetContactLicense"(integer) IS
  'The licences the VQN system holds for a contact, latest expiry first.';
