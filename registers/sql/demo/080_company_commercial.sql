-- ---------------------------------------------------------------------------
-- Demonstration data of the company form's commercial pages: lists, the
-- contractors' rates, cost types, insurance and training, debtors, regions,
-- suppliers, overheads and comments
-- ---------------------------------------------------------------------------

INSERT INTO "Training" ("TrainingID", "TrainingDesc") VALUES
  (1, 'Working at Heights'), (2, 'Confined Spaces'), (3, 'First Aid'), (4, 'Asbestos Awareness')
ON CONFLICT ("TrainingID") DO NOTHING;
INSERT INTO "LU_LeaveType" ("LeaveTypeID", "LeaveTypeDesc") VALUES
  (1, 'Annual Leave'), (2, 'Sick Leave'), (3, 'Long Service Leave')
ON CONFLICT ("LeaveTypeID") DO NOTHING;
INSERT INTO "LU_AuthorisationType" ("AuthorisationTypeID", "AuthorisationTypeDesc", "Medical") VALUES
  (1, 'Electrical Licence', false), (2, 'Plumbing Licence', false), (3, 'Medical Clearance', true),
  (4, 'White Card', false)
ON CONFLICT ("AuthorisationTypeID") DO NOTHING;
INSERT INTO "LU_InsuranceType" ("InsuranceTypeID", "InsuranceType", "Required") VALUES
  (1, 'Public Liability', true), (2, 'Workers Compensation', true), (3, 'Professional Indemnity', false)
ON CONFLICT ("InsuranceTypeID") DO NOTHING;
INSERT INTO "LU_RateType" ("RateTypeID", "RateDesc") VALUES
  (1, 'Normal Hours'), (2, 'Overtime'), (3, 'Weekend'), (4, 'Apprentice')
ON CONFLICT ("RateTypeID") DO NOTHING;
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES
  (1, 'Materials'), (2, 'Equipment Hire'), (3, 'Subcontractor')
ON CONFLICT ("CostTypeID") DO NOTHING;
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES
  ('TPT', 'Tavimor Property Trust'), ('TPM', 'Tavimor Property Management')
ON CONFLICT ("EntityID") DO NOTHING;
INSERT INTO "LU_CustomerGroup" ("CustomerGroupID", "CustomerGroupDesc") VALUES (1, 'Retail'), (2, 'Commercial')
ON CONFLICT ("CustomerGroupID") DO NOTHING;
INSERT INTO "LU_TaxGroup" ("TaxGroupID", "TaxGroupDesc") VALUES (1, 'Domestic'), (2, 'Exempt')
ON CONFLICT ("TaxGroupID") DO NOTHING;
INSERT INTO "LU_Overhead" ("OverheadTypeID", "OverheadTypeDesc") VALUES
  (1, 'Training'), (2, 'Travel'), (3, 'Toolbox Meeting')
ON CONFLICT ("OverheadTypeID") DO NOTHING;
INSERT INTO "LU_Region" ("RegionID", "RegionDesc") VALUES
  (1, 'Sydney CBD'), (2, 'Inner West'), (3, 'Northern Beaches'), (4, 'Western Sydney')
ON CONFLICT ("RegionID") DO NOTHING;

-- The trust owns the entity that bills the cafe.
UPDATE "Company" c SET "EntityID" = 'TPT' WHERE c."CompanyID" = 23 AND c."EntityID" IS NULL;
-- The mall's owner bills its shops through the same entity, so the mall is
-- one of the entity's sites.
UPDATE "Company" c SET "EntityID" = 'TPT' WHERE c."CompanyID" = 4 AND c."EntityID" IS NULL;

-- Every service provider's work types, with rate sets from the start of
-- last year and of this year, so that a labour line of any of their jobs is
-- priced: Brightline Electrical (11) two, Clearflow Plumbing (12), Coolair
-- HVAC (13) and Safeguard Fire Services (14) one each.
INSERT INTO "CompanyWorkType" ("CompanyWorkTypeID", "CompanyID", "WorkTypeID") VALUES
  (1, 11, 1), (2, 11, 3), (3, 12, 2), (4, 13, 3), (5, 14, 4)
