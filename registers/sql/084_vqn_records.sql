-- ---------------------------------------------------------------------------
-- Records of the VQN space-management system: suppliers' insurance and
-- contacts' licences as its interface delivers them, keyed by that
-- system's own numbers of the company and the contact ("VQNID")
-- ---------------------------------------------------------------------------

CREATE INDEX IF NOT EXISTS "Company_VQNID" ON "Company" ("VQNID") WHERE "VQNID" IS NOT NULL;
CREATE INDEX IF NOT EXISTS "CompanyContact_VQNID" ON "CompanyContact" ("VQNID") WHERE "VQNID" IS NOT NULL;

CREATE TABLE "VQN_SupplierInsurance" (
  "VQNSupplierInsuranceID" integer PRIMARY KEY,
  "SupplierVQNID" integer NOT NULL,
  "PolicyType" varchar(100),
  "StartDate" timestamp,
  "ExpiryDate" timestamp,
  "PolicyNumber" varchar(50),
  "DocumentID" bigint REFERENCES "Document" ON DELETE SET NULL
);
CREATE INDEX "VQN_SupplierInsurance_Supplier" ON "VQN_SupplierInsurance" ("SupplierVQNID");
COMMENT ON TABLE "VQN_SupplierInsurance" IS 'A supplier''s insurance policy as the VQN system holds it.';

CREATE TABLE "VQN_ContactLicense" (
  "VQNContactLicenseID" integer PRIMARY KEY,
  "ContactVQNID" integer NOT NULL,
  "LicenseType" varchar(100),
  "IssueDate" timestamp,
  "ExpiryDate" timestamp,
  "LicenseNumber" varchar(50),
  "DocumentID" bigint REFERENCES "Document" ON DELETE SET NULL
);
CREATE INDEX "VQN_ContactLicense_Contact" ON "VQN_ContactLicense" ("ContactVQNID");
COMMENT ON TABLE "VQN_ContactLicense" IS 'A contact''s licence as the VQN system holds it.';
