-- ---------------------------------------------------------------------------
-- Demonstration reviews, options and securities: the first demonstration
-- lease is reviewed at its start and has an option to renew and a bond;
-- the second has none yet, to be populated.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc", "CPI") VALUES (3, 'Market Review', false)
ON CONFLICT ("ReviewTypeID") DO NOTHING;
INSERT INTO "LU_SecurityType" ("SecurityTypeID", "SecurityTypeDesc") VALUES (1, 'Bond'), (2, 'Bank Guarantee')
ON CONFLICT ("SecurityTypeID") DO NOTHING;
INSERT INTO "LU_SecurityStatus" ("SecurityStatusID", "SecurityStatusDesc") VALUES (1, 'Held'), (2, 'Refunded')
ON CONFLICT ("SecurityStatusID") DO NOTHING;

INSERT INTO "LeaseReview" ("LeaseReviewID", "LeaseID", "ReviewDate", "ReviewStatusID", "ChargeFee", "IgnoreFee")
SELECT 1001, l."LeaseID", l."StartDate", 2, false, false FROM "Lease" l WHERE l."LeaseID" = 1001
ON CONFLICT DO NOTHING;
INSERT INTO "LeaseReviewCharge" ("LeaseReviewChargeID", "LeaseReviewID", "ChargeTypeID", "ReviewTypeID",
                                 "ReviewValue", "ReviewPercentage", "YearCharge")
SELECT 1000 + c."ChargeTypeID", 1001, c."ChargeTypeID", CASE WHEN c."ChargeTypeID" = 1 THEN 3 ELSE 1 END,
       coalesce(c."AmountPA", 0), 0, false
FROM "LeaseChargeType" c
WHERE c."LeaseID" = 1001 AND EXISTS (SELECT 1 FROM "LeaseReview" r WHERE r."LeaseReviewID" = 1001)
ON CONFLICT DO NOTHING;

INSERT INTO "LeaseOption" ("LeaseOptionID", "LeaseID", "OptionNumber", "OptionDate", "ExpiryDate", "Exercised",
                           "IgnoreFee", "Description")
SELECT 1001, l."LeaseID", 1, l."ExpiryDate" + 1, (l."ExpiryDate" + interval '5 years')::date, false, false,
       'Option to renew for five years'
FROM "Lease" l WHERE l."LeaseID" = 1001 AND l."ExpiryDate" IS NOT NULL
ON CONFLICT DO NOTHING;

INSERT INTO "LeaseSecurity" ("LeaseSecurityID", "LeaseID", "SecurityTypeID", "SecurityStatusID", "Amount",
                             "PaidDate", "Account")
SELECT 1001, l."LeaseID", 1, 1, 15000, l."StartDate", 'Trust account'
FROM "Lease" l WHERE l."LeaseID" = 1001
ON CONFLICT DO NOTHING;
