-- ---------------------------------------------------------------------------
-- Demonstration training: the units of repeat intervals, a trainer, and
-- the courses given their provider, interval and a prerequisite
-- ---------------------------------------------------------------------------

INSERT INTO "LU_Interval" ("IntervalID", "IntervalDesc") VALUES (1, 'Days'), (2, 'Weeks'), (3, 'Months'), (4, 'Years')
ON CONFLICT ("IntervalID") DO NOTHING;

INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (131, 'SafeWork Training')
ON CONFLICT ("CompanyID") DO NOTHING;
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT coalesce((SELECT max(t."CompanyCompTypeID") FROM "CompanyCompType" t), 0) + 1, 131, 2
WHERE NOT EXISTS (SELECT 1 FROM "CompanyCompType" t WHERE t."CompanyID" = 131 AND t."CompTypeID" = 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES (131, 131, 'Nina', 'Ross')
ON CONFLICT ("CompanyContactID") DO NOTHING;

UPDATE "Training" SET "ProviderCompanyID" = 131, "ProviderContactID" = 131, "RepeatInterval" = 2, "RepeatIntervalID" = 4
WHERE "ProviderCompanyID" IS NULL;

INSERT INTO "TrainingPrereq" ("TrainingPrereqID", "TrainingID", "PrereqTrainingID")
SELECT 1, max(t."TrainingID"), min(t."TrainingID") FROM "Training" t HAVING count(*) > 1
ON CONFLICT DO NOTHING;