ON CONFLICT DO NOTHING;
INSERT INTO "CompanyWorkTypeDate" ("CompanyWorkTypeDateID", "CompanyWorkTypeID", "StartDate", "NormalHourCallout",
                                   "AfterHourCallout", "MarkupPercent") VALUES
  (1, 1, date_trunc('year', localtimestamp) - interval '1 year', 85, 150, 15),
  (2, 1, date_trunc('year', localtimestamp), 90, 160, 15),
  (3, 2, date_trunc('year', localtimestamp), 95, 170, 20),
  (4, 3, date_trunc('year', localtimestamp), 80, 140, 10),
  (5, 2, date_trunc('year', localtimestamp) - interval '1 year', 90, 160, 20),
  (6, 3, date_trunc('year', localtimestamp) - interval '1 year', 75, 130, 10),
  (7, 4, date_trunc('year', localtimestamp) - interval '1 year', 88, 150, 20),
  (8, 4, date_trunc('year', localtimestamp), 92, 160, 20),
  (9, 5, date_trunc('year', localtimestamp) - interval '1 year', 95, 175, 25),
  (10, 5, date_trunc('year', localtimestamp), 98, 180, 25)
ON CONFLICT DO NOTHING;
INSERT INTO "CompanyWorkTypeDateRate" ("CompanyWorkTypeDateRateID", "CompanyWorkTypeDateID", "RateTypeID", "CostRate",
                                       "MinimumHour", "MarkupPercent", "ChargeRate") VALUES
  (1, 1, 1, 80, 1, 25, 100), (2, 1, 2, 120, 2, 25, 150),
  (3, 2, 1, 84, 1, 25, 105), (4, 2, 2, 126, 2, 25, 157.5), (5, 2, 3, 160, 3, 25, 200),
  (6, 3, 1, 95, 1, 20, 114), (7, 4, 1, 78, 1, 15, 89.7),
  (8, 5, 1, 90, 1, 20, 108), (9, 6, 1, 74, 1, 15, 85.1),
  (10, 7, 1, 82, 1, 20, 98.4), (11, 7, 2, 123, 2, 20, 147.6),
  (12, 8, 1, 86, 1, 20, 103.2), (13, 8, 2, 129, 2, 20, 154.8), (14, 8, 4, 52, 1, 20, 62.4),
  (15, 9, 1, 88, 1, 25, 110), (16, 9, 2, 132, 2, 25, 165),
  (17, 10, 1, 92, 1, 25, 115), (18, 10, 2, 138, 2, 25, 172.5), (19, 10, 3, 184, 3, 25, 230)
ON CONFLICT DO NOTHING;
-- Each technician's own trade comes first in the labour line's list.
UPDATE "CompanyContact" c SET "DefaultWorkTypeID" = v.work_type
FROM (VALUES (11, 1), (12, 3), (13, 2), (14, 3), (15, 4)) AS v(contact, work_type)
WHERE c."CompanyContactID" = v.contact AND c."DefaultWorkTypeID" IS NULL;

-- The markups by cost type and amount: each service provider's on what it
-- buys for a job (less on large amounts), and each client's on what it is
-- charged, 20 % on materials and 12.5 % on hire.
INSERT INTO "CompanyCostType" ("CompanyCostTypeID", "CompanyID", "CostTypeID") VALUES
  (1, 11, 1), (2, 11, 2), (3, 12, 1), (4, 13, 1), (5, 13, 2), (6, 14, 1), (7, 14, 3),
  (8, 1, 1), (9, 1, 2), (10, 2, 1), (11, 2, 2), (12, 3, 1), (13, 3, 2), (14, 4, 1), (15, 4, 2)
ON CONFLICT DO NOTHING;
INSERT INTO "CompanyCostTypeRate" ("CompanyCostTypeRateID", "CompanyCostTypeID", "StartAmount", "MarkupPercent")
VALUES (1, 1, 0, 20), (2, 1, 1000, 15), (3, 1, 10000, 10), (4, 2, 0, 12.5),
       (5, 3, 0, 15), (6, 3, 500, 10),
       (7, 4, 0, 18), (8, 4, 1000, 12), (9, 5, 0, 10),
       (10, 6, 0, 15), (11, 6, 200, 12.5), (12, 6, 2000, 10), (13, 7, 0, 8),
       (14, 8, 0, 20), (15, 9, 0, 12.5), (16, 10, 0, 20), (17, 11, 0, 12.5),
       (18, 12, 0, 20), (19, 13, 0, 12.5), (20, 14, 0, 20), (21, 15, 0, 12.5)
ON CONFLICT DO NOTHING;

