-- ---------------------------------------------------------------------------
-- Demonstration labour: the jobs that have been attended carry one or two
-- labour lines of the technician they were issued to, at the supplier's
-- normal rate where it keeps one, with the tax of the demonstration's 10 %
-- code; totals as the labour dialog works them out.
-- ---------------------------------------------------------------------------

INSERT INTO "JobLabour" ("JobID", "CompanyContactID", "LabourDate", "Hours", "Minutes", "LabourHours", "WorkTypeID",
                         "RateTypeID", "CostRate", "MarkupPercent", "ChargeRate", "CostTaxCodeID", "CostExTax",
                         "CostTax", "CostIncTax", "TaxCodeID", "ChargeExTax", "ChargeTax", "ChargeIncTax",
                         "SupplierCompanyID", "ServiceTypeID", "Comment")
SELECT l.job, l.contact, l.day, l.hours, l.minutes, round(l.time, 2), l.work_type, 1, l.cost, 25, l.charge, tax.code,
       round(l.cost * l.time, 2), round(round(l.cost * l.time, 2) * tax.rate / 100, 2),
       round(l.cost * l.time, 2) + round(round(l.cost * l.time, 2) * tax.rate / 100, 2), tax.code,
       round(l.charge * l.time, 2), round(round(l.charge * l.time, 2) * tax.rate / 100, 2),
       round(l.charge * l.time, 2) + round(round(l.charge * l.time, 2) * tax.rate / 100, 2),
       l.supplier, l.service_type, l.comment
FROM (
  SELECT j."JobID" AS job, j."IssuedToContactID" AS contact, j."IssuedToCompanyID" AS supplier,
         j."ServiceTypeID" AS service_type,
         coalesce(j."AttendedDate", j."ReceivedDate") + (n - 1) * interval '1 day' AS day,
         1 + (j."JobID" + n) % 4 AS hours, ((j."JobID" + n) % 4) * 15 AS minutes,
         1 + (j."JobID" + n) % 4 + ((j."JobID" + n) % 4) * 15 / 60.0 AS time,
         (SELECT cw."WorkTypeID" FROM "CompanyWorkType" cw WHERE cw."CompanyID" = j."IssuedToCompanyID"
          ORDER BY cw."CompanyWorkTypeID" LIMIT 1) AS work_type,
         coalesce((SELECT r."CostRate" FROM "CompanyWorkType" cw
                   JOIN "CompanyWorkTypeDate" d ON d."CompanyWorkTypeID" = cw."CompanyWorkTypeID"
                   JOIN "CompanyWorkTypeDateRate" r ON r."CompanyWorkTypeDateID" = d."CompanyWorkTypeDateID"
                   WHERE cw."CompanyID" = j."IssuedToCompanyID" AND r."RateTypeID" = 1
                   ORDER BY d."StartDate" DESC, cw."CompanyWorkTypeID" LIMIT 1), 70) AS cost,
         coalesce((SELECT r."ChargeRate" FROM "CompanyWorkType" cw
                   JOIN "CompanyWorkTypeDate" d ON d."CompanyWorkTypeID" = cw."CompanyWorkTypeID"
                   JOIN "CompanyWorkTypeDateRate" r ON r."CompanyWorkTypeDateID" = d."CompanyWorkTypeDateID"
                   WHERE cw."CompanyID" = j."IssuedToCompanyID" AND r."RateTypeID" = 1
                   ORDER BY d."StartDate" DESC, cw."CompanyWorkTypeID" LIMIT 1), 87.5) AS charge,
         (ARRAY['Attended and found the fault', 'Parts fitted and tested'])[n] AS comment
  FROM "Job" j
  CROSS JOIN generate_series(1, 2) n
  WHERE j."JobID" BETWEEN 1001 AND 1048 AND j."AttendedDate" IS NOT NULL AND j."IssuedToCompanyID" IS NOT NULL
    AND (n = 1 OR j."JobID" % 2 = 0)
    AND NOT EXISTS (SELECT 1 FROM "JobLabour" x WHERE x."JobID" = j."JobID")
) l
-- Without the code (accounts not installed) the lines carry no tax.
CROSS JOIN LATERAL (SELECT t.code, coalesce(t.rate, 0) AS rate
                    FROM (SELECT NULL::integer AS code, NULL::numeric AS rate) none
                    LEFT JOIN LATERAL (SELECT x."TaxCodeID" AS code, x."Rate" AS rate FROM "LU_TaxCode" x
                                       WHERE x."Rate" = 10 ORDER BY x."TaxCodeID" LIMIT 1) t ON true) tax;
