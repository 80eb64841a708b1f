-- ---------------------------------------------------------------------------
-- Demonstration assisted-living tenants: statuses, referrals and
-- priorities, a couple sharing a home (the primary tenant names the other)
-- and an applicant whose consent was given.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_TenantStatus" ("TenantStatusID", "TenantStatusDesc") VALUES
  (1, 'Applicant'), (2, 'Resident'), (3, 'Departed')
ON CONFLICT ("TenantStatusID") DO NOTHING;
INSERT INTO "LU_TenantReferral" ("TenantReferralID", "TenantReferralDesc") VALUES
  (1, 'Family'), (2, 'Hospital'), (3, 'Aged Care Assessment'), (4, 'Self')
ON CONFLICT ("TenantReferralID") DO NOTHING;
INSERT INTO "LU_TenantPriority" ("TenantPriorityID", "TenantPriorityDesc") VALUES
  (1, 'Low'), (2, 'Medium'), (3, 'High'), (4, 'Urgent')
ON CONFLICT ("TenantPriorityID") DO NOTHING;
INSERT INTO "LU_PowerOfAttorney" ("PowerOfAttorneyID", "PowerOfAttorneyDesc") VALUES
  (1, 'Financial'), (2, 'Medical'), (3, 'Enduring Guardian')
ON CONFLICT ("PowerOfAttorneyID") DO NOTHING;

INSERT INTO "Tenant" ("TenantID", "TenantStatusID", "Title", "FirstName", "LastName", "PreferredName", "GenderMale",
                      "CreateDate", "PrimaryTenant", "DOB", "PhoneNo", "Email", "ReferredFromID", "TenantPriorityID",
                      "MedicareNumber", "MedicarePosition", "EConsent")
VALUES
  (1, 2, 'Mrs', 'Margaret', 'Holloway', 'Peggy', false, localtimestamp - interval '400 days', false,
   DATE '1941-03-15', '03 9555 0101', 'peggy.holloway@example.org', 1, 2, '2950123451', 1, true),
  (2, 2, 'Mr', 'Arthur', 'Holloway', NULL, true, localtimestamp - interval '400 days', true,
   DATE '1938-11-02', '03 9555 0101', NULL, 1, 2, '2950123451', 2, true),
  (3, 1, 'Ms', 'Irene', 'Castellano', NULL, false, localtimestamp - interval '20 days', false,
   DATE '1949-07-30', '03 9555 0188', NULL, 2, 3, NULL, NULL, false)
ON CONFLICT ("TenantID") DO NOTHING;
UPDATE "Tenant" SET "RelationshipID" = 1 WHERE "TenantID" = 2 AND "RelationshipID" IS NULL;

INSERT INTO "TenantConsent" ("TenantConsentID", "TenantID", "GivenDate", "RecordedDate", "RecordedUserID",
                             "ConsentStatus")
VALUES (1, 1, current_date - 400, localtimestamp - interval '400 days', 1, true),
       (2, 2, current_date - 400, localtimestamp - interval '400 days', 1, true)
ON CONFLICT ("TenantConsentID") DO NOTHING;

INSERT INTO "LU_TenantType" ("TenantTypeID", "TenantTypeDesc") VALUES
  (1, 'Independent Living'), (2, 'Supported Living'), (3, 'Respite')
ON CONFLICT ("TenantTypeID") DO NOTHING;
INSERT INTO "LU_TenantBranch" ("TenantServiceBranchID", "TenantServiceBranchDesc") VALUES
  (1, 'North'), (2, 'South')
ON CONFLICT ("TenantServiceBranchID") DO NOTHING;
INSERT INTO "LU_TenantCampaign" ("TenantServiceCampaignID", "TenantServiceCampaign") VALUES
  (1, 'Falls Prevention'), (2, 'Winter Wellness')
ON CONFLICT ("TenantServiceCampaignID") DO NOTHING;
INSERT INTO "TenantTenantType" ("TenantTenantTypeID", "TenantID", "TenantTypeID") VALUES (1, 1, 1), (2, 2, 1)
ON CONFLICT ("TenantTenantTypeID") DO NOTHING;
