-- ---------------------------------------------------------------------------
-- Code tables kept only in lookup maintenance: the categories and groups of
-- asset systems, communication, relationship and property types, and the
-- types and frequencies of income.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_AssetSystemCategory" (
  "AssetSystemCategoryID" integer PRIMARY KEY,
  "AssetSystemCategory" varchar(50) NOT NULL
);

COMMENT ON TABLE "LU_AssetSystemCategory" IS 'Categories of asset systems.';

CREATE TABLE "LU_AssetSystemGroup" (
  "AssetSystemGroupID" integer PRIMARY KEY,
  "GroupDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_AssetSystemGroup" IS 'Groups of asset systems.';

-- An asset system's category and group are rows of these tables, which
-- are made after the asset systems' own: a row in use is not deleted.
ALTER TABLE "LU_AssetSystem"
  ADD CONSTRAINT "LU_AssetSystem_AssetSystemCategoryID_fkey" FOREIGN KEY ("AssetSystemCategoryID")
    REFERENCES "LU_AssetSystemCategory" ("AssetSystemCategoryID"),
  ADD CONSTRAINT "LU_AssetSystem_AssetSystemGroupID_fkey" FOREIGN KEY ("AssetSystemGroupID")
    REFERENCES "LU_AssetSystemGroup" ("AssetSystemGroupID");

CREATE TABLE "LU_CommunicationType" (
  "CommunicationTypeID" integer PRIMARY KEY,
  "CommunicationTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_CommunicationType" IS 'Ways of communicating (letter, telephone, e-mail, ...).';

CREATE TABLE "LU_IncomeFrequency" (
  "IncomeFrequencyID" integer PRIMARY KEY,
  "IncomeFrequencyDesc" varchar(50) NOT NULL,
  -- How many of these periods make a year (weekly 52).
  "AnnualConvertRate" numeric(19,4) CHECK ("AnnualConvertRate" BETWEEN 0 AND 100000),
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_IncomeFrequency" IS 'How often an income is received, and its periods in a year.';

CREATE TABLE "LU_IncomeType" (
  "IncomeTypeID" integer PRIMARY KEY,
  "IncomeTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_IncomeType" IS 'Kinds of income.';

CREATE TABLE "LU_SitePropertyType" (
  "SitePropertyTypeID" integer PRIMARY KEY,
  "SitePropertyTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_SitePropertyType" IS 'Kinds of property a site is.';

CREATE TABLE "LU_RelationshipType" (
  "RelationshipTypeID" integer PRIMARY KEY,
  "RelationshipTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_RelationshipType" IS 'How a contact is related to a person.';
