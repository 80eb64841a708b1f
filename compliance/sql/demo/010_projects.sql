-- ---------------------------------------------------------------------------
-- Demonstration projects: a refurbishment of the Civic Centre for
-- Harbourside Council, with a comment, and a fit-out of its library under it
-- ---------------------------------------------------------------------------

INSERT INTO "LU_ProjectStatus" ("ProjectStatusID", "ProjectStatusDesc") VALUES
  (1, 'Proposed'), (2, 'Approved'), (3, 'In Progress'), (4, 'Completed'), (5, 'Cancelled')
ON CONFLICT ("ProjectStatusID") DO NOTHING;

INSERT INTO "LU_ProjectGroup" ("ProjectGroupID", "ProjectGroupDesc") VALUES
  (1, 'Demolition'), (2, 'Services'), (3, 'Finishes')
ON CONFLICT ("ProjectGroupID") DO NOTHING;

INSERT INTO "LU_ApprovalType" ("ApprovalTypeID", "ApprovalTypeDesc") VALUES
  (1, 'Verbal'), (2, 'Written'), (3, 'Purchase Order')
ON CONFLICT ("ApprovalTypeID") DO NOTHING;

INSERT INTO "Project" ("ProjectID", "ProjectName", "ProjectStatusID", "ProjectLeaderContactID", "ProjectDesc",
                       "SiteID", "SiteBuildingID", "Location", "Budget", "ChargeBudget", "ClientCompanyID",
                       "ClientContactID", "ServiceTypeID", "StartDate", "TargetCompletedDate", "ApprovalTypeID")
VALUES
  (1, 'Civic Centre refurbishment', 3, 1, 'Refurbishing the council chambers and the administration block.',
   1, 1, 'Levels 1 and 2', 250000, 275000, 1, 21, 2, localtimestamp - interval '30 days',
   localtimestamp + interval '90 days', 2),
  (2, 'Library fit-out', 2, 2, 'New shelving, lighting and power in the main library.',
   2, 3, 'Ground floor', 80000, 88000, 1, 21, 2, localtimestamp - interval '10 days',
   localtimestamp + interval '60 days', 2)
ON CONFLICT ("ProjectID") DO NOTHING;

UPDATE "Project" SET "ParentID" = 1 WHERE "ProjectID" = 2 AND "ParentID" IS NULL;

INSERT INTO "ProjectComment" ("ProjectCommentID", "ProjectID", "Comment", "CommentDate", "CompanyContactID") VALUES
  (1, 1, 'Council chambers closed for works from next month.', localtimestamp - interval '5 days', 1)
ON CONFLICT ("ProjectCommentID") DO NOTHING;

-- The refurbishment's electrical budget and its items, two of them already
-- raised as jobs (the strip-out costed in labour); the library fit-out under
-- it has a budget and an item of its own, so the head's totals roll it up.
INSERT INTO "ProjectBudget" ("ProjectBudgetID", "ProjectID", "ServiceTypeID", "Budget", "ChargeBudget") VALUES
  (1, 1, 2, 120000, 132000), (2, 2, 2, 45000, 49500)
ON CONFLICT ("ProjectBudgetID") DO NOTHING;

INSERT INTO "ProjectItem" ("ProjectItemID", "ProjectID", "ServiceTypeID", "ItemDescription", "ProjectGroupID",
                           "Location", "RefNo", "RequiredDate", "RequiredHours", "EstimatePrice", "FixedPrice",
                           "EstimatedCharge", "FixedCharge") VALUES
  (1, 1, 2, 'Strip out council chamber lighting', 1, 'Council chambers', 'CC-01',
   localtimestamp + interval '14 days', 16, 4200, NULL, 4900, NULL),
  (2, 1, 2, 'New lighting to the administration block', 2, 'Level 2', 'CC-02',
   localtimestamp + interval '45 days', 60, 38000, 36500, 42000, 41000),
  (3, 1, 2, 'Power outlets to the meeting rooms', 2, 'Level 1', 'CC-03', NULL, 24, 9600, NULL, 11000, NULL),
  (4, 2, 2, 'Shelving lighting', 2, 'Ground floor', 'LB-01', localtimestamp + interval '30 days', 20, 7800, NULL,
   9000, NULL)
ON CONFLICT ("ProjectItemID") DO NOTHING;

INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID", "BuildingSiteID", "IssuedToCompanyID",
                   "IssuedToContactID", "CallerName", "CallerLocation", "JobDesc", "ReceivedDate", "JobTypeID",
                   "JobPriorityID", "RequiredDate", "ClientPurchaseOrderNo", "ProjectID", "ProjectItemID")
SELECT (SELECT coalesce(max(j."JobID"), 0) FROM "Job" j) + i.n, i.status, 1, 1, 1,
       CASE WHEN i.status = 1 THEN NULL ELSE 11 END, CASE WHEN i.status = 1 THEN NULL ELSE 11 END,
       'Civic Centre refurbishment', p."Location", p."ItemDescription", localtimestamp - interval '7 days', 1, 2,
       p."RequiredDate", p."RefNo", 1, p."ProjectItemID"
FROM (VALUES (1, 1, 3), (2, 2, 1)) i (n, item, status)
JOIN "ProjectItem" p ON p."ProjectItemID" = i.item AND p."ProjectID" = 1
WHERE NOT EXISTS (SELECT 1 FROM "Job" j WHERE j."ProjectItemID" = i.item);

INSERT INTO "JobLabour" ("JobID", "LabourDate", "Hours", "LabourHours", "CostExTax", "ChargeExTax")
SELECT j."JobID", localtimestamp - interval '3 days', 16, 16, 1840, 2300
FROM "Job" j
WHERE j."ProjectItemID" = 1 AND j."ProjectID" = 1
  AND NOT EXISTS (SELECT 1 FROM "JobLabour" l WHERE l."JobID" = j."JobID");

-- New jobs are numbered after these.
SELECT setval(n."IDSequence",
              greatest(coalesce(pg_sequence_last_value(n."IDSequence"), 0), n."IDValue",
                       (SELECT max(j."JobID") FROM "Job" j)),
              true)
FROM "sa_NextID" n
WHERE n."IDName" = 'Job' AND n."IDSequence" IS NOT NULL;
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(j."JobID") FROM "Job" j)
WHERE n."IDName" = 'Job' AND n."IDSequence" IS NULL AND n."IDValue" < (SELECT max(j."JobID") FROM "Job" j);
