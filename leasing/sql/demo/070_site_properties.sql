-- ---------------------------------------------------------------------------
-- Demonstration assisted-living properties and leases: four units, the
-- Holloways leasing one of them since last year at a monthly rent.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_SitePropertyStatus" ("SitePropertyStatusID", "SitePropertyStatusDesc") VALUES
  (1, 'Available'), (2, 'Occupied'), (3, 'Under Repair')
ON CONFLICT ("SitePropertyStatusID") DO NOTHING;
INSERT INTO "LU_TenantRentReview" ("TenantRentReviewID", "RentReviewCode") VALUES
  (1, 'CPI'), (2, 'Fixed 3%'), (3, 'Market')
ON CONFLICT ("TenantRentReviewID") DO NOTHING;
INSERT INTO "LU_TenantAgencyType" ("TenantAgencyTypeID", "TenantAgencyTypeDesc") VALUES
  (1, 'Home Care'), (2, 'Health'), (3, 'Social Services')
ON CONFLICT ("TenantAgencyTypeID") DO NOTHING;

INSERT INTO "SiteProperty" ("SitePropertyID", "SitePropertyName", "SitePropertyStatusID", "InActive") VALUES
  (1, 'Banksia Court Unit 1', 2, false), (2, 'Banksia Court Unit 2', 1, false),
  (3, 'Wattle Lane Villa 4', 1, false), (4, 'Wattle Lane Villa 5', 3, false)
ON CONFLICT ("SitePropertyID") DO NOTHING;

INSERT INTO "TenantLease" ("TenantLeaseID", "TenantID", "SitePropertyID", "LeaseStartDate", "BondAmount", "Cost",
                           "TenantRentReviewID")
VALUES (1, 1, 1, current_date - 380, 1500, 0, 1)
ON CONFLICT ("TenantLeaseID") DO NOTHING;
INSERT INTO "TenantLeaseRent" ("TenantLeaseRentID", "TenantLeaseID", "ChangeDate", "Rent")
VALUES (1, 1, current_date - 380, 1150)
ON CONFLICT ("TenantLeaseRentID") DO NOTHING;

INSERT INTO "TenantContact" ("TenantContactID", "TenantID", "FirstName", "LastName", "PhoneNo", "PreferenceIndex")
VALUES (1, 1, 'Susan', 'Holloway', '0412 555 301', 1), (2, 3, 'Marco', 'Castellano', '0413 555 877', 1)
ON CONFLICT ("TenantContactID") DO NOTHING;
INSERT INTO "TenantIncome" ("TenantIncomeID", "TenantID", "IncomeAmount", "StartDate", "ReferenceNo")
VALUES (1, 1, 480.50, current_date - 400, 'PEN-20391')
ON CONFLICT ("TenantIncomeID") DO NOTHING;