-- Policies with the insurer Shield Mutual (21); one expired.
INSERT INTO "CompanyInsurance" ("CompanyInsuranceID", "CompanyID", "InsuranceTypeID", "StartDate", "EndDate",
                                "PolicyNo", "Amount", "InsuranceCompanyID", "Registered", "Verified") VALUES
  (1, 11, 1, date_trunc('month', localtimestamp), date_trunc('month', localtimestamp) + interval '1 year' - interval '1 day',
   'PL-20417', 20000000, 21, true, true),
  (2, 11, 2, date_trunc('month', localtimestamp), date_trunc('month', localtimestamp) + interval '1 year' - interval '1 day',
   'WC-88310', 5000000, 21, true, false),
  (3, 11, 1, date_trunc('month', localtimestamp) - interval '2 years',
   date_trunc('month', localtimestamp) - interval '1 year' - interval '1 day', 'PL-19002', 10000000, 21, true, true),
  (4, 12, 1, date_trunc('month', localtimestamp), date_trunc('month', localtimestamp) + interval '1 year' - interval '1 day',
   'PL-55120', 10000000, 21, false, false)
ON CONFLICT DO NOTHING;

-- Dev Patel (11) and Sam Hughes (12) of Brightline.
INSERT INTO "CompanyContactTraining" ("CompanyContactTrainingID", "CompanyContactID", "TrainingID", "TrainingDate",
                                      "LicenceNo") VALUES
  (1, 11, 1, localtimestamp - interval '200 days', 'WAH-1182'), (2, 11, 3, localtimestamp - interval '90 days', NULL),
  (3, 12, 2, localtimestamp - interval '40 days', 'CS-4410')
ON CONFLICT DO NOTHING;
INSERT INTO "CompanyContactLeave" ("CompanyContactLeaveID", "CompanyContactID", "StartDate", "LeaveTypeID", "Hours")
VALUES (1, 11, date_trunc('year', localtimestamp), 1, 152), (2, 11, date_trunc('year', localtimestamp), 2, 76)
ON CONFLICT DO NOTHING;
INSERT INTO "CompanyContactLeaveTaken" ("CompanyContactLeaveTakenID", "CompanyContactID", "LeaveDate", "LeaveTypeID",
                                        "Comment", "Hours") VALUES
  (1, 11, date_trunc('year', localtimestamp) + interval '20 days', 1, 'Family holiday', 38),
  (2, 11, date_trunc('year', localtimestamp) + interval '45 days', 2, 'Flu', 7.6)
ON CONFLICT DO NOTHING;
INSERT INTO "CompanyContactAuthorisation" ("CompanyContactAuthorisationID", "CompanyContactID", "AuthorisationTypeID",
                                           "DateIssued", "DateExpired", "RefNo", "Verified") VALUES
  (1, 11, 1, localtimestamp - interval '2 years', localtimestamp + interval '1 year', 'EC-0091842', true),
  (2, 11, 4, localtimestamp - interval '3 years', NULL, 'WC-771203', false),
  (3, 12, 3, localtimestamp - interval '30 days', localtimestamp + interval '335 days', 'MED-2291', false)
ON CONFLICT DO NOTHING;
INSERT INTO "CompanyOverhead" ("CompanyOverheadID", "CompanyContactID", "OverheadDate", "OverheadTypeID",
                               "RateTypeID", "Comment", "Hours") VALUES
  (1, 11, localtimestamp - interval '10 days', 1, 1, 'Switchboard course', 7.5),
  (2, 12, localtimestamp - interval '3 days', 3, 1, 'Monthly toolbox meeting', 1)
ON CONFLICT DO NOTHING;

-- The cafe (22) is billed by the trust's entity for its shop at the mall.
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "DebtorID", "CustomerNumber",
                             "EntityID", "SiteID", "CustomerGroupID", "TaxGroupID", "PaymentTermID") VALUES
  (1, 22, 'Harbour Cafe - Summit Mall', 'HAR001', '8-001', 'TPT', 8, 1, 1, 2)
ON CONFLICT DO NOTHING;

INSERT INTO "CompanyRegion" ("CompanyRegionID", "CompanyID", "RegionID") VALUES (1, 11, 1), (2, 11, 2), (3, 12, 4)
ON CONFLICT DO NOTHING;
INSERT INTO "CompanySupplier" ("CompanySupplierID", "CompanyID", "SupplierCompanyID") VALUES (1, 11, 12)
ON CONFLICT DO NOTHING;
INSERT INTO "CompanyComment" ("CompanyCommentID", "CompanyID", "Comment", "CommentDate", "CompanyContactID") VALUES
  (1, 11, 'Prefers work orders by e-mail before 10 am.', localtimestamp - interval '30 days', 1),
  (2, 11, 'Rates reviewed and agreed for this year.', localtimestamp - interval '5 days', 2)
ON CONFLICT DO NOTHING;
