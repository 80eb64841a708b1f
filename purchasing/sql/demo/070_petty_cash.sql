-- ---------------------------------------------------------------------------
-- Demonstration petty cash: two claims of the facility team's staff, one
-- whose lines make its amount and one still short of it, and an open line
-- not yet claimed
-- ---------------------------------------------------------------------------

INSERT INTO "PettyCashClaim" ("PettyCashClaimID", "CompanyContactID", "ClaimDate", "ClaimAmount", "Description")
SELECT v.id, v.contact, v.claimed, v.amount, v.description
FROM (VALUES (1, 2, timestamp '2026-11-18 16:20', 50.00, 'Site visit expenses'),
             (2, 3, timestamp '2026-11-25 09:05', 84.50, 'Workshop consumables'))
  AS v(id, contact, claimed, amount, description)
WHERE EXISTS (SELECT 1 FROM "CompanyContact" k WHERE k."CompanyContactID" = v.contact)
ON CONFLICT ("PettyCashClaimID") DO NOTHING;

INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "CompanyContactID", "SupplierCompanyID", "CostItemTypeID",
                                 "Qty", "Description", "CostDate", "GrossCost", "NetCost", "CostGST", "NetCharge",
                                 "MarkupPercent", "Claimable", "Paid", "PettyCashClaimID")
SELECT v.id, v.contact, k."CompanyID", 2, 1, v.description, v.spent, v.gross, round(v.gross / 1.1, 2),
       v.gross - round(v.gross / 1.1, 2), round(v.gross / 1.1, 2), 0, v.claimable, v.claim IS NOT NULL, v.claim
FROM (VALUES (90001, 2, 'Taxi to Harbour Library', timestamp '2026-11-17 08:10', 20.00, true, 1),
             (90002, 2, 'Parking, Civic Centre', timestamp '2026-11-17 12:30', 30.00, true, 1),
             (90003, 3, 'Cable ties and fuses', timestamp '2026-11-24 15:45', 64.50, false, 2),
             (90004, 3, 'Courier, urgent filter', timestamp '2026-11-26 11:00', 18.00, true, NULL))
  AS v(id, contact, description, spent, gross, claimable, claim)
JOIN "CompanyContact" k ON k."CompanyContactID" = v.contact
WHERE v.claim IS NULL OR EXISTS (SELECT 1 FROM "PettyCashClaim" p WHERE p."PettyCashClaimID" = v.claim)
ON CONFLICT ("JobAdditionalCostID") DO NOTHING;


INSERT INTO "LU_PaymentType" ("PaymentTypeID", "PaymentTypeDesc")
VALUES (1, 'Cash'), (2, 'Company Card'), (3, 'Personal Card')
ON CONFLICT ("PaymentTypeID") DO NOTHING;
UPDATE "JobAdditionalCost" SET "PaymentTypeID" = 1
WHERE "JobAdditionalCostID" = 90001 AND "PaymentTypeID" IS NULL;
