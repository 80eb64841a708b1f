-- ---------------------------------------------------------------------------
-- Demonstration additional costs: the jobs given to a contractor carry a
-- material cost from that contractor, every third one an equipment hire as
-- well, with the client's markup on materials (20 %) and hire (12.5 %);
-- amounts are worked out as the cost dialog does, with the tax of the
-- demonstration's default code on cost and charge.
-- ---------------------------------------------------------------------------

INSERT INTO "JobAdditionalCost" ("JobID", "RefID", "CostTypeID", "Description", "CostDate", "Qty",
                                 "UnitOfMeasure", "SupplierCostPerItem", "SupplierMarkupPercent", "CostPerItem",
                                 "CostTaxCodeID", "NetCost", "CostGST", "GrossCost", "MarkupPercent",
                                 "ChargePerItem", "ChargeTaxCodeID", "NetCharge", "ChargeGST", "ChargeTotal",
                                 "SupplierCompanyID", "ServiceTypeID", "AccountID")
SELECT j."JobID", v.ref, v.cost_type, v.description, coalesce(j."CompletedDate", j."ReceivedDate"), v.qty, v.uom,
       v.price, 0, v.price, tax.code, n.net, n.tax, n.net + n.tax, v.markup,
       round(v.price * (100 + v.markup) / 100, 4), tax.code, c.net, c.tax, c.net + c.tax,
       j."IssuedToCompanyID", j."ServiceTypeID", j."AccountID"
FROM "Job" j
LEFT JOIN LATERAL (SELECT x."TaxCodeID" AS code, x."Rate" AS rate FROM "LU_TaxCode" x
                   WHERE x."Default" ORDER BY x."TaxCodeID" LIMIT 1) tax ON true
CROSS JOIN LATERAL (VALUES
    (1, 1, 'Parts and fittings', 1 + j."JobID" % 4, 'ea', 12.50 + (j."JobID" % 7) * 3.35, 20.00),
    (2, 2, 'Scissor lift hire', 1, 'day', 185.00, 12.50)) AS v(ref, cost_type, description, qty, uom, price, markup)
CROSS JOIN LATERAL (SELECT round(v.price * v.qty, 2) AS net) n0
CROSS JOIN LATERAL (SELECT n0.net, round(n0.net * coalesce(tax.rate, 0) / 100, 2) AS tax) n
CROSS JOIN LATERAL (SELECT round(round(v.price * (100 + v.markup) / 100, 4) * v.qty, 2) AS net) c0
CROSS JOIN LATERAL (SELECT c0.net, round(c0.net * coalesce(tax.rate, 0) / 100, 2) AS tax) c
WHERE j."JobID" BETWEEN 1001 AND 1048 AND j."IssuedToCompanyID" IS NOT NULL
  AND (v.ref = 1 OR j."JobID" % 3 = 0)
  AND NOT EXISTS (SELECT 1 FROM "JobAdditionalCost" x WHERE x."JobID" = j."JobID");
