-- ---------------------------------------------------------------------------
-- What hangs off the demonstration contracts, where there are contracts:
-- the schedule jobs made so far come under the contracts holding their
-- schedules, and each purchase contract has a sub-contractor besides its
-- supplier and the sites of its schedules.
-- ---------------------------------------------------------------------------

UPDATE "Job" j
SET "ContractID" = coalesce(j."ContractID",
                            (SELECT min(cs."ContractID") FROM "ContractSchedule" cs
                             JOIN "Contract" c ON c."ContractID" = cs."ContractID"
                             WHERE cs."ScheduleID" = j."ScheduleID" AND c."SalesContract")),
    "PurchaseContractID" = coalesce(j."PurchaseContractID",
                                    (SELECT min(cs."ContractID") FROM "ContractSchedule" cs
                                     JOIN "Contract" c ON c."ContractID" = cs."ContractID"
                                     WHERE cs."ScheduleID" = j."ScheduleID" AND NOT c."SalesContract"))
WHERE j."ScheduleID" IS NOT NULL
  AND EXISTS (SELECT 1 FROM "ContractSchedule" cs WHERE cs."ScheduleID" = j."ScheduleID");

INSERT INTO "ContractSubContractor" ("ContractSubContractorID", "ContractID", "SubContractorID")
SELECT "sa_GetNextID"('ContractSubContractor'), c."ContractID", s."CompanyID"
FROM "Contract" c
CROSS JOIN LATERAL (SELECT x."CompanyID" FROM "Company" x
                    WHERE EXISTS (SELECT 1 FROM "CompanyCompType" t
                                  WHERE t."CompanyID" = x."CompanyID" AND t."CompTypeID" IN (2, 3))
                      AND x."CompanyID" IS DISTINCT FROM c."ClientCompanyID" AND NOT x."InActive"
                    ORDER BY x."CompanyID" LIMIT 1) s
WHERE NOT c."SalesContract"
  AND NOT EXISTS (SELECT 1 FROM "ContractSubContractor" y WHERE y."ContractID" = c."ContractID");

INSERT INTO "ContractSite" ("ContractSiteID", "ContractID", "SiteID")
SELECT "sa_GetNextID"('ContractSite'), x."ContractID", x."SiteID"
FROM (SELECT DISTINCT cs."ContractID", s."SiteID"
      FROM "ContractSchedule" cs
      JOIN "Schedule" s ON s."ScheduleID" = cs."ScheduleID"
      WHERE s."SiteID" IS NOT NULL
        AND NOT EXISTS (SELECT 1 FROM "ContractSite" y WHERE y."ContractID" = cs."ContractID")) x
ORDER BY x."ContractID", x."SiteID";
